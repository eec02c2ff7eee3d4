// The market data grid's arithmetic over real field values: adjustments,
// totals and limits, prices per living area, the GLA adjustment and label,
// the subject copies and the summary page.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "grid_fixture.h"
#include "rules/grid_market.h"

using namespace gridtest;
using rules::grid::kRecalcKey;

namespace {

// These are colour indexes, not attributes: SetUp loads index i as 0x20 + i and colour_at takes
// the 0x20 off again, so a cell in the warning colour holds 0x29 and compares as 9.
constexpr int kWarning = 9, kValue = 7;

// ---- reading one adjustment -------------------------------------------------------

struct ReadCase {
  const char* text;
  // The price is the base for both directions: a percentage is turned into dollars with it, and a
  // dollar amount into a percentage.
  double price;
  double amount, percent;
  bool as_percent;
};

// Needs no GridTest set-up, because read_adjustment gets its text and price as arguments and the
// cases touch no field values.
class ReadAdjustment : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadAdjustment, DollarsOrPercentOfThePrice) {
  const auto& c = GetParam();
  rules::Adjustment a = rules::read_adjustment(c.text, c.price);
  EXPECT_DOUBLE_EQ(a.amount, c.amount) << c.text;
  EXPECT_DOUBLE_EQ(a.percent, c.percent) << c.text;
  EXPECT_EQ(a.as_percent, c.as_percent) << c.text;
}

// Examples: "-2.5%" of 200000 is -5000, and "-2000" against 100000 is -2 percent. With a price of
// 0 the missing side comes out as 0 instead of a division by zero: "3000" keeps its dollars with 0
// percent, "5%" keeps its percent with 0 dollars. Empty text and words read as 0.
INSTANTIATE_TEST_SUITE_P(
    Grid, ReadAdjustment,
    testing::Values(ReadCase{"5%", 100000, 5000, 5, true}, ReadCase{"  -2.5%", 200000, -5000, -2.5, true},
                    ReadCase{"-2000", 100000, -2000, -2, false}, ReadCase{"+2K", 100000, 2000, 2, false},
                    ReadCase{"", 100000, 0, 0, false}, ReadCase{"abc", 100000, 0, 0, false},
                    ReadCase{"3000", 0, 3000, 0, false}, ReadCase{"5%", 0, 0, 5, true},
                    // The percent sign counts only inside the number's run of characters.
                    ReadCase{"10 %", 100000, 10, 0.01, false}));

// ---- the sums -------------------------------------------------------------------------

using Sums = GridTest;

// 5% of 100000 becomes 5000, so the net is 5000 - 2000 + 1000 = 4000, or 4 percent. The gross adds
// the sizes without their signs, 8000 or 8 percent, and the adjusted price is 100000 + 4000.
TEST_F(Sums, PercentDollarsAndTotalsOnBothPagesAndTheSummary) {
  put("J-1-23", "100000");
  put("J-1-27", "5%");
  put("J-1-29", "-2000");
  // The other lines are stored with put, which runs no rule. Leaving this one field recalculates
  // the whole column, including the percentage still waiting in J-1-27.
  leave("J-1-31", "1000");
  EXPECT_EQ(get("J-1-27"), "  5000");
  for (const char* page : {"J-1-", "J-2-"}) {
    std::string p = page;
    EXPECT_EQ(get(p + "114"), "   4000") << p;
    EXPECT_EQ(get(p + "115"), "   8") << p;
    EXPECT_EQ(get(p + "116"), "   4") << p;
    EXPECT_EQ(get(p + "117"), " 104000") << p;
  }
  // The summary takes four values per comparable: net, gross percent, net percent and adjusted
  // price. The first comparable fills M-1-11 to M-1-14, so the second one's adjusted price lands
  // in M-1-18.
  EXPECT_EQ(get("M-1-11"), "   4000");
  EXPECT_EQ(get("M-1-12"), "   8");
  EXPECT_EQ(get("M-1-13"), "   4");
  EXPECT_EQ(get("M-1-14"), " 104000");
  // The converted line is drawn with its new text.
  EXPECT_EQ(screen_text(8, 29, 6), "  5000");
}

