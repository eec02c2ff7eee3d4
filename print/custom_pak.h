// The custom PAK builder: the pages picked in the single-page menu saved as
// a PAK of their own, offered in the main menu like any other.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "print/menus.h"

namespace prt {

constexpr int kCustomTitleMax = 40;

// Alt-B in the single-page menu (at least one page selected): asks for the
// target slot, the title and, for an existing file, whether to overwrite it; then
// writes the file and makes it the target slot's PAK.
void build_a_pak();

// ---- pieces (also used by the tests) ------------------------------------------
// The file name of slot 'A'..'I' in the PAK location. The name is fixed, so
// nothing the user types reaches the path.
std::string custom_pak_path(char slot);
// "T [CUSTOM m-d-yy] title"; `year` counts from 1900, shown as two digits.
std::string custom_title_line(std::string_view title, int month, int day, int year);
// A stored command (type character and operand) as a PAK line that loads
// again unchanged; a long C command as several C lines (joined by '\n').
std::string command_line(std::string_view stored);
// The whole file from the loaded table: every block whose print flag is set
// in `m`, and every hidden block, in table order.
std::string custom_pak_text(const SinglePageMenu& m, std::string_view title_line);
// Title entry at (row, col): nullopt when cancelled with Esc.
std::optional<std::string> read_custom_title(int row, int col);

}  // namespace prt
