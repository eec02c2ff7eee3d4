// The addendum store: a pool of 400 fixed-size lines, grouped into the 13
// addendum sections, kept next to the report in the addendum file, with the
// default texts of the DEFAULTS report; and the transfer of text between a
// form comment field and the section of the same name.
//
// A line is either free or on exactly one section's chain; after a load every
// section has at least one line. Code that relinks lines (the addendum
// editor) allocates and releases through this module so that the pool's
// bookkeeping stays true.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/engine.h"

struct FieldRecord;

namespace addendum {

// ---- lines --------------------------------------------------------------------------
constexpr int kPoolLines = 400;
constexpr int kLineTextBytes = 80;   // text and its NUL
constexpr int kTypedLineMax = 78;    // while a line is being typed
constexpr int kFilledLineMax = 77;   // after it has been filled
constexpr int kNone = -1;

// Line flags.
constexpr std::uint8_t kParagraphEnd = 0x01;  // hard return after this line
constexpr std::uint8_t kMarkM = 0x02;
constexpr std::uint8_t kDefaultText = 0x08;   // from the DEFAULTS report's first paragraph
constexpr std::uint8_t kRuler = 0x10;         // tab stops, not text
constexpr std::uint8_t kMarkC = 0x20;

// Members in the order and width of the addendum file's records.
struct Line {
  std::int16_t previous;
  std::int16_t next;
  char text[kLineTextBytes];
  std::uint8_t flags;
  std::uint8_t reserved;  // written as read, 0 for new lines
};
static_assert(sizeof(Line) == 86);

Line& line(int index);  // 0..399
bool is_ruler(int index);
bool is_dot_line(int index);  // text begins with '.'
bool is_empty(int index);
// Copies text into a line, cut to what the line holds.
void set_line_text(int index, std::string_view text);

// First free line, scanning circularly from one past the line allocated
// last; links -1, empty text, flags 0. -1 when the pool is full.
int allocate_line();
void release_line(int index);
int free_lines();          // "Remaining Lines"
int recount_free_lines();  // as the editor does when it opens; also resets the counter

// ---- sections ---------------------------------------------------------------------------
constexpr int kSectionCount = 13;
constexpr int kBeginningSection = 0, kEndingSection = 12;
constexpr int kSectionNameBytes = 9;
// "1", "B-3-1", ..., "O-1-1", "2", then "": loops run to the empty name.
extern const char* const kSectionNames[kSectionCount + 1];
int find_section(std::string_view name);  // -1 when no section has this name

int section_head(int section);            // -1 when the section has no line
void set_section_head(int section, int index);

// Links a fresh line into a section: after `after`, or first when `after` is -1.
void link_after(int section, int after, int index);
// Links a fresh line before `before` (it becomes the head when `before` was).
void link_before(int section, int before, int index);
// Takes a line out of its section (the next line becomes the head when it was);
// the line keeps its text and is not released.
void unlink_line(int section, int index);
// Releases every line of a section; its head becomes -1.
void release_section(int section);
// Empties the whole pool (start-up; tests).
void reset_store();

// ---- queries ---------------------------------------------------------------------------
int last_line(int section);
// Past rulers and dot lines; past a default paragraph at the start.
int first_user_line(int section);
// The first default-text line, when no line with text comes before it.
int default_text_line(int section);
bool has_content(int section);
int print_lines(int section);
int buffer_lines(int section);

// Section information texts (Ctrl-K ? of the addendum editor).
inline constexpr const char* kBufferLinesText = "Current Section Uses %d Buffer Lines.";
inline constexpr const char* kPrintedOnText = "This Section will be Printed on %s.";
inline constexpr const char* kSeparateSheet = "Separate Sheet";
inline constexpr const char* kPrintLinesText = "Current Section Contains %d Print Lines.";

// ---- the addendum file -------------------------------------------------------------------
constexpr std::uint8_t kAddendumVersion = 3;
constexpr int kAllSections = -1;

// The report whose addendum this is (its name as given on the command line).
void set_addendum_report(std::string_view report_name);
const std::string& addendum_report();
bool is_defaults_report(std::string_view report_name);
// The report's addendum file: base name, '.', the form code ending in 'A';
// in ADDPATH, or DEFPATH for the DEFAULTS report.
std::string addendum_path(std::string_view report_name);
// The default texts: the DEFAULTS report's addendum file, in DEFPATH, else ADDPATH.
std::string defaults_path();

enum class Source { Report, Defaults };
// Loads one section or all. `file` empty: the current report's addendum file
// (Report) or the default texts (Defaults). A missing or unreadable report
// file brings the default texts instead; `keep_all` (a report being created)
// takes the complete default texts instead of their first paragraphs.
void load_addendum(Source which, int section, std::string_view file, bool keep_all);
// Start-up: the report's name and its whole addendum.
void open_addendum(std::string_view report_name, bool create);
// Writes the current report's addendum file, or deletes it when no section
// has content. The old file is replaced only once the new one is on disk.
// 0 success, 1 failure.
int save_addendum();
// Alt-Z in the addendum editor: the section's lines go; an ordinary report
// gets its default text back, DEFAULTS one empty line.
void zap_section(int section);

// An addendum file that could not be read whole is copied to this name
// (same place, extension "BDA") before a save first writes over it.
std::string damaged_copy_path(std::string_view addendum_file);

// ---- a form field and its section -----------------------------------------------------------
inline constexpr std::string_view kSeeAddendum = "See Attached Addendum.";
inline constexpr std::string_view kImportQuestion = "Import Addendum Field?";

// The page editor names the text field being edited before each entry, so
// that Alt-A and the overflow rule find the field's value and window.
struct FieldContext {
  std::string code;                // "B-3-1"
  FieldRecord* record = nullptr;   // value and capacity
  text::TextWindow window{};       // the field's text window
  std::uint8_t room_ends[25] = {}; // where the window's rows must stop (text::set_room_ends)
};
void set_field_context(const FieldContext& context);
void clear_field_context();
// The field named last, or null when none is being edited.
const FieldContext* current_field_context();

// The addendum editor. The defaults only save and restore the screen under
// the window, so the store works before the editor is installed.
struct SectionEditor {
  void (*open_window)(int section) = nullptr;
  void (*edit)(int section, int line, int column) = nullptr;  // until F3, or Esc
  void (*close_window)() = nullptr;
};
void set_section_editor(const SectionEditor& editor);

// Opens a section from the field being edited: the field's text moves into
// an empty section, the editor runs, and on return the text may come back
// ("Import Addendum Field?") or the field shows "See Attached Addendum.".
void open_section_for_field(int section);
// From the sections menu: the window and the editor only.
void open_section_from_menu(int section);

// The text engine's addendum seams (Alt-A, overflow) for the field named by
// set_field_context; fills those two members of the hooks.
void fill_text_hooks(text::TextHooks& hooks);
bool field_section_free();   // a section bears the field's name and holds no text yet
void open_field_sections();  // every section named as the field

// The status word: "ADDEND" at row 24, column 74, colour 2 when the field's
// section has content, else 1.
bool field_section_has_content(std::string_view code);
void show_addend_word(std::string_view code);

// The phrase as the run shows it (upper case once the upper-case mode turned it).
std::string_view see_addendum_phrase();
// Cuts a text into lines of at most 77 characters, at the last blank or
// hyphen among the last 21 (a blank at the cut is dropped).
std::size_t cut_length(std::string_view text, std::size_t& skip);

// The field context, the section editor and the "see addendum" phrase as at start-up.
void reset_field_state();
// Forgets the report's addendum file name and any damage noted on it.
void reset_store_file();
}  // namespace addendum