// -10% of 200000 is -20000, so the net is 3000 - 1000 - 20000 = -18000, which is -9 percent. The
// gross is 24000, or 12 percent, and the adjusted price 182000. A line missed on either page would
// change all four results.
TEST_F(Sums, LinesOnPageTwoAndTheGlaAdjustmentCount) {
  put("K-1-54", "200000");
  put("K-1-77", " 3000");   // GLA adjustment of comparable 2
  put("K-2-50", "-1000");   // functional utility
  leave("K-2-80", "-10%");  // the last concession line
  EXPECT_EQ(get("K-2-80"), "-20000");
  EXPECT_EQ(get("K-1-118"), " -18000");
  EXPECT_EQ(get("K-1-119"), "  12");
  EXPECT_EQ(get("K-1-120"), "  -9");
  EXPECT_EQ(get("K-1-121"), " 182000");
  EXPECT_EQ(get("M-1-18"), " 182000");
}

TEST_F(Sums, SignedDisplayPutsAPlusOnConvertedLines) {
  // Has to be set after SetUp, which switches the signed display off. For the same reason it needs
  // no resetting for the next grid test.
  sess::session()[sess::kSignedAdjust] = 1;
  put("J-1-23", "100000");
  leave("J-1-27", "5%");
  EXPECT_EQ(get("J-1-27"), " +5000");
}

struct LimitCase {
  const char* amount;
  bool highlighted;
};

// GridTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class LineLimit : public GridTest, public testing::WithParamInterface<LimitCase> {};

// Limits 10/15/25 (line/net/gross) on a 100,000 sale: beyond only when strictly greater.
TEST_P(LineLimit, TheFieldLeftIsDrawnInTheWarningColourBeyondIt) {
  put("J-1-23", "100000");
  leave("J-1-27", GetParam().amount);
  // Compares two truth values, so a case that expects no highlight accepts any colour except the
  // warning one.
  EXPECT_EQ(colour_of("J-1-27") == kWarning, GetParam().highlighted) << GetParam().amount;
}

// The limit is 10 percent of 100000, or 10000, so 10000 passes and 10001 does not. The sign is
// ignored, and a percentage is held to the same limit: 10% passes and 11% is beyond it.
INSTANTIATE_TEST_SUITE_P(Grid, LineLimit,
                         testing::Values(LimitCase{"10000", false}, LimitCase{"10001", true},
                                         LimitCase{"-10001", true}, LimitCase{"10%", false},
                                         LimitCase{"11%", true}));

TEST_F(Sums, AnUnchangedLineBeyondTheLimitIsHighlightedAgainAndNothingIsSummed) {
  put("J-1-23", "100000");
  put("J-1-27", "12000");
  // at() remembers the old values after the text is in place, so the rule sees no change. Calling
  // it before put would make this an edited line and start the sums.
  at("J-1-27");  // entered and left as it was
  // Wipes anything drawn so far, so that the warning colour can come only from the leave rules run
  // next.
  clear_screen(11);
  rules::run_leave_rules(27, key::Enter);
  EXPECT_EQ(colour_of("J-1-27"), kWarning);
  EXPECT_EQ(get("J-1-114"), "");  // the totals were not touched
}

// Each line is 9 percent and stays under the line limit of 10, so the column totals are what goes
// beyond. In the first round gross 27 exceeds 25 while net 9 is within 15; turning the last line
// positive lifts net to 27 as well.
TEST_F(Sums, GrossAndNetPercentsBeyondTheirLimitsShowInTheWarningColour) {
  put("J-1-23", "100000");
  put("J-1-27", "9000");
  put("J-1-29", "9000");
  leave("J-1-31", "-9000");  // net 9 %, gross 27 %
  EXPECT_EQ(colour_of("J-1-115"), kWarning);
  EXPECT_NE(colour_of("J-1-116"), kWarning);
  leave("J-1-31", "9000");  // net 27 %, gross 27 %
  EXPECT_EQ(colour_of("J-1-116"), kWarning);
}

