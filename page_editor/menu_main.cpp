// The main menu: a one-screen index of every section.
#include <array>
#include <cstring>
#include <string>

#include "page_editor/page_editor.h"
#include "page_editor/menu.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "toolkit/status_line.h"

namespace form {
namespace {

// Draws the menu from tables of texts, frames and dividers, then turns keystrokes into the value
// the main loop acts on. A section letter is returned at once; other keys are looked up in a table
// of actions, where a non-zero result leaves the menu and 0 keeps it up. Actions also leave word
// for the main loop in the shared editor state, mainly whether the ending should save. The
// addendum, drawing and information screens are reached through hooks that stay null until they
// are set.
struct MenuText {
  std::uint8_t row, col;
  const char* text;
  std::uint8_t colour;
};

constexpr std::array kMenuTexts{
    MenuText{0, 21, "Condominium Appraisal Report-FNMA 1073", 0},
    MenuText{1, 26, "Please Make a Selection < >", 5},
    MenuText{2, 27, "F3 to Exit", 1},
    MenuText{2, 40, "<ALT-H> Help", 1},
    MenuText{2, 17, "Page 1.", 1},
    MenuText{2, 56, "Page 2.", 1},
    MenuText{4, 3, "A. Lender Information", 1},
    MenuText{6, 3, "B. Neighborhood", 1},
    MenuText{9, 3, "C. Site", 1},
    MenuText{11, 3, "D. Project Improvements", 1},
    MenuText{13, 3, "E. Room List / Subject Unit", 1},
    MenuText{15, 3, "F. Subject Unit", 1},
    MenuText{4, 44, "G. Budget Analysis", 1},
    MenuText{6, 44, "H. Cost Approach", 1},
    MenuText{9, 50, "MARKET DATA ANALYSIS", 1},
    MenuText{10, 44, "Subject", 1},
    MenuText{10, 53, "Comp #1", 1},
    MenuText{10, 62, "Comp #2", 1},
    MenuText{10, 71, "Comp #3", 1},
    MenuText{11, 46, "I.", 1},
    MenuText{11, 55, "J.", 1},
    MenuText{11, 64, "K.", 1},
    MenuText{11, 73, "L.", 1},
    MenuText{13, 45, "M. Comments on Market Data/", 1},
    MenuText{14, 48, "Indicated Value", 1},
    MenuText{16, 45, "O. Reconciliation", 1},
    MenuText{19, 3, "N. Dimensions List", 1},
    MenuText{19, 30, "P. Invoice", 1},
    MenuText{19, 53, "Q. Letter of Transmittal", 1},
    MenuText{20, 3, "R. Comparable #4", 1},
    MenuText{20, 30, "S. Comparable #5", 1},
    MenuText{20, 53, "T. Comparable #6", 1},
    MenuText{21, 3, "U. Comps 4,5,6 Comments", 1},
    MenuText{21, 30, "V. Extra Photo Pages", 1},
    MenuText{21, 53, "W. Options", 1},
    MenuText{22, 3, "X. Custom", 1},
    MenuText{24, 1, "<Alt> P - PRINT", 1},
    MenuText{24, 21, "<Alt> D - DRAW", 1},
    MenuText{24, 40, "<Alt> R - REVIEW", 1},
    MenuText{24, 61, "<Alt> A - ADDENDUM", 1},
};

constexpr std::array kMenuFrames{Rect{3, 1, 17, 37}, Rect{3, 42, 17, 78}, Rect{18, 1, 23, 78}};
constexpr std::array kMenuDividers{
    Divider{5, 1, 1, 36},  Divider{8, 1, 1, 36},  Divider{10, 1, 1, 36}, Divider{12, 1, 1, 36},
    Divider{14, 1, 1, 36}, Divider{5, 42, 1, 36}, Divider{8, 42, 1, 36}, Divider{12, 42, 1, 36},
    Divider{15, 42, 1, 36}, Divider{10, 51, 0, 3}, Divider{10, 60, 0, 3}, Divider{10, 69, 0, 3},
};

// The blank between < and > in the prompt text: that text starts at column 26 and has 24
// characters before the <, so the < is at 50 and the blank at 51. If the text moves, this must
// move too.
constexpr int kPromptRow = 1, kPromptCol = 51;
constexpr int kHelpPage = 6;
// Tested just for membership here, so the order has no effect on the menu. Y and Z are letters
// without a section and are ignored.
constexpr std::string_view kMenuLetters = "ABCDEFGHIJKLMONPQRSTUVWX";

struct MenuHooks {
  MenuAction addendum = nullptr, draw = nullptr, info = nullptr;
} hooks;

void write_menu_texts() {
  for (const MenuText& t : kMenuTexts) write_text(t.row, t.col, t.text, t.colour);
  std::string version(sess::release_version());
  // Right-aligned to end at column 77: a version of 4 characters starts at column 74.
  write_text(23, 77 - static_cast<int>(version.size()) + 1, version, colour::kFrame);
}

void draw_menu() {
  clear_screen(colour::kBackground);
  for (const Rect& r : kMenuFrames) draw_box(r);
  for (const Divider& d : kMenuDividers) draw_divider(d);
  // Comes after the frames because the version goes on row 23, the last row of the bottom frame,
  // which would otherwise be drawn over it.
  write_menu_texts();
  cursor_on();
  set_cursor(kPromptRow, kPromptCol);
}

}  // namespace

void set_addendum_menu(MenuAction fn) { hooks.addendum = fn; }
void set_draw_menu(MenuAction fn) { hooks.draw = fn; }
void set_info_screen(MenuAction fn) { hooks.info = fn; }

namespace {

// What a menu key does: the key handed back to the main loop, or 0 to stay
// on the menu.
using MenuAct = int (*)(Key k);

int hand_back(Key k) { return k; }

// Sets the flag again because an earlier Esc answered with Leave may have cleared it.
int leave_saving(Key k) {
  editor_state().save_on_exit = true;
  return k;
}

int review(Key k) {
  auto& st = editor_state();
  st.save_on_exit = true;
  ReviewChoice c = review_box();
  // Backing out keeps the menu up, but save_on_exit stays set and viewing_chosen keeps its earlier
  // value.
  if (c == ReviewChoice::None) return 0;
  st.viewing_chosen = c == ReviewChoice::View;
  return k;
}

// Esc itself is not handed back: both ways of leaving become F3, and save_on_exit tells them
// apart.
int ask_exit(Key) {
  auto& st = editor_state();
  switch (exit_warning()) {
    case ExitAnswer::Leave:
      st.save_on_exit = false;
      return key::F3;
    case ExitAnswer::SaveAndLeave:
      st.save_on_exit = true;  // the ending saves
      return key::F3;
    case ExitAnswer::Stay:
      st.save_on_exit = true;
      break;
  }
  return 0;
}

int info_screen(Key) {
  if (hooks.info) hooks.info();
  draw_menu();
  return 0;
}

int addendum_menu(Key) {
  if (hooks.addendum) {
    hooks.addendum();
    // Needed only after the hook has run; without one the menu is still on the screen.
    draw_menu();
  }
  return 0;
}

int draw_sketch(Key) {
  editor_state().save_on_exit = true;
  if (hooks.draw) {
    hooks.draw();
    draw_menu();
  }
  return 0;
}

int help(Key) {
  view_screen_file("FORM.HLP", kHelpPage);
  return 0;
}

int quick_save(Key) {
  bool saved = save_now(SaveMode::Quick);
  clear_slot(status::kPrompt);
  // The prompt slot shares row 24 with the menu's Alt-key texts, so these are written again once
  // it is cleared, and before the outcome is shown.
  write_menu_texts();
  if (!saved) {  // the menu texts cover the save's own message
    clear_slot(status::kMenuTexts);
    show_not_saved();
  } else {
    show_saved();
  }
  return 0;
}

struct MenuKeyRow {
  Key key;
  MenuAct act;
};
constexpr MenuKeyRow kMenuKeys[] = {
    // key                     act
    {key::F3, hand_back},
    {key::F4, hand_back},
    {key::AltP, leave_saving},
    {key::AltR, review},
    {key::Esc, ask_exit},
    {key::AltT, info_screen},
    {key::alt_letter('a'), addendum_menu},
    {key::alt_letter('d'), draw_sketch},
    {key::alt_letter('h'), help},
    {key::F2, quick_save},
};

}  // namespace

int main_menu() {
  draw_menu();
  for (;;) {
    set_cursor(kPromptRow, kPromptCol);
    Key k = get_key();
    // The limit comes first so that a larger key code is not cut down to a char and mistaken for a
    // letter. Letters are settled here and do not reach the key table.
    if (k < 128 && is_letter(k)) {
      char letter = to_upper(static_cast<char>(k));
      if (kMenuLetters.find(letter) != std::string_view::npos) return letter;
      continue;
    }
    for (const MenuKeyRow& row : kMenuKeys) {
      if (row.key != k) continue;
      // A result of 0 falls to the break and the outer loop, which puts the cursor back at the
      // prompt. Keys without a row end up there too.
      if (const int result = row.act(k)) return result;
      break;
    }
  }
}

}  // namespace form
