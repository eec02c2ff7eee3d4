// Layout of text on a window: the pair table, word wraps, first-row
// overruns, hyphens, the look-back, type-ahead and the cursor, checked on a
// screen of our own.
#include "text/layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using namespace text;

// ---- a screen of our own ----
struct FakeScreen {
  std::array<std::array<char, 80>, 25> ch{};
  std::array<std::array<int, 80>, 25> colour{};
  bool waiting = false;
  void wipe() {
    for (auto& r : ch) r.fill('.');
    for (auto& r : colour) r.fill(-1);
    waiting = false;
  }
};
FakeScreen screen;
void fake_put(int row, int col, char c, int colour) {
  screen.ch[row][col] = c;
  screen.colour[row][col] = colour;
}
bool fake_waiting() { return screen.waiting; }
constexpr Surface kFake{fake_put, fake_waiting, nullptr, nullptr};

std::string cells(int row, int col, int n) { return std::string(&screen.ch[row][col], n); }
int colour(int row, int col) { return screen.colour[row][col]; }

TextWindow window(int cap, int row, int col, int width, int visible, int cc, int cw) {
  TextWindow w;
  w.capacity = static_cast<std::int16_t>(cap);
  w.row = static_cast<std::uint8_t>(row);
  w.col = static_cast<std::uint8_t>(col);
  w.width = static_cast<std::int16_t>(width);
  w.visible = static_cast<std::int16_t>(visible);
  w.cont_col = static_cast<std::uint8_t>(cc);
  w.cont_width = static_cast<std::int16_t>(cw);
  return w;
}

// Capacity 112, first line 20 at (6, 22), continuation lines of 46 at column 22.
const TextWindow kW112 = window(112, 6, 22, 20, 20, 22, 46);

// A field on the fake screen, drawn as the page draws it (underscores), and
// its text shown as INIT_TEXT shows it.
struct Field {
  EditField f{kFake};
  explicit Field(const TextWindow& w, const std::string& s = "") {
    screen.wipe();
    Layout l;
    EXPECT_TRUE(build_layout(w, l));
    for (const Pair& p : l.pairs) {
      for (int c = 0; c < p.first.width; ++c) fake_put(p.first.row, p.first.col + c, '_', kRoomColour);
      for (int c = 0; c < p.second.width; ++c) fake_put(p.second.row, p.second.col + c, '_', kRoomColour);
    }
    f.convert(l);
    EXPECT_TRUE(f.load(s));
    f.place_at_start();
    f.redisplay(true);
  }
  void type(const std::string& s, bool insert = true) {
    for (char c : s) EXPECT_TRUE(f.type_char(c, insert));
  }
  const Pair& pair(int p) const { return f.layout().pairs[static_cast<std::size_t>(p)]; }
};

// ---- the pair table ----
TEST(BuildLayout, WindowOf112) {
  Layout l;
  ASSERT_TRUE(build_layout(kW112, l));
  // First line width = visible width: pair 0 is a second row only.
  EXPECT_EQ(l.pairs[0].first.width, 0);
  EXPECT_EQ(l.pairs[0].second.row, 6);
  EXPECT_EQ(l.pairs[0].second.col, 22);
  EXPECT_EQ(l.pairs[0].second.width, 20);
  EXPECT_EQ(l.pairs[1].first.row, 7);
  EXPECT_EQ(l.pairs[1].first.col, 22);
  EXPECT_EQ(l.pairs[1].first.width, 46);
  EXPECT_EQ(l.pairs[1].second.row, 8);
  EXPECT_EQ(l.pairs[1].second.width, 46);
  EXPECT_TRUE(l.pairs[2].end());
  EXPECT_EQ(pair_count(l), 2);
  EXPECT_EQ(l.limit_col, 22 + 46 + 5);
  EXPECT_EQ(l.field_length, 112);
}

