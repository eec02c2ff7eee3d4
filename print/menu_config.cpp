// The configuration menu: the current printer and the settings the printer
// configuration leaves unlocked, for the rest of the run.
#include "print/menus.h"
#include "print/messages.h"
#include "print/pconfig.h"
#include "toolkit/screen.h"

namespace prt {
namespace {

// Changes the print settings directly in the shared state st(), so a choice holds as soon as its
// key is taken. config_menu() loops over drawing, reading a key and acting on it; a sub-screen
// covers part of the menu, and the next pass repaints the whole. One option table decides both
// which lines are listed and which setting keys work.
constexpr int kOptionRow = 13;

// A lower-case letter marks a setting as locked. copies_f does not follow this and uses 'L'
// instead.
bool locked(char setting) { return setting >= 'a' && setting <= 'z'; }

struct Option {
  char key;
  std::string_view text;
  bool (*offered)();
};
constexpr std::array<Option, 6> kOptions = {{
    {27, "ESC.......Exit this menu.", [] { return true; }},
    {'P', "P.........Change current selected printer.", [] { return true; }},
    {'C', "C.........Change default copies number.", [] { return st().copies_f != 'L'; }},
    {'S', "S.........Toggle print stage final/draft.", [] { return !locked(st().stage_f); }},
    {'Q', "Q.........Toggle print queuing on/off.", [] { return !locked(st().queue_f); }},
    {'O', "O.........Switch PAK page order (NORM, INV, ALT).", [] { return !locked(st().order_f); }},
}};

bool offered(char key) {
  for (const Option& o : kOptions)
    if (o.key == key) return o.offered();
  return false;
}

// A sub-screen of the menu: its heading and its one question.
void sub_screen(std::string_view heading, std::string_view question) {
  clear_window(colour::kBackground, 11, 1, 22, 78);
  write_text(11, 3, heading, colour::kFieldLabel);
  write_text(13, 3, question, colour::kLabel);
  set_cursor(13, 3);
}

void change_copies() {
  sub_screen("CHANGE COPIES NUMBER", "_ Enter new copies number 1 to 9");
  for (;;) {
    Key k = get_key();
    if (k == key::Esc) return;
    if (k >= '1' && k <= '9') {
      // Kept as the digit character, not as a number; the main menu takes '0' off before it
      // prints.
      st().default_copies = static_cast<char>(k);
      return;
    }
    bell();
  }
}

void change_printer() {
  sub_screen("CHANGE CURRENT PRINTER SELECTED", "_ Enter number of printer to select.");
  for (;;) {
    Key k = get_key();
    if (k == key::Esc) return;
    // With 3 printers the keys '1' to '3' pass. select_printer() counts from 1.
    if (k >= '1' && k < '1' + config().printer_count) {
      select_printer(k - '0');
      // With the check left on, slot_message() would go back to the printer the current PAK asks
      // for.
      st().config_check = false;
      return;
    }
    bell();
  }
}

char next_order(char order) {
  switch (order) {
    case 'N': return 'I';
    case 'I': return 'A';
    default: return 'N';
  }
}

}  // namespace

void draw_config() {
  menu_frame(kConfigMenu);
  printer_list(3);
  miscinfo(10);
  write_text(11, 3, "MODIFY CONFIGUATION MENU:", colour::kFieldLabel);
  int row = kOptionRow;
  // The rows close up over options that are not offered, so the prompt's row moves with their
  // number.
  for (const Option& o : kOptions)
    if (o.offered()) write_text(row++, 3, o.text, colour::kLabel);
  write_text(row + 1, 3, "_ Your choice?", colour::kEmptyField);
  set_cursor(row + 1, 3);
}

Key config_menu(bool from_main) {
  PrintState& s = st();
  // message_row() and prompt_row() go by s.menu, so the caller's value is put back on leaving.
  int before = s.menu;
  s.menu = kConfigMenu;
  Key result = key::Esc;
  for (bool done = false; !done;) {
    draw_config();
    Key k = get_key();
    // Codes from 0x100 up stay whole; the cast to char would cut them down to an unrelated
    // character.
    if (k < 0x100) k = static_cast<Key>(to_upper(static_cast<char>(k)));
    if (k == key::Esc) {
      done = true;
    } else if (k == key::F3) {
      if (!from_main) bell();
      else if (ask_stop()) result = key::F3, done = true;
    } else if (k == 'P') {
      change_printer();
    } else if (k < 0x100 && offered(static_cast<char>(k))) {
      switch (k) {
        case 'C': change_copies(); break;
        case 'S': s.stage_f = s.stage_f == 'F' ? 'D' : 'F'; break;
        case 'Q': s.queue_f = s.queue_f == 'N' ? 'F' : 'N'; break;
        case 'O': s.order_f = next_order(s.order_f); break;
        default: break;
      }
    } else {
      bell();
    }
  }
  s.menu = before;
  return result;
}

}  // namespace prt
