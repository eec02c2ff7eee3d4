// The calculation options: the W-1 checks and their recalculations, the
// cursor order of the page, and the Alt-O dialogs by section.
#include <gtest/gtest.h>

#include <string>

#include "rules/field_ops.h"
#include "rules/grid_market.h"
#include "rules/options.h"
#include "site_fixture.h"

using namespace sitetest;

namespace {

// Goes through the field's record to the rules' own number reader, so a test compares values and
// not the way a number is written in the field.
double num(const std::string& code) { return rules::field_number(*ref(code).record); }

using Options = CalcTest;

// A refused letter leaves the field empty instead of keeping what was typed. Lower case y and n
// are accepted too, as the later tests use them.
TEST_F(Options, AYesNoOptionTakesOnlyYOrN) {
  leave("W-1-1", "x");
  EXPECT_EQ(get("W-1-1"), "");
  leave("W-1-1", "Y");
  EXPECT_EQ(get("W-1-1"), "Y");
  leave("W-1-6", "q");
  EXPECT_EQ(get("W-1-6"), "");
  leave("W-1-7", "z");
  EXPECT_EQ(get("W-1-7"), "");
}

// The numbers count fields from 0, so leaving W-1-3 with Enter proposes 3, which is W-1-4. The
// result is the field the rule sends the cursor to instead.
struct OrderCase {
  const char* code;
  int proposed;
  Key key;
  int result;
};
class PageOrder : public CalcTest, public testing::WithParamInterface<OrderCase> {};
TEST_P(PageOrder, ByScreenRow) {
  const auto& c = GetParam();
  at(c.code);
  EXPECT_EQ(rules::run_leave_rules(c.proposed, c.key), c.result) << c.code;
}
// Downward, W-1-3 goes to W-1-7 (6), W-1-7 to W-1-4 (3) and W-1-6 to W-1-8 (7); Up walks the same
// chain backwards. Tab, Shift-Tab and PgUp return the proposal untouched, even -1.
INSTANTIATE_TEST_SUITE_P(Options, PageOrder,
                         testing::Values(OrderCase{"W-1-3", 3, key::Enter, 6}, OrderCase{"W-1-7", 7, key::Enter, 3},
                                         OrderCase{"W-1-6", 6, key::Enter, 7}, OrderCase{"W-1-4", 2, key::Up, 6},
                                         OrderCase{"W-1-7", 5, key::Up, 2}, OrderCase{"W-1-8", 6, key::Up, 5},
                                         OrderCase{"W-1-3", 3, key::Tab, 3}, OrderCase{"W-1-4", 2, key::ShiftTab, 2},
                                         OrderCase{"W-1-4", -1, key::PgUp, -1},
                                         OrderCase{"W-1-2", 2, key::Enter, 2}));

// The starting page is consistent in percents mode: 10% of 80,000 is 8,000, 5% of the remaining
// 72,000 is 3,600, together -11,600. That leaves 68,400, and 21,000 more makes 89,400.
class CostOptions : public CalcTest {
 protected:
  void SetUp() override {
    CalcTest::SetUp();
    put("H-1-3", "80000");
    put("H-1-5", "X");
    put("H-1-6", "10");
    put("H-1-7", "5");
    put("H-1-9", "8000");
    put("H-1-10", "3600");
    put("H-1-12", "-11600");
    put("H-1-13", "68400");
    put("H-1-14", "21000");
    put("H-1-18", "89400");
  }
};

// To the nearest 500, 89,400 becomes 89,500. A recalculation without rounding would bring 89,400
// back, so the second check shows that 0 starts none.
TEST_F(CostOptions, RoundingRecalculatesTheTotal) {
  leave("W-1-2", "500");
  EXPECT_EQ(num("H-1-18"), 89500);
  leave("W-1-2", "0");  // 0: left alone
  EXPECT_EQ(num("H-1-18"), 89500);
}

// With n the 5% is taken from the full 80,000, not from the 72,000 left after the physical part:
// 4,000 and 8,000 make 12,000, and 68,000 + 21,000 is 89,000.
TEST_F(CostOptions, FunctionalOptionInPercentsMode) {
  leave("W-1-7", "n");
  EXPECT_EQ(num("H-1-10"), 4000);
  EXPECT_EQ(num("H-1-12"), -12000);
  EXPECT_EQ(num("H-1-18"), 89000);
}

// In this mode the amount is fixed and the percent follows it: 4,000 / 72,000 is 5.56%, shown as
// 6.
TEST_F(CostOptions, FunctionalOptionInAmountsMode) {
  put("H-1-5", "");
  put("H-1-4", "X");
  put("H-1-10", "4000");
  leave("W-1-7", "y");
  EXPECT_EQ(num("H-1-7"), 6);  // 4,000 of 72,000
  leave("W-1-7", "n");
  EXPECT_EQ(num("H-1-7"), 5);  // 4,000 of 80,000
  EXPECT_EQ(num("H-1-10"), 4000);
  EXPECT_EQ(num("H-1-12"), -12000);
}

// An age of 10 with 40 years left gives 10 / 50 = 20%, and 20% of 80,000 is 16,000.
TEST_F(CostOptions, AgeLifeOnGivesThePhysicalPercent) {
  put("F-1-45", "10");
  put("F-1-46", "10");
  put("F-1-47", "40");
  put("F-1-48", "40");
  put("H-1-6", "");
  leave("W-1-3", "y");
  EXPECT_EQ(num("H-1-6"), 20);
  EXPECT_EQ(num("H-1-9"), 16000);
}

// The 100 by which 1,500 exceeds 1,400, times 25, gives 2,500.
TEST_F(Options, TheGlaFactorRecalculatesTheAdjustments) {
  put("I-1-16", "1500");
  put("J-1-44", "1400");
  leave("W-1-4", "25");
  EXPECT_EQ(num("J-1-46"), 2500);
  put("J-1-46", "");
  leave("W-1-4", "0");  // 0 leaves the adjustments as they are
  EXPECT_EQ(get("J-1-46"), "");
}

TEST_F(Options, TheSiteOptionSwitchesWhatIsCarried) {
  put("C-1-1", "100x150");
  put("C-1-2", "15000");
  put("C-2-4", "Avg");
  leave("W-1-8", "y");
  EXPECT_EQ(get("I-1-8"), "100x150");
  leave("W-1-8", "n");
  EXPECT_EQ(get("I-1-8"), "15000/Avg");
}

// ---- the dialogs --------------------------------------------------------------------

TEST_F(Options, TheGlaFactorDialogRecalculates) {
  put("I-1-16", "1500");
  put("J-1-44", "1400");
  at("J-1-20");
  // G picks the entry, Enter opens it, 25 and Enter store the factor, and Esc leaves the menu. A
  // count of 0 afterwards proves that the dialog read exactly these keys.
  keys({'G', key::Enter, '2', '5', key::Enter, key::Esc});
  rules::options_menu('J', 0);
  EXPECT_EQ(pushed_count(), 0);
  EXPECT_EQ(num("W-1-4"), 25);
  EXPECT_EQ(num("J-1-46"), 2500);
  EXPECT_EQ(screen_text(24, 74, 6), "      ");
}

// The first Esc drops the typed 9, the second leaves the menu. The 1 in H-1-18 is a marker that a
// recalculation would overwrite.
TEST_F(Options, EscInADialogChangesNothing) {
  put("W-1-2", "500");
  put("H-1-18", "1");
  at("H-1-1");
  keys({key::Enter, '9', key::Esc, key::Esc});
  rules::options_menu('H', 0);
  EXPECT_EQ(pushed_count(), 0);
  EXPECT_EQ(get("W-1-2"), "500");
  EXPECT_EQ(get("H-1-18"), "1");
}

TEST_F(CostOptions, ARoundingDialogChangeRecalculatesTheTotal) {
  at("H-1-1");
  keys({key::Enter, '5', '0', '0', key::Enter, key::Esc});
  rules::options_menu('H', 0);
  EXPECT_EQ(num("H-1-18"), 89500);
}

// Of "yes" only the y is stored. In the second round the old y is gone and x is not accepted, so
// the option ends up empty.
TEST_F(Options, AYesNoDialogKeepsTheFirstLetterOfYOrN) {
  at("J-1-20");
  keys({'S', key::Enter, 'y', 'e', 's', key::Enter, key::Esc});
  rules::options_menu('J', 0);
  EXPECT_EQ(get("W-1-8"), "y");
  keys({'S', key::Enter, key::ctrl('Y'), 'x', key::Enter, key::Esc});
  rules::options_menu('J', 0);
  EXPECT_EQ(get("W-1-8"), "");
}

// The state is compared with its value at the start, so the test does not depend on which grid is
// shown first. Two calls must cancel out.
TEST_F(Options, TheSummaryPageSwapsItsComparables) {
  bool before = rules::summary_shows_second_grid();
  at("M-1-1");
  rules::options_menu('M', 0);
  EXPECT_NE(rules::summary_shows_second_grid(), before);
  rules::options_menu('M', 0);
  EXPECT_EQ(rules::summary_shows_second_grid(), before);
}

// The queued Esc must still be there afterwards, which shows that neither call waited for a key.
// It is then cleared so that no later test reads it.
TEST_F(Options, OtherSectionsHaveNoDialog) {
  keys({key::Esc});
  rules::options_menu('B', 0);
  rules::options_menu('H', 1);
  EXPECT_EQ(pushed_count(), 1);
  clear_pushed();
}

}  // namespace