TEST(BuildLayout, FirstLinePartlyVisible) {
  Layout l;
  ASSERT_TRUE(build_layout(window(60, 5, 30, 40, 25, 10, 50), l));
  EXPECT_EQ(l.pairs[0].first.row, 5);
  EXPECT_EQ(l.pairs[0].first.col, 30);
  EXPECT_EQ(l.pairs[0].first.width, 25);
  EXPECT_EQ(l.pairs[0].second.row, 6);
  EXPECT_EQ(l.pairs[0].second.col, 10);
  EXPECT_EQ(l.pairs[0].second.width, 15);
  // 20 left: one continuation pair with a first row only, two rows below.
  EXPECT_EQ(l.pairs[1].first.row, 7);
  EXPECT_EQ(l.pairs[1].first.width, 20);
  EXPECT_EQ(l.pairs[1].second.width, 0);
  EXPECT_EQ(pair_count(l), 2);
}

TEST(BuildLayout, OneLineWindowIsOneSecondRow) {
  Layout l;
  ASSERT_TRUE(build_layout(one_line(4, 69, 9), l));
  EXPECT_EQ(l.pairs[0].first.width, 0);
  EXPECT_EQ(l.pairs[0].second.row, 4);
  EXPECT_EQ(l.pairs[0].second.col, 69);
  EXPECT_EQ(l.pairs[0].second.width, 9);
  EXPECT_EQ(pair_count(l), 1);
}

TEST(BuildLayout, TenContinuationPairsAtMost) {
  Layout l;
  EXPECT_TRUE(build_layout(window(20 + 200, 0, 0, 20, 20, 0, 10), l));
  EXPECT_EQ(pair_count(l), 11);
  EXPECT_TRUE(l.pairs[11].end());
  EXPECT_FALSE(build_layout(window(20 + 201, 0, 0, 20, 20, 0, 10), l));
}

// ---- laying the text out ----
TEST(Layout, WordsWrapAtTheEndOfASecondRow) {
  Field t(kW112, "The quick brown fox jumps over");
  EXPECT_EQ(cells(6, 22, 20), "The quick brown fox ");
  EXPECT_EQ(cells(7, 22, 12), "jumps over__");
  EXPECT_EQ(cells(6, 42, 1), " ");  // the 'j' tried there is gone
  EXPECT_EQ(colour(6, 42), kBeyondColour);
  EXPECT_EQ(colour(7, 22), kTextColour);
  EXPECT_EQ(t.f.position_of(20).row, 7);
  EXPECT_EQ(t.f.position_of(20).col, 22);
}

TEST(Layout, FirstRowOverrunKeepsTheWordAndThePairsRoom) {
  const std::string row6 = std::string(19, 'a') + " ";
  const std::string row7 = std::string(43, 'b') + " ";  // columns 22..65
  Field t(kW112, row6 + row7 + "word next");
  // "word" crosses column 68, the nominal end of row 7, and stays there.
  EXPECT_EQ(cells(7, 66, 5), "word ");
  EXPECT_EQ(t.pair(1).first.overrun, 3);
  EXPECT_EQ(cells(8, 22, 4), "next");
  // The second row gives up as many columns: it ends at 65, not 68.
  EXPECT_EQ(cells(8, 62, 6), "___   ");
  EXPECT_EQ(colour(8, 64), kRoomColour);
  EXPECT_EQ(colour(8, 65), kBeyondColour);
  EXPECT_EQ(colour(8, 67), kBeyondColour);
  const int total = (t.pair(1).first.width + t.pair(1).first.overrun) +
                    (t.pair(1).second.width - t.pair(1).first.overrun);
  EXPECT_EQ(total, 92);
  EXPECT_EQ(t.f.position_of(static_cast<int>((row6 + row7).size()) + 5).row, 8);
}

TEST(Layout, OverrunShrinksBackWhenTheWordGoes) {
  const std::string head = std::string(19, 'a') + " " + std::string(43, 'b') + " ";
  Field t(kW112, head + "word");
  EXPECT_EQ(t.pair(1).first.overrun, 3);  // covers the cursor after "word"
  t.f.move_to(static_cast<int>(head.size()));
  t.f.delete_word_at_cursor();
  EXPECT_EQ(t.pair(1).first.overrun, 0);
  EXPECT_EQ(cells(7, 66, 5), "__   ");
  EXPECT_EQ(cells(8, 62, 6), "______");
}