// The percentages come out as 0 rather than being divided by the zero price. A line limit taken as
// 10 percent of 0 is 0, so 500 and -200 are both beyond it. The adjusted price is still summed: 0
// + 500 - 200 = 300.
TEST_F(Sums, ASalePriceOfZeroGivesZeroPercentsAndHighlightsEveryLine) {
  put("J-1-27", "500");
  put("J-1-29", "-200");
  leave("J-1-23", "0");
  EXPECT_EQ(get("J-1-115"), "   0");
  EXPECT_EQ(get("J-1-116"), "   0");
  EXPECT_EQ(colour_of("J-1-27"), kWarning);
  EXPECT_EQ(colour_of("J-1-29"), kWarning);
  EXPECT_EQ(get("J-1-117"), "    300");
}

// 5000 is half of the old price of 10000 but 5 percent of the new 100000. The line itself is not
// edited, so its normal colour shows that a price change redraws the adjustment lines too.
TEST_F(Sums, ASalesPriceChangeRedrawsLinesBackWithinTheLimitInTheirOwnColour) {
  put("J-1-23", "10000");
  put("J-1-27", "5000");
  leave("J-1-23", "100000");
  EXPECT_EQ(colour_of("J-1-27"), kValue);
}

// The word adds nothing to the net and is kept as typed; it is not replaced by a number or a zero
// text.
TEST_F(Sums, NonNumericTextCountsAsZero) {
  put("J-1-23", "100000");
  put("J-1-27", "lots");
  leave("J-1-29", "1000");
  EXPECT_EQ(get("J-1-114"), "   1000");
  EXPECT_EQ(get("J-1-27"), "lots");
}

// J-1-26 is no amount line, so even a changed text there starts no sums. The net stays empty
// although J-1-27 already holds 1000.
TEST_F(Sums, OtherFieldsOfTheColumnLeaveTheTotalsAlone) {
  put("J-1-23", "100000");
  put("J-1-27", "1000");
  leave("J-1-26", "Similar");
  EXPECT_EQ(get("J-1-114"), "");
}

TEST_F(Sums, TheSecondGridKeepsItsTotalsOffTheSummaryPage) {
  put("R-1-23", "100000");
  leave("R-1-27", "3000");
  EXPECT_EQ(get("R-1-114"), "   3000");
  EXPECT_EQ(get("R-2-114"), "   3000");
  EXPECT_EQ(get("M-1-11"), "");
}

TEST_F(Sums, ThePageRuleRecalculatesTheThreeComparablesOfItsGrid) {
  put("J-1-23", "100000");
  put("J-1-27", "1000");
  put("K-1-54", "100000");
  put("K-1-58", "2%");
  put("L-1-85", "50000");
  at("J-1-20");
  rules::run_page_rules(0, 'I');
  EXPECT_EQ(get("J-1-114"), "   1000");
  EXPECT_EQ(get("K-1-118"), "   2000");
  EXPECT_EQ(get("K-1-58"), "  2000");
  EXPECT_EQ(get("L-1-125"), "  50000");
  EXPECT_EQ(get("R-1-114"), "");  // the other grid is left alone
  // The section and the field left are as they were.
  EXPECT_EQ(rules::editor().section, 'J');
  // Field indexes count from 0, so 19 is J-1-20. The recalculation covers several sections, and
  // the editor must find its own place again afterwards.
  EXPECT_EQ(rules::editor().field, 19);
}

