// Column navigation on the grids in the real form program: the column rules
// with the page editor and the navigator.
#include <gtest/gtest.h>

#include <string>

#include "form_e2e.h"

using namespace fe;

namespace {

constexpr int kActiveAttr = 0x2F, kHeadingAttr = 0x17;  // colours 5 and 1 of the test block
const std::string kQuestion = "Are these OK <Y/N>? Y";

bool asked(const e2e::Snapshot& s) { return s.rows[24].rfind(kQuestion, 0) == 0; }

TEST(GridColumns, TabMakesTheNextComparableCurrentAndMovesTheHeading) {
  Form f;
  auto r = f.run("<F10>J<Tab><dump><F10>N<dump>");
  ASSERT_GE(r.screens.size(), 2u);
  const auto& s = r.screens[0];
  EXPECT_EQ(code_shown(s), "K-1-51");
  EXPECT_EQ(cells(s, 1, 40, 13), "Comparable #2");
  EXPECT_EQ(s.attr(1, 40), kActiveAttr);
  EXPECT_EQ(s.attr(1, 18), kHeadingAttr);
  // The end-of-page question now counts within comparable 2's column.
  EXPECT_EQ(code_shown(r.screens[1]), "K-1-51");
}

TEST(GridColumns, PgUpOnAGridsFirstPageGoesToThePageBeforeTheGrid) {
  Form f;
  auto r = f.run("<F10>K<PgUp><dump>");
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(trimmed(r.screens[0].rows[1]), "**** COST APPROACH ****");
  EXPECT_TRUE(asked(r.screens[0]));
}

TEST(GridColumns, PgDnOnPageOneOpensTheColumnsPage2AndOnPage2GoesPastTheGrid) {
  Form f;
  auto r = f.run("<F10>J<PgDn><dump>N<dump><PgDn><dump>");
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_EQ(code_shown(r.screens[0]), "J-2-17");
  EXPECT_TRUE(asked(r.screens[0]));
  EXPECT_EQ(code_shown(r.screens[1]), "J-2-17");
  EXPECT_EQ(trimmed(r.screens[2].rows[1]), "**** MARKET DATA ANALYSIS / INDICATED VALUE ****");
}

TEST(GridColumns, UpOnTheSummaryPagesFirstFieldEditsTheLastComparablesLastField) {
  Form f;
  auto r = f.run("<F10>M<Up><dump>");
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(code_shown(r.screens[0]), "L-2-112");
  EXPECT_FALSE(asked(r.screens[0]));
  EXPECT_EQ(r.screens[0].attr(1, 62), kActiveAttr);
}

TEST(GridColumns, PgUpOnTheSummaryPageGoesBackToTheGridsPage2) {
  Form f;
  auto r = f.run("<F10>M<PgUp><dump>N<dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(code_shown(r.screens[0]), "I-2-1");
  EXPECT_TRUE(asked(r.screens[0]));
  EXPECT_EQ(code_shown(r.screens[1]), "I-2-1");
}

TEST(GridColumns, DownOnTheLastFieldOfPage2GoesOnToTheNextComparable) {
  Form f;
  // J-2 from J-1 with PgDn, the column's first field with N; 9 at the question
  // goes nine tenths down the column: 16 + (48 - 16) * 9 / 10 = 44, J-2-45.
  auto r = f.run("<F10>J<PgDn>N<F10>9<dump><Down><Down><Down><dump><Down><dump>Y<dump>");
  ASSERT_GE(r.screens.size(), 4u);
  EXPECT_EQ(code_shown(r.screens[0]), "J-2-45");
  EXPECT_EQ(code_shown(r.screens[1]), "J-2-48");
  EXPECT_TRUE(asked(r.screens[2]));
  EXPECT_EQ(code_shown(r.screens[3]), "K-1-51");
}

// The second grid's subject column is a display copy, no stop: Shift-Tab
// wraps round to comparable 6, which becomes current.
TEST(GridColumns, OnTheSecondGridShiftTabWrapsToTheLastComparable) {
  Form f;
  auto r = f.run("<F1>R<dump><S-Tab><dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(code_shown(r.screens[0]), "R-1-20");
  const auto& s = r.screens[1];
  EXPECT_EQ(code_shown(s), "T-1-82");
  EXPECT_EQ(cells(s, 1, 62, 13), "Comparable #6");
  EXPECT_EQ(s.attr(1, 62), kActiveAttr);
  EXPECT_EQ(s.attr(1, 18), kHeadingAttr);
}

// The end-of-page question's N, Down and Ctrl-X go back to the first field of
// the current comparable's column, on both pages of both grids.
TEST(GridColumns, EndOfPageQuestionGoesBackToTheColumnsFirstField) {
  struct Case { const char* keys; const char* expected; };
  const Case cases[] = {
      {"<F1>R<F10>N<dump>", "R-1-20"},
      {"<F1>R<PgDn>N<F10><Down><dump>", "R-2-17"},
      {"<F1>S<F10><C-x><dump>", "S-1-51"},
      {"<F1>S<PgDn>N<F10>N<dump>", "S-2-49"},
      {"<F1>T<PgDn>N<F10><C-x><dump>", "T-2-81"},
      {"<F10>J<F10>N<dump>", "J-1-20"},
      {"<F10>K<PgDn>N<F10><Down><dump>", "K-2-49"},
  };
  for (const auto& c : cases) {
    Form f;
    auto r = f.run(c.keys);
    ASSERT_FALSE(r.screens.empty()) << c.keys;
    EXPECT_EQ(code_shown(r.screens.back()), c.expected) << c.keys;
  }
}

}  // namespace