TEST(Layout, OnePairFieldNeverHyphenates) {
  // One pair: a first row of 12 at (5, 10) and a second row of 18 below.
  Field t(window(30, 5, 10, 30, 12, 10, 40), "ab cdefghijklmnop z");
  EXPECT_EQ(cells(5, 10, 18), "ab cdefghijklmnop ");
  EXPECT_EQ(t.pair(0).hyphen, 0);
  EXPECT_EQ(t.pair(0).first.overrun, 6);
  EXPECT_EQ(cells(6, 10, 1), "z");
  for (int c = 0; c < 80; ++c) EXPECT_NE(screen.ch[5][c], '-') << c;
}

TEST(Layout, MultiPairFieldHyphenatesAtTheLimitColumn) {
  const std::string head = std::string(19, 'a') + " " + std::string(43, 'b') + " ";
  Field t(kW112, head + "abcdefghijklmnop");
  // a..g stand at 66..72; column 73 is the limit: a hyphen follows.
  EXPECT_EQ(cells(7, 66, 8), "abcdefg-");
  EXPECT_EQ(colour(7, 73), kRoomColour);
  EXPECT_EQ(t.pair(1).hyphen, 1);
  EXPECT_EQ(t.pair(1).first.overrun, 5);
  EXPECT_EQ(cells(8, 22, 9), "hijklmnop");
  EXPECT_EQ(std::strchr(t.f.text(), '-'), nullptr);  // display only
}

TEST(Layout, HyphenGoesWithTheWord) {
  const std::string head = std::string(19, 'a') + " " + std::string(43, 'b') + " ";
  Field t(kW112, head + "abcdefghijklmnop");
  t.f.move_to(static_cast<int>(head.size()) + 2);
  t.f.delete_word_at_cursor();  // "ab" is left
  EXPECT_EQ(t.pair(1).hyphen, 0);
  EXPECT_EQ(cells(7, 66, 8), "ab      ");
  EXPECT_EQ(t.pair(1).first.overrun, 1);  // just the cursor after "ab"
  EXPECT_EQ(cells(8, 22, 9), "_________");
  EXPECT_EQ(cells(8, 62, 6), "_____ ");
}

TEST(Layout, LookBackOfTwentyCharacters) {
  const TextWindow w = window(150, 2, 0, 50, 50, 0, 50);
  {
    // The blank lies 20 back from the first letter without room: the word
    // is broken where the row ends.
    Field t(w, std::string(30, 'a') + " " + std::string(30, 'b'));
    EXPECT_EQ(cells(2, 31, 19), std::string(19, 'b'));
    EXPECT_EQ(cells(3, 0, 12), std::string(11, 'b') + "_");
  }
  {
    // 19 back: found, the whole word moves.
    Field t(w, std::string(31, 'a') + " " + std::string(30, 'b'));
    EXPECT_EQ(cells(2, 31, 19), " " + std::string(18, '_'));
    EXPECT_EQ(cells(3, 0, 31), std::string(30, 'b') + "_");
  }
  {
    // A word from the start of the text is broken too.
    Field t(w, std::string(55, 'c'));
    EXPECT_EQ(cells(2, 0, 50), std::string(50, 'c'));
    EXPECT_EQ(cells(3, 0, 6), "ccccc_");
  }
}

TEST(Layout, TypedWordRunsOnUntilItIsFinished) {
  Field t(kW112);
  t.type("The quick brown fox jum");
  // Past the end of row 6 while it is typed, in the overflow colour.
  EXPECT_EQ(cells(6, 42, 3), "jum");
  EXPECT_EQ(colour(6, 43), kOverflowColour);
  EXPECT_FALSE(t.f.display_complete());
  t.type("p");
  EXPECT_EQ(cells(6, 42, 4), "jump");
  t.type(" ");  // finished: wrapped at once
  EXPECT_TRUE(t.f.display_complete());
  EXPECT_EQ(cells(6, 40, 7), "x      ");
  EXPECT_EQ(cells(7, 22, 6), "jump _");
  EXPECT_EQ(t.f.cursor().row, 7);
  EXPECT_EQ(t.f.cursor().col, 27);
}

