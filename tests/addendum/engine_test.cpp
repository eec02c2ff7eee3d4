// The entry loop on the real screen and key reader: keys are pushed back
// before the entry starts, so the entry reads them as type-ahead.
#include "text/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace {

using namespace text;
// Runs single text entries inside the test process and checks the returned text, the screen cells
// and the key that ended the entry. The order is fixed: SCREEN_CONVERT sets the window, INIT_TEXT
// loads the text, the keys are queued, and edit() consumes them until one ends the entry. That key
// is usually handed back, so a test reads it with get_key or drops it before starting another
// entry. Engine, key queue, screen and session block are shared by the tests, which is why the
// fixtures reset engine and keys around them.
constexpr char kDot = static_cast<char>(249), kDash = static_cast<char>(196);

std::string cells(int row, int col, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(cell_char(row, col + i));
  return s;
}
// SetUp stores 0x10 + i as colour i, so subtracting 0x10 turns a cell's attribute back into its
// colour number: 0x17 is colour 7.
int colour(int row, int col) { return cell_attr(row, col) - 0x10; }

void keys(std::vector<Key> list) {
  // Zero ends the list for push_keys, so a test can't send 0 as a key.
  list.push_back(0);
  push_keys(list.data());
}

// Starts from a one-line window and replaces the capacity and the continuation rows. With (112, 6,
// 22, 20, 22, 46) the first row has 20 cells at row 6, column 22, and the text goes on in rows of
// 46 cells from column 22.
TextWindow window(int cap, int row, int col, int width, int cc, int cw) {
  TextWindow w = one_line(row, col, width);
  w.capacity = static_cast<std::int16_t>(cap);
  w.cont_col = static_cast<std::uint8_t>(cc);
  w.cont_width = static_cast<std::int16_t>(cw);
  return w;
}

// Hook records.
struct Calls {
  // The hooks are free functions with no test object to write to, so their records sit in one
  // global that SetUp clears.
  int opened = 0;
  std::string text_when_opened;
  bool busy = false;
};
Calls calls;

// Puts the shared state into a known condition: no keys pending, insert mode on, overflow into the
// addendum off. A test that wants hooks or addendum behaviour sets them itself after SetUp.
class Engine : public testing::Test {
 protected:
  void SetUp() override {
    reset_keys();
    reset_engine();
    // Sixteen different values, so that a wrong colour number can't pass for the right one.
    for (int i = 0; i < 16; ++i) sess::session()[sess::kColours + i] = static_cast<std::uint8_t>(0x10 + i);
    sess::session()[sess::kCarryIntoAddendum] = 0;
    set_insert_mode(true);
    calls = {};
    clear_screen(11);
  }
  void TearDown() override {
    // Keys handed back but never read would otherwise be waiting for the next test's entry.
    reset_keys();
    reset_engine();
  }
  // A one-line field of `width` at (5, 10) holding `s`.
  static void field(const char* s, int width = 20) {
    // The window stays in force until the next SCREEN_CONVERT, so some tests call INIT_TEXT again
    // on its own to reload the text.
    SCREEN_CONVERT(one_line(5, 10, width));
    INIT_TEXT(s);
  }
  static std::string run(int start, std::vector<Key> k, bool plain = false) {
    keys(std::move(k));
    // The result is copied into a std::string, so it stays as it was when a later INIT_TEXT or
    // entry changes the engine's text.
    return edit(start, plain);
  }
};

