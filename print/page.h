// Page images: the print maps place each field's value at its row and
// columns, formatted for paper; the image then goes to the output.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct FieldRecord;

namespace prt {

constexpr int kImageRows = 85;     // rows 0..84; row 0 is never printed
constexpr int kImageCols = 105;    // columns 0..104; column 0 is never printed
constexpr int kLastColumn = 102;   // the last column a value may take
constexpr int kMapPages = 20;

// One entry of a print map: row, first and last column, format code and the
// field printed (none for continuation rows).
struct MapEntry {
  std::uint8_t row, first, last, code;
  FieldRecord* field;
  constexpr int width() const { return last - first + 1; }
};
enum FormatCode : std::uint8_t { kUnchanged = 0, kNotPlaced = 1, kContinued = 2, kMapEnd = 3 };

// The map of a print page without its end entry; empty when the page has none.
std::span<const MapEntry> print_map(int page);

// Builds the image of a print page ("mappage() page[%d] not defined" for one
// without a map: the image stays blank).
void mappage(int page);
// At most `width` characters of the text at (row, col); arguments off the
// image are fatal "mapstring(row=%d col=%d flen=%d)".
void mapstring(int row, int col, std::string_view text, int width);
// A value formatted by a map entry's code (page, entry index into its map).
std::string formatit(std::string_view value, int code, int page, int entry);
// The text of an image row from column 1 up to its line end.
std::string image_line(int row);
int current_page();

// Sends the current image: top margin, each row behind the left margin, the
// paper table's new-line command after each.
void print_page();

// The paper alignment test of an A command.
void position_form(int first_col, int count, int step, char first_mark, int second_col,
                   char second_mark, int line_feeds);

// Every map's entries, screen after screen (the developer data dump).
void dump_maps();

// The installation's name line (format code 50), at most 63 characters.
void set_installation_text(std::string_view text);

// An empty image, page 0, no installation line.
void reset_page();
}  // namespace prt
