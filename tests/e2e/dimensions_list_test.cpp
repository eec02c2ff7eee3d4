// The dimension list in the real form program: a line typed on N-1 gives the
// totals and feeds the unit's square feet, the cost approach and the grid.
#include <gtest/gtest.h>

#include <string>

#include "form_e2e.h"

using namespace fe;

namespace {

// A field's cells without the underscores of its empty part.
std::string shown(const e2e::Snapshot& s, const std::string& code) {
  const FieldRecord& f = rec(code);
  std::string t = cells(s, f.value_row, f.value_col, f.length);
  while (!t.empty() && t.back() == '_') t.pop_back();
  return t;
}

TEST(DimensionsE2e, ALineGivesTheTotalsAndFeedsTheUnit) {
  Form f;
  auto r = f.run("<F1>N20<Enter>30<Enter><dump>f.5s.5<Enter><dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(trimmed(shown(r.screens[0], "N-1-1")), "20.00");
  const auto& s = r.screens[1];
  EXPECT_EQ(shown(s, "N-1-3"), "F.5S.5");
  EXPECT_EQ(trimmed(shown(s, "N-1-103")), "300");
  EXPECT_EQ(trimmed(shown(s, "N-1-105")), "300");
  EXPECT_EQ(trimmed(shown(s, "N-1-123")), "600");
  EXPECT_EQ(trimmed(f.value("E-1-5")), "600");
  EXPECT_EQ(trimmed(f.value("H-1-1")), "600");
  EXPECT_EQ(trimmed(f.value("I-1-16")), "600");
}

TEST(DimensionsE2e, EnterOnAnEmptyLineLeavesThePage) {
  Form f;
  auto r = f.run("<F1>N20<Enter>30<Enter>F<Enter><dump><Enter><dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[0].rows[24].find("Are these OK"), std::string::npos);
  EXPECT_NE(r.screens[1].rows[24].find("Are these OK"), std::string::npos);  // the end-of-page question
}

}  // namespace

namespace {

std::string digits(std::string s) {
  std::string out;
  for (char c : s)
    if (c != ',' && c != ' ') out += c;
  return out;
}

// E-1-5 holds 4 characters: the living area shows there as "10K", the cost
// approach and both grids get the whole total.
TEST(DimensionsE2e, ALargeLivingAreaReachesCostAndGridsWhole) {
  Form f;
  auto r = f.run("<F1>N105<Enter>100<Enter>F<Enter><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(digits(f.value("N-1-123")), "10500");
  EXPECT_EQ(trimmed(f.value("E-1-5")), "10K");
  EXPECT_EQ(digits(f.value("H-1-1")), "10500");
  EXPECT_EQ(digits(f.value("I-1-16")), "10500");
  EXPECT_EQ(digits(f.value("R-1-16")), "10500");
}

// The unit charge typed later is spread over the whole living area too.
TEST(DimensionsE2e, ALaterUnitChargeUsesTheWholeLivingArea) {
  Form f;
  auto r = f.run("<F1>N105<Enter>100<Enter>F<Enter><F1>G" + enters_to("G-1-1") + "105<Enter><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(trimmed(f.value("E-1-5")), "10K");
  EXPECT_EQ(trimmed(f.value("G-1-3")), "0.12");  // 12 x 105 over 10,500, not over 10,000
}

}  // namespace
