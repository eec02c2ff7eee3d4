// The cost approach in the real form program: the unit's square feet from
// E-1, a cost per foot typed on H-1, the totals shown and saved; N/A.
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

const std::string kSquareFeet = "<F1>E<Down><Down>1000<Enter>";

TEST(CostE2e, SquareFeetAndCostGiveTheTotalsOnH1) {
  Form f;
  auto r = f.run(kSquareFeet + "<F1>H<dump><Enter><dump>80<Enter><dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_EQ(trimmed(shown(r.screens[0], "H-1-1")), "1000");
  EXPECT_EQ(cells(r.screens[1], 24, 32, 16), "N=Not Applicable");
  const auto& s = r.screens[2];
  EXPECT_EQ(trimmed(shown(s, "H-1-3")), "80000");
  EXPECT_EQ(trimmed(shown(s, "H-1-13")), "80000");
  EXPECT_EQ(trimmed(shown(s, "H-1-18")), "80000");
  EXPECT_EQ(cells(s, 23, 26, 29), " Land to Value Ratio:  0.00% ");
  EXPECT_EQ(trimmed(f.value("H-1-18")), "80000");
  EXPECT_EQ(trimmed(f.value("I-1-16")), "1000");
}

TEST(CostE2e, NNotApplicableSkipsToTheLand) {
  Form f;
  auto r = f.run("<F1>H<Down>N<Enter><dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(code_shown(r.screens[0]), "H-1-14");
  EXPECT_EQ(shown(r.screens[0], "H-1-3"), "       N/A");
  EXPECT_EQ(f.value("H-1-3"), "       N/A");
}

// No depreciation at all: the total is the negated sum of three zeros, and an
// exact zero never carries a sign, on screen or in the report.
TEST(CostE2e, ZeroTotalDepreciationShowsNoSign) {
  Form f;
  f.session_text(1431 + 2 * 16, "0");  // the totals' zero text: a plain 0
  auto r = f.run("<F1>H1000<Enter>80<Enter>" + ups_to("H-1-9") + "0<Enter><dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(trimmed(shown(r.screens[0], "H-1-12")), "0");
  EXPECT_EQ(trimmed(shown(r.screens[0], "H-1-13")), "80000");
  EXPECT_EQ(trimmed(f.value("H-1-12")), "0");
}

}  // namespace
