// The print menus: the main print menu, the single-page menu and the
// configuration menu, and the printing runs they start.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/keys.h"

namespace prt {

// The main print menu of the loaded report, after the state-line arguments
// (args[2] and on) are handled. Returns when the user leaves it.
void main_menu(std::vector<std::string>& args);

}  // namespace prt
