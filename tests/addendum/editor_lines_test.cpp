// The addendum editor's line operations on a section of the pool: fill,
// split, delete, marks, rulers, tabs, blocks, block files, library text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addendum/editor_lines.h"
#include "addendum/store.h"
#include "tests/addendum/store_fixture.h"

namespace {

using namespace addendum;
using store_test::fill;
using store_test::flags;
using store_test::texts;
using store_test::Text;
using Strings = std::vector<std::string>;

// Drives the addendum editor's line operations on one section of the pool and compares the lines
// and flags left in it. A test fills the section and sets the cursor through start(), may set a
// block in the editor's state, runs one or more operations, then reads back texts(), flags(), the
// cursor and the block. Lines are pool indexes joined by links, so expected positions are looked
// up by their place in the section with nth().
constexpr int kSection = 3;  // C-2-8
constexpr std::uint8_t PE = kParagraphEnd;

class EditorLinesTest : public store_test::StoreFiles {
 protected:
  // Fills the section and puts the cursor on line `at`, column `column`.
  void start(const std::vector<Text>& lines, int at = 0, int column = 0) {
    fill(kSection, lines);
    // The section must be filled before this call, because nth() walks the links that fill()
    // makes.
    begin_lines(kSection, nth(at), column);
  }
  // Follows the links from the section's head and gives -1 when the section has fewer lines. The
  // answer holds for the moment of the call: after an insert or delete the same n may name another
  // pool line.
  static int nth(int n) {
    int i = section_head(kSection);
    while (n-- > 0 && i != -1) i = line(i).next;
    return i;
  }
  static Position at(int n, int column) { return {nth(n), column}; }
  // A reference to the editor's own state, so setting the cursor or block here is what the
  // operations see.
  EditorLines& s = editor_lines();
};

// Gives n copies with one blank between them: 12 of "abcde" make 60 + 11 = 71 characters, 20 of
// "word" make 80 + 19 = 99.
std::string word_run(int n, const char* word) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? " " : "") + std::string{word};
  return out;
}

// The first two lines have no paragraph end, so filling continues through the third and stops at
// its flag. The joined line takes over that flag, and the next paragraph stays apart.
TEST_F(EditorLinesTest, ReflowFillsTheParagraphAndStopsAtItsEnd) {
  start({{"The site is"}, {"level and"}, {"well drained.", PE}, {"Next paragraph.", PE}});
  reflow(nth(0), -1);
  EXPECT_EQ(texts(kSection), (Strings{"The site is level and well drained.", "Next paragraph."}));
  EXPECT_EQ(flags(kSection), (std::vector<int>{PE, PE}));
}

TEST_F(EditorLinesTest, ReflowNeverPullsARulerUp) {
  start({{"Text above"}, {std::string(78, kNoStop), kRuler}, {"below", PE}});
  reflow(nth(0), -1);
  EXPECT_EQ(texts(kSection)[0], "Text above");
  EXPECT_EQ(texts(kSection).size(), 3u);
}

// The 76 characters and " x" make 78, one more than a line keeps after filling. The "x" moves down
// without its blank, and the cursor, which stood behind it, follows to column 1. The paragraph end
// moves to the new last line.
TEST_F(EditorLinesTest, ALineOfSeventyEightMovesItsLastWordDownWithTheCursor) {
  const std::string head = word_run(12, "abcde") + " abcd";  // 76 characters
  start({{head + " x", PE}}, 0, 78);
  reflow(nth(0), 1);
  const Strings t = texts(kSection);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], head);
  EXPECT_EQ(t[1], "x");
  EXPECT_EQ(s.cursor.line, nth(1));
  EXPECT_EQ(s.cursor.column, 1);
  EXPECT_EQ(flags(kSection), (std::vector<int>{0, PE}));
}

// The word has no blank to break at, so its 79 characters are cut into 77 and 2. The first piece
// fills the empty line above.
TEST_F(EditorLinesTest, AWordLongerThanALineIsCut) {
  start({{""}, {std::string(79, 'w'), PE}});
  reflow(nth(0), -1);
  EXPECT_EQ(texts(kSection), (Strings{std::string(77, 'w'), std::string(2, 'w')}));
}