TEST_F(Engine, InsertAndOvertypeLiveInTheSessionBlock) {
  field("abc");
  EXPECT_EQ(run(0, {key::Ins, 'X', key::Enter}), "Xbc");
  EXPECT_EQ(sess::byte(sess::kInsertMode), 0);
  EXPECT_EQ(cells(24, 1, 8), "OVERTYPE");
  EXPECT_EQ(colour(24, 1), 1);
  EXPECT_EQ(get_key(), key::Enter);  // handed back

  field("abc");
  EXPECT_EQ(run(1, {'Y', key::Enter}), "aYc");  // the next entry starts in overtype
  EXPECT_EQ(cells(24, 1, 9), "OVERTYPE ");
  // The Enter that ended this entry is still queued; the next one must not start with it.
  clear_pushed();

  field("abc");
  // Ctrl-V switches insert mode back on, so 'Z' goes in before the 'b' instead of replacing it.
  EXPECT_EQ(run(1, {key::ctrl('v'), 'Z', key::Enter}), "aZbc");
  EXPECT_EQ(sess::byte(sess::kInsertMode), 1);
  EXPECT_EQ(cells(24, 1, 8), " INSERT ");
}

TEST_F(Engine, TypedTextIsShownInItsField) {
  field("");
  // Two Lefts take the cursor from 5 to 3, and Backspace removes the 'l' at index 2, leaving
  // "helo" with the cursor at 2. Colour 7 is text and 6 the empty room behind it.
  EXPECT_EQ(run(0, {'h', 'e', 'l', 'l', 'o', key::Left, key::Left, key::BS, key::Enter}), "helo");
  EXPECT_EQ(cells(5, 10, 6), "helo__");
  EXPECT_EQ(colour(5, 10), 7);
  EXPECT_EQ(colour(5, 14), 6);
  EXPECT_EQ(text_index(), 2);
}

TEST_F(Engine, TypeAheadStillEndsInACompleteDisplay) {
  SCREEN_CONVERT(window(112, 6, 22, 20, 22, 46));
  INIT_TEXT(nullptr);
  std::vector<Key> k;
  for (char c : std::string("The quick brown fox jumps over the lazy dog")) k.push_back(static_cast<Key>(c));
  k.push_back(key::Tab);
  // Keys are waiting during the whole of the typing, so redrawing may be cut short again and
  // again; by the time Tab ends the entry the display must have caught up.
  EXPECT_EQ(run(0, k), "The quick brown fox jumps over the lazy dog");
  EXPECT_TRUE(display_complete());
  EXPECT_EQ(cells(6, 22, 20), "The quick brown fox ");
  // Columns 42 to 46 lie just past the 20 cells of the first row. No letters of "jumps" may be
  // left there after the word has wrapped.
  EXPECT_EQ(cells(6, 42, 5), "     ");
  EXPECT_EQ(cells(7, 22, 24), "jumps over the lazy dog_");
  EXPECT_EQ(get_key(), key::Tab);
}

// The selection hook sees every key of a field entry before it is handled,
// so it can watch the screen between keys.
std::vector<std::string> seen;
bool watch_row6() {
  // Called ahead of every key, so entry n shows the screen as key n found it. Returning false
  // means no selection is active, and the key is handled normally.
  seen.push_back(cells(6, 22, 20));
  return false;
}

TEST_F(Engine, TypeAheadInterruptsAndAnArrowCompletes) {
  TextHooks h;
  h.selection_busy = watch_row6;
  set_text_hooks(h);
  seen.clear();
  SCREEN_CONVERT(window(112, 6, 22, 20, 22, 46));
  INIT_TEXT("The quick brown fox jumps over the lazy dog");
  run(0, {'X', 'Y', key::Left, key::Esc});
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "The quick brown fox ");
  EXPECT_EQ(seen[1], "Xhe quick brown fox ");  // keys were waiting: only the X was drawn
  EXPECT_EQ(seen[2], "XYe quick brown fox ");
  // "XYThe quick brown " takes 18 of the 20 cells, and "fox" needs three, so it moves to row 7 and
  // two underscores remain.
  EXPECT_EQ(seen[3], "XYThe quick brown __");  // Left completed the display first
  EXPECT_EQ(cells(7, 22, 28), "fox jumps over the lazy dog_");
  EXPECT_EQ(text_index(), 1);
}

