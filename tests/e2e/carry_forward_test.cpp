// Carry-forward in the real form program: a fact typed on an early page shows
// in the grid's subject column, a destination edited by hand is protected by
// the replace question, and the summary page notes adjustments beyond the
// guidelines.
#include <gtest/gtest.h>

#include <string>

#include "form_e2e.h"
#include "session/session.h"

using namespace fe;

namespace {

constexpr int kWarningAttr = 0x1E;  // colour 9 of the test block

TEST(CarryForward, TheProjectNameShowsOnTheGrid) {
  Form f;
  auto r = f.run(downs_to("A-1-9") + "Oak Park<Enter><F10>I<dump><F1><A-p>");
  ASSERT_FALSE(r.screens.empty());
  EXPECT_TRUE(r.screens[0].contains("Oak Park"));
  EXPECT_EQ(f.value("I-1-2").substr(0, 8), "Oak Park");
}

TEST(CarryForward, AnEditedDestinationIsKeptWhenTheAnswerIsNo) {
  Form f;
  f.session(sess::kCarryForward, {1});
  auto r = f.run(downs_to("A-1-9") + "Oak Park<Enter><F10>I<Down>Typed<Enter><F10>A" + downs_to("A-1-9") +
                 "Elm<Enter><dump>N<F10>I<dump>");
  ASSERT_GE(r.screens.size(), 2u);
  const auto& ask = r.screens[0];
  EXPECT_TRUE(ask.contains("Carry forward destination field contains:"));
  EXPECT_TRUE(ask.contains("Do you wish to replace with:"));
  EXPECT_TRUE(ask.contains("I-1-2"));
  EXPECT_TRUE(ask.contains("(Y/N)? _"));
  // Title and label without their runs of asterisks.
  EXPECT_EQ(trimmed(cells(ask, 12, 20, 40)), "Market Data Analysis (FNMA 1073)");
  EXPECT_EQ(trimmed(cells(ask, 13, 20, 40)), "Project Name");
  EXPECT_TRUE(r.screens[1].contains("Typed"));
  EXPECT_FALSE(r.screens[1].contains("ElmOak"));
}

TEST(CarryForward, TheSummaryNotesAdjustmentsOutsideTheGuidelines) {
  Form f;
  f.session(sess::kGrossLimit, {25, 15, 10});
  auto r = f.run("<F10>J<Down><Down><Down>100000<Enter><Down><Down>8000<Enter><Down>9000<Enter><F1>M<dump>");
  ASSERT_FALSE(r.screens.empty());
  const auto& s = r.screens[0];
  EXPECT_EQ(cells(s, 23, 22, 35), "Note Adjustments Outside Guidelines");
  EXPECT_EQ(s.attr(23, 22), kWarningAttr);
  const FieldRecord& net = rec("M-1-13");  // comparable 1's net percent
  EXPECT_EQ(s.attr(net.value_row, net.value_col), kWarningAttr);
  EXPECT_EQ(trimmed(cells(s, net.value_row, net.value_col, net.length)), "17");
}

TEST(CarryForward, NoNoteWithinTheGuidelines) {
  Form f;
  f.session(sess::kGrossLimit, {25, 15, 10});
  auto r = f.run("<F10>J<Down><Down><Down>100000<Enter><Down><Down>5000<Enter><F1>M<dump>");
  ASSERT_FALSE(r.screens.empty());
  EXPECT_FALSE(r.screens[0].contains("Note Adjustments Outside Guidelines"));
}

}  // namespace
