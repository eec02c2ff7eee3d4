// The 1073 form as constant tables: a 43-entry page table, 33 field tables of
// 1,372 records, fixed texts, frames with dividers and text windows.
//
// A field record is both the description of a field and the home of its value:
// the report file stores one value per record in table order, and the print
// program's maps address records by table and index. On the PC a record was
// 15 bytes (two-byte near and four-byte far pointers); the members keep that
// order and width here, with host pointers in place of segment:offset ones.
#pragma once
#include <cstdint>
#include <string_view>

#include "toolkit/colours.h"
#include "toolkit/screen.h"

// ---- field kinds (low nibble of the type byte) -----------------------------
enum FieldKind : std::uint8_t {
  kText = 0,        // text in a text window; multi-line when `group` is not 0
  kBox = 1,         // single-character box ("HOT_BOX" in the custom file)
  kGroup = 2,       // head of a choice group; `group` members follow
  kGroupText = 3,   // group head whose value may also be typed text
  kMember = 4,      // member of the preceding group; never a stop
  kNumber = 5,
  kComputed = 6,    // display only, skipped by the cursor
  kDisplay = 7,     // display-only text, skipped by the cursor
  kChoice = 8,      // choice with members, like kGroup
  kAdjust = 9,      // signed number
  kCode = 10,
  kHidden = 11,     // neither drawn nor visited
  kRightText = 13,  // right-aligned text
};

constexpr std::uint8_t kEndMark = 0xFE;    // type byte of a table's end record
constexpr std::uint8_t kTextsEnd = 0xFE;   // colour byte of a fixed-text list's end
constexpr std::uint8_t kWindowsEnd = 0xFF; // row byte of a window list's end
constexpr int kEntryColour = colour::kEmptyField;      // value colour of entry fields
constexpr int kDisplayColour = colour::kDisplayValue;  // value colour of display-only fields

// ---- records ------------------------------------------------------------------
struct FieldRecord {
  std::uint8_t label_row;
  std::uint8_t label_col;
  const char* label;       // nullptr: no label (row and column then 0)
  std::uint8_t type;       // low nibble kind, high nibble zero-text index
  std::uint8_t value_row;
  std::uint8_t value_col;
  std::int16_t length;     // the most characters the value may hold
  std::uint8_t format;     // low nibble value colour, high nibble decimals code
  std::uint8_t group;      // kinds 2, 3, 8: members that follow; kind 0 etc.: window index
  char* value;             // length + 1 bytes, NUL-terminated; set by allocate_values

  constexpr int kind() const { return type & 0x0F; }
  constexpr int zero_text() const { return type >> 4; }
  constexpr int colour() const { return format & 0x0F; }
  constexpr int decimals() const { return format >> 4; }
  constexpr bool is_end() const { return type == kEndMark; }
};

struct FixedText {
  std::uint8_t row;
  std::uint8_t col;
  const char* text;
  std::uint8_t colour;     // colour index; kTextsEnd ends the list
};

struct TextWindow {
  std::int16_t capacity;       // total characters
  std::uint8_t row;            // first line
  std::uint8_t col;
  std::int16_t width;          // first line width
  std::int16_t visible;        // first line visible width
  std::uint8_t cont_row;       // continuation lines
  std::uint8_t cont_col;
  std::int16_t cont_capacity;
  std::int16_t cont_width;
};

// Frame rectangle with the page's dividers behind it; the divider list ends
// with a record of length 0.
struct PageFrame {
  Rect box;
  const Divider* dividers;
};

struct PageEntry {
  char letter;             // 'A'..'X'; 0 in the end entry
  FixedText* texts;
  FieldRecord* fields;
  const PageFrame* frame;
  TextWindow* windows;     // window 0 is rewritten while drawing and editing;
                           // the list ends with a record whose row is kWindowsEnd
};

// ---- page table ---------------------------------------------------------------
constexpr int kPageCount = 43;
constexpr int kTableCount = 33;
constexpr int kRecordCount = 1372;

// Entry `index` (0..42); index 43 is the end entry (letter 0).
const PageEntry& page_entry(int index);
// Index of the first page of a section, -1 when the letter has none.
int find_page(char letter);
// Index of page `number` (from 1) of a section, -1 when there is none.
int find_page(char letter, int number);
// Page within its section, counted from 0 (the field code shows it + 1).
int page_in_section(int page_index);
// The title shown at row 1 (empty on grid pages).
std::string_view page_title(int page_index);
bool is_grid_page(int page_index);

// ---- field tables ---------------------------------------------------------------
// Tables in report-file order: A-1, B-1, B-2, B-3, C-1, C-2, D-1, D-2, E-1,
// E-2, F-1, F-2, G-1, H-1, I-1, I-2, M-1, O-1, O-2, N-1, P-1, Q-1, R-1, R-2,
// U-1..U-4, V-1..V-3, W-1, X-1.
FieldRecord* field_table(int table);
int table_size(int table);          // records before the end mark
int table_of_page(int page_index);  // the table a page shows
int table_of(const FieldRecord* table);  // -1 for a pointer that is no table
// First ordinal (report-file position) of a table's records.
int table_start(int table);
// Record at an ordinal position 0..1371.
FieldRecord& record_at(int ordinal);

// Records of a table by index; the caller keeps the index within the table.
FieldRecord& field(FieldRecord* table, int index);
char* field_value(FieldRecord* table, int index);
// Records before the end mark of any table (a page's or a copy).
int count_fields(const FieldRecord* table);
int count_texts(const FixedText* texts);
int count_windows(const TextWindow* windows);

// "%c-%d-%d" in a static buffer: page and index counted from 0 here, shown from 1.
const char* field_code(char letter, int page, int index);

// A field found by its code: page index of the page the code names (J-1 is
// page 16 though its table is I-1's), the record's index and the record.
struct FieldRef {
  int page = -1;
  int index = -1;
  FieldRecord* record = nullptr;
  explicit operator bool() const { return record != nullptr; }
};
FieldRef find_field(std::string_view code);

// ---- value buffers ---------------------------------------------------------------
// length + 1 bytes for every record of the 33 tables, in report order, each an
// empty text. Records of kind 11 get buffers too.
void allocate_values();
void free_values();
bool values_allocated();

// ---- Custom page ---------------------------------------------------------------------
// Reads "1073.FRM" (current directory), else "CUSTOM.FRM", into X-1's records.
// Returns false when neither exists or the file cannot be read.
bool apply_custom_form();
// The same rules over file contents already read (also used by tests).
void apply_custom_form_text(std::string_view contents);
// Built-in state of X-1 (hidden records of 50 characters), as at start-up.
void reset_custom_form();
constexpr int kCustomLength = 50;

// ---- choice groups ----------------------------------------------------------------
// The captions beside the boxes of one group, box 1 being the head. An empty
// caption means the box is named by the text field that follows it.
struct ChoiceGroup {
  const char* code;
  std::uint8_t boxes;
  const char* caption[4];
};
const ChoiceGroup* find_choice_group(std::string_view code);
int choice_group_count();
const ChoiceGroup& choice_group(int i);

// ---- fields whose overflow is kept as addendum text -----------------------------------
constexpr int kAddendCount = 11;
extern const char* const kAddendCodes[kAddendCount];
// Position in kAddendCodes, -1 when the code is not one of them.
int addend_index(std::string_view code);
// The custom page as built in, no value buffers, nothing cached.
void reset_fields();