// A key and the mode in which it must end the entry. Plain is chosen through the second argument
// of edit(), Addendum through set_addendum_line, and Field is what remains when neither is set.
struct EndCase {
  Key key;
  Mode mode;
};
class EndingKey : public testing::TestWithParam<EndCase> {
 protected:
  void SetUp() override {
    reset_keys();
    reset_engine();
    // Comes after reset_engine, so the reset can't undo the chosen mode.
    set_addendum_line(GetParam().mode == Mode::Addendum);
  }
  void TearDown() override { reset_engine(); }
};
// Starting at index 4 of "some text" keeps the cursor off both ends, so a key ends the entry by
// itself and not for lack of room to move. The text must be unchanged and the key queued exactly
// once.
TEST_P(EndingKey, IsHandedBackAndLeavesTheText) {
  SCREEN_CONVERT(one_line(5, 10, 20));
  INIT_TEXT("some text");
  keys({GetParam().key});
  EXPECT_STREQ(edit(4, GetParam().mode == Mode::Plain), "some text");
  EXPECT_EQ(get_key(), GetParam().key);
  EXPECT_EQ(pushed_count(), 0);
}
// The mode matters for several of these: Up and Ctrl-Y end an addendum line, but in a field they
// move a row up and clear the text, as the key table below shows.
INSTANTIATE_TEST_SUITE_P(
    Keys, EndingKey,
    testing::Values(EndCase{key::Tab, Mode::Field}, EndCase{key::Esc, Mode::Field},
                    EndCase{key::ShiftTab, Mode::Plain}, EndCase{key::F1, Mode::Field},
                    EndCase{key::F10, Mode::Addendum}, EndCase{key::PgDn, Mode::Field},
                    EndCase{key::AltZ, Mode::Plain}, EndCase{key::ctrl_fkey(3), Mode::Field},
                    EndCase{key::alt_digit(5), Mode::Field}, EndCase{key::AltC, Mode::Field},
                    EndCase{key::AltEquals, Mode::Field}, EndCase{key::Up, Mode::Addendum},
                    EndCase{key::Down, Mode::Addendum}, EndCase{key::CtrlHome, Mode::Addendum},
                    EndCase{key::ctrl('k'), Mode::Addendum}, EndCase{key::F6, Mode::Addendum},
                    EndCase{key::ctrl('y'), Mode::Addendum}, EndCase{key::ctrl('c'), Mode::Plain}));

// A movement that has nowhere to go ends the entry and is handed back, so the caller can act on
// it; the cursor index stays where it was.
TEST_F(Engine, LeftAtTheStartAndRightAtTheEndEndTheEntry) {
  field("ab");
  run(0, {key::Left});
  EXPECT_EQ(get_key(), key::Left);
  EXPECT_EQ(text_index(), 0);
  field("ab");
  run(0, {key::End, key::Right});
  EXPECT_EQ(get_key(), key::Right);
  EXPECT_EQ(text_index(), 2);
  field("ab");
  run(0, {key::Right, key::Down});  // one character from the cursor: Down ends
  EXPECT_EQ(get_key(), key::Down);
  EXPECT_EQ(text_index(), 1);
}

// Clearing takes both conditions: the first character is a blank and the cursor stands at index 1.
// The other two entries break one condition each, the cursor at 2 and a first character 'o', and
// keep their text.
TEST_F(Engine, EnterAfterALoneLeadingBlankClearsTheText) {
  field(" old text");
  EXPECT_EQ(run(1, {key::Enter}), "");
  EXPECT_EQ(cells(5, 10, 10), std::string(10, '_'));
  EXPECT_EQ(get_key(), key::Enter);
  field(" old text");
  EXPECT_EQ(run(2, {key::Enter}), " old text");
  clear_pushed();
  field("old text");
  EXPECT_EQ(run(1, {key::Enter}), "old text");
}