TEST(Layout, CursorMovementCompletesAWordStillRunning) {
  Field t(kW112);
  t.type("The quick brown fox ju");
  EXPECT_FALSE(t.f.display_complete());
  t.f.finish_display();
  EXPECT_TRUE(t.f.display_complete());
  EXPECT_EQ(cells(6, 42, 2), "  ");
  EXPECT_EQ(cells(7, 22, 3), "ju_");
  EXPECT_EQ(t.f.cursor().row, 7);
  EXPECT_EQ(t.f.cursor().col, 24);
}

TEST(Layout, TooLongARunWrapsAtTheLimit) {
  Field t(kW112);
  t.type("The quick brown fox abcdefgh");
  // Five columns past the row's end at most, then the word goes down.
  EXPECT_EQ(cells(7, 22, 9), "abcdefgh_");
  EXPECT_EQ(cells(6, 42, 5), "     ");
}

TEST(Layout, TypeAheadStopsTheRedisplay) {
  Field t(kW112, "The quick brown fox jumps over the lazy dog");
  t.f.move_to(0);
  screen.waiting = true;  // keys are waiting
  t.f.type_char('X', true);
  EXPECT_EQ(cells(6, 22, 4), "Xhe ");  // only the typed character was drawn
  EXPECT_FALSE(t.f.display_complete());
  EXPECT_EQ(t.f.index(), 1);
  t.f.finish_display();  // what a cursor key does first
  EXPECT_TRUE(t.f.display_complete());
  EXPECT_EQ(cells(6, 22, 20), "XThe quick brown fox");
  EXPECT_EQ(cells(7, 22, 23), "jumps over the lazy dog");
  EXPECT_EQ(t.f.cursor().row, 6);
  EXPECT_EQ(t.f.cursor().col, 23);
}

TEST(Layout, FullFieldShowsOneCharacterBeyondAndKeepsTheRest) {
  Field t(one_line(3, 10, 5));
  t.type("abcdef");
  EXPECT_EQ(cells(3, 10, 6), "abcdef");
  EXPECT_EQ(colour(3, 14), kTextColour);
  EXPECT_EQ(colour(3, 15), kOverflowColour);
  EXPECT_TRUE(t.f.field_full());
  t.type("gh");
  EXPECT_STREQ(t.f.text(), "abcdefgh");
  EXPECT_EQ(cells(3, 16, 2), "..");  // not shown
  EXPECT_FALSE(t.f.next_position());
  t.f.move_to(0);
  t.f.delete_at_cursor();
  t.f.delete_at_cursor();
  t.f.delete_at_cursor();
  EXPECT_EQ(cells(3, 10, 6), "defgh ");
  EXPECT_EQ(colour(3, 15), kBeyondColour);
}

// A frame two columns after row 6's end: the typed word runs on only up to it.
TEST(Layout, RunOnStopsBeforeTheRoomEnd) {
  Field t(kW112);
  RoomEnds ends{};
  ends[6] = 44;
  t.f.set_room_ends(ends);
  t.type("The quick brown fox j");
  EXPECT_EQ(cells(6, 42, 3), "j..");  // runs on past the row's end
  t.type("u");  // column 44 is not the field's: the word goes down
  EXPECT_EQ(cells(6, 42, 3), "  .");
  EXPECT_EQ(cells(7, 22, 3), "ju_");
  t.type("mp ");
  EXPECT_EQ(cells(7, 22, 5), "jump ");
  EXPECT_EQ(cells(6, 44, 1), ".");
}

// The hyphen of a first-row break and the last character shown keep off the
// room end too.
TEST(Layout, HyphenAndLastCharacterKeepOffTheRoomEnd) {
  const std::string head = std::string(19, 'a') + " " + std::string(43, 'b') + " ";
  Field t(kW112);
  RoomEnds ends{};
  ends[7] = 70;
  t.f.set_room_ends(ends);
  t.type(head + "abcdefghijklmnop");
  EXPECT_EQ(cells(7, 66, 4), "abc-");  // the break comes one column early
  EXPECT_EQ(cells(7, 70, 4), "....");
  EXPECT_EQ(std::string(t.f.text()).substr(head.size()), "abcdefghijklmnop");

  Field one(one_line(3, 10, 5));
  RoomEnds edge{};
  edge[3] = 15;
  one.f.set_room_ends(edge);
  one.type("abcdef");
  EXPECT_EQ(cells(3, 10, 6), "abcde.");
  EXPECT_STREQ(one.f.text(), "abcdef");
}