// The lines add up to 26000, or 26 percent, beyond both the gross limit of 25 and the net limit of
// 15, and 12000 is beyond the line limit of 10000. The second argument picks the comparable from
// 0, so 1 is the empty K column and raises no flag.
TEST_F(Sums, TheFlagsForTheGuidelineNoteStoreNothing) {
  put("J-1-23", "100000");
  put("J-1-27", "12000");
  put("J-1-29", "12000");
  put("J-1-31", "2000");
  rules::AdjustmentFlags f = rules::adjustment_flags(rules::grid::kFirstGrid, 0);
  EXPECT_TRUE(f.line);
  EXPECT_TRUE(f.gross);
  EXPECT_TRUE(f.net);
  EXPECT_EQ(get("J-1-114"), "");
  f = rules::adjustment_flags(rules::grid::kFirstGrid, 1);
  EXPECT_FALSE(f.line || f.gross || f.net);
}

// The hook works without a field being left. The second grid's amount sits on page 2 while its
// total is read on page 1, so both pages must be summed.
TEST_F(Sums, TheGridTotalsHookRecalculatesBothGrids) {
  put("J-1-23", "100000");
  put("J-1-27", "1000");
  put("T-1-85", "100000");
  put("T-2-82", "-500");
  rules::recalc_all_grids();
  EXPECT_EQ(get("J-1-114"), "   1000");
  EXPECT_EQ(get("T-1-122"), "   -500");
}

// ---- price per living area and the subject's price -----------------------------------

using Prices = GridTest;

// Leaving either the price or the area recalculates the quotient: 100000 / 1000 is 100.00 and
// 90000 / 1200 is 75.00. An area of 0 gives 0.00 instead of a division by zero.
TEST_F(Prices, ComparablePricePerLivingArea) {
  put("J-1-44", "1000");
  leave("J-1-23", "100000");
  EXPECT_EQ(get("J-1-24"), "    100.00");
  leave("L-1-106", "0");
  EXPECT_EQ(get("L-1-86"), "      0.00");
  put("L-1-85", "90000");
  leave("L-1-106", "1200");
  EXPECT_EQ(get("L-1-86"), "     75.00");
}

// One entry on A-1 must reach the grid's price field, the totals row of both subject pages and the
// summary, and it also renews the price per living area: 150000 / 1500 = 100.00.
TEST_F(Prices, SalePriceOnA1GoesToTheGridsAndTheSummary) {
  put("I-1-16", "1500");
  leave("A-1-15", "150000");
  EXPECT_EQ(get("I-1-3"), "      150000");
  EXPECT_EQ(get("I-1-113"), " 150000");
  EXPECT_EQ(get("I-2-113"), " 150000");
  EXPECT_EQ(get("M-1-10"), " 150000");
  EXPECT_EQ(get("I-1-4"), "    100.00");
}

TEST_F(Prices, SubjectSalesPriceOnTheGrid) {
  put("I-1-16", "1000");
  leave("I-1-3", "      120000");
  EXPECT_EQ(get("I-1-113"), " 120000");
  EXPECT_EQ(get("M-1-10"), " 120000");
  EXPECT_EQ(get("I-1-4"), "    120.00");
  EXPECT_EQ(screen_text(22, 6, 7), " 120000");
}

// I-1-2 has index 1 and the default proposal is 2. Enter turns that into 4, which is I-1-5,
// passing over I-1-3 and I-1-4; Down keeps the proposal.
TEST_F(Prices, ReturnOnTheProjectNameSkipsThePriceFields) {
  EXPECT_EQ(leave("I-1-2", "PARK PLACE", key::Enter), 4);
  EXPECT_EQ(leave("I-1-2", "PARK PLACE", key::Down), 2);
}

// ---- GLA adjustment ----------------------------------------------------------------------

class Gla : public GridTest {
 protected:
  // Stores the options without running their leave rules, so nothing is recalculated until a test
  // leaves an area or calls for it.
  void factor(const char* f, const char* rounding) {
    put("W-1-4", f);
    put("W-1-5", rounding);
  }
};

struct GlaCase {
  const char* comparable;
  const char* rounding;
  const char* adjustment;
};

