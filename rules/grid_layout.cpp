/*
 * Translates between section letters, column slots and field indices of the two grids, and finds
 * the page table entries behind them. A comparable counts from 0 and its slot is two higher, slot
 * 1 being the subject; slot 0 and comparable -1 mean no column. Pages count from 0 here, so
 * find_page gets page + 1.
 */
#include "rules/grid_layout.h"

#include <string_view>

#include "form/page_draw.h"
#include "rules/context.h"
#include "toolkit/screen.h"

namespace rules::grid {

namespace {
constexpr std::string_view kFirstGridLetters = "IJKL", kSecondGridLetters = "RST";
}

int grid_of(char section) {
  if (section == 0) return kNoGrid;
  if (kFirstGridLetters.find(section) != std::string_view::npos) return kFirstGrid;
  if (kSecondGridLetters.find(section) != std::string_view::npos) return kSecondGrid;
  return kNoGrid;
}

int comparable_of(char section) {
  switch (section) {
    case 'J': case 'R': return 0;
    case 'K': case 'S': return 1;
    case 'L': case 'T': return 2;
    default: return -1;
  }
}

// Any grid other than kSecondGrid, kNoGrid included, gets the first grid's letters.
char comparable_letter(int grid, int comparable) {
  if (comparable < 0 || comparable > 2) return 0;
  return (grid == kSecondGrid ? "RST" : "JKL")[comparable];
}

// Slot 3 of the second grid is comparable 1, letter S. The result is 0 for the second grid's
// subject and for slots outside 1 to 4.
char column_letter(int grid, int slot) {
  if (slot == kSubjectSlot) return grid == kFirstGrid ? 'I' : 0;
  return comparable_letter(grid, slot - 2);
}

int slot_of(char section) {
  if (section == 'I') return kSubjectSlot;
  int c = comparable_of(section);
  return c < 0 ? 0 : c + 2;
}

FieldRecord* grid_table(int grid, int page) {
  return page_entry(find_page(grid == kSecondGrid ? 'R' : 'I', page + 1)).fields;
}

int column_page(int grid, int slot, int page) {
  // The second grid's subject column has no pages of its own: it shows on R's.
  char letter = grid == kSecondGrid && slot == kSubjectSlot ? 'R' : column_letter(grid, slot);
  return find_page(letter, page + 1);
}

// Both ends of a column's range count as inside it.
int slot_holding(int page, int index) {
  bool second = page == kPage2;
  for (int slot = 1; slot <= 4; ++slot)
    if (index >= grid_column_start(second, slot) && index <= grid_column_end(second, slot)) return slot;
  return 0;
}

// The index is not checked; it must lie within the page's table.
FieldRecord& summary_field(int index) { return page_entry(find_page('M')).fields[index]; }
FieldRecord& option_field(int index) { return page_entry(find_page('W')).fields[index]; }

bool grid_shown(int grid) { return editor().draw && grid != kNoGrid && grid_of(editor().section) == grid; }

// Unlike redraw_field, uses the given colour for underscores and text alike. Nothing is stored in
// the field, so its next ordinary redraw removes the colour.
void draw_in_colour(const FieldRecord& f, int colour) {
  if (!editor().draw) return;
  set_position(f.value_row, f.value_col);
  write_repeat(f.length, '_', colour);
  if (f.value) write_text_max(f.value_row, f.value_col, f.value, colour, f.length);
}

}  // namespace rules::grid
