// The print data file and the photo data file: a report's values, one per
// line, for the programs that PAK commands start.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace prt {

constexpr int kPrintDataLines = 195;
constexpr int kPhotoDataLines = 135;

// The value text of a field named by its code ("A-1-8"); empty when the code
// names no field.
std::string_view field_text(std::string_view code);

// Without leading tabs, line feeds and blanks and trailing tabs, line feeds,
// carriage returns and blanks.
std::string trimmed_copy(std::string_view value);
// Leading and trailing blanks and commas go; a run of blanks and commas that
// starts with a comma shrinks to its last comma.
void tidy_line(std::string& text);

// The lines of each file, as they are written.
std::vector<std::string> print_data_lines();
std::vector<std::string> photo_data_lines(int page);

// DOS paths of the two files of the current report.
std::string print_data_path();
std::string photo_data_path();
// Removes the temporary files of a write that a crash cut short.
void remove_data_leftovers();

// The five identifiers of the loaded report's header (offsets 8..16), when
// its check byte is valid; else all 0.
void take_report_ids();

// Written beside the file and renamed over it: readers see the old or the
// new file, whole.
bool write_print_data();
bool write_photo_data(int page);

}  // namespace prt