// A split inside the text gives both halves the paragraph end and the mark, and the blank at the
// split stays at the start of the lower half.
TEST_F(EditorLinesTest, EnterSplitsATextLine) {
  start({{"Hello world", PE | kMarkM}}, 0, 5);
  ASSERT_TRUE(split_at_cursor());
  EXPECT_EQ(texts(kSection), (Strings{"Hello", " world"}));
  EXPECT_EQ(flags(kSection), (std::vector<int>{PE | kMarkM, PE | kMarkM}));
  EXPECT_EQ(s.cursor.line, nth(1));
  EXPECT_EQ(s.cursor.column, 0);
}

// Here nothing moves down, so the new line starts without flags, while the line above gains a
// paragraph end and keeps its marks.
TEST_F(EditorLinesTest, EnterAtTheEndDropsTheMarksOnTheNewLine) {
  start({{"Hello", kMarkM | kMarkC}}, 0, 5);
  ASSERT_TRUE(split_at_cursor());
  EXPECT_EQ(flags(kSection), (std::vector<int>{PE | kMarkM | kMarkC, 0}));
}

TEST_F(EditorLinesTest, EnterAtColumnZeroOfARulerPutsAnEmptyLineAbove) {
  start({{std::string(78, kNoStop), kRuler}}, 0, 0);
  const int ruler = nth(0);
  ASSERT_TRUE(split_at_cursor());
  EXPECT_EQ(texts(kSection)[0], "");
  EXPECT_EQ(flags(kSection), (std::vector<int>{PE, kRuler}));
  EXPECT_EQ(s.cursor.line, ruler);
}

TEST_F(EditorLinesTest, EnterFailsQuietlyWhenThePoolIsFull) {
  start({{"only"}}, 0, 2);
  // Uses up every free line, so the split cannot get one. It must find that out before it cuts the
  // text.
  while (allocate_line() != -1) {
  }
  EXPECT_FALSE(split_at_cursor());
  EXPECT_EQ(texts(kSection), (Strings{"only"}));
}

// A section keeps at least one line, so the only line is not unlinked but loses its text and all
// its flags.
TEST_F(EditorLinesTest, CtrlYOnTheOnlyLineEmptiesIt) {
  start({{"text", PE | kMarkM | kMarkC}}, 0, 2);
  delete_cursor_line();
  EXPECT_EQ(texts(kSection), (Strings{""}));
  EXPECT_EQ(flags(kSection), (std::vector<int>{0}));
}

// With "gone" removed, "above" would run straight into the ruler. It gets a paragraph end, and the
// cursor moves to the ruler that took the deleted line's place.
TEST_F(EditorLinesTest, CtrlYBeforeARulerEndsTheParagraphAbove) {
  start({{"above"}, {"gone"}, {std::string(78, kNoStop), kRuler}}, 1, 0);
  delete_cursor_line();
  EXPECT_EQ(texts(kSection).size(), 2u);
  EXPECT_EQ(flags(kSection)[0], PE);
  EXPECT_EQ(s.cursor.line, nth(1));
}

// The cursor stands behind the last character, so the delete removes the paragraph end. The lines
// then flow together with one blank put between them.
TEST_F(EditorLinesTest, DeleteAtAParagraphEndPullsTheNextWordsUp) {
  start({{"first", PE}, {"second paragraph", PE}}, 0, 5);
  join_after_delete(false);
  EXPECT_EQ(texts(kSection), (Strings{"first second paragraph"}));
  EXPECT_EQ(flags(kSection), (std::vector<int>{PE}));
}

TEST_F(EditorLinesTest, DeleteBeforeARulerKeepsTheParagraphEnd) {
  start({{"first", PE}, {std::string(78, kNoStop), kRuler}}, 0, 5);
  join_after_delete(false);
  EXPECT_EQ(flags(kSection), (std::vector<int>{PE, kRuler}));
}

