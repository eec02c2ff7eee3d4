// The dimension list: factors read and rewritten, the totals by difference
// and in full, the warning for a dimension that is no number, the SubTotals
// of the line the cursor is on, the feeding of E-1 and the print flags.
#include <gtest/gtest.h>

#include <string>

#include "rules/dimensions.h"
#include "rules/field_ops.h"
#include "site_fixture.h"

using namespace sitetest;

namespace {

// Colour number expected on a dimension that cannot be read as a number.
constexpr int kWarning = 9;
double num(const std::string& code) { return rules::field_number(*ref(code).record); }

// A typed factor text, the share expected for each of the letters F, S, O, B and G, and the form
// it is written back in.
struct FactorsCase {
  const char* text;
  double f, s, o, b, g;
  bool triangle;
  const char* normal;
};
class Factors : public testing::TestWithParam<FactorsCase> {};
// The triangle mark leaves the shares alone and halves the multiplier instead, so the area is
// reduced once, whatever the shares.
TEST_P(Factors, ReadAndRewritten) {
  const auto& c = GetParam();
  rules::Factors r = rules::read_factors(c.text);
  EXPECT_DOUBLE_EQ(r.shares[0], c.f) << c.text;
  EXPECT_DOUBLE_EQ(r.shares[1], c.s) << c.text;
  EXPECT_DOUBLE_EQ(r.shares[2], c.o) << c.text;
  EXPECT_DOUBLE_EQ(r.shares[3], c.b) << c.text;
  EXPECT_DOUBLE_EQ(r.shares[4], c.g) << c.text;
  EXPECT_EQ(r.triangle, c.triangle) << c.text;
  EXPECT_DOUBLE_EQ(r.multiplier, c.triangle ? 0.5 : 1) << c.text;
  EXPECT_EQ(rules::factors_text(r), c.normal) << c.text;
}
// A letter without a number counts as 1 and a repeated letter adds up, so FF is F2. Shares keep
// two decimals, turning 1.333 into 1.33, and a second /t does not halve again. Unknown characters
// are dropped, which leaves x? with no shares and an empty text.
INSTANTIATE_TEST_SUITE_P(Dimensions, Factors,
                         testing::Values(FactorsCase{"F", 1, 0, 0, 0, 0, false, "F"},
                                         FactorsCase{"f.50s.50", .5, .5, 0, 0, 0, false, "F.5S.5"},
                                         FactorsCase{"G/T", 0, 0, 0, 0, 1, true, "G/T"},
                                         FactorsCase{"g/t/t", 0, 0, 0, 0, 1, true, "G/T"},
                                         FactorsCase{"F1.333 B.25", 1.33, 0, 0, .25, 0, false, "F1.33B.25"},
                                         FactorsCase{"FF", 2, 0, 0, 0, 0, false, "F2"},
                                         FactorsCase{"x?", 0, 0, 0, 0, 0, false, ""}));

// The 600 square feet split into 300 and 300, and both floors count as living area. The garage
// gets half of 120 and adds nothing to the living area. Half of 15 is 7.5, stored as 8.
TEST(Contributions, TrianglesHalfRoundedAndTheGla) {
  auto c = rules::contributions(rules::read_factors("F.5S.5"), 20 * 30);
  EXPECT_EQ(c[rules::kFirstFloor], 300);
  EXPECT_EQ(c[rules::kSecondFloor], 300);
  EXPECT_EQ(c[rules::kLivingArea], 600);
  c = rules::contributions(rules::read_factors("G/T"), 10 * 12);
  EXPECT_EQ(c[rules::kGarage], 60);
  EXPECT_EQ(c[rules::kLivingArea], 0);
  c = rules::contributions(rules::read_factors("O/T"), 5 * 3);  // 7.5 rounds up
  EXPECT_EQ(c[rules::kOtherArea], 8);
}

class List : public CalcTest {
 protected:
  // Types a line of the list as the editor would: both dimensions and the factors.
  void line(int n, const char* a, const char* b, const char* factors) {
    std::string base = "N-1-";
    leave(base + std::to_string(3 * n - 2), a);
    leave(base + std::to_string(3 * n - 1), b);
    leave(base + std::to_string(3 * n), factors);
  }
};

// One line of 20 x 30 reaches the first-floor and living-area totals, then the unit's area, the
// cost approach and the grid. The dimension itself is rewritten with two decimals.
TEST_F(List, ALineGivesItsTotalsAndSubTotalsAndFeedsTheUnit) {
  line(1, "20", "30", "f");
  EXPECT_EQ(get("N-1-1"), "  20.00");
  EXPECT_EQ(num("N-1-103"), 600);
  EXPECT_EQ(num("N-1-123"), 600);
  EXPECT_EQ(num("E-1-5"), 600);
  EXPECT_EQ(num("H-1-1"), 600);  // and on to the cost approach
  EXPECT_EQ(num("I-1-16"), 600);
  rules::run_entry_rules(1, key::Enter);
  EXPECT_EQ(num("N-1-102"), 600);
  EXPECT_EQ(num("N-1-122"), 600);
}

TEST_F(List, ChangingADimensionMovesTheTotalsByTheDifference) {
  line(1, "20", "30", "F");
  line(2, "10", "12", "G/T");
  EXPECT_EQ(num("N-1-111"), 60);
  EXPECT_EQ(num("N-1-123"), 600);
  EXPECT_EQ(num("E-1-7"), 0);
  leave("N-1-1", "25");
  EXPECT_EQ(num("N-1-103"), 750);
  EXPECT_EQ(num("N-1-123"), 750);
  EXPECT_EQ(num("E-1-5"), 750);
  line(3, "10", "10", "B");
  EXPECT_EQ(num("E-1-7"), 100);
}

// The halves of 600 go to separate floor totals and meet again in the living area.
TEST_F(List, FactorsAreRewrittenAndSplitTheArea) {
  line(1, "20", "30", "f.50s.50");
  EXPECT_EQ(get("N-1-3"), "F.5S.5");
  EXPECT_EQ(num("N-1-103"), 300);
  EXPECT_EQ(num("N-1-105"), 300);
  EXPECT_EQ(num("N-1-123"), 600);
}

TEST_F(List, ADimensionThatIsNoNumberWarnsAndCountsNothing) {
  line(1, "20", "30", "F");
  put("N-1-5", "30");
  put("N-1-6", "F");
  leave("N-1-4", "12'6");
  EXPECT_EQ(colour_of("N-1-4"), kWarning);
  EXPECT_EQ(num("N-1-103"), 600);
  EXPECT_EQ(get("N-1-4"), "12'6");  // left as typed
}

// The result -1 leaves the page. It takes Return on the first, empty field of a line: Tab moves on
// to index 4, and the second field of the same line moves on as well.
TEST_F(List, ReturnOnTheFirstFieldOfAnEmptyLineLeavesThePage) {
  EXPECT_EQ(leave("N-1-4", ""), -1);
  EXPECT_EQ(leave("N-1-4", "", key::Tab), 4);
  EXPECT_EQ(leave("N-1-5", ""), 5);  // not the first field
}

TEST_F(List, LeavingTheListClearsTheSubTotals) {
  line(1, "20", "30", "F");
  rules::run_entry_rules(2, key::Enter);
  EXPECT_EQ(num("N-1-102"), 600);
  // The proposal 90 is N-1-91, the first field after the 30 lines. The new factor still reaches
  // the total, 600 x .5 = 300, while the SubTotals go to 0 because the cursor is no longer on a
  // line.
  leave("N-1-3", "F.5", key::Enter, 90);
  EXPECT_EQ(num("N-1-102"), 0);
  EXPECT_EQ(num("N-1-103"), 300);
}

// The lines are put without running rules, so the stale 999 can only be corrected by counting all
// of them again. Merely showing the page must not overwrite the unit's area, so E-1-5 stays empty.
TEST_F(List, ThePageRuleRecountsEverythingWithoutFeeding) {
  put("N-1-1", "20");
  put("N-1-2", "30");
  put("N-1-3", "F");
  put("N-1-4", "10");
  put("N-1-5", "10");
  put("N-1-6", "B");
  put("N-1-103", "999");
  rules::editor().section = 'N';
  rules::editor().page = 0;
  rules::run_page_rules(0, 'N');
  EXPECT_EQ(num("N-1-103"), 600);
  EXPECT_EQ(num("N-1-109"), 100);
  EXPECT_EQ(get("E-1-5"), "");
  put("N-1-1", "25");  // a sketch import changes a line, then recounts with feeding
  // The living area goes from 600 to 25 x 30 = 750 and is fed.
  rules::recalc_dimension_totals(true);
  EXPECT_EQ(num("E-1-5"), 750);
  EXPECT_EQ(get("E-1-7"), "");  // the basement total did not change: not fed
}

// A total filled with stars has no number to add a difference to, so it is rebuilt from the lines:
// 20 x 30 = 600.
TEST_F(List, ATotalTooWideIsRecountedInFull) {
  put("N-1-1", "20");
  put("N-1-2", "30");
  put("N-1-3", "F");
  put("N-1-103", "*********");
  leave("N-1-4", "5");  // empty line otherwise: counts nothing, but the totals are redone
  EXPECT_EQ(num("N-1-103"), 600);
}

// What is typed into a print flag, what the field holds afterwards, and whether the cursor is held
// there.
struct FlagCase {
  const char* code;
  const char* typed;
  const char* stored;
  bool stays;
};
class PrintFlag : public CalcTest, public testing::WithParamInterface<FlagCase> {};
TEST_P(PrintFlag, Checked) {
  const auto& c = GetParam();
  int index = ref(c.code).index;
  int result = leave(c.code, c.typed);
  EXPECT_EQ(get(c.code), c.stored) << c.typed;
  // A refused entry returns the field's own index, which keeps the cursor on it; an accepted one
  // lets the proposal through.
  EXPECT_EQ(result, c.stays ? index : index + 1) << c.typed;
}
// Accepted letters are stored in upper case, and refused text is cleared. The letters differ by
// field: L is refused in N-1-95 but accepted in N-1-101. An empty flag passes, while a typed blank
// does not in N-1-95.
INSTANTIATE_TEST_SUITE_P(Dimensions, PrintFlag,
                         testing::Values(FlagCase{"N-1-91", "d", "D", false}, FlagCase{"N-1-92", "", "", false},
                                         FlagCase{"N-1-93", "S", "S", false}, FlagCase{"N-1-94", "i", "I", false},
                                         FlagCase{"N-1-95", "L", "", true}, FlagCase{"N-1-95", " ", "", true},
                                         FlagCase{"N-1-101", "l", "L", false}, FlagCase{"N-1-101", "x", "", true}));

}  // namespace
