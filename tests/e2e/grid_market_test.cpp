// The market data grid's arithmetic in the real form program: a sales price
// and adjustments typed on J-1 give the totals on the grid, on the summary
// page and in the saved report.
#include <gtest/gtest.h>

#include <string>

#include "form_e2e.h"
#include "session/session.h"

using namespace fe;

namespace {

constexpr int kWarningAttr = 0x1E, kValueAttr = 0x1F;  // colours 9 and 7 of the test block

// From the first page to J-1, where the cursor starts on J-1-20; then the
// sales price and three adjustments of comparable 1.
const std::string kPriceAndAdjustments =
    "<F10>J<Down><Down><Down>100000<Enter><Down><Down>5%<Enter><Down>-2000<Enter><Down>1000<Enter>";

std::string shown(const e2e::Snapshot& s, const std::string& code) {
  const FieldRecord& f = rec(code);
  return cells(s, f.value_row, f.value_col, f.length);
}

TEST(GridMarket, SalesPriceAndAdjustmentsGiveTheTotals) {
  Form f;
  auto r = f.run(kPriceAndAdjustments + "<dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_FALSE(r.screens.empty());
  const auto& s = r.screens[0];
  EXPECT_EQ(code_shown(s), "J-1-32");
  EXPECT_EQ(shown(s, "J-1-23"), "      100000");
  EXPECT_EQ(shown(s, "J-1-27"), "  5000");  // typed as 5%
  EXPECT_EQ(shown(s, "J-1-29"), " -2000");
  EXPECT_EQ(shown(s, "J-1-114"), "   4000");
  EXPECT_EQ(shown(s, "J-1-115"), "   8");
  EXPECT_EQ(shown(s, "J-1-116"), "   4");
  EXPECT_EQ(shown(s, "J-1-117"), " 104000");
  // Saved with the report: both grid pages and the summary page.
  EXPECT_EQ(f.value("J-1-27"), "  5000");
  EXPECT_EQ(f.value("J-2-117"), " 104000");
  EXPECT_EQ(f.value("M-1-11"), "   4000");
  EXPECT_EQ(f.value("M-1-14"), " 104000");
}

TEST(GridMarket, TheSummaryPageShowsTheComparablesTotals) {
  Form f;
  auto r = f.run(kPriceAndAdjustments + "<F1>M<dump>");
  ASSERT_FALSE(r.screens.empty());
  const auto& s = r.screens[0];
  EXPECT_EQ(trimmed(s.rows[1]), "**** MARKET DATA ANALYSIS / INDICATED VALUE ****");
  EXPECT_EQ(cells(s, 3, 14, 13), "Comparable #1");
  EXPECT_EQ(cells(s, 3, 58, 13), "Comparable #3");
  EXPECT_EQ(shown(s, "M-1-11"), "   4000");
  EXPECT_EQ(shown(s, "M-1-12"), "   8");
  EXPECT_EQ(shown(s, "M-1-14"), " 104000");
}

TEST(GridMarket, ALineBeyondTheLimitShowsInTheWarningColourWithTheBell) {
  Form f;
  f.session(sess::kGrossLimit, {25, 15, 10});
  const FieldRecord& line = rec("J-1-27");
  auto r = f.run("<F10>J<Down><Down><Down>100000<Enter><Down><Down><dump>12000<Enter><dump><Up><Enter><dump>");
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_EQ(r.screens[1].attr(line.value_row, line.value_col), kWarningAttr);
  EXPECT_EQ(r.screens[1].bells, 1);
  EXPECT_EQ(shown(r.screens[1], "J-1-115"), "  12");
  // Left again unchanged: highlighted again, with the bell.
  EXPECT_EQ(r.screens[2].attr(line.value_row, line.value_col), kWarningAttr);
  EXPECT_EQ(r.screens[2].bells, 1);
}

TEST(GridMarket, WithinTheLimitNothingIsHighlighted) {
  Form f;
  f.session(sess::kGrossLimit, {25, 15, 10});
  const FieldRecord& line = rec("J-1-27");
  auto r = f.run("<F10>J<Down><Down><Down>100000<Enter><Down><Down><dump>10000<Enter><dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[1].attr(line.value_row, line.value_col), kValueAttr);
  EXPECT_EQ(r.screens[1].bells, 0);
}

TEST(GridMarket, GlaAdjustmentFromTheFactorAndTheLabelThatNamesIt) {
  Form f;
  std::vector<std::string> values(1372);
  values[static_cast<std::size_t>(ordinal("W-1-4"))] = " 25.00";
  values[static_cast<std::size_t>(ordinal("W-1-5"))] = "   100";
  values[static_cast<std::size_t>(ordinal("I-1-16"))] = "   1200";
  write_file(f.data(), report_bytes(5, values));
  // From the menu: J-1, then down to the GLA (J-1-44) past the empty fields.
  std::string keys = "J";
  for (int i = 0; i < 23; ++i) keys += "<Down>";
  auto r = f.run(keys + "<dump>1080<Enter><dump><F1><A-p>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(code_shown(r.screens[0]), "J-1-44");
  EXPECT_EQ(trimmed(r.screens[0].rows[23]), "*** Gross Living Area (Sq.Ft.) [GLA Adj. $ 25.00/SF] ***");
  const auto& s = r.screens[1];
  EXPECT_EQ(code_shown(s), "J-1-46");
  EXPECT_EQ(shown(s, "J-1-46"), "  3000");
  EXPECT_EQ(cells(s, 24, 43, 27), "    +120 Sq. Ft. Difference");
  EXPECT_EQ(shown(s, "J-1-114"), "   3000");
  EXPECT_EQ(f.value("J-1-46"), "  3000");
}

}  // namespace