// In a field Ctrl-Y doesn't end the entry: typing goes on from the start of the emptied text.
TEST_F(Engine, CtrlYClearsTheField) {
  field("old text");
  EXPECT_EQ(run(3, {key::ctrl('y'), 'n', 'e', 'w', key::Enter}), "new");
  EXPECT_EQ(cells(5, 10, 5), "new__");
}

// A fixed date in place of the clock. Month and day of one digit show that both are padded with a
// blank.
void march_seventh(int& m, int& d, int& y) {
  m = 3;
  d = 7;
  y = 2024;
}

TEST_F(Engine, AltTInsertsTheDate) {
  TextHooks h;
  h.today = march_seventh;
  set_text_hooks(h);
  field("on ", 30);
  // The date is " 3/ 7/24", eight characters with a two-digit year. After "on " it gives two
  // blanks in a row, and the '!' shows that the cursor stands behind the date.
  EXPECT_EQ(run(0, {key::End, key::AltT, '!', key::Enter}), "on  3/ 7/24!");
  EXPECT_EQ(cells(5, 10, 12), "on  3/ 7/24!");
}

TEST_F(Engine, LimitsOfTheBuffer) {
  // 998 characters in a window of 998: one row of 78, then pairs of 78.
  SCREEN_CONVERT(window(998, 0, 0, 78, 0, 78));
  std::string full(998, 'a');
  // A distinct last character makes its loss visible: after 'Y' goes in at the front the length is
  // still 998, but the text ends in 'a'.
  full.back() = 'z';
  INIT_TEXT(full.c_str());
  // At index 998 neither a date nor a character goes in.
  EXPECT_EQ(run(998, {key::AltT, 'x', key::Enter}), full);
  EXPECT_EQ(text_index(), 998);
  clear_pushed();
  // An insertion into 998 characters drops the last one.
  INIT_TEXT(full.c_str());
  const std::string s = run(0, {'Y', key::Enter});
  EXPECT_EQ(s.size(), 998u);
  EXPECT_EQ(s.front(), 'Y');
  EXPECT_EQ(s.back(), 'a');
  clear_pushed();
  // Loading allows one character more than typing does, which stops at 998.
  INIT_TEXT(std::string(999, 'b').c_str());  // 999 still fits
  EXPECT_EQ(std::string(edit_buffer()).size(), 999u);
}

TEST_F(Engine, AddendumLineEndsWhenFull) {
  set_addendum_line(true);
  SCREEN_CONVERT(one_line(14, 1, 78));
  EXPECT_EQ(field_length(), 78);
  INIT_TEXT(std::string(77, 'w').c_str());
  // The 'x' is character 78 and fills the line, so the entry ends without an ending key. The 'x'
  // is stored and not handed back.
  EXPECT_EQ(std::string(run(77, {'x', 'y'})).size(), 78u);
  EXPECT_TRUE(line_full());
  EXPECT_EQ(pushed_count(), 1);  // only the 'y' that was never read
  EXPECT_EQ(get_key(), 'y');
  EXPECT_EQ(cells(12, 5, 10), "Column: 77");
  // A line not yet full goes on.
  INIT_TEXT("short");
  run(5, {'s', key::Esc});
  // The entry before this one left the flag true, so this also shows that it is worked out afresh.
  EXPECT_FALSE(line_full());
  EXPECT_EQ(get_key(), key::Esc);
}

// These keys are carried out and then handed back as well. A caller that reads Del or Ctrl-T here
// must take the deletion as done and not repeat it.
TEST_F(Engine, AddendumDeleteEndsAfterDeleting) {
  set_addendum_line(true);
  SCREEN_CONVERT(one_line(14, 1, 78));
  INIT_TEXT("abcd");
  EXPECT_EQ(run(1, {key::Del}), "acd");
  EXPECT_EQ(get_key(), key::Del);
  INIT_TEXT("abcd");
  EXPECT_EQ(run(0, {key::ctrl('t')}), "");
  EXPECT_EQ(get_key(), key::ctrl('t'));
}

