// Page drawing: windows, choice groups, display fields, invalid kinds, the
// report name, grid slots and the page-rule call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "form/page_draw.h"
#include "platform/video.h"
#include "session/session.h"
#include "toolkit/screen.h"

namespace {

// Colour index i shows as attribute 0x20 + i, so a cell tells its colour.
int colour_at(int row, int col) { return cell_attr(row, col) - 0x20; }

// Blanks are not trimmed, so an expected string one cell longer than a field also proves that
// drawing stopped at the field's edge.
std::string text_at(int row, int col, int n) {
  std::string s;
  for (int c = col; c < col + n; ++c) s += static_cast<char>(cell_char(row, c));
  return s;
}

class Draw : public testing::Test {
 protected:
  // Sixteen distinct attributes go into the session's colour table, so that a wrong colour index
  // cannot pass as the right one. Grid slot and report name are drawing state that outlives a
  // test, so both are set again before each one.
  void SetUp() override {
    std::uint8_t* colours = sess::session() + sess::kColours;
    for (int i = 0; i < 16; ++i) colours[i] = static_cast<std::uint8_t>(0x20 + i);
    clear_screen(11);
    reset_page_draw();
    set_report_name("");
  }
  void TearDown() override {
    reset_page_draw();
  }
  // Field arguments come first here, label arguments last, unlike the record itself. The record
  // keeps the value pointer, so the caller's buffer must outlive it. In these tests group has two
  // uses: for text it picks an entry of windows_ (1 is windows_[1], 0 means one line), for
  // kGroupText it counts the kMember records that follow.
  static FieldRecord rec(int kind, int row, int col, int length, char* value, int group = 0,
                         const char* label = nullptr, int lrow = 0, int lcol = 0) {
    const int colour = (kind == kComputed || kind == kDisplay) ? 8 : 6;
    return FieldRecord{static_cast<std::uint8_t>(lrow), static_cast<std::uint8_t>(lcol), label,
                       static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(row),
                       static_cast<std::uint8_t>(col), static_cast<std::int16_t>(length),
                       static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(group), value};
  }
  // draw_page is given no record count, so an array without this closing record would be read past
  // its end.
  static FieldRecord end() { return FieldRecord{0, 0, nullptr, kEndMark, 0, 0, 0, 0, 0, nullptr}; }
  FixedText no_texts_[1] = {{0, 0, nullptr, kTextsEnd}};
  // Entry 0 is scratch space that draw_page fills in for one-line fields. Entry 1 holds 112
  // characters: 20 on row 6 from column 22, then 92 as two rows of 46 from row 7. The last entry
  // marks the end of the table.
  TextWindow windows_[3] = {{0, 0, 0, 0, 0, 0, 0, 0, 0},
                            {112, 6, 22, 20, 20, 7, 22, 92, 46},
                            {0, kWindowsEnd, 0, 0, 0, 0, 0, 0, 0}};
};

TEST_F(Draw, MultiLineWindowWithMarkers) {
  draw_window(windows_[1]);
  EXPECT_EQ(text_at(6, 22, 20), std::string(20, '_'));
  // The first line covers columns 22 to 41, so column 42 must still be blank.
  EXPECT_EQ(cell_char(6, 42), ' ');
  EXPECT_EQ(text_at(7, 21, 47), "-" + std::string(46, '_'));
  EXPECT_EQ(text_at(8, 21, 47), "+" + std::string(46, '_'));
  // Rows 7 and 8 use up the 92 remaining characters, so row 9 gets neither text nor a marker.
  EXPECT_EQ(cell_char(9, 21), ' ');
  EXPECT_EQ(colour_at(7, 21), 6);
  EXPECT_EQ(colour_at(8, 30), 6);
}

TEST_F(Draw, FirstLineThatContinuesOnTheNextRow) {
  // 30 characters on the first line, 12 of them visible there.
  const TextWindow w{80, 3, 50, 30, 12, 4, 10, 50, 40};
  // The 80 characters split as 12 on row 3, the other 18 of the first line on row 4, then 40 on
  // row 5 and the last 10 on row 6. Markers stand in column 9, one to the left of the text.
  draw_window(w);
  EXPECT_EQ(text_at(3, 50, 13), std::string(12, '_') + " ");
  EXPECT_EQ(text_at(4, 9, 19), "+" + std::string(18, '_'));
  EXPECT_EQ(text_at(5, 9, 42), "-" + std::string(40, '_') + " ");
  EXPECT_EQ(text_at(6, 9, 12), "+" + std::string(10, '_') + " ");
}

TEST_F(Draw, NoMarkersWhileAGridSlotIsSelected) {
  // A selected slot turns off the markers alone; the underscores of the window are still drawn in
  // full.
  set_grid_slot(2);
  draw_window(windows_[1]);
  EXPECT_EQ(cell_char(7, 21), ' ');
  EXPECT_EQ(cell_char(8, 21), ' ');
  EXPECT_EQ(text_at(8, 22, 46), std::string(46, '_'));
}

TEST_F(Draw, OneLineTextRewritesWindowZero) {
  char empty[10] = "";
  char filled[10] = "Smith";
  FieldRecord t[] = {rec(kText, 4, 10, 9, empty, 0, "Name:", 4, 4), rec(kNumber, 5, 10, 6, filled),
                     end()};
  draw_page(no_texts_, t, windows_);
  EXPECT_EQ(text_at(4, 4, 5), "Name:");
  EXPECT_EQ(colour_at(4, 4), 4);
  // An empty value shows its whole length as underscores in colour 6. A filled one turns to colour
  // 7 and is padded up to its length, so "Smith" in a length of 6 gives one underscore.
  EXPECT_EQ(text_at(4, 10, 10), std::string(9, '_') + " ");
  EXPECT_EQ(colour_at(4, 10), 6);
  EXPECT_EQ(text_at(5, 10, 7), "Smith_ ");
  EXPECT_EQ(colour_at(5, 10), 7);
  // Both fields are one-line and share windows_[0], so after the page is drawn it describes the
  // last of them: 6 characters at row 5, column 10.
  EXPECT_EQ(windows_[0].capacity, 6);
  EXPECT_EQ(windows_[0].row, 5);
  EXPECT_EQ(windows_[0].col, 10);
  EXPECT_EQ(windows_[0].width, 6);
  EXPECT_EQ(windows_[0].visible, 6);
}

TEST_F(Draw, ChoiceGroupsShowMarksOrTypedText) {
  char head[14] = "", m1[2] = "X", m2[2] = "", m3[2] = "";
  char typed[14] = "Typed", t1[2] = "", t2[2] = "", t3[2] = "";
  char box[2] = "";
  // The two groups have the same layout and differ in the head's value. An empty head leaves the
  // boxes visible at columns 44, 48 and 52; typed text in the head takes over their space.
  FieldRecord t[] = {rec(kGroupText, 3, 40, 13, head, 3), rec(kMember, 3, 44, 1, m1),
                     rec(kMember, 3, 48, 1, m2), rec(kMember, 3, 52, 1, m3),
                     rec(kGroupText, 4, 40, 13, typed, 3), rec(kMember, 4, 44, 1, t1),
                     rec(kMember, 4, 48, 1, t2), rec(kMember, 4, 52, 1, t3),
                     rec(kBox, 5, 40, 1, box), end()};
  draw_page(no_texts_, t, windows_);
  EXPECT_EQ(text_at(3, 40, 13), "_   X   _   _");
  EXPECT_EQ(colour_at(3, 40), 6);
  EXPECT_EQ(colour_at(3, 44), 7);
  // The typed text, then underscores up to the last box's column; no boxes.
  EXPECT_EQ(text_at(4, 40, 14), "Typed________ ");
  // "Typed" ends at column 44, so column 46 is filler and has the colour of an empty field.
  EXPECT_EQ(colour_at(4, 40), 7);
  EXPECT_EQ(colour_at(4, 46), 6);
  EXPECT_EQ(text_at(5, 40, 2), "_ ");
}

TEST_F(Draw, DisplayFieldsUnderlineTheirRoomAndKeepToIt) {
  char v[8] = "1,234";
  char over[21] = "far too long a value";  // longer than its field
  char hidden[4] = "abc";
  // The second field starts at column 75 with a length of 5, which ends exactly at the screen
  // edge. A value drawn without a limit would run on into row 12.
  FieldRecord t[] = {rec(kComputed, 10, 5, 7, v), rec(kDisplay, 11, 75, 5, over),
                     rec(kHidden, 12, 5, 3, hidden), end()};
  draw_page(no_texts_, t, windows_);
  EXPECT_EQ(text_at(10, 5, 8), "1,234__ ");
  EXPECT_EQ(colour_at(10, 5), 8);
  EXPECT_EQ(colour_at(10, 10), 8);
  EXPECT_EQ(text_at(11, 75, 5), "far t");
  EXPECT_EQ(cell_char(12, 0), ' ');  // nothing wrapped onto the next row
  EXPECT_EQ(text_at(12, 5, 3), "   ");
}

TEST_F(Draw, LongValuesStayInTheirWindow) {
  std::string big(300, 'w');
  // Records take a writable char pointer, hence the copy with its own terminating NUL.
  std::vector<char> value(big.begin(), big.end());
  value.push_back('\0');
  FieldRecord t[] = {rec(kText, 20, 70, 9, value.data()), rec(kText, 6, 22, 112, value.data(), 1),
                     end()};
  draw_page(no_texts_, t, windows_);
  EXPECT_EQ(text_at(20, 70, 10), "wwwwwwwww ");
  // The window has room for 112 of the 300 characters and its last row is 8, so row 9 shows
  // whether the rest was cut off.
  EXPECT_EQ(text_at(9, 22, 46), std::string(46, ' '));
  EXPECT_EQ(text_at(8, 22, 46), std::string(46, 'w'));
}

TEST_F(Draw, AnInvalidKindIsReportedAndTheRestIsDrawn) {
  char a[4] = "", b[4] = "";
  FieldRecord t[] = {rec(12, 3, 3, 3, a), rec(15, 4, 3, 3, a), rec(kText, 5, 3, 3, b), end()};
  // The message appears at the cursor, which is therefore parked on row 22, away from the fields
  // on rows 3 to 5.
  set_cursor(22, 0);
  draw_page(no_texts_, t, windows_);
  EXPECT_EQ(text_at(22, 0, 28), std::string(kBadKindMessage));
  EXPECT_EQ(text_at(5, 3, 3), "___");
}

TEST_F(Draw, AWindowIndexThePageDoesNotHaveFallsBackToOneLine) {
  char v[6] = "";
  // Group 7 lies beyond the end mark at windows_[2]. The field is then drawn from its own row,
  // column and length.
  FieldRecord t[] = {rec(kText, 15, 30, 5, v, 7), end()};
  draw_page(no_texts_, t, windows_);
  EXPECT_EQ(text_at(15, 30, 6), "_____ ");
}

TEST_F(Draw, LastStopSkipsTrailingDisplayRecords) {
  char v[8] = "";
  FieldRecord t[] = {rec(kText, 3, 3, 3, v), rec(kNumber, 4, 3, 3, v), rec(kComputed, 5, 3, 3, v),
                     rec(kHidden, 6, 3, 3, v), rec(kDisplay, 7, 3, 3, v), end()};
  draw_page(no_texts_, t, windows_);
  // The result is a record index: 0 is the text, 1 the number, and the computed, hidden and
  // display records after them do not count as stops.
  EXPECT_EQ(last_stop(), 1);
}

TEST_F(Draw, ReportNameRightAlignedWithoutItsExtension) {
  set_report_name("SMITH.C73");
  // A null field list is accepted, and the report name is still drawn. "SMITH" has five letters
  // and so starts at column 75 to end in column 79.
  draw_page(no_texts_, nullptr, windows_);
  EXPECT_EQ(text_at(0, 75, 5), "SMITH");
  EXPECT_EQ(colour_at(0, 75), 5);
  EXPECT_EQ(cell_char(0, 74), ' ');
}

// The hook is a plain function, so what it saw is kept at namespace scope, and a test must zero
// the counter before it opens a page.
int rule_calls = 0, rule_page = -1;
char rule_letter = 0;
void record_rule(int page, char letter) {
  ++rule_calls;
  rule_page = page;
  rule_letter = letter;
}

TEST_F(Draw, OpenPageRunsThePageRulesOfThatPage) {
  rule_calls = 0;
  set_page_rule_hook(record_rule);
  // find_page counts pages from 1 but the hook receives them from 0, so B page 3 arrives as page
  // 2. Outside the grid pages the slot is 0 and the start field -1.
  open_page(find_page('B', 3));
  EXPECT_EQ(rule_calls, 1);
  EXPECT_EQ(rule_page, 2);
  EXPECT_EQ(rule_letter, 'B');
  EXPECT_EQ(grid_slot(), 0);
  EXPECT_EQ(start_field(), -1);
  EXPECT_EQ(text_at(0, 21, 38), "Condominium Appraisal Report-FNMA 1073");
}

// start is the index of the slot's first field record within the page.
struct SlotCase {
  char letter;
  int page, slot, start;
};
// The two grid pages have different column starts, so each letter is tied to a page number. R, S
// and T select the same slots and starts as J, K and L on the same page.
constexpr SlotCase kSlots[] = {{'I', 1, 1, 0},  {'J', 1, 2, 19}, {'K', 1, 3, 50}, {'L', 1, 4, 81},
                               {'I', 2, 1, 0},  {'J', 2, 2, 16}, {'K', 2, 3, 48}, {'L', 2, 4, 80},
                               {'R', 1, 2, 19}, {'S', 1, 3, 50}, {'T', 2, 4, 80}};

int heading_colour = -1;
// The highlight exists only while the page is being drawn, so it is sampled from the hook. Slots
// count from 1 and texts from 0, which means this hook needs a page that selects a slot.
void heading_seen(int, char) {
  // The slot's heading is the (slot)th fixed text of the page while drawing.
  const PageEntry& e = page_entry(current_page());
  heading_colour = e.texts[grid_slot() - 1].colour;
}

TEST_F(Draw, GridPagesSelectTheirSlotAndHighlightItsHeading) {
  allocate_values();
  set_page_rule_hook(heading_seen);
  for (const SlotCase& c : kSlots) {
    const int p = find_page(c.letter, c.page);
    // Back to -1 for each case, so a colour left by the previous page cannot stand in for a hook
    // that never ran.
    heading_colour = -1;
    open_page(p);
    EXPECT_EQ(grid_slot(), c.slot) << c.letter << c.page;
    EXPECT_EQ(start_field(), c.start) << c.letter << c.page;
    EXPECT_EQ(heading_colour, 5) << c.letter << c.page;
    EXPECT_EQ(page_entry(p).texts[c.slot - 1].colour, 1);  // plain again afterwards
    EXPECT_EQ(grid_column_start(c.page == 2, c.slot), c.start);
  }
  // Labels (help lines) are not written on a grid page.
  for (int c = 0; c < 80; ++c) EXPECT_EQ(cell_char(23, c), ' ');
  free_values();
}

TEST_F(Draw, GridColumnsCoverTheirTables) {
  // A column ends just before the next one starts: 18 comes before J's 19 on the first page, and
  // 47 before K's 48 on the second. Slot 5 does not exist and gives -1.
  EXPECT_EQ(grid_column_end(false, 1), 18);
  EXPECT_EQ(grid_column_end(false, 4), 111);
  EXPECT_EQ(grid_column_end(true, 2), 47);
  EXPECT_EQ(grid_column_start(true, 5), -1);
  EXPECT_EQ(slot_of_page(find_page('A')), 0);
}

}  // namespace
