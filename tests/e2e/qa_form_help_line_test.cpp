// The help line of a grid row: moving to a row with a shorter line leaves
// nothing of the longer one behind.
#include <gtest/gtest.h>

#include <string>

#include "form_e2e.h"

using namespace fe;

namespace {

TEST(QaFormHelpLine, AShorterHelpLineReplacesALongerOneWhole) {
  Form f;
  auto r = f.run("<F10>J123 MAIN<Enter>=<Enter><Enter>95000<Enter><dump>");
  ASSERT_FALSE(r.screens.empty());
  const auto& s = r.screens[0];
  const FieldRecord& cur = rec(code_shown(s));
  ASSERT_NE(cur.label, nullptr);
  ASSERT_EQ(cur.label_row, 23);
  EXPECT_EQ(trimmed(s.rows[23]), cur.label);
}

}  // namespace