class GlaRounding : public Gla, public testing::WithParamInterface<GlaCase> {};

TEST_P(GlaRounding, DifferenceTimesFactorRoundedToTheUnit) {
  const auto& c = GetParam();
  factor(" 25.00", c.rounding);
  put("I-1-16", "1200");
  leave("J-1-44", c.comparable);
  EXPECT_EQ(get("J-1-46"), c.adjustment) << c.comparable << " by " << c.rounding;
}

// The subject's area minus the comparable's, times the factor: (1200 - 1080) * 25 = 3000. 1082
// gives 2950, which goes up to 3000 by hundreds but stays 2950 by tens; 1318 gives -2950 and goes
// to -3000, so halves round away from zero. A unit of 0 or an empty one leaves 3000 as it is.
INSTANTIATE_TEST_SUITE_P(Grid, GlaRounding,
                         testing::Values(GlaCase{"1080", "100", "  3000"}, GlaCase{"1080", "0", "  3000"},
                                         GlaCase{"1080", "", "  3000"}, GlaCase{"1082", "100", "  3000"},
                                         GlaCase{"1318", "100", " -3000"}, GlaCase{"1082", "10", "  2950"},
                                         // 0 shows as the field's zero text
                                         GlaCase{"1200", "100", "   N/A"}));

// Leaving the area both writes the adjustment and sums the column in the same call, so the new
// 3000 must be stored before the totals are taken.
TEST_F(Gla, TheAdjustmentIsSummedAtOnce) {
  factor(" 25.00", "100");
  put("I-1-16", "1200");
  put("J-1-23", "100000");
  leave("J-1-44", "1080");
  EXPECT_EQ(get("J-1-114"), "   3000");
}

// With a working factor and a newly entered 1080 the field would become 3000, so a surviving 1234
// shows that each of the three conditions stops the calculation. The last one calls at() after put
// to make the area count as unchanged.
TEST_F(Gla, AFactorOfZeroOrAnEmptyOrUnchangedAreaLeavesTheAdjustmentAsTyped) {
  put("I-1-16", "1200");
  put("J-1-46", "  1234");
  factor("  0.00", "100");
  leave("J-1-44", "1080");
  EXPECT_EQ(get("J-1-46"), "  1234");
  factor(" 25.00", "100");
  leave("J-1-44", "");
  EXPECT_EQ(get("J-1-46"), "  1234");
  put("J-1-44", "1080");
  at("J-1-44");
  rules::run_leave_rules(44, key::Enter);
  EXPECT_EQ(get("J-1-46"), "  1234");
}

// The sign follows the subject: a comparable smaller by 100 gives +1000, one larger by 100 gives
// -1000. J has no area and must stay empty, not be adjusted by the full 1200.
TEST_F(Gla, AllSixComparablesAfterAnOptionChange) {
  factor(" 10.00", "100");
  put("I-1-16", "1200");
  put("K-1-75", "1100");
  put("S-1-75", "1300");
  at("W-1-4");
  rules::recalc_gla_adjustments();
  EXPECT_EQ(get("K-1-77"), "  1000");
  EXPECT_EQ(get("S-1-77"), " -1000");
  EXPECT_EQ(get("J-1-46"), "");  // no GLA: nothing to adjust
}

struct FieldCase {
  const char* typed;
  Key key;
  const char* result;
};

class GlaField : public Gla, public testing::WithParamInterface<FieldCase> {};

TEST_P(GlaField, TimesARateOrAPlainNumber) {
  const auto& c = GetParam();
  factor(" 25.00", "100");
  put("I-1-16", "1200");
  put("J-1-44", "1080");  // a difference of 120
  leave("J-1-46", c.typed, c.key);
  EXPECT_EQ(get("J-1-46"), c.result) << c.typed;
}

