#include "rules/grid_columns.h"

#include "form/page_draw.h"
#include "rules/context.h"
#include "rules/field_ops.h"
#include "rules/grid_layout.h"
#include "toolkit/key_intents.h"

namespace rules {

using namespace grid;

namespace {

constexpr int kHeading = 1, kActiveHeading = 5;
constexpr int kLastField = 111;  // field 112 closes comparables 3 and 6 on both pages

// Invariants: links point at these copies until set_grid_links hands the
// rules the form program's own; start_field and resume_field are -1 or a
// field of the grid page.
struct ColumnState {
  int base_offset = 0, start_field = -1, resume_field = -1, nav_page = 0, nav_page_in_section = 0;
  GridLinks links{&base_offset, &start_field, &resume_field, &nav_page, &nav_page_in_section};
};
ColumnState state;

bool second_page() { return editor().page == kPage2; }

// The column heading of a slot on the grid page on screen.
void draw_heading(int grid, int slot, int colour) {
  if (slot < 1 || slot > 4) return;
  const PageEntry& page = page_entry(column_page(grid, kSubjectSlot, editor().page));
  if (!page.texts || count_texts(page.texts) < 4) return;
  const FixedText& t = page.texts[slot - 1];
  show_at(t.row, t.col, t.text, colour);
}

// A column becomes current: section letter, slot and the navigator's page together.
void make_current(char section, int slot, int page_index) {
  editor().section = section;
  set_grid_slot(slot);
  *state.links.nav_page = page_index;
  *state.links.nav_page_in_section = page_in_section(page_index);
}

void make_column_current(int grid, int slot, int page) {
  make_current(column_letter(grid, slot), slot, column_page(grid, slot, page));
}

void set_column_window() {
  auto& ed = editor();
  int slot = grid_slot();
  if (slot < 1) return;
  *state.links.base_offset = grid_column_start(second_page(), slot);
  ed.stop_limit = grid_column_end(second_page(), slot) + 1;
  *state.links.start_field = -1;
  *state.links.resume_field = -1;
}

// Up and its equivalents, and the editor's previous-page result, which it
// hands over as key 0 with the proposal -1.
bool backwards(int proposed, Key key) {
  return intent_of(key) == Intent::kUp || key == kPreviousPageKey ||
         (key == 0 && proposed == -1);
}

bool leaves_forward(Key key) {
  return key == key::Enter || key == key::CtrlX || key == key::F9 || key == key::Down;
}

// PgUp on the page after a grid steps back over both of the grid's pages.
void page_up_after_grid() {
  auto& ed = editor();
  if (ed.page != 0) return;
  if (ed.section == 'M') make_current('J', 2, find_page('J', 1));
  else if (ed.section == 'U') make_current('S', 3, find_page('R', 2));
}

}  // namespace

void set_grid_links(const GridLinks& links) {
  auto pick = [](int* given, int* own) { return given ? given : own; };
  state.links = {pick(links.base_offset, &state.base_offset), pick(links.start_field, &state.start_field),
                 pick(links.resume_field, &state.resume_field), pick(links.nav_page, &state.nav_page),
                 pick(links.nav_page_in_section, &state.nav_page_in_section)};
}

const GridLinks& grid_links() { return state.links; }

int column_select(int proposed, Key key) {
  auto& ed = editor();
  const int g = grid_of(ed.section);
  if (g == kNoGrid) return proposed;
  if (key == key::Tab || key == key::ShiftTab) {
    const int slot = slot_holding(ed.page, proposed);
    if (slot == 0) return proposed;
    draw_heading(g, grid_slot(), kHeading);
    if (g == kSecondGrid && slot == kSubjectSlot) {
      set_grid_slot(0);
      return -2;
    }
    make_column_current(g, slot, ed.page);
    draw_heading(g, slot, kActiveHeading);
  } else if (key == key::PgUp && !second_page()) {
    make_column_current(g, g == kFirstGrid ? kSubjectSlot : 2, kPage1);
  } else if (key == key::PgDn && second_page()) {
    make_column_current(g, 4, kPage2);
  }
  return proposed;
}

int column_window(int proposed, Key key) {
  const int slot = grid_slot();
  if (slot < 1 || grid_of(editor().section) == kNoGrid) return proposed;
  const int first = grid_column_start(second_page(), slot), last = grid_column_end(second_page(), slot);
  if (key == key::F10 || proposed < first || proposed > last + 1) set_column_window();
  return proposed;
}

int column_first_field(int proposed, Key key) {
  auto& ed = editor();
  if (key == key::PgUp) {
    page_up_after_grid();
    return proposed;
  }
  if (!backwards(proposed, key)) return proposed;
  if ((ed.section == 'M' || ed.section == 'U') && ed.page == 0) {
    if (ed.field != 0) return proposed;
    const int g = ed.section == 'M' ? kFirstGrid : kSecondGrid;
    make_column_current(g, 4, kPage2);
    ed.stop_limit = kLastField;
    return -2;
  }
  const int g = grid_of(ed.section);
  const int slot = grid_slot();
  if (g == kNoGrid || slot < 1 || ed.field != grid_column_start(second_page(), slot)) return proposed;
  if (second_page()) {
    make_column_current(g, slot, kPage1);
    ed.stop_limit = grid_column_end(false, slot);
    return -2;
  }
  const int first_slot = g == kFirstGrid ? kSubjectSlot : 2;
  if (slot == first_slot) {
    // Out of the grid: the navigator goes on to the page before it.
    *state.links.nav_page = column_page(g, slot, kPage1);
    *state.links.nav_page_in_section = 0;
    set_grid_slot(0);
    return -2;
  }
  make_column_current(g, slot - 1, kPage2);
  ed.stop_limit = grid_column_end(true, slot - 1);
  return -2;
}

int column_last_field(int proposed, Key key) {
  set_column_window();
  return leaves_forward(key) ? -1 : proposed;
}

void grid_page_change(Key key) {
  auto& ed = editor();
  if (grid_of(ed.section) != kNoGrid) column_select(-1, key);
  else if ((ed.section == 'M' || ed.section == 'U') && ed.page == 0 && key == key::PgUp) page_up_after_grid();
}


// The copies are cleared field by field: links may point at them.
void reset_grid_columns() {
  state.base_offset = 0;
  state.start_field = state.resume_field = -1;
  state.nav_page = state.nav_page_in_section = 0;
  state.links = {&state.base_offset, &state.start_field, &state.resume_field, &state.nav_page,
                 &state.nav_page_in_section};
}
}  // namespace rules
