/*
 * Runs the keyboard loop of the text editor: edit reads a key, offers it to the selection hooks in
 * Field mode, types it if printable, and otherwise looks up an action by key and mode and carries
 * it out. Text, layout and cursor live in one EditField inside es, beside the hooks and the
 * addendum state, so there is one entry at a time. SCREEN_CONVERT sets the layout and INIT_TEXT
 * loads the text before edit runs. An entry ends by pushing its last key back for the caller, or
 * without a key when an addendum line fills up.
 */
#include "text/engine.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "text/buffer.h"
#include "text/layout.h"
#include "session/session.h"
#include "toolkit/colours.h"
#include "toolkit/screen.h"
#include "toolkit/status_line.h"

namespace text {

namespace {

constexpr int kStatusRow = status::kInsertWord.row, kStatusCol = status::kInsertWord.left,
              kStatusColour = colour::kLabel;
constexpr int kColumnCol = kAddendumLeft + 5, kColumnColour = colour::kLabel;
constexpr int kRulerColour = colour::kValue;
// The alignment word ends nine columns left of the window's right edge.
constexpr int kAlignEnd = kAddendumRight - 9, kAlignWidth = 7;
constexpr int kAlignColour = colour::kLabel, kBorderColour = colour::kFrame;
constexpr char kBorder = static_cast<char>(196), kNoStop = static_cast<char>(249);
constexpr Key kNoKeyBack = 0xFFFF;  // the entry ends without handing a key back

// ---- seams' defaults ----
bool no_selection() { return false; }
// Beeps and claims the key, so with no selection hook set F6 and its variants do nothing else in a
// field.
int refuse_selection(Key&) {
  bell();
  return kSelectConsumed;
}
Key selection_nothing(int) { return 0; }
bool no_overflow() { return false; }
void no_addendum() {}
int help_page_zero() { return 0; }
void system_date(int& month, int& day, int& year) {
  // localtime can return null; tm then stays zeroed and the result is 1/0/1900. tm_mon counts from
  // 0 and tm_year from 1900, hence the additions.
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (const std::tm* t = std::localtime(&now)) tm = *t;
  month = tm.tm_mon + 1;
  day = tm.tm_mday;
  year = tm.tm_year + 1900;
}

// ---- the surface: video memory through the toolkit ----
void screen_put(int row, int col, char ch, int colour) { write_char_at(row, col, ch, colour); }
bool screen_key_waiting() { return key_waiting(); }
void screen_show_cursor(int row, int col) {
  set_cursor(row, std::min(col, kScreenCols - 1));
  cursor_on();
}
void screen_hide_cursor() { cursor_off(); }
constexpr Surface kScreen{screen_put, screen_key_waiting, screen_show_cursor, screen_hide_cursor};

// Invariants: every hook is set (set_text_hooks puts a default in each gap);
// ruler and align are -1 or a line of the section, and only set on an
// addendum line.
struct EngineState {
  EditField field{kScreen};
  TextHooks hooks{no_selection,  refuse_selection, selection_nothing, no_overflow,
                  no_addendum,   help_page_zero,   system_date};
  bool addendum = false;
  int ruler = -1;
  // A count that guides aligned typing: text[index - align] is the blank the next character uses
  // up. Starting from 1, it is one more than the characters typed at the stop. At 0 or below no
  // alignment is active.
  int align = -1;
  bool decimal = false;
  bool align_shown = false;
  // Tells the caller why edit returned: true when an addendum line filled up, in which case no key
  // was pushed back. Cleared at the start of each edit.
  bool line_full = false;
};
EngineState es;

// ---- the key table ----
struct KeyRow {
  Key key;
  Act field, addendum, plain;
};
constexpr Key ctl(char c) { return key::ctrl(c); }
constexpr Key kShiftF6 = key::shift_fkey(6), kAltF6 = key::alt_fkey(6);
constexpr Key kAltA = key::alt_letter('a'), kAltH = key::alt_letter('h');

// Searched from the top, so the first row with a key counts. In the addendum column Up, Down and
// Ctrl-Y end the entry and leave the work to the caller, while the other two modes move between
// rows or clear the text themselves.
constexpr KeyRow kKeyTable[] = {
    {ctl('s'), Act::Left, Act::Left, Act::Left},
    {key::Left, Act::Left, Act::Left, Act::Left},
    {key::F7, Act::Left, Act::Left, Act::Left},
    {key::CtrlD, Act::Right, Act::Right, Act::Right},
    {key::Right, Act::Right, Act::Right, Act::Right},
    {key::F8, Act::Right, Act::Right, Act::Right},
    {key::CtrlE, Act::RowUp, Act::Ends, Act::RowUp},
    {key::Up, Act::RowUp, Act::Ends, Act::RowUp},
    {key::F5, Act::RowUp, Act::Ends, Act::RowUp},
    {key::CtrlX, Act::RowDown, Act::Ends, Act::RowDown},
    {key::Down, Act::RowDown, Act::Ends, Act::RowDown},
    {key::F9, Act::RowDown, Act::Ends, Act::RowDown},
    {ctl('a'), Act::WordLeft, Act::WordLeftOrEnd, Act::WordLeft},
    {key::CtrlLeft, Act::WordLeft, Act::WordLeftOrEnd, Act::WordLeft},
    {ctl('f'), Act::WordRight, Act::WordRightOrEnd, Act::WordRight},
    {key::CtrlRight, Act::WordRight, Act::WordRightOrEnd, Act::WordRight},
    {key::Home, Act::Home, Act::Home, Act::Home},
    {key::End, Act::End, Act::End, Act::End},
    {ctl('g'), Act::Delete, Act::DeleteThenEnd, Act::Delete},
    {key::Del, Act::Delete, Act::DeleteThenEnd, Act::Delete},
    {key::BS, Act::Backspace, Act::Backspace, Act::Backspace},
    {ctl('t'), Act::DeleteWord, Act::DeleteWordThenEnd, Act::DeleteWord},
    {ctl('y'), Act::Clear, Act::Ends, Act::Clear},
    {ctl('v'), Act::ToggleInsert, Act::ToggleInsert, Act::ToggleInsert},
    {key::Ins, Act::ToggleInsert, Act::ToggleInsert, Act::ToggleInsert},
    {key::AltT, Act::Date, Act::DateLineFull, Act::Date},
    {key::Enter, Act::Enter, Act::Ends, Act::Enter},
    {ctl('b'), Act::Beep, Act::EndsUnlessRuler, Act::Beep},
    {ctl('n'), Act::Beep, Act::EndsUnlessRuler, Act::Beep},
    {key::AltC, Act::Ends, Act::EndsUnlessRuler, Act::Beep},
    {key::AltM, Act::Ends, Act::EndsUnlessRuler, Act::Beep},
    {key::F6, Act::Selection, Act::EndsUnlessRuler, Act::Beep},
    {kShiftF6, Act::Selection, Act::EndsUnlessRuler, Act::Beep},
    {kAltF6, Act::Selection, Act::Beep, Act::Beep},
    {ctl('k'), Act::TwoBeeps, Act::Ends, Act::TwoBeeps},
    {key::AltI, Act::TwoBeeps, Act::Ends, Act::TwoBeeps},
    {key::CtrlHome, Act::TwoBeeps, Act::Ends, Act::TwoBeeps},
    {key::CtrlEnd, Act::TwoBeeps, Act::Ends, Act::TwoBeeps},
    {key::CtrlPgUp, Act::TwoBeeps, Act::Ends, Act::TwoBeeps},
    {key::CtrlPgDn, Act::TwoBeeps, Act::Ends, Act::TwoBeeps},
    {key::AltEquals, Act::Ends, Act::Beep, Act::Beep},
    {kAltA, Act::OpenAddendum, Act::Ignore, Act::Ignore},
    {kAltH, Act::Help, Act::HelpAddendum, Act::Ignore},
    // Keys that end the entry in every mode.
    {ctl('c'), Act::Ends, Act::Ends, Act::Ends},
    {ctl('r'), Act::Ends, Act::Ends, Act::Ends},
    {key::Tab, Act::Ends, Act::Ends, Act::Ends},
    {key::Esc, Act::Ends, Act::Ends, Act::Ends},
    {key::ShiftTab, Act::Ends, Act::Ends, Act::Ends},
    {key::AltE, Act::Ends, Act::Ends, Act::Ends},
    {key::AltR, Act::Ends, Act::Ends, Act::Ends},
    {key::AltO, Act::Ends, Act::Ends, Act::Ends},
    {key::AltZ, Act::Ends, Act::Ends, Act::Ends},
    {key::AltX, Act::Ends, Act::Ends, Act::Ends},
    {key::F1, Act::Ends, Act::Ends, Act::Ends},
    {key::F2, Act::Ends, Act::Ends, Act::Ends},
    {key::F3, Act::Ends, Act::Ends, Act::Ends},
    {key::F4, Act::Ends, Act::Ends, Act::Ends},
    {key::F10, Act::Ends, Act::Ends, Act::Ends},
    {key::PgUp, Act::Ends, Act::Ends, Act::Ends},
    {key::PgDn, Act::Ends, Act::Ends, Act::Ends},
    {key::ShiftF1, Act::Ends, Act::Ends, Act::Ends},
    {key::ctrl_fkey(1), Act::Ends, Act::Ends, Act::Ends},
    {key::ctrl_fkey(2), Act::Ends, Act::Ends, Act::Ends},
    {key::ctrl_fkey(3), Act::Ends, Act::Ends, Act::Ends},
    {key::ctrl_fkey(4), Act::Ends, Act::Ends, Act::Ends},
    {key::ctrl_fkey(5), Act::Ends, Act::Ends, Act::Ends},
    {key::ctrl_fkey(6), Act::Ends, Act::Ends, Act::Ends},
    {key::alt_digit(1), Act::Ends, Act::Ends, Act::Ends},
    {key::alt_digit(2), Act::Ends, Act::Ends, Act::Ends},
    {key::alt_digit(3), Act::Ends, Act::Ends, Act::Ends},
    {key::alt_digit(4), Act::Ends, Act::Ends, Act::Ends},
    {key::alt_digit(5), Act::Ends, Act::Ends, Act::Ends},
    {key::alt_digit(6), Act::Ends, Act::Ends, Act::Ends},
};

bool is_movement(Act a) {
  switch (a) {
    case Act::Left: case Act::Right: case Act::RowUp: case Act::RowDown:
    case Act::WordLeft: case Act::WordRight: case Act::WordLeftOrEnd: case Act::WordRightOrEnd:
    case Act::Home: case Act::End:
      return true;
    default:
      return false;
  }
}

bool is_selection_key(Key k) { return k == key::F6 || k == kShiftF6 || k == kAltF6; }

EditField& field() { return es.field; }
bool on_ruler() { return es.ruler >= 0; }

void show_cursor() {
  const Cursor& c = field().cursor();
  screen_show_cursor(c.row, c.col);
}

// ---- status line, ruler and alignment word ----
void show_entry_status() {
  write_text(kStatusRow, kStatusCol, insert_mode() ? kInsertEntry : kOvertypeEntry, kStatusColour);
}

void show_toggled_status() {
  write_text(kStatusRow, kStatusCol, insert_mode() ? kInsertToggled : kOvertypeToggled,
             kStatusColour);
}

void show_alignment_word() {
  const std::string_view word = es.decimal ? "Decimal" : "Right";
  // Right-justified at kAlignEnd: "Decimal" starts 6 columns before it, "Right" 4.
  write_text(kAddendumBottom, kAlignEnd - static_cast<int>(word.size()) + 1, word, kAlignColour);
  es.align_shown = true;
}

void cancel_alignment() {
  // end_entry calls this whether or not an alignment is active, so the border is repainted just
  // when the word was shown. Seven line characters cover the longer word, "Decimal".
  if (es.align_shown) {
    const std::array<char, kAlignWidth> dashes = [] {
      std::array<char, kAlignWidth> d{};
      d.fill(kBorder);
      return d;
    }();
    write_text(kAddendumBottom, kAlignEnd - kAlignWidth + 1,
               std::string_view(dashes.data(), dashes.size()), kBorderColour);
  }
  es.align_shown = false;
  es.align = -1;
  es.decimal = false;
}

// Refreshes, ahead of each key, what the last one may have changed: the column number, the copy of
// the ruler text in its own row and the alignment word.
void before_addendum_key() {
  char column[16];
  std::snprintf(column, sizeof column, "Column: %2d", field().index());
  write_text(kAddendumTop, kColumnCol, column, kColumnColour);
  if (on_ruler()) write_text_max(kAddendumRulerRow, kAddendumLeft + 1, field().text(), kRulerColour, 78);
  if (es.align > 0) show_alignment_word();
}

// ---- typing ----
bool line_is_full() {
  // A field length of 0 counts as 1, so an empty line is not taken for full.
  return es.addendum && field().length() >= std::max<int>(field().layout().field_length, 1);
}

// A key typed at a right or decimal stop takes the room of a blank before
// the aligned text, so the text grows leftwards and ends at the stop.
bool type_aligned(char c) {
  EditField& f = field();
  char* t = f.text();
  const int i = f.index(), count = es.align;
  // Either no blank is left to use up, or a period has reached a decimal stop. On false type_key
  // ends the alignment and types the character normally.
  if (i - count < 0 || t[i - count] != ' ' || (es.decimal && c == '.')) return false;
  // Take five blanks, cursor at 5, align 1. Typing x drops the blank at 4 and puts x there. Typing
  // y drops the blank at 3, which moves x to 3, and puts y at 4. Length and cursor index stay the
  // same while align goes to 3.
  delete_at(t, i - count);
  insert_char(t, i - 1, c);
  ++es.align;
  f.redisplay_from(i - count, false);
  return true;
}

// Takes back one aligned character; true when the key was used so.
bool backspace_aligned() {
  EditField& f = field();
  // No character typed at the stop is left to take back, so the key becomes an ordinary backspace.
  if (es.align <= 1) {
    cancel_alignment();
    return false;
  }
  char* t = f.text();
  const int i = f.index();
  if (i <= 0) return false;
  delete_at(t, i - 1);
  // The blank goes back in front of the aligned text. From "   xy" with the cursor at 5 and align
  // 3, y is deleted and at = 5 - 3 + 1 = 3, giving "    x" and align 2.
  const int at = std::clamp(i - es.align + 1, 0, text_length(t));
  insert_char(t, at, ' ');
  --es.align;
  f.redisplay_from(std::min(at, i - 1), false);
  if (es.align <= 0) cancel_alignment();
  return true;
}

void type_on_ruler(char c) {
  c = to_upper(c);
  if (c != 'L' && c != 'D' && c != 'R') return;  // other keys are ignored, silently
  EditField& f = field();
  if (f.index() >= f.length()) return;  // a ruler keeps its 78 columns
  f.type_char(c, false);
}

// A printable key. True when the entry ends (the addendum line is full).
bool type_key(char c, Mode mode, bool force_insert) {
  EditField& f = field();
  // The ruler is tested before alignment and the full-line check, so while it is being edited a
  // typed key can do no more than set a stop letter.
  if (mode == Mode::Addendum && on_ruler()) {
    type_on_ruler(c);
    return false;
  }
  if (mode == Mode::Addendum && es.align > 0) {
    if (type_aligned(c)) return false;
    cancel_alignment();
  }
  // With the setting on and the addendum section free, a full field does not beep: the character
  // still goes to type_char, as an insert, and the field's addendum is opened.
  if (mode == Mode::Field && sess::byte(sess::kCarryIntoAddendum) && f.field_full() &&
      es.hooks.overflow_section_free()) {
    f.type_char(c, true);
    es.hooks.open_field_addendum();
    show_cursor();
    return false;
  }
  if (!f.type_char(c, force_insert || insert_mode())) {
    bell();
    return false;
  }
  // The caller learns of a full line through line_full, since no key is pushed back. The display
  // is finished here because this way out does not pass through end_entry.
  if (mode == Mode::Addendum && line_is_full()) {
    f.finish_display();
    es.line_full = true;
    return true;
  }
  return false;
}

bool date_at_cursor(Mode mode) {
  if (!insert_date_at_cursor()) return false;
  if (mode == Mode::Addendum && line_is_full()) {
    field().finish_display();
    es.line_full = true;
    return true;
  }
  return false;
}

void show_help(int page) {
  field().finish_display();
  view_screen_file(kHelpFile, page);
  show_cursor();
}

// ---- ending ----
char* end_entry(Key k) {
  cancel_alignment();
  field().finish_display();
  // The key goes back into the queue so that the caller can read it and act on what ended the
  // entry.
  push_key(k);
  show_cursor();
  return field().text();
}

// What one key of the table does; a key to end the entry with, or 0.
Key act_on(Key k, Act a, Mode mode) {
  EditField& f = field();
  // Other actions break off an alignment. Right and Backspace are let through because they deal
  // with it themselves: Right ends it without moving, Backspace takes back a character.
  if (mode == Mode::Addendum && es.align > 0 && a != Act::Right && a != Act::Backspace) {
    cancel_alignment();
  }
  // An unfinished redraw is completed before the cursor moves, the same order that cursor_left and
  // cursor_right keep.
  if (is_movement(a)) f.finish_display();
  const int len = f.length();
  switch (a) {
    case Act::Beep: bell(); break;
    case Act::TwoBeeps: bell(); bell(); break;
    case Act::Ignore: break;
    case Act::Ends: return k;
    case Act::EndsUnlessRuler:
      if (!on_ruler()) return k;
      break;
    case Act::Left:
      // At the edge of the text the key itself is returned, so the entry ends and the caller
      // decides where the key leads. Right, RowUp and RowDown follow the same rule.
      if (f.index() == 0) return k;
      f.previous_position();
      break;
    case Act::Right:
      if (mode == Mode::Addendum && es.align > 0) {
        cancel_alignment();
        break;
      }
      if (f.index() >= len) return k;
      f.next_position();
      break;
    case Act::RowUp:
      if (f.index() == 0) return k;
      f.row_up();
      break;
    case Act::RowDown:
      // With length 10, index 8 still moves down, while 9 and 10 end the entry.
      if (len - f.index() < 2) return k;
      f.row_down();
      break;
    case Act::WordLeft: f.word_left(); break;
    case Act::WordRight: f.word_right(); break;
    case Act::WordLeftOrEnd:
      if (on_ruler()) break;
      if (f.index() == 0) return k;
      f.word_left();
      break;
    case Act::WordRightOrEnd:
      if (on_ruler()) break;
      if (f.index() >= len) return k;
      f.word_right();
      break;
    case Act::Home: f.move_to(0); break;
    case Act::End: f.to_end(); break;
    case Act::Delete: f.delete_at_cursor(); break;
    case Act::DeleteThenEnd:
      // A ruler keeps its length, so a deletion writes the no-stop mark into the column instead of
      // closing the gap.
      if (on_ruler()) {
        if (f.index() < len) {
          f.text()[f.index()] = kNoStop;
          f.redraw_at(f.index());
        }
        break;
      }
      // The deletion is done before the key goes back, so the caller receives the line already
      // changed.
      f.delete_at_cursor();
      return k;
    case Act::Backspace:
      if (mode == Mode::Addendum && on_ruler()) {
        if (f.index() > 0) {
          f.previous_position();
          f.text()[f.index()] = kNoStop;
          f.redraw_at(f.index());
        }
        break;
      }
      if (mode == Mode::Addendum && es.align > 0 && backspace_aligned()) break;
      f.delete_before_cursor();
      break;
    case Act::DeleteWord: f.delete_word_at_cursor(); break;
    case Act::DeleteWordThenEnd:
      if (on_ruler()) break;
      f.delete_word_at_cursor();
      return k;
    case Act::Clear: f.clear_text(); break;
    case Act::ToggleInsert:
      set_insert_mode(!insert_mode());
      show_toggled_status();
      break;
    case Act::Date: insert_date_at_cursor(); break;
    case Act::DateLineFull:
      if (on_ruler()) break;
      // Handing the key back here would show the caller a date key whose work is already done.
      if (date_at_cursor(mode)) return kNoKeyBack;
      break;
    case Act::Enter:
      // A blank in first place with the cursor right behind it empties the text, anything after
      // the blank included, before Enter ends the entry. Typing a blank and then Enter thus clears
      // a field.
      if (f.text()[0] == ' ' && f.index() == 1) {
        f.text()[0] = '\0';
        f.move_to(0);
        f.redisplay(true);
      }
      return k;
    case Act::Selection: break;  // handled before the table
    case Act::OpenAddendum:
      f.finish_display();
      es.hooks.open_field_addendum();
      break;
    case Act::Help: show_help(es.hooks.help_page()); break;
    case Act::HelpAddendum: show_help(kHelpAddendumPage); break;
  }
  show_cursor();
  return 0;
}

}  // namespace

// ---- interfaces -----------------------------------------------------------------------

TextWindow one_line(int row, int col, int length) {
  TextWindow w;
  w.capacity = static_cast<std::int16_t>(length);
  w.row = static_cast<std::uint8_t>(row);
  w.col = static_cast<std::uint8_t>(col);
  w.width = w.visible = static_cast<std::int16_t>(length);
  w.cont_col = static_cast<std::uint8_t>(col);
  return w;
}

void SCREEN_CONVERT(const TextWindow& window) {
  Layout l;
  // A window that yields no layout ends the program with 2, so convert is given a finished one.
  if (!build_layout(window, l)) sess::exit_with_message(2, "SCREEN_CONVERT: Text field too large");
  field().convert(l);
}

void set_room_ends(const std::uint8_t (&ends)[25]) {
  RoomEnds r{};
  std::copy(std::begin(ends), std::end(ends), r.begin());
  field().set_room_ends(r);
}

void INIT_TEXT(const char* text) {
  // A null pointer loads as an empty text; it is tested here because a string_view must not be
  // built from a null char pointer.
  const std::string_view s = text ? std::string_view(text) : std::string_view();
  if (s.size() + 1 > static_cast<std::size_t>(kBufferBytes)) {
    sess::exit_with_message(2, "INIT_TEXT: String too long");
  }
  EditField& f = field();
  f.load(s);
  f.place_at_start();
  f.redisplay(true);
}

char* edit(int start, bool plain) {
  // plain takes precedence over the addendum flag, which keeps its value for later entries.
  const Mode mode = plain ? Mode::Plain : es.addendum ? Mode::Addendum : Mode::Field;
  EditField& f = field();
  es.line_full = false;
  show_entry_status();
  f.finish_display();
  f.move_to(0);
  // Steps forward until start is reached or next_position refuses, so a start beyond the text
  // leaves the cursor at its end.
  while (f.index() < start && f.next_position()) {
  }
  show_cursor();
  for (;;) {
    if (mode == Mode::Addendum) before_addendum_key();
    Key k = get_key();
    bool force_insert = false;
    // While a selection is busy the hook sees each key first, printable ones included. F6 and its
    // variants go there even when none is busy.
    if (mode == Mode::Field && (is_selection_key(k) || es.hooks.selection_busy())) {
      const int answer = es.hooks.selection_key(k);
      if (answer == kSelectConsumed) {
        show_cursor();
        continue;
      }
      if (answer != kSelectNormal) {
        // An answer that is neither consumed nor normal goes to selection_done, which returns the
        // key to end the entry with, or 0 to carry on.
        const Key ending = es.hooks.selection_done(answer);
        if (ending != 0) return end_entry(ending);
        show_cursor();
        continue;
      }
      // Markers and numbers typed into a selection always go in.
      force_insert = es.hooks.selection_busy();
    }
    if (is_printable(k)) {
      if (type_key(static_cast<char>(k), mode, force_insert)) return f.text();
      continue;
    }
    const Key ending = act_on(k, key_action(k, mode), mode);
    // Has to come before the test for 0: kNoKeyBack is not 0 either, and end_entry would push it
    // as if it were a key.
    if (ending == kNoKeyBack) return f.text();
    if (ending != 0) return end_entry(ending);
  }
}

char* edit_buffer() { return field().text(); }
int text_index() { return field().index(); }

void set_addendum_line(bool on) {
  // Resets ruler and alignment without drawing; cancel_alignment is the one that repaints the
  // border. A ruler line or an alignment has to be set after this call, or it is lost.
  es.addendum = on;
  es.ruler = -1;
  es.align = -1;
  es.decimal = false;
  es.align_shown = false;
}
bool addendum_line() { return es.addendum; }

void reset_engine() {
  set_text_hooks({});
  set_addendum_line(false);
}
void set_ruler_line(int line) { es.ruler = line < 0 ? -1 : line; }
int ruler_line() { return es.ruler; }
void set_alignment(int count, bool decimal) {
  if (count <= 0) {
    cancel_alignment();
    return;
  }
  // Nothing is drawn here; the word appears when edit next waits for a key in addendum mode.
  es.align = count;
  es.decimal = decimal;
}
int alignment_count() { return es.align; }
bool decimal_alignment() { return es.decimal; }
bool line_full() { return es.line_full; }
int field_length() { return field().layout().field_length; }

// The mode lives in a session byte, so it carries over from one entry to the next. Just the value
// 1 counts as insert.
bool insert_mode() { return sess::byte(sess::kInsertMode) == 1; }
void set_insert_mode(bool on) { sess::session()[sess::kInsertMode] = on ? 1 : 0; }

void reset_display() { field().reset_display(); }
void redisplay(bool complete) { field().redisplay(complete); }
void finish_display() { field().finish_display(); }
bool display_complete() { return field().display_complete(); }
bool cursor_left() {
  field().finish_display();
  return field().previous_position();
}
bool cursor_right() {
  field().finish_display();
  return field().next_position();
}
bool delete_before_cursor() { return field().delete_before_cursor(); }
bool insert_text_at_cursor(std::string_view s) { return field().insert_text(s); }
bool insert_date_at_cursor() {
  EditField& f = field();
  // The highest insert index is 997, while the end of a full text is 998, so a date is refused
  // there with a beep.
  if (f.index() > kLastInsert) {
    bell();
    return false;
  }
  int month = 0, day = 0, year = 0;
  es.hooks.today(month, day, year);
  const DateText date = format_date(month, day, year);
  return f.insert_text(std::string_view(date.data(), kDateLength));
}
bool field_full() { return field().field_full(); }
void set_scrap_mark(int which, int index) { field().set_mark(which, index); }
int scrap_mark(int which) { return field().mark(which); }
void redraw_at(int index) { field().redraw_at(index); }
int screen_row() { return field().cursor().row; }
int screen_col() { return field().cursor().col; }

void set_text_hooks(const TextHooks& h) {
  // Replacing null pointers here is what lets the rest of the engine call its hooks without a
  // test.
  es.hooks.selection_busy = h.selection_busy ? h.selection_busy : no_selection;
  es.hooks.selection_key = h.selection_key ? h.selection_key : refuse_selection;
  es.hooks.selection_done = h.selection_done ? h.selection_done : selection_nothing;
  es.hooks.overflow_section_free = h.overflow_section_free ? h.overflow_section_free : no_overflow;
  es.hooks.open_field_addendum = h.open_field_addendum ? h.open_field_addendum : no_addendum;
  es.hooks.help_page = h.help_page ? h.help_page : help_page_zero;
  es.hooks.today = h.today ? h.today : system_date;
}

Act key_action(Key k, Mode mode) {
  for (const KeyRow& row : kKeyTable) {
    if (row.key == k) return mode == Mode::Field ? row.field : mode == Mode::Addendum ? row.addendum : row.plain;
  }
  // A key without a row beeps. Printable keys do not get this far from edit, which types them
  // first.
  return Act::Beep;
}

}  // namespace text