// The typed rate replaces the factor of 25: 120 * 30 = 3600 and 120 * 12.5 = 1500. A rate of 0 or
// a word leaves the text alone. A plain number is set to the right on Enter but not on Down, while
// a rate is worked out on Down as well.
INSTANTIATE_TEST_SUITE_P(Grid, GlaField,
                         testing::Values(FieldCase{"x30", key::Enter, "  3600"}, FieldCase{" X30", key::Tab, "  3600"},
                                         FieldCase{"*12.5", key::Down, "  1500"}, FieldCase{"x0", key::Enter, "x0"},
                                         FieldCase{"xabc", key::Enter, "xabc"}, FieldCase{"2500", key::Enter, "  2500"},
                                         FieldCase{"2500", key::Down, "2500"}, FieldCase{"n/a", key::Enter, "   N/A"},
                                         FieldCase{"", key::Enter, ""}));

// The entry rule must hand back index 45 unchanged, since it only adds a message. The difference
// is signed, 1200 - 1080 = +120, and the cleared stretch is one cell longer than the message.
TEST_F(Gla, EnteringTheAdjustmentFieldShowsTheDifferenceAndLeavingClearsIt) {
  put("I-1-16", "1200");
  put("J-1-44", "1080");
  at("J-1-46");
  EXPECT_EQ(rules::run_entry_rules(45, key::Enter), 45);
  EXPECT_EQ(screen_text(24, 43, 27), "    +120 Sq. Ft. Difference");
  EXPECT_EQ(colour_at(24, 43), kWarning);
  leave("J-1-46", "1000");
  EXPECT_EQ(screen_text(24, 43, 28), std::string(28, ' '));
}

// The label is rewritten on entry, for comparable and subject alike, and an empty factor is shown
// as 0.00 in the same six columns.
TEST_F(Gla, TheLabelOfTheGlaRowNamesTheFactor) {
  put("W-1-4", " 25.00");
  at("J-1-44");
  rules::run_entry_rules(43, key::Enter);
  EXPECT_STREQ(ref("J-1-44").record->label, "*** Gross Living Area (Sq.Ft.) [GLA Adj. $ 25.00/SF] ***");
  put("W-1-4", "");
  at("I-1-20");
  rules::editor().section = 'I';
  rules::run_entry_rules(15, key::Enter);
  EXPECT_STREQ(ref("I-1-16").record->label, "*** Gross Living Area (Sq.Ft.) [GLA Adj. $  0.00/SF] ***");
}

// ---- "Superior" / "Inferior" ----------------------------------------------------------------

struct WordCase {
  const char* description;
  const char* before;
  Key key;
  int proposed;  // offset from the description field
  const char* after;
};

class SuperiorInferior : public GridTest, public testing::WithParamInterface<WordCase> {};

TEST_P(SuperiorInferior, PutsTheSignWhenMovingOnToAnEmptyAdjustment) {
  const auto& c = GetParam();
  put("J-2-18", c.before);
  int index = ref("J-2-17").index;
  leave("J-2-17", c.description, c.key, index + c.proposed);
  EXPECT_EQ(get("J-2-18"), c.after) << c.description;
  // 6 must be waiting in the pushed keys exactly when a sign was put in. A case that leaves the
  // adjustment as it was must push nothing.
  EXPECT_EQ(peek_pushed() == 6, std::string(c.after) != c.before) << c.description;
}

// Superior gives a minus and inferior a plus, whatever the case or a trailing space. Blanks count
// as an empty adjustment, but an amount already there is kept. Tab, or moving up, puts no sign.
INSTANTIATE_TEST_SUITE_P(Grid, SuperiorInferior,
                         testing::Values(WordCase{"superior", "", key::Enter, 1, "-"},
                                         WordCase{"Inferior ", "", key::Down, 1, "+"},
                                         WordCase{"INFERIOR", "   ", key::Enter, 1, "+"},
                                         WordCase{"Superior", "1000", key::Enter, 1, "1000"},
                                         WordCase{"Superior", "", key::Tab, 1, ""},
                                         WordCase{"Superior", "", key::Up, -1, ""},
                                         WordCase{"Similar", "", key::Enter, 1, ""}));