TEST_F(EditorLinesTest, AltMTogglesTheWholeParagraph) {
  start({{"one", PE}, {"two"}, {"three", PE}, {"four", PE}}, 2, 0);
  toggle_mark(kMarkM);
  EXPECT_EQ(flags(kSection), (std::vector<int>{PE, kMarkM, PE | kMarkM, PE}));
  toggle_mark(kMarkM);
  EXPECT_EQ(flags(kSection), (std::vector<int>{PE, 0, PE, PE}));
}

// The answer is the letter of the stop reached, or 0 with the cursor left in place. From column 2
// to the stop at 10 the line is padded with eight blanks.
TEST_F(EditorLinesTest, TabGoesToTheNextStopOfTheRulerInForce) {
  std::string ruler(78, kNoStop);
  ruler[10] = 'L';
  ruler[30] = 'D';
  start({{"before"}, {ruler, kRuler}, {"ab", PE}}, 2, 2);
  EXPECT_EQ(tab_to_stop(), 'L');
  EXPECT_EQ(texts(kSection)[2], "ab" + std::string(8, ' '));
  EXPECT_EQ(s.cursor.column, 10);
  EXPECT_EQ(tab_to_stop(), 'D');
  EXPECT_EQ(s.cursor.column, 30);
  EXPECT_EQ(tab_to_stop(), 0);  // no stop further right
  EXPECT_EQ(s.cursor.column, 30);
}

TEST_F(EditorLinesTest, AltIPutsARulerAboveAndEndsTheParagraphBefore) {
  start({{"a"}, {"b", PE}}, 1, 0);
  ASSERT_TRUE(insert_ruler());
  EXPECT_EQ(flags(kSection), (std::vector<int>{PE, kRuler, PE}));
  EXPECT_EQ(texts(kSection)[1], std::string(78, kNoStop));
  EXPECT_EQ(s.cursor.line, nth(1));
}

TEST_F(EditorLinesTest, CopyingABlockOntoItselfIsRefused) {
  start({{"alpha beta gamma", PE}, {"delta", PE}});
  s.block = {at(0, 6), at(1, 2), kBlockShown};
  s.cursor = at(0, 8);
  EXPECT_TRUE(cursor_inside_block());
  EXPECT_FALSE(copy_block());
  EXPECT_EQ(texts(kSection).size(), 2u);
}

// The end column belongs to the block: 6 to 9 are the four letters of "beta". With the cursor at
// column 0 the copy becomes a line of its own above "gamma", the block moves to the copy, and the
// cursor ends behind it at column 4.
TEST_F(EditorLinesTest, CopyingABlockBeforeALineLinksItAbove) {
  start({{"alpha beta", PE}, {"gamma", PE}});
  s.block = {at(0, 6), at(0, 9), kBlockShown};
  s.cursor = at(1, 0);
  ASSERT_TRUE(copy_block());
  EXPECT_EQ(texts(kSection), (Strings{"alpha beta", "beta", "gamma"}));
  EXPECT_EQ(s.block.start.line, nth(1));
  EXPECT_EQ(s.cursor.line, nth(1));
  EXPECT_EQ(s.cursor.column, 4);
}

// Columns 0 to 9 of the last line, "gone too, ", go with the block. What is left before and after
// it stays on two lines, and the cursor, which was on a deleted line, returns to the block's
// start.
TEST_F(EditorLinesTest, DeletingABlockOverLinesKeepsHeadAndTail) {
  start({{"keep this part"}, {"all gone"}, {"gone too, tail stays", PE}});
  s.block = {at(0, 5), at(2, 9), kBlockShown};
  s.cursor = at(1, 3);
  delete_block();
  EXPECT_EQ(texts(kSection), (Strings{"keep ", "tail stays"}));
  EXPECT_EQ(s.cursor.line, nth(0));
  EXPECT_EQ(s.cursor.column, 5);
  EXPECT_EQ(s.block.state, kBlockHidden);
}

