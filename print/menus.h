// The print menus: the main print menu, the single-page menu and the
// configuration menu, and the printing runs they start.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "print/state.h"
#include "toolkit/keys.h"

namespace prt {

struct MenuRecord {
  std::string_view title;
  int message_row, prompt_row;  // -1: the menu has none
};
// By menu number (st().menu) 1..3.
const MenuRecord& menu_record(int menu);
int message_row();  // of the current menu (14 when it has none)
int prompt_row();

// The main print menu of the loaded report, after the state-line arguments
// (args[2] and on) are handled. Returns when the user leaves it.
void main_menu(std::vector<std::string>& args);
// The single-page menu of slot B (PAK A) or D (PAK C): Esc or F3.
Key dopmenu2();
// The configuration menu, opened from the main menu (`from_main`) or the
// single-page menu: Esc, or F3 when the user chose to leave printing.
Key config_menu(bool from_main);

// One run of a PAK under "Executing " (start -2 or a block number + 1):
// 27 when printing stopped, and always when queuing is on.
int doprint(int row, int col, std::string_view pak_path, int start);

// A setting's new value in the case of the old one (lower case: locked).
char locked_case(char setting, char value);

// ---- screen pieces -----------------------------------------------------------------
void miscinfo(int row);      // the status line
void redoscreen(int menu);   // 1 main, 2 single page, 3 configuration
void redraw_single_page();
void draw_config();
void title_line();           // row 1
void menu_frame(int menu);   // clear, box, title and version at row 0, row 1
void printer_list(int row);
// "PRINTING COPY # OF # ..." on the prompt row; the item letter (single page).
void copy_counter(int copy, int copies);
void counter_item(char letter);
void clear_row(int row);

// ---- single-page menu state ---------------------------------------------------------
struct SinglePageItem {
  char letter = 0;     // 0: no item (a hidden block, or none)
  int screen = 0;      // 1-based
  bool selected = false;
  bool print = false;  // hidden blocks always print
};
struct SinglePageMenu {
  std::array<SinglePageItem, kMaxBlocks> items{};
  int count = 0;           // items with a letter
  int screens = 0;
  int screen = 1;          // current screen
  int first_block = 0;     // first block of the current screen
  char last_letter = 'A';  // last letter on the current screen
};
SinglePageMenu& single_page(int which);  // 0 slot B, 1 slot D
// Numbers the items of the loaded PAK (letters, screens, hidden blocks).
void number_items(SinglePageMenu& m);
// The dump of menu 0 (developer data dump).
void dump_single_page();

}  // namespace prt
