// The text-entry engine: one shared edit buffer, laid out on the screen rows
// of a text window, edited by one entry loop in field, addendum-line or plain
// mode. Callers load the buffer (INIT_TEXT), edit, and copy the text out; the
// key that ended the entry is pushed back for them.
#pragma once
#include <cstdint>
#include <string_view>

#include "toolkit/keys.h"

namespace text {

// A text window as the form tables describe it; callers fill one from their
// own records (the addendum editor makes one per line).
struct TextWindow {
  std::int16_t capacity = 0;       // total characters
  std::uint8_t row = 0;            // first line
  std::uint8_t col = 0;
  std::int16_t width = 0;          // first line width
  std::int16_t visible = 0;        // first line visible width
  std::uint8_t cont_row = 0;       // continuation lines (row unused here)
  std::uint8_t cont_col = 0;
  std::int16_t cont_capacity = 0;  // unused here
  std::int16_t cont_width = 0;
};
// A one-line window of `length` characters at (row, col).
TextWindow one_line(int row, int col, int length);

// ---- loading and layout ------------------------------------------------------
// Builds the layout table of a window and makes pair 0 current. Ends the
// program (code 2) when the window needs more than ten continuation pairs.
void SCREEN_CONVERT(const TextWindow& window);
// After SCREEN_CONVERT: per screen row, the first column the field must not
// write (0: the screen's edge), so that text never runs onto a frame or a
// neighbour.
void set_room_ends(const std::uint8_t (&ends)[25]);
// Copies the text (none: empty) into the edit buffer, puts the cursor at the
// field start and shows the whole field. Ends the program (code 2) for a text
// of more than 999 characters.
void INIT_TEXT(const char* text);

// ---- the entry ------------------------------------------------------------------
// Steps the cursor to `start` (stopping where the field ends), then reads keys
// until one ends the entry; that key is pushed back. Returns the edit buffer.
// `plain` runs the plain mode (prompts and option fields); it wins over the
// addendum-line mode, so prompts opened from the addendum editor stay prompts.
char* edit(int start, bool plain);
char* edit_buffer();
int text_index();  // where the cursor stopped

// Addendum-line mode, on while the addendum editor runs. Turning it on or off
// drops any ruler and alignment.
void set_addendum_line(bool on);
bool addendum_line();
// The line being edited is a tab ruler (its line number), or -1.
void set_ruler_line(int line);
int ruler_line();
// Alignment at a right or decimal stop: count 1 starts it (the addendum
// editor's Tab); -1 is none.
void set_alignment(int count, bool decimal);
int alignment_count();
bool decimal_alignment();
// Set when an addendum line reached the field length; the entry then ended
// without pushing a key back.
bool line_full();
int field_length();  // capacity of the window last converted

// Back to the engine's state at start-up: the default hooks, no addendum line
// (no ruler, no alignment). The buffer and its window stay as they are.
void reset_engine();

// Insert mode lives in the session block (+1495, 1 = insert).
bool insert_mode();
void set_insert_mode(bool on);

// ---- operations the library and addendum code use --------------------------------
void reset_display();            // underscores over the whole field, cursor to its start
void redisplay(bool complete);   // from the cursor to the end of the text
void finish_display();           // completes a display that type-ahead cut short
bool display_complete();
bool cursor_left();              // one position back
bool cursor_right();
bool delete_before_cursor();     // Backspace
bool insert_text_at_cursor(std::string_view text);  // the cursor moves past it
bool insert_date_at_cursor();
bool field_full();               // the cursor stands past the field's last row
// Scrap marks (text index or -1): characters at a mark show in colour index 5.
void set_scrap_mark(int which, int index);
int scrap_mark(int which);
void redraw_at(int index);       // one character (an underscore at the text end)
int screen_row();                // the cursor's screen position
int screen_col();

// ---- seams filled by the library and addendum code --------------------------------
// Selection answers of the document and scrap libraries for one key.
enum SelectionAnswer { kSelectNormal = 0, kSelectInsert = 1, kSelectSave = 2,
                       kSelectConsumed = 3, kSelectCancel = 4 };
struct TextHooks {
  // A document or scrap selection is in progress: every key goes to it.
  bool (*selection_busy)() = nullptr;
  // F6, Shift-F6, Alt-F6 and keys during a selection; may rewrite the key
  // (to '~', a marker the entry inserts). Default: a bell, key consumed.
  int (*selection_key)(Key& key) = nullptr;
  // Carries out insert, save or cancel. Returns the key to end the entry
  // with (pushed back), or 0 to go on editing.
  Key (*selection_done)(int answer) = nullptr;
  // The field is full and a section named as the field holds no text yet.
  bool (*overflow_section_free)() = nullptr;
  // Opens the addendum sections named as the field (Alt-A; overflow).
  void (*open_field_addendum)() = nullptr;
  // The help page for Alt-H in a field: 0, or 2 on grid pages with a slot.
  int (*help_page)() = nullptr;
  // Today's date from the operating system.
  void (*today)(int& month, int& day, int& year) = nullptr;
};
// Null members fall back to the defaults.
void set_text_hooks(const TextHooks& hooks);

// ---- the key table --------------------------------------------------------------
enum class Mode : std::uint8_t { Field, Addendum, Plain };
enum class Act : std::uint8_t {
  Beep,           // not a key of this mode
  TwoBeeps,       // an addendum-only key outside the addendum
  Ignore,
  Ends,           // hand the key back to the caller
  EndsUnlessRuler,
  Left,           // at index 0 ends
  Right,          // cancels a pending alignment; at the end of the text ends
  RowUp,          // at index 0 ends
  RowDown,        // fewer than two characters from the cursor: ends
  WordLeft,
  WordRight,
  WordLeftOrEnd,  // addendum: at index 0 ends
  WordRightOrEnd, // addendum: at the end of the text ends
  Home,
  End,
  Delete,
  DeleteThenEnd,
  Backspace,
  DeleteWord,
  DeleteWordThenEnd,
  Clear,          // Ctrl-Y
  ToggleInsert,
  Date,
  DateLineFull,
  Enter,          // a lone leading blank at index 1 clears the text; ends
  Selection,      // document and scrap keys
  OpenAddendum,   // Alt-A
  Help,
  HelpAddendum,
};
// What a non-printable key does in a mode (printable keys are typed).
Act key_action(Key key, Mode mode);

// Status texts.
inline constexpr std::string_view kInsertEntry = " INSERT  ", kOvertypeEntry = "OVERTYPE ";
inline constexpr std::string_view kInsertToggled = " INSERT ", kOvertypeToggled = "OVERTYPE";

// The addendum window the addendum-line mode draws on.
constexpr int kAddendumTop = 12, kAddendumRulerRow = 13, kAddendumBottom = 24;
constexpr int kAddendumLeft = 0, kAddendumRight = 79;
constexpr int kHelpAddendumPage = 4;
inline constexpr const char* kHelpFile = "FORM.HLP";

}  // namespace text
