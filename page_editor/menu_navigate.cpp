// The page navigator: opens pages one after another and decides which page
// follows when the page editor returns.
#include <string_view>

#include "page_editor/page_editor.h"
#include "form/fields.h"
#include "page_editor/menu.h"
#include "form/page_draw.h"
#include "rules/context.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/numbers.h"
#include "toolkit/screen.h"
#include "toolkit/status_line.h"

namespace form {
namespace {

// Opens a page, lets the page editor run on it and uses the key that ended it to choose the next
// page or to stop. The position lives in the shared navigator state, so it outlasts a call, and
// section and page are also copied to the rules' editor context before each page opens. In menu
// mode a move into another section group ends the call; otherwise running past the first column's
// pages gives F1. An autosave countdown ticks once for each page opened, and Alt-Z empties the
// page or grid column before it is opened again.
constexpr int kFirstColumnPages = 25;  // A..O: pages 0..24
constexpr std::string_view kFirstColumn = "ABCDEFGHIJKLMO";
constexpr std::string_view kCompPages = "RSTU";

// Invariants: 0 <= page < 43 and page_in_section is its place in its section;
// autosave_count counts down to the next automatic save.
NavigatorState nav;

bool ends_navigation(int k) {
  switch (k) {
    case key::AltE: case key::AltR: case key::AltC: case key::AltM:
    case key::F1: case key::F3: case key::F4: case key::ShiftF1:
      return true;
    default:
      return false;
  }
}

char letter_of(int page) { return page_entry(page).letter; }

// R, S, T and U count as one section in menu mode.
char section_group(char letter) { return kCompPages.find(letter) != std::string_view::npos ? 'R' : letter; }

bool is_letter_result(int k, char current) {
  // Rejects kPreviousPage, which is -1, and codes too large for a char before the cast below.
  if (k <= 0 || k > 127 || !is_letter(k)) return false;
  char l = static_cast<char>(k);
  if (kFirstColumn.find(l) != std::string_view::npos || l == current) return true;
  // Letters of the comparables' pages are taken only from one another: U is accepted on S but not
  // on A.
  return kCompPages.find(l) != std::string_view::npos && kCompPages.find(current) != std::string_view::npos;
}

// False when an autosave was due and the user abandoned it.
bool autosave_tick() {
  if (nav.autosave_count != 0) {
    --nav.autosave_count;
    return true;
  }
  int every = sess::byte(sess::kAutosave);
  if (every == 0) return true;
  // With an interval of 3 the save happens now, the next two pages count 2 down to 0, and the
  // third saves again. An interval of 0 turns autosave off.
  nav.autosave_count = every - 1;
  return save_now(SaveMode::WithRetry);
}

void erase_value(FieldRecord& f) {
  if (!f.value) return;
  // A computed field is left showing a formatted zero rather than empty text.
  if (f.kind() == kComputed) {
    clear_reader_flags();
    format_number(0, f.value, f.length, f.format, f.type);
  } else {
    f.value[0] = 0;
  }
}

void zero_field(std::string_view code) {
  if (FieldRef r = find_field(code)) {
    clear_reader_flags();
    format_number(0, r.record->value, r.record->length, r.record->format, r.record->type);
  }
}

// Alt-Z: a grid slot's column on both pages of its grid, else the whole page.
void zap_page(int page) {
  FieldRecord* fields = page_entry(page).fields;
  int slot = grid_slot();
  if (is_grid_page(page) && slot > 0) {
    // Letters from R on belong to the second grid, earlier ones to the first. The column is
    // emptied on both pages of that grid, whichever one is open.
    char grid = letter_of(page) >= 'R' ? 'R' : 'I';
    for (int p = 0; p < 2; ++p) {
      FieldRecord* t = page_entry(find_page(grid, p + 1)).fields;
      bool second = p == 1;
      for (int i = grid_column_start(second, slot); i <= grid_column_end(second, slot); ++i) erase_value(t[i]);
    }
    if (slot == 1 && letter_of(page) < 'R')
      for (auto code : {"I-1-15", "I-1-113", "I-2-113", "M-1-10"}) zero_field(code);
    return;
  }
  for (int i = 0; !fields[i].is_end(); ++i) erase_value(fields[i]);
}

void write_first_field_code(int page) {
  clear_slot(status::kFieldCode);
  write_text(0, 0, field_code(letter_of(page), page_in_section(page), 0), colour::kFieldLabel);
}

}  // namespace

NavigatorState& navigator_state() { return nav; }

int navigate(char letter, bool menu_mode, bool from_menu) {
  auto& ed = rules::editor();
  auto& st = editor_state();
  int first = find_page(letter);
  if (first < 0) return key::F1;
  nav.page = first + nav.page_offset;
  // A remembered offset that runs past the last page or into another section falls back to the
  // section's first page. It is used once and then cleared.
  if (nav.page >= kPageCount || letter_of(nav.page) != letter) nav.page = first;
  nav.page_in_section = nav.page - first;
  nav.page_offset = 0;

  int result = 0;
  bool backwards = false;
  bool slot_before = false;
  int stop_before = 0;
  bool ran_out = false;
  for (;;) {
    char here = letter_of(nav.page);
    bool first_column = nav.page < kFirstColumnPages;
    // Later pages open only in menu mode or straight after a page left from a grid slot. A call
    // without menu mode that starts on one of them therefore gives F1 at once.
    if (!(first_column || (nav.page < kPageCount && (menu_mode || slot_before)))) {
      ran_out = true;
      break;
    }
    ed.section = here;
    ed.page = nav.page_in_section;
    bool saved = autosave_tick();
    open_page(nav.page);
    if (!saved) show_not_saved();  // the drawing wiped the save's own prompt
    // A grid page starts at its slot's column.
    if (start_field() >= 0) st.start_field = start_field();
    if (backwards) {
      bool both_grids = slot_before && grid_slot() > 0;
      // Moving backwards enters at the far end: the stop limit of the page just left when both
      // were in a grid slot, else one past the last stop.
      st.start_field = both_grids ? stop_before : last_stop() + 1;
    }
    if (result == key::PgUp || result == key::PgDn || result == key::Esc) {
      write_first_field_code(nav.page);
      push_key(key::F10);
    }
    result = edit_page(page_entry(nav.page).fields, page_entry(nav.page).windows, from_menu);
    // Read before the next open_page, because the loop compares the page just left with the one
    // being opened.
    slot_before = grid_slot() > 0;
    stop_before = ed.stop_limit;
    backwards = false;

    int next = nav.page;
    if (result == key::AltZ) {
      zap_page(nav.page);
    } else if (result == kPreviousPage) {
      // On page 0 or in a grid slot the page stays the same, yet backwards is set, so it opens
      // again from its far end.
      if (nav.page > 0 && grid_slot() == 0) next = nav.page - 1;
      backwards = true;
    } else if (result == key::PgUp) {
      if (nav.page > 0) next = nav.page - 1;
    } else if (ends_navigation(result)) {
      break;
    } else if (is_letter_result(result, here)) {
      next = find_page(static_cast<char>(result));
    } else if (result == key::PgDn) {
      // Outside menu mode, PgDn on a page after the first column opens the same page again.
      if (nav.page < kFirstColumnPages || menu_mode) next = nav.page + 1;
    } else {
      next = nav.page + 1;
    }
    if (next >= kPageCount) {
      ran_out = !menu_mode;
      break;
    }
    if (next != nav.page) {
      char nl = letter_of(next);
      if (next < nav.page) {
        // Going back can land in the middle of a section, so the place is counted from that
        // section's first page.
        nav.page_in_section = next - find_page(nl);
      } else if (nl != here && (next < 26 || menu_mode)) {
        nav.page_in_section = 0;
      } else if (nl != here) {
        nav.page_in_section = next - find_page(nl);
      } else {
        ++nav.page_in_section;
      }
      if (menu_mode && section_group(nl) != section_group(here)) {
        // The new page is recorded but not opened. Going from S to T stays in one group and
        // carries on; going from L to M ends the call.
        nav.page = next;
        break;
      }
      nav.page = next;
    }
    nav.result = result;
  }
  if (ran_out && !menu_mode && result != key::F3) {
    ed.section = 'P';  // the one after O in the menu's order
    return key::F1;
  }
  return result;
}

// The autosave count returns to 0 as well, so with autosave on the next page opened saves first.
void reset_navigator() { nav = NavigatorState{}; }
}  // namespace form
