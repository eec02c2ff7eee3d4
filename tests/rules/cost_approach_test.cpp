// The cost approach page over real field values: reproduction cost, the two
// depreciation modes and the functional option, N/A, the totals and the
// land-to-value line, age/life, and the page totals of M, G and P.
#include <gtest/gtest.h>

#include <string>

#include "rules/cost.h"
#include "rules/field_ops.h"
#include "site_fixture.h"

using namespace sitetest;

namespace {

// Reads a field through the rules' own conversion, so the tests compare amounts and not their
// alignment or decimals.
double num(const std::string& code) { return rules::field_number(*ref(code).record); }

class Cost : public CalcTest {
 protected:
  // 1,000 sq ft, percents 10/5/0, land 20,000, amenities 1,000, rounding 500.
  void example(const char* functional_after_physical) {
    put("W-1-2", "500");
    put("W-1-7", functional_after_physical);
    put("H-1-1", "1000");
    put("H-1-5", "X");
    put("H-1-6", "10");
    put("H-1-7", "5");
    put("H-1-8", "0");
    put("H-1-14", "20000");
    put("H-1-15", "1000");
    leave("H-1-2", "80.00");
  }
};

// Physical is 10% of 80,000, and functional is taken on what remains. The value is 68,400 + 20,000
// + 1,000 = 89,400 before rounding, and the ratio uses the rounded figure: 20,000 / 89,500 =
// 22.35%.
TEST_F(Cost, PercentsModeFunctionalAfterPhysical) {
  example("y");
  EXPECT_EQ(num("H-1-3"), 80000);
  EXPECT_EQ(num("H-1-9"), 8000);
  EXPECT_EQ(num("H-1-10"), 3600);  // 5% of 72,000
  EXPECT_EQ(num("H-1-11"), 0);
  EXPECT_EQ(num("H-1-12"), -11600);
  EXPECT_EQ(num("H-1-13"), 68400);
  EXPECT_EQ(num("H-1-18"), 89500);  // 89,400 to the nearest 500
  EXPECT_EQ(screen_text(23, 26, 29), " Land to Value Ratio: 22.35% ");
}

// With the option off, functional is 5% of the full 80,000, and the total becomes 8,000 + 4,000.
TEST_F(Cost, FunctionalOnTheFullCostWhenTheOptionIsNo) {
  example("n");
  EXPECT_EQ(num("H-1-10"), 4000);
  EXPECT_EQ(num("H-1-12"), -12000);
}

TEST_F(Cost, ANewPhysicalPercentRefreshesFunctionalButNeverEconomic) {
  example("y");
  // The 10 in H-1-8 is stored without leaving the field, which shows that leaving H-1-6 does not
  // pick up a new economic percent: H-1-11 stays 0.
  put("H-1-8", "10");  // typed, not yet left
  leave("H-1-6", "20");
  EXPECT_EQ(num("H-1-9"), 16000);
  EXPECT_EQ(num("H-1-10"), 3200);  // 5% of 64,000
  EXPECT_EQ(num("H-1-11"), 0);
  // With the option off functional no longer depends on physical, so the amount of 3,200 stands
  // and is not reworked to 5% of 80,000.
  put("W-1-7", "n");
  leave("H-1-6", "25");
  EXPECT_EQ(num("H-1-9"), 20000);
  EXPECT_EQ(num("H-1-10"), 3200);
}

// The mark in H-1-4 turns the calculation round: 8,000 / 80,000 is 10%, and 3,600 on the remaining
// 72,000 is 5%.
TEST_F(Cost, AmountsModeGivesThePercents) {
  put("H-1-1", "1000");
  put("H-1-4", "X");
  put("W-1-7", "y");
  leave("H-1-2", "80");
  put("H-1-10", "3600");
  leave("H-1-9", "8000");
  EXPECT_EQ(num("H-1-6"), 10);
  EXPECT_EQ(num("H-1-7"), 5);
  EXPECT_EQ(num("H-1-12"), -11600);
}

// H-1-1 and H-1-2 are empty, so the cost is 0 and the percent is set to 0 instead of dividing by
// it. W-1-2 is empty too, and 12,000.4 is rounded to whole dollars.
TEST_F(Cost, ZeroCostGivesZeroPercentsAndRoundingZeroMeansDollars) {
  put("H-1-4", "X");
  put("H-1-14", "20000.4");
  leave("H-1-9", "8000");
  EXPECT_EQ(num("H-1-6"), 0);
  EXPECT_EQ(num("H-1-18"), 12000);  // -8,000 + 20,000.4 to the dollar
  put("H-1-18", "");
  leave("H-1-14", "0");
  EXPECT_EQ(screen_text(23, 26, 29), " Land to Value Ratio:  0.00% ");
}

// Indexes run one below the field number: proposal 1 is H-1-2, where the hint appears, and 13 is
// H-1-14, where N jumps past the depreciation fields. Leaving H-1-2 clears the hint.
TEST_F(Cost, NotApplicableAndBack) {
  put("H-1-1", "1000");
  at("H-1-1");
  rules::run_leave_rules(1, key::Enter);
  EXPECT_EQ(screen_text(24, 32, 16), "N=Not Applicable");
  EXPECT_EQ(leave("H-1-2", "n"), 13);  // on to the land value
  EXPECT_EQ(get("H-1-3"), "       N/A");
  EXPECT_EQ(get("H-1-2"), "");
  EXPECT_EQ(screen_text(24, 32, 16), std::string(16, ' '));
  // 0 keeps it not applicable; 80 brings the cost back.
  EXPECT_EQ(leave("H-1-2", "0"), 13);
  EXPECT_EQ(get("H-1-3"), "       N/A");
  EXPECT_EQ(leave("H-1-2", "80"), 2);
  EXPECT_EQ(num("H-1-3"), 80000);
}

// N/A in H-1-3 alone must not cause the jump to the land value; with H-1-2 empty and unchanged the
// proposal 2 stands.
TEST_F(Cost, AnEmptyCostFieldDoesNotJumpWhenZeroReadsNotApplicable) {
  put("H-1-3", "       N/A");  // how a cost of 0 shows under the zero text N/A
  EXPECT_EQ(leave("H-1-2", "", key::Down, 2), 2);
  EXPECT_EQ(get("H-1-3"), "       N/A");
}

// Values are put before the cursor arrives, so the fields leave unchanged and the totals H-1-18
// and P-1-17 stay empty.
TEST_F(Cost, PassingAFieldUnchangedCalculatesNothing) {
  put("H-1-13", "5");
  at("H-1-14");
  rules::run_leave_rules(14, key::Down);
  EXPECT_EQ(get("H-1-18"), "");
  put("P-1-8", "100");
  at("P-1-8");
  rules::run_leave_rules(8, key::Down);
  EXPECT_EQ(get("P-1-17"), "");
}

// Going back with Shift-Tab, N does not mark the cost as not applicable and the proposal 0 is
// kept.
TEST_F(Cost, NotApplicableOnlyMovingForward) {
  EXPECT_EQ(leave("H-1-2", "N", key::ShiftTab, 0), 0);
  EXPECT_NE(get("H-1-3"), "       N/A");
}

// H-1-4 and H-1-5 exclude each other. With neither marked H-1-4 gets the X; with both marked,
// leaving H-1-4 clears H-1-5.
TEST_F(Cost, EnterModeDefaultsToAmounts) {
  leave("H-1-4", "");
  EXPECT_EQ(get("H-1-4"), "X");
  put("H-1-5", "X");
  leave("H-1-4", "X");
  EXPECT_EQ(get("H-1-4"), "X");
  EXPECT_EQ(get("H-1-5"), "");
  put("H-1-5", "X");
  leave("H-1-4", "");
  EXPECT_EQ(get("H-1-5"), "X");  // one mark: left alone
}

// The ends of the range cross over: the low age in F-1-45 gives the high remaining life in F-1-48,
// 60 - 15 = 45, and F-1-46 gives F-1-47. W-1-3 is empty here, so the physical percent is not
// touched.
TEST_F(Cost, RemainingLifeFromTheEffectiveAge) {
  leave("F-1-45", "15");
  EXPECT_EQ(get("F-1-48"), "  45");
  leave("F-1-46", "-3");  // a negative age counts as 0
  EXPECT_EQ(get("F-1-47"), "  60");
  leave("F-1-45", "70");  // and a negative result as 0
  EXPECT_EQ(get("F-1-48"), "   0");
  EXPECT_EQ(get("H-1-6"), "");  // age/life off
}

// The ages 10 and 12 average 11, and the percent is stored whole. The amount follows from the
// stored 18, not from 18.33: 18% of 80,000 is 14,400.
TEST_F(Cost, AgeLifeGivesThePhysicalPercentAndTheTotals) {
  put("W-1-3", "Y");
  put("H-1-5", "X");
  put("H-1-3", "80000");
  leave("F-1-45", "10");
  leave("F-1-46", "12");  // remaining 48-50 from the life of 60
  EXPECT_EQ(get("F-1-47"), "  48");
  EXPECT_EQ(get("F-1-48"), "  50");
  EXPECT_EQ(num("H-1-6"), 18);  // 11 / 60 = 18.33%
  EXPECT_EQ(num("H-1-9"), 14400);
  EXPECT_EQ(num("H-1-12"), -14400);
}

// The 7 was not put there by the age/life rule, so it counts as typed, and carry option 0 keeps it
// without a question.
TEST_F(Cost, AHandTypedPhysicalPercentIsKeptWhenTheOptionSaysNever) {
  sess::session()[sess::kCarryForward] = 0;
  put("W-1-3", "y");
  put("F-1-47", "48");
  put("F-1-48", "50");
  put("H-1-6", "7");
  leave("F-1-45", "10");
  EXPECT_EQ(get("H-1-6"), "7");
}

// One leave runs the whole chain: the area goes to H-1-1 and both grids, then 1,200 x 80 gives the
// cost, and without depreciation H-1-13 equals it.
TEST_F(Cost, UnitSquareFeetFeedsTheCostAndTheGrids) {
  put("H-1-2", "80");
  put("H-1-4", "X");
  leave("E-1-5", "1200");
  EXPECT_EQ(num("H-1-1"), 1200);
  EXPECT_EQ(num("H-1-3"), 96000);
  EXPECT_EQ(num("H-1-13"), 96000);
  EXPECT_EQ(num("I-1-16"), 1200);
  EXPECT_EQ(num("R-1-16"), 1200);
}

// Rent of 250 a month is 3,000 a year, or 3 per square foot of 1,000. The invoice is 100 + 200 =
// 300, plus 5% tax of 15, less 50 paid: 265.
TEST_F(Cost, IncomeBudgetAndInvoice) {
  put("M-1-3", "1000");
  leave("M-1-4", "120");
  EXPECT_EQ(num("M-1-5"), 120000);
  put("E-1-5", "1000");
  leave("G-1-1", "250");
  EXPECT_EQ(num("G-1-2"), 3000);
  EXPECT_EQ(num("G-1-3"), 3);
  put("E-1-5", "");
  leave("G-1-1", "260");
  EXPECT_EQ(num("G-1-2"), 3120);
  EXPECT_EQ(num("G-1-3"), 0);  // no square feet: no division
  leave("G-1-1", "260");        // unchanged: nothing recalculated
  EXPECT_EQ(num("G-1-2"), 3120);
  put("P-1-8", "100");
  put("P-1-18", "5");
  put("P-1-20", "50");
  leave("P-1-10", "200");
  EXPECT_EQ(num("P-1-17"), 300);
  EXPECT_EQ(num("P-1-19"), 15);
  EXPECT_EQ(num("P-1-21"), 265);
  leave("P-1-20", "65");
  EXPECT_EQ(num("P-1-21"), 250);
}

TEST_F(Cost, ThePageRuleShowsTheRatio) {
  put("H-1-14", "25000");
  put("H-1-18", "100000");
  // No cursor is placed in this test, so section and page are set by hand before the page rule
  // runs. The ratio comes from the stored 25,000 and 100,000 without a recalculation.
  rules::editor().section = 'H';
  rules::editor().page = 0;
  rules::run_page_rules(0, 'H');
  EXPECT_EQ(screen_text(23, 26, 29), " Land to Value Ratio: 25.00% ");
}

}  // namespace