TEST_F(Engine, RulerTakesOnlyStopLetters) {
  set_addendum_line(true);
  set_ruler_line(3);
  SCREEN_CONVERT(one_line(14, 1, 78));
  const std::string blank(78, kDot);
  INIT_TEXT(blank.c_str());
  // 'l', 'D' and 'r' land on indexes 0, 1 and 2 in upper case; 'x' and '5' are refused without
  // moving the cursor. Ctrl-T and the 'L' typed after End leave no trace. Del at index 1 turns the
  // D back into a dot instead of closing the gap, so the ruler keeps its 78 characters and the R
  // its column.
  const std::string r = run(0, {'l', 'x', 'D', '5', 'r', key::ctrl('t'), key::End, 'L', key::Home,
                                key::Right, key::Del, key::Esc});
  ASSERT_EQ(r.size(), 78u);
  EXPECT_EQ(r.substr(0, 4), std::string("L") + kDot + "R" + kDot);
  EXPECT_EQ(r.substr(4), std::string(74, kDot));
  EXPECT_EQ(cells(13, 1, 4), r.substr(0, 4));  // the ruler row shows it
  EXPECT_EQ(get_key(), key::Esc);
  set_ruler_line(3);
  INIT_TEXT("LDR");
  // Backspace follows the same rule: the D at index 1 becomes a dot and the R stays at 2.
  EXPECT_EQ(run(2, {key::BS, key::Esc}), std::string("L") + kDot + "R");
  EXPECT_EQ(text_index(), 1);
}

TEST_F(Engine, RightStopGrowsTheTextLeftwards) {
  set_addendum_line(true);
  SCREEN_CONVERT(one_line(14, 1, 78));
  INIT_TEXT(std::string(20, ' ').c_str());
  // The second argument picks the kind of stop: false for right, true for decimal.
  set_alignment(1, false);
  keys({'1', '2', '3', key::Esc});
  const std::string r = edit(20, false);
  // Each digit uses up one blank on its left, so the length stays 20 and the cursor stays at 20.
  // With 17 blanks left, "123" starts at column 1 + 17 = 18.
  EXPECT_EQ(r, std::string(17, ' ') + "123");
  EXPECT_EQ(text_index(), 20);
  EXPECT_EQ(alignment_count(), -1);  // Esc ended it
  EXPECT_EQ(cells(24, 64, 7), std::string(7, kDash));
  EXPECT_EQ(cells(14, 18, 3), "123");
}

TEST_F(Engine, DecimalStopTakesThePointToItsRight) {
  set_addendum_line(true);
  SCREEN_CONVERT(one_line(14, 1, 78));
  INIT_TEXT(std::string(20, ' ').c_str());
  set_alignment(1, true);
  keys({'1', '2', '.', '5', key::Esc});
  // "12" grows leftwards over two blanks and ends at index 19. From the point on, text is added to
  // the right, which makes 22 characters.
  EXPECT_EQ(std::string(edit(20, false)), std::string(18, ' ') + "12.5");
}

TEST_F(Engine, AlignmentWordAndBackspace) {
  set_addendum_line(true);
  SCREEN_CONVERT(one_line(14, 1, 78));
  INIT_TEXT(std::string(20, ' ').c_str());
  set_alignment(1, true);
  keys({'1', '2', key::BS, key::Tab});
  // Backspace takes the '2' and gives the blank back on the left, so the '1' moves right and still
  // ends at the stop.
  EXPECT_EQ(std::string(edit(20, false)), std::string(19, ' ') + "1");
  EXPECT_EQ(get_key(), key::Tab);
  // Shown while it lasted, then the border came back.
  EXPECT_EQ(cells(24, 64, 7), std::string(7, kDash));
  INIT_TEXT(std::string(20, ' ').c_str());
  set_alignment(1, false);
  keys({'1', key::Right, '2', key::Esc});
  // Right ends the alignment but not the entry. The '2' is then typed normally behind the '1',
  // giving 21 characters; had the alignment gone on, there would be 18 blanks and a length of 20.
  EXPECT_EQ(std::string(edit(20, false)), std::string(19, ' ') + "12");
}

