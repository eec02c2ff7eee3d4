// Data exchange: values copied from another report of the same form (Alt-X),
// the two sketch programs (Alt-D in the main menu) and the import of their
// dimensions into the dimension list when the form program comes back.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form/fields.h"
#include "report/report_file.h"

namespace exchange {

// ---- wiring ------------------------------------------------------------------------------
void install_extract();     // the page editor's Alt-X
void install_draw_menu();   // the main menu's Alt-D
// Start-up with a second argument DRAW or VRTX (any case); other words do nothing.
void offer_sketch_import(std::string_view word);

// ---- extraction -----------------------------------------------------------------------------
enum class Ask { ReportName, Comparable, Adjustments, Placement, Addendum, BadReport };
// The dialogue step of every extraction, in the open extraction window.
// ReportName: 1 found (the path is kept for open_other_report), 0 cancelled.
int extract_prompt(Ask kind);
// The path of the report last named at "Report Name:".
const std::string& extract_path();
// The name typed, as the path it names (cut at '.', the form code added).
std::string other_report_path(std::string_view typed);
// Paths are held in 80 bytes with their NUL.
constexpr std::size_t kMaxPathChars = 79;
// The addendum file of another report: in the addendum location, else beside
// the report; empty when it has none.
std::string other_addendum_file(std::string_view report_path);
// Where the addendum file of another report belongs (it may not exist).
std::string other_addendum_home(std::string_view report_path);

// A report file read value by value, positioned by ordinal.
class OtherReport {
 public:
  OtherReport() = default;
  OtherReport(const OtherReport&) = delete;
  OtherReport& operator=(const OtherReport&) = delete;
  ~OtherReport();
  // False (and closed) for a file that is missing, not of this form, of a
  // version that cannot be converted, or that ends before the ordinal.
  bool open(std::string_view path, int ordinal);
  // The next value; nullopt at the end of the file (the file is then closed).
  std::optional<std::string> read_value();
  void close();
  bool is_open() const { return file_ != nullptr; }

 private:
  bool inserted_here();
  bool skip_value();
  std::FILE* file_ = nullptr;
  std::vector<Insertion> inserts_;
  std::size_t next_ = 0;
  int left_in_next_ = 0;
  int ordinal_ = 0;
};

void extract_section();
void extract_comps();
// The addendum editor's Alt-X on a section, the cursor at (line, column):
// true when text was added or the section replaced; the cursor comes back
// in `line` and `column`.
bool extract_addendum_section(int section, int& line, int& column);

// ---- sketch programs ----------------------------------------------------------------------------
void draw_menu();
void start_first_sketch();
void start_outside_sketch();
// "DRAW" or "VRTX": true when the import ran through (a refusal by the user
// counts as true: nothing to report).
bool import_dimensions(std::string_view word);

// What a start leaves the launcher, built before anything is changed.
struct Launch {
  std::string next;
  std::string ret;
  std::string error;  // not empty: nothing is started, the text says why
};
Launch first_sketch_launch(std::string_view report);
Launch outside_sketch_launch(std::string_view report);

// Names and places.
std::string sketch_file(std::string_view report);    // where the drawing is written
std::string default_sketch_file();
std::string outside_directory();                     // with its trailing backslash
std::string outgoing_exchange_file(std::string_view report);
std::string returning_exchange_file();
// A word of a child's command line: no blank, quote or control character
// that would split it or change what runs.
bool safe_word(std::string_view word);
// A directory path as VRTX3's DIR: names it: drive, backslashes and name characters only.
bool directory_path(std::string_view text);

// Forgets the other report's name.
void reset_extract();
}  // namespace exchange
