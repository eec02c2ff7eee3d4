// Column navigation on the market data grids: the cursor works down one
// column at a time across the grid's two pages; these leave rules keep it in
// the current column, move it between columns and pages, and let PgUp and PgDn
// leave a grid as a whole.
#pragma once
#include "rules/dispatch.h"

namespace rules {

// ---- leave rules ----
int column_select(int proposed, Key key);       // every field of the grid pages
int column_window(int proposed, Key key);       // every field of the grid pages
int column_first_field(int proposed, Key key);  // first field of each column; M-1-1..9; U-1-1..9
int column_last_field(int proposed, Key key);   // last field of each column

// Called by the end-of-page question when it is answered with PgUp or PgDn.
void grid_page_change(Key key);

// The editor's and navigator's state these rules set besides the context:
// the end-of-page question's base, the start and resume fields, and the
// navigator's current page (index in the page table, and within its section).
// Until the form program links them, the rules write into their own copies.
struct GridLinks {
  int* base_offset = nullptr;
  int* start_field = nullptr;
  int* resume_field = nullptr;
  int* nav_page = nullptr;
  int* nav_page_in_section = nullptr;
};
void set_grid_links(const GridLinks& links);
const GridLinks& grid_links();
// The rules' own copies again, zeroed, and the links pointing at them.
void reset_grid_columns();
}  // namespace rules