TEST_F(EditorLinesTest, DeletingTheWholeSectionLeavesOneEmptyLine) {
  start({{"one", PE}, {"two", PE}});
  s.block = {at(0, 0), at(1, 2), kBlockShown};
  delete_block();
  EXPECT_EQ(texts(kSection), (Strings{""}));
  EXPECT_EQ(s.cursor.column, 0);
}

// The cursor is at the end of "third", so the text arrives as a line below it before the original
// goes. Unlike a delete, a move leaves the block shown.
TEST_F(EditorLinesTest, MovingABlockTakesItAway) {
  start({{"first", PE}, {"second", PE}, {"third", PE}});
  s.block = {at(0, 0), at(0, 4), kBlockShown};
  s.cursor = at(2, 5);
  ASSERT_TRUE(move_block());
  EXPECT_EQ(texts(kSection), (Strings{"second", "third", "first"}));
  EXPECT_EQ(s.block.state, kBlockShown);
}

// A line break within a paragraph becomes one blank, so only paragraph ends survive as CR LF.
TEST_F(EditorLinesTest, BlockTextMarksParagraphEndsWithCrLf) {
  start({{"one two"}, {"three", PE}, {"four", PE}});
  s.block = {at(0, 0), at(2, 3), kBlockShown};
  EXPECT_EQ(block_text(), "one two three\r\nfour\r\n");
}

// The break after "one two" was written as a blank, so that paragraph comes back as one line. An
// empty line without flags follows the last paragraph.
TEST_F(EditorLinesTest, ABlockFileReadsBackIntoItsParagraphs) {
  start({{"one two"}, {"three", PE}, {"four", PE}});
  s.block = {at(0, 0), at(2, 3), kBlockShown};
  ASSERT_EQ(write_block("D:\\DOCS\\BLK.C7D"), 0);
  fill(kSection, {{""}});
  begin_lines(kSection, nth(0), 0);
  ASSERT_EQ(read_block("D:\\DOCS\\BLK.C7D"), 0);
  EXPECT_EQ(texts(kSection), (Strings{"one two three", "four", ""}));
  EXPECT_EQ(flags(kSection), (std::vector<int>{PE, PE, 0}));
  EXPECT_EQ(s.block.state, kBlockShown);
}

TEST_F(EditorLinesTest, AFileThatIsNoBlockFileInsertsNothing) {
  // The first two bytes are not the marker FF 01. A wrong marker and a missing file give the same
  // answer, 1.
  store_test::write_bytes(host("DOCS", "BAD.C7D"), {0x00, 0x02, 0x01, 0x00, 'x', 0});
  start({{"line", PE}});
  EXPECT_EQ(read_block("D:\\DOCS\\BAD.C7D"), 1);
  EXPECT_EQ(read_block("D:\\DOCS\\MISSING.C7D"), 1);
  EXPECT_EQ(texts(kSection), (Strings{"line"}));
}

// "Start " and the 99 characters make 105, too long for one line, so the text takes two. The tail
// " end" goes on a third line with the paragraph end, and the answer is the line where the
// inserted text stops.
TEST_F(EditorLinesTest, LibraryTextIsCutIntoLinesAndTheTailFollows) {
  start({{"Start  end", PE}}, 0, 6);
  const std::string text = word_run(20, "word");  // 99 characters
  bool complete = false;
  const int ended = insert_at_cursor(text, complete);
  EXPECT_TRUE(complete);
  const Strings t = texts(kSection);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_LE(t[0].size(), 77u);
  EXPECT_EQ(t[0].substr(0, 11), "Start word ");
  EXPECT_EQ(t[2], " end");
  EXPECT_EQ(ended, nth(1));
  EXPECT_EQ(flags(kSection), (std::vector<int>{0, 0, PE}));
}

TEST_F(EditorLinesTest, RulerInForceIsTheNearestAbove) {
  std::string ruler(78, kNoStop);
  ruler[4] = 'R';
  start({{"a"}, {ruler, kRuler}, {"b"}, {"c"}});
  EXPECT_EQ(ruler_in_force(nth(0)), std::string(78, kNoStop));
  EXPECT_EQ(ruler_in_force(nth(3)), ruler);
}

}  // namespace