bool section_free() { return true; }
void open_section() {
  ++calls.opened;
  // Copies the text at the moment of the call, which shows whether the overflowing character had
  // already been stored.
  calls.text_when_opened = edit_buffer();
}

// Opening the section takes a field that is already full and the setting switched on. "abc" in
// three cells overflows with 'd', and the hook already sees "abcd". Going from "ab" to "abc"
// merely fills the field, and with the setting off the 'd' is stored without a call, so the count
// stays at 1.
TEST_F(Engine, FullFieldOverflowsIntoTheAddendum) {
  TextHooks h;
  h.overflow_section_free = section_free;
  h.open_field_addendum = open_section;
  set_text_hooks(h);
  sess::session()[sess::kCarryIntoAddendum] = 1;
  field("abc", 3);
  EXPECT_EQ(run(3, {'d', key::Esc}), "abcd");
  EXPECT_EQ(calls.opened, 1);
  EXPECT_EQ(calls.text_when_opened, "abcd");
  // Not full: typed as usual.
  field("ab", 3);
  run(2, {'c', key::Esc});
  EXPECT_EQ(calls.opened, 1);
  // The setting off: stored as usual.
  sess::session()[sess::kCarryIntoAddendum] = 0;
  field("abc", 3);
  EXPECT_EQ(run(3, {'d', key::Esc}), "abcd");
  EXPECT_EQ(calls.opened, 1);
}

TEST_F(Engine, AltAOpensTheFieldsSectionsInFieldModeOnly) {
  TextHooks h;
  h.open_field_addendum = open_section;
  set_text_hooks(h);
  field("text");
  run(0, {key::alt_letter('a'), key::Esc});
  EXPECT_EQ(calls.opened, 1);
  field("text");
  // The last argument selects plain mode, where the same key is ignored and the count doesn't
  // move.
  run(0, {key::alt_letter('a'), key::Esc}, true);
  EXPECT_EQ(calls.opened, 1);
}

// A selection that marks with '~', takes digits and inserts on Enter.
bool busy() { return calls.busy; }
// The key comes in by reference and may be replaced: the first F6 turns into '~', which the engine
// then inserts as text. Enter reports that the selection is finished, and anything else passes
// through unchanged.
int selection(Key& k) {
  if (k == key::F6 && !calls.busy) {
    calls.busy = true;
    k = '~';
    return kSelectNormal;
  }
  if (k == key::Enter) return kSelectInsert;
  return kSelectNormal;
}
Key done(int answer) {
  calls.busy = false;
  // The returned key is what the caller of edit() finds queued, so an accepted selection ends with
  // F6 and not with the Enter that was pressed.
  return answer == kSelectInsert ? key::F6 : 0;
}

TEST_F(Engine, DocumentKeysGoToTheSelection) {
  TextHooks h;
  h.selection_busy = busy;
  h.selection_key = selection;
  h.selection_done = done;
  set_text_hooks(h);
  set_insert_mode(false);
  field("abcdef");
  // Markers go in even in overtype mode; Enter hands F6 to the caller.
  EXPECT_EQ(run(2, {key::F6, '2', key::Enter}), "ab~2cdef");
  EXPECT_EQ(get_key(), key::F6);
}

