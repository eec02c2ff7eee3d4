// Leaving the extraction window from a check box leaves nothing of its text
// entry on the bottom row.
#include <gtest/gtest.h>

#include <string>

#include "form_e2e.h"

using namespace fe;

namespace {

TEST(QaFormExtract, EscFromTheWindowOverACheckBoxLeavesNoInsertWord) {
  Form f;
  auto r = f.run("<F10>E<dump><A-x><Esc><dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(code_shown(r.screens[1]), "E-1-1");
  EXPECT_EQ(trimmed(cells(r.screens[0], 24, 0, 10)), "");
  EXPECT_EQ(trimmed(cells(r.screens[1], 24, 0, 10)), "");
  EXPECT_EQ(trimmed(cells(r.screens[1], 24, 74, 6)), "CHECK");
}

}  // namespace