TEST(Layout, DeletingLeavesUnderscores) {
  Field t(kW112, "The quick brown fox jumps over");
  t.f.move_to(4);
  t.f.delete_word_at_cursor();  // "quick "
  EXPECT_EQ(cells(6, 22, 20), "The brown fox jumps ");
  EXPECT_EQ(cells(7, 22, 6), "over__");
  t.f.move_to(0);
  t.f.clear_text();
  EXPECT_EQ(cells(6, 22, 20), std::string(20, '_'));
  EXPECT_EQ(cells(7, 22, 6), "______");
}

// ---- the cursor ----
TEST(Cursor, StandsOnTheCharacterAtItsIndex) {
  Field t(kW112, "The quick brown fox jumps over the lazy dog");
  t.f.move_to(19);
  EXPECT_EQ(t.f.cursor().row, 6);
  EXPECT_EQ(t.f.cursor().col, 41);
  EXPECT_TRUE(t.f.next_position());
  EXPECT_EQ(t.f.cursor().row, 7);
  EXPECT_EQ(t.f.cursor().col, 22);
  EXPECT_TRUE(t.f.previous_position());
  EXPECT_EQ(t.f.index(), 19);
  EXPECT_EQ(t.f.cursor().col, 41);
  t.f.move_to(0);
  EXPECT_FALSE(t.f.previous_position());
  t.f.to_end();
  EXPECT_EQ(t.f.index(), t.f.length());
  EXPECT_EQ(t.f.cursor().row, 7);
  EXPECT_EQ(t.f.cursor().col, 45);
  EXPECT_FALSE(t.f.next_position());
}

TEST(Cursor, BlankLeftHangingAfterAFullRow) {
  Field t(kW112, "XThe quick brown fox jumps");
  EXPECT_EQ(t.f.position_of(20).row, 6);  // the blank after "fox"
  EXPECT_EQ(t.f.position_of(20).col, 42);
  EXPECT_EQ(cells(6, 42, 1), " ");
  EXPECT_EQ(colour(6, 42), kBeyondColour);
  EXPECT_EQ(t.f.position_of(21).row, 7);
  EXPECT_EQ(t.f.position_of(21).col, 22);
}

TEST(Cursor, RowsAndWords) {
  Field t(kW112, "The quick brown fox jumps over the lazy dog");
  t.f.move_to(4);  // 'q' at column 26
  t.f.row_down();
  EXPECT_EQ(t.f.cursor().row, 7);
  EXPECT_EQ(t.f.cursor().col, 26);
  t.f.row_up();
  EXPECT_EQ(t.f.cursor().row, 6);
  EXPECT_EQ(t.f.cursor().col, 26);
  t.f.move_to(5);
  t.f.word_right();
  EXPECT_EQ(t.f.index(), 10);  // start of "brown"
  t.f.word_left();
  EXPECT_EQ(t.f.index(), 4);
  t.f.word_left();
  EXPECT_EQ(t.f.index(), 0);
  t.f.row_down();  // row 7 is shorter than column 22 + ...: not past its text
  EXPECT_EQ(t.f.cursor().row, 7);
}

TEST(Cursor, ScrapMarksShowInTheirColour) {
  Field t(kW112, "abc def");
  t.f.set_mark(0, 4);
  t.f.redraw_at(4);
  EXPECT_EQ(colour(6, 26), kMarkColour);
  t.f.move_to(0);
  t.f.type_char('X', true);  // the mark moves with its character
  EXPECT_EQ(t.f.mark(0), 5);
  t.f.finish_display();
  EXPECT_EQ(colour(6, 27), kMarkColour);
  EXPECT_EQ(colour(6, 26), kTextColour);
}

}  // namespace