TEST_F(Engine, WithoutALibraryTheDocumentKeysDoNothing) {
  field("abc");
  // No selection hooks are set here. Esc being the key handed back proves that none of the keys
  // before it ended the entry.
  EXPECT_EQ(run(1, {key::F6, key::alt_fkey(6), key::shift_fkey(6), key::Esc}), "abc");
  EXPECT_EQ(get_key(), key::Esc);
  // Keys that only beep do not end the entry either.
  field("abc");
  EXPECT_EQ(run(1, {key::ctrl('k'), key::ctrl('b'), key::alt_letter('q'), key::Esc}), "abc");
  EXPECT_EQ(get_key(), key::Esc);
  field("abc");
  // In plain mode Alt-= does nothing, although the same key ends an entry in field mode.
  EXPECT_EQ(run(1, {key::F6, key::alt_letter('a'), key::alt_letter('h'), key::AltEquals, key::Esc}, true),
            "abc");
  EXPECT_EQ(get_key(), key::Esc);
}

struct ActCase {
  Key key;
  Mode mode;
  Act act;
};
class KeyTable : public testing::TestWithParam<ActCase> {};
// Asks key_action directly, without window, text or queued keys, so a failure here points at the
// table and not at the entry loop.
TEST_P(KeyTable, Row) { EXPECT_EQ(key_action(GetParam().key, GetParam().mode), GetParam().act); }
// Several keys appear under more than one mode because the action depends on both. Ctrl-N, for
// one, beeps in a field but ends an addendum line unless it is a ruler, and Alt-H gives addendum
// help but is ignored in plain mode.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyTable,
    testing::Values(
        ActCase{key::ctrl('s'), Mode::Field, Act::Left}, ActCase{key::F8, Mode::Plain, Act::Right},
        ActCase{key::Up, Mode::Field, Act::RowUp}, ActCase{key::Up, Mode::Addendum, Act::Ends},
        ActCase{key::F9, Mode::Plain, Act::RowDown}, ActCase{key::CtrlLeft, Mode::Addendum, Act::WordLeftOrEnd},
        ActCase{key::ctrl('f'), Mode::Field, Act::WordRight}, ActCase{key::Del, Mode::Addendum, Act::DeleteThenEnd},
        ActCase{key::ctrl('g'), Mode::Plain, Act::Delete}, ActCase{key::ctrl('t'), Mode::Addendum, Act::DeleteWordThenEnd},
        ActCase{key::ctrl('y'), Mode::Field, Act::Clear}, ActCase{key::ctrl('y'), Mode::Addendum, Act::Ends},
        ActCase{key::Ins, Mode::Plain, Act::ToggleInsert}, ActCase{key::AltT, Mode::Addendum, Act::DateLineFull},
        ActCase{key::Enter, Mode::Addendum, Act::Ends}, ActCase{key::ctrl('n'), Mode::Field, Act::Beep},
        ActCase{key::ctrl('n'), Mode::Addendum, Act::EndsUnlessRuler}, ActCase{key::AltM, Mode::Plain, Act::Beep},
        ActCase{key::shift_fkey(6), Mode::Field, Act::Selection}, ActCase{key::alt_fkey(6), Mode::Addendum, Act::Beep},
        ActCase{key::CtrlPgDn, Mode::Field, Act::TwoBeeps}, ActCase{key::AltI, Mode::Addendum, Act::Ends},
        ActCase{key::AltEquals, Mode::Addendum, Act::Beep}, ActCase{key::alt_letter('a'), Mode::Addendum, Act::Ignore},
        ActCase{key::alt_letter('h'), Mode::Addendum, Act::HelpAddendum}, ActCase{key::alt_letter('h'), Mode::Plain, Act::Ignore},
        ActCase{key::alt_digit(6), Mode::Plain, Act::Ends}, ActCase{key::alt_digit(7), Mode::Field, Act::Beep},
        ActCase{key::ctrl_fkey(6), Mode::Addendum, Act::Ends}, ActCase{key::ctrl_fkey(7), Mode::Field, Act::Beep},
        ActCase{key::shift_fkey(2), Mode::Field, Act::Beep}, ActCase{key::ctrl('r'), Mode::Field, Act::Ends}));

}  // namespace
