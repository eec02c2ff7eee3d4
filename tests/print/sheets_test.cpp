// The form drawn beneath print pages 1-3: no value of any print-map entry
// lands on a drawn label, and everything lies on the sheet.
#include <gtest/gtest.h>

#include "print/page.h"
#include "print/sheets.h"

using namespace prt;

namespace {

// Checks the drawn form of pages 1 to 3 against the print map of the same page: values must miss
// the labels, marks must lie on the sheet, and check boxes need a square. Marks have fractional
// positions, map entries whole cells counted from 1. For text marks col2 is a width, for the other
// kinds an end column.
bool is_text(const pc::FormMark& m) {
  return m.kind == pc::FormMark::Kind::Label || m.kind == pc::FormMark::Kind::Title;
}

// Cells [first, last] of a row against a label's [col, col + width).
bool overlaps(const pc::FormMark& m, int row, int first, int last) {
  if (static_cast<int>(m.row) != row) return false;
  // Touching is allowed: a label at column 10 with width 5 leaves columns 9 and 15 free.
  return m.col < last + 1 && first < m.col + m.col2;
}

class Sheets : public testing::TestWithParam<int> {};

TEST_P(Sheets, EveryMapEntryKeepsClearOfTheLabelsAndOnTheSheet) {
  const int page = GetParam();
  pc::FormSheet sheet = form_sheet(page);
  ASSERT_FALSE(sheet.marks.empty());
  int checked = 0;
  for (const MapEntry& e : print_map(page)) {
    if (e.code == kNotPlaced) continue;
    EXPECT_GE(e.first, 1);
    EXPECT_LE(e.last, sheet.cols) << "row " << int(e.row);
    EXPECT_LE(e.row, sheet.rows);
    for (const pc::FormMark& m : sheet.marks) {
      if (!is_text(m)) continue;
      EXPECT_FALSE(overlaps(m, e.row, e.first, e.last))
          << "page " << page << " row " << int(e.row) << " cols " << int(e.first) << "-" << int(e.last)
          << " under label \"" << m.text << "\"";
    }
    ++checked;
  }
  // Keeps the test from passing on a map that is empty or mostly unplaced.
  EXPECT_GT(checked, 270);
}

TEST_P(Sheets, LabelsAndLinesLieOnTheSheet) {
  pc::FormSheet sheet = form_sheet(GetParam());
  for (const pc::FormMark& m : sheet.marks) {
    EXPECT_GE(m.row, 0.5f);
    EXPECT_GE(m.col, 0.5f);
    if (is_text(m)) {
      EXPECT_NE(m.text, nullptr);
      EXPECT_GT(m.col2, 0.f);
      // The right edge of the last column is cols + 1, because columns start at 1.
      EXPECT_LE(m.col + m.col2, sheet.cols + 1.f) << m.text;
      EXPECT_LE(m.row, static_cast<float>(sheet.rows)) << m.text;
    } else {
      EXPECT_LE(m.row2, sheet.rows + 1.f);
      EXPECT_LE(m.col2, sheet.cols + 1.f);
    }
  }
}

TEST_P(Sheets, CheckBoxesHaveTheirSquare) {
  const int page = GetParam();
  pc::FormSheet sheet = form_sheet(page);
  for (const MapEntry& e : print_map(page)) {
    // Code 11 marks a check box. Its square must start exactly on the entry's cell, so one drawn
    // half a cell off counts as missing.
    if (e.code != 11) continue;
    bool found = false;
    for (const pc::FormMark& m : sheet.marks)
      found = found || (m.kind == pc::FormMark::Kind::Square && m.row == e.row && m.col == e.first);
    EXPECT_TRUE(found) << "page " << page << " row " << int(e.row) << " col " << int(e.first);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, Sheets, testing::Values(1, 2, 3));

// Page numbers on either side of the range give an empty sheet, not an error.
TEST(SheetsOther, PagesWithoutAFormHaveNoMarks) {
  EXPECT_TRUE(form_sheet(0).marks.empty());
  EXPECT_TRUE(form_sheet(4).marks.empty());
}

}  // namespace
