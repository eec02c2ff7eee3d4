// The site area from the dimensions, the questions for three- and four-sided
// lots, and the Site/View text carried into the grid.
#include <gtest/gtest.h>

#include <cmath>

#include "rules/site.h"
#include "site_fixture.h"

using namespace sitetest;

namespace {

// The entered value is the angle in degrees for kAngle and the length of the diagonal for
// kDiagonal; the other methods are given 0.
struct AreaCase {
  const char* dims;
  int method;
  double entered;
  const char* area;
};

class AreaText : public testing::TestWithParam<AreaCase> {
 protected:
  // Field values left over from an earlier test are freed first, so each case starts on a fresh
  // allocation.
  void SetUp() override {
    if (values_allocated()) free_values();
    allocate_values();
  }
};

TEST_P(AreaText, ByMethod) {
  const auto& c = GetParam();
  EXPECT_EQ(rules::area_text(c.dims, c.method, c.entered), c.area) << c.dims << " method " << c.method;
}

// The right-angle case: 30 x 40 makes a 50 diagonal, then the 50/40/50 triangle.
const std::string kRightAngle = std::to_string(std::lround(600 + std::sqrt(70.0 * 20 * 30 * 20)));

// For kDiagonal, two 10/10/14.14 triangles of about 50 each round to 100. The pointer from
// kRightAngle.c_str() stays valid because the string lives as long as the program. A zero side
// gives empty text, not "0".
INSTANTIATE_TEST_SUITE_P(
    Site, AreaText,
    testing::Values(AreaCase{"100x150", rules::kExpression, 0, "15000"},
                    AreaCase{"30x40x50", rules::kTriangle, 0, "600"},
                    AreaCase{"1x1x5", rules::kTriangle, 0, ""},  // the sides cannot close
                    AreaCase{"100x200x100x200", rules::kOppositeSides, 0, "20000"},
                    AreaCase{"30x50x40x40", rules::kRightAngle, 0, kRightAngle.c_str()},
                    AreaCase{"10x10x10x10", rules::kAngle, 90, "100"},
                    AreaCase{"10x10x10x10", rules::kDiagonal, 14.14, "100"},
                    AreaCase{"80x120x95x130", rules::kIrregular, 0, "Irr."},
                    AreaCase{"", rules::kExpression, 0, ""}, AreaCase{"0x100", rules::kExpression, 0, ""}));

// The apostrophe ends the run 80. The malformed third run takes up no place, so 7 moves into its
// slot and the fourth stays 0.
TEST(ReadNumbers, RunsOfDigitsAndPointsMissingOnesAreZero) {
  auto n = rules::read_numbers("80' x 120.5 x 1.2.3 x 7", 4);
  EXPECT_DOUBLE_EQ(n[0], 80);
  EXPECT_DOUBLE_EQ(n[1], 120.5);
  EXPECT_DOUBLE_EQ(n[2], 7);  // 1.2.3 is not a number and is skipped
  EXPECT_DOUBLE_EQ(n[3], 0);
}

struct ViewCase {
  const char* area;
  const char* view;
  const char* text;
};
class SiteView : public testing::TestWithParam<ViewCase> {};
TEST_P(SiteView, AreaThenView) {
  EXPECT_EQ(rules::site_view_text(GetParam().area, GetParam().view), GetParam().text);
}
// An area in acres gets two decimals and loses its unit and its leading zero: "0.5 ac" becomes
// ".50". The slash appears only when both parts have text, and outer blanks are trimmed.
INSTANTIATE_TEST_SUITE_P(Site, SiteView,
                         testing::Values(ViewCase{"2.5 AC", "Avg", "2.50/Avg"}, ViewCase{"15000", "", "15000"},
                                         ViewCase{"0.5 ac", "", ".50"}, ViewCase{"Irr.", "Good", "Irr./Good"},
                                         ViewCase{"", "Lake View", "Lake View"}, ViewCase{"  15000  ", " Avg ", "15000/Avg"}));

// ---- the rule on the site page ------------------------------------------------------

using SiteArea = CalcTest;

TEST_F(SiteArea, TwoDimensionsNeedNoQuestion) {
  leave("C-1-1", "100x150");
  EXPECT_EQ(get("C-1-2"), "15000");
  EXPECT_EQ(get("I-1-8"), "15000");  // the area carry (dimensions option off)
  EXPECT_EQ(pushed_count(), 0);
}

// The x is consumed and ignored, then y answers the question. The second round changes a side to
// 51 and answers n, so the emptied area stays empty although these sides would close.
TEST_F(SiteArea, ThreeDimensionsAskForATriangle) {
  keys("xy");  // x is not an answer
  leave("C-1-1", "30x40x50");
  EXPECT_EQ(get("C-1-2"), "600");
  put("C-1-2", "");
  keys("n");
  leave("C-1-1", "30x40x51");
  EXPECT_EQ(get("C-1-2"), "");
}

// The digit picks the method from the menu. Each round may overwrite the previous area without a
// question because the fixture sets the carry option to 2.
TEST_F(SiteArea, FourDimensionsByTheMenu) {
  keys("1");
  leave("C-1-1", "100x200x100x200");
  EXPECT_EQ(get("C-1-2"), "20000");
  keys("2");
  leave("C-1-1", "30x50x40x40");
  EXPECT_EQ(get("C-1-2"), kRightAngle);
  keys("5");
  leave("C-1-1", "80x120x95x130");
  EXPECT_EQ(get("C-1-2"), "Irr.");
}

// 777 is a marker that must survive three ways out: an angle of 0, Esc at the diagonal and Esc at
// the menu itself. The last side differs each time, since unchanged dimensions would not run the
// rule at all.
TEST_F(SiteArea, AnAngleOfZeroOrEscComputesNothing) {
  put("C-1-2", "777");
  keys({'3', '0', key::Enter});
  leave("C-1-1", "3x4x5x6");
  EXPECT_EQ(get("C-1-2"), "777");
  keys({'4', key::Esc});
  leave("C-1-1", "3x4x5x7");
  EXPECT_EQ(get("C-1-2"), "777");
  keys({key::Esc});
  leave("C-1-1", "3x4x5x8");
  EXPECT_EQ(get("C-1-2"), "777");
  EXPECT_EQ(pushed_count(), 0);
}

// Sides of 10 at 90 degrees give 10 x 10 = 100. Sides of 100 with the diagonal 141.42 form two
// right triangles of about 5,000 each.
TEST_F(SiteArea, AnEnteredAngleOrDiagonal) {
  keys({'3', '9', '0', key::Enter});
  leave("C-1-1", "10x10x10x10");
  EXPECT_EQ(get("C-1-2"), "100");
  keys({'4', '1', '4', '1', '.', '4', '2', key::Enter});
  leave("C-1-1", "100x100x100x100");
  EXPECT_EQ(get("C-1-2"), "10000");
}

TEST_F(SiteArea, FiveDimensionsDoNothing) {
  put("C-1-2", "777");
  leave("C-1-1", "1x2x3x4x5");
  EXPECT_EQ(get("C-1-2"), "777");
}

// Sides 1, 1 and 5 cannot close, so the result is empty text. It still replaces the 777, as carry
// option 2 replaces without asking.
TEST_F(SiteArea, NoAreaShowsTheMessageAndOffersTheEmptyText) {
  put("C-1-2", "777");
  keys({'y', ' '});  // the answer, then the key the message waits for
  leave("C-1-1", "1x1x5");
  EXPECT_EQ(get("C-1-2"), "");
  EXPECT_EQ(pushed_count(), 0);
}

// The text is in place before the cursor enters the field, so leaving it finds no change. A
// computed area would have replaced the marker 1.
TEST_F(SiteArea, UnchangedDimensionsAreLeftAlone) {
  put("C-1-1", "100x150");
  at("C-1-1");
  put("C-1-2", "1");
  rules::run_leave_rules(1, key::Enter);
  EXPECT_EQ(get("C-1-2"), "1");
}

// Option 0 keeps an area that is already there, option 2 replaces it. The second entry uses 160 so
// that it counts as a change.
TEST_F(SiteArea, AChangedAreaIsKeptUnlessTheOptionSaysReplace) {
  put("C-1-2", "999");
  sess::session()[sess::kCarryForward] = 0;
  leave("C-1-1", "100x150");
  EXPECT_EQ(get("C-1-2"), "999");
  sess::session()[sess::kCarryForward] = 2;
  leave("C-1-1", "100x160");
  EXPECT_EQ(get("C-1-2"), "16000");
}

// Option 1 asks each time: n keeps 999, y stores 100 x 160 = 16000. The final count shows that one
// key per question was enough.
TEST_F(SiteArea, AChangedAreaIsReplacedOnlyOnYesWhenTheOptionAsks) {
  sess::session()[sess::kCarryForward] = 1;
  put("C-1-2", "999");
  keys("n");
  leave("C-1-1", "100x150");
  EXPECT_EQ(get("C-1-2"), "999");
  keys("y");
  leave("C-1-1", "100x160");
  EXPECT_EQ(get("C-1-2"), "16000");
  EXPECT_EQ(pushed_count(), 0);
}

// The leading blanks are dropped on the way into the grid, and the area is still computed from the
// same entry.
TEST_F(SiteArea, TheDimensionsCarryWhenTheOptionIsOn) {
  put("W-1-8", "Y");
  leave("C-1-1", "  100x150");
  EXPECT_EQ(get("I-1-8"), "100x150");
  EXPECT_EQ(get("C-1-2"), "15000");
}

TEST_F(SiteArea, TheViewJoinsTheAreaInTheGrid) {
  put("C-1-2", "2.5 AC");
  leave("C-2-4", "Avg");
  EXPECT_EQ(get("I-1-8"), "2.50/Avg");
  // The whole stays one character shorter than the grid field.
  leave("C-2-4", "Panoramic Lake View");
  // Both cut texts are 12 characters long. The longer area 15000 therefore leaves one letter less
  // for the view than 2.50 does.
  EXPECT_EQ(get("I-1-8"), "2.50/Panoram");
  leave("C-1-2", "15000");
  EXPECT_EQ(get("I-1-8"), "15000/Panora");
}

// With option 0 the first area lands in the empty grid field, but the text put there afterwards is
// no longer what the rule carried, so 16000 does not replace it.
TEST_F(SiteArea, AGridTextTypedByHandIsProtected) {
  sess::session()[sess::kCarryForward] = 0;
  leave("C-1-2", "15000");
  EXPECT_EQ(get("I-1-8"), "15000");
  put("I-1-8", "Corner");
  leave("C-1-2", "16000");
  EXPECT_EQ(get("I-1-8"), "Corner");
}

}  // namespace
