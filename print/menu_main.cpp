// The main print menu.
#include "print/menus.h"

#include "print/devel.h"
#include "print/messages.h"
#include "print/state.h"
#include "toolkit/screen.h"

namespace prt {

void main_menu(std::vector<std::string>& args) {
  install_critical_handler();
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  trace_arguments(static_cast<int>(argv.size()), argv.data());
  st().menu = kMainMenu;
  for (;;) {
    clear_screen(11);
    write_text(0, 0, "*** MAIN PRINT-MENU [1073 Form] ***", 0);
    Key k = get_key();
    if ((k == key::F3 || k == key::Esc) && ask_stop()) {
      write_text(23, 0, "Exiting print...", 9);
      return;
    }
  }
}

}  // namespace prt
