// The page program: the pages of a complete report that follow the form
// (the addendum sections that hold text, the dimension list), as printer
// text with a form feed after every page, for a PAK to copy to its output.
#pragma once
#include <string>
#include <string_view>

namespace pages {

constexpr int kLineWidth = 92;   // the form's comment width
constexpr int kPageLines = 66;   // a sheet at 6 lines per inch
constexpr int kBodyLines = 58;

// The pages of the loaded report and addendum (empty when there is nothing
// to add to the form).
std::string report_pages();

// Words of a paragraph set into lines of at most `width` characters; a
// word longer than the width is cut.
std::string wrap(std::string_view paragraph, int width);

// Starts the program: argv[1] the report file name (SMITH.C73), argv[2]
// the DOS path of the file to write. Exit code 0, or 1 when the report
// cannot be read or the file not written.
int pages_main(int argc, char** argv);

}  // namespace pages