TEST_F(GridTest, SuperiorOnPageOneAndNotOnTheRoomsRow) {
  leave("L-1-88", "superior");  // L-1-88/89: date of sale
  EXPECT_EQ(get("L-1-89"), "-");
  // Putting in the minus pushed a key; it is taken out so that the second leave starts with none
  // waiting.
  clear_pushed();
  leave("L-1-104", "superior");  // baths, not a description of a pair
  EXPECT_EQ(get("L-1-105"), "");
}

// ---- copies into other pages ------------------------------------------------------------

using Copies = GridTest;

TEST_F(Copies, TheSecondGridShowsTheSubjectColumnPageByPage) {
  put("I-1-1", "12 ELM ST-4");
  put("I-1-17", "X");
  put("I-1-19", "Unfinished");
  put("I-1-113", " 150000");
  put("I-2-16", "None");
  put("I-2-113", " 150000");
  at("R-1-20");
  // Pages count from 0 here: 0 copies the subject's first page and 1, below, the second. Any
  // section of the second grid will do, since showing S-2 fills R-2.
  rules::run_page_rules(0, 'R');
  EXPECT_EQ(get("R-1-1"), "12 ELM ST-4");
  EXPECT_EQ(get("R-1-19"), "Unfinished");
  EXPECT_EQ(get("R-1-17"), "");  // the hidden field stays
  EXPECT_EQ(get("R-1-113"), " 150000");
  EXPECT_EQ(screen_text(2, 0, 11), "12 ELM ST-4");
  EXPECT_EQ(get("R-2-16"), "");  // page 2 only when it is shown
  at("S-2-49");
  rules::run_page_rules(1, 'S');
  EXPECT_EQ(get("R-2-16"), "None");
}

// Each leave sums its own grid first, so the page rule has totals to fetch: 1000 for J, and -3000
// with an adjusted price of 97000 for R. The middle heading turns to #5 because the second grid
// holds comparables 4 to 6.
TEST_F(Copies, TheSummaryPageShowsTheTotalsOfTheGridItIsSwitchedTo) {
  put("J-1-23", "100000");
  leave("J-1-27", "1000");
  put("R-1-23", "100000");
  leave("R-1-27", "-3000");
  put("I-1-113", " 150000");
  at("M-1-1");
  rules::run_page_rules(0, 'M');
  EXPECT_EQ(screen_text(3, 14, 13), "Comparable #1");
  EXPECT_EQ(screen_text(3, 58, 13), "Comparable #3");
  EXPECT_EQ(colour_at(3, 14), 1);
  EXPECT_EQ(get("M-1-10"), " 150000");
  EXPECT_EQ(get("M-1-11"), "   1000");
  EXPECT_EQ(screen_text(4, 24, 7), "   1000");
  rules::set_summary_second_grid(true);
  rules::run_page_rules(0, 'M');
  EXPECT_EQ(screen_text(3, 36, 13), "Comparable #5");
  EXPECT_EQ(get("M-1-11"), "  -3000");
  EXPECT_EQ(get("M-1-14"), "  97000");
  // The switch outlives the test and the fixture does not reset it, so it has to be put back here
  // for later tests that read the summary.
  rules::set_summary_second_grid(false);
}

TEST_F(Copies, NothingIsDrawnWithTheDrawSwitchOff) {
  put("J-1-23", "100000");
  at("J-1-27");
  // at() turns drawing on, so the switch must come after it, and leave() cannot be used because it
  // calls at() again. The text is put in last so that it still counts as a change.
  rules::editor().draw = false;
  put("J-1-27", "5%");
  rules::run_leave_rules(27, key::Enter);
  EXPECT_EQ(get("J-1-27"), "  5000");
  EXPECT_EQ(screen_text(8, 29, 6), std::string(6, ' '));
}

}  // namespace
