// The main menu and the page navigator.
#pragma once
#include "toolkit/keys.h"

namespace form {

struct NavigatorState {
  int page = 0;             // current page index 0..42
  int page_in_section = 0;
  int page_offset = 0;      // remembered page within section for a resume
  int result = 0;           // key that led to the current page
  int autosave_count = 0;
};
NavigatorState& navigator_state();

// Section letter, or F3, F4, Alt-P, Alt-R.
int main_menu();
// Opens pages from `letter` on; returns an exit or hand-over key, a letter,
// F1 after the first column ran out, or another key for the main loop.
int navigate(char letter, bool menu_mode, bool from_menu);

// Hooks of the main menu filled by later modules (addendum writer, draw menu,
// information screen).
using MenuAction = void (*)();
void set_addendum_menu(MenuAction fn);
void set_draw_menu(MenuAction fn);
void set_info_screen(MenuAction fn);
// Page 0, nothing remembered.
void reset_navigator();
}  // namespace form
