// The site page in the real form program: the area worked out from the
// dimensions, the triangle question, and the Site/View carried into the grid.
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

TEST(SiteE2e, TwoDimensionsGiveTheAreaAndTheGridsSiteView) {
  Form f;
  auto r = f.run("<F1>C100x150<Enter><dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(trimmed(shown(r.screens[0], "C-1-2")), "15000");
  EXPECT_EQ(f.value("C-1-2"), "15000");
  EXPECT_EQ(f.value("I-1-8"), "15000");
}

TEST(SiteE2e, ThreeDimensionsAskForATriangle) {
  Form f;
  auto r = f.run("<F1>C30x40x50<Enter><dump>y<dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(cells(r.screens[0], 12, 13, 52), "Calculate 3-Dimension Site Area as Triangular (y/n):");
  EXPECT_EQ(trimmed(shown(r.screens[1], "C-1-2")), "600");
  EXPECT_EQ(f.value("C-1-2"), "600");
}

TEST(SiteE2e, DimensionsCarriedWhenTheOptionSaysSo) {
  Form f;
  auto r = f.run("<F1>W" + downs_to("W-1-8") + "y<Enter><F1>C80x120<Enter><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.value("W-1-8"), "y");
  EXPECT_EQ(f.value("I-1-8"), "80x120");
  EXPECT_EQ(f.value("C-1-2"), "9600");
}

}  // namespace
