// Neighborhood checks and the entry flow in the real form program: land-use
// percentages totalled, the warning over 100, and forward moves passing over
// fields that do not apply.
#include <gtest/gtest.h>

#include <string>

#include "form_e2e.h"

using namespace fe;

namespace {

constexpr int kWarningAttr = 0x1E;  // colour 9 of the test block

std::string shown(const e2e::Snapshot& s, const std::string& code) {
  const FieldRecord& f = rec(code);
  return cells(s, f.value_row, f.value_col, f.length);
}

TEST(NeighborhoodFlow, LandUseAddingUpToAHundredGoesOnToTheChangeOfUse) {
  Form f;
  auto r = f.run("<F10>B<F10>N" + downs_to("B-1-20") + "40<Enter>30<Enter>20<Enter>10<Enter><dump>");
  ASSERT_FALSE(r.screens.empty());
  const auto& s = r.screens[0];
  EXPECT_EQ(trimmed(shown(s, "B-1-49")), "100");
  EXPECT_EQ(code_shown(s), "B-1-29");
}

TEST(NeighborhoodFlow, LandUseOverAHundredWarnsAndHoldsTheCursorInTheBlock) {
  Form f;
  auto r = f.run("<F10>B<F10>N" + downs_to("B-1-20") +
                 "60<Enter>45<Enter><dump><Enter><Enter><Enter><Enter><Enter><Enter><dump>");
  ASSERT_GE(r.screens.size(), 2u);
  const auto& s = r.screens[0];
  EXPECT_EQ(trimmed(shown(s, "B-1-49")), "105");
  EXPECT_EQ(cells(s, 24, 43, 26), "Total Land Usage Over 100%");
  EXPECT_EQ(s.attr(24, 43), kWarningAttr);
  // On through the empty fields to B-1-27, which reads 0: the bell, and it stays.
  EXPECT_EQ(code_shown(r.screens[1]), "B-1-27");
  EXPECT_GE(r.screens[1].bells, 1);
}

TEST(NeighborhoodFlow, EmptyInvoiceLinesArePassedOver) {
  Form f;
  auto r = f.run("<F1>P" + downs_to("P-1-7") + "<dump><Down><dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(code_shown(r.screens[0]), "P-1-7");
  EXPECT_EQ(code_shown(r.screens[1]), "P-1-17");
}

TEST(NeighborhoodFlow, APoorRatingIsHighlightedAndNotedOnTheNextPage) {
  Form f;
  const FieldRecord& jobs = rec("B-2-5");
  // 4 ticks the Poor column of the second rating row.
  auto r = f.run("<F10>B<PgDn>N<Down>4<dump><PgDn>N<dump><PgUp>N<dump>");
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_EQ(code_shown(r.screens[0]), "B-2-9");
  EXPECT_EQ(r.screens[0].attr(jobs.label_row, jobs.label_col), kWarningAttr);
  EXPECT_EQ(cells(r.screens[1], 20, 43, 37), "Note Neighborhood Analysis Exceptions");
  EXPECT_EQ(r.screens[1].attr(20, 43), kWarningAttr);
  // Shown again: highlighted by the page rule; the other rows are not.
  EXPECT_EQ(r.screens[2].attr(jobs.label_row, jobs.label_col), kWarningAttr);
  const FieldRecord& recreation = rec("B-2-9");
  EXPECT_NE(r.screens[2].attr(recreation.label_row, recreation.label_col), kWarningAttr);
}

}  // namespace
