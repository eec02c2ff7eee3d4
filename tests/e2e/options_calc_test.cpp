// A calculation option in the real form program: the cost approach rounding
// typed on W-1 rounds the total indicated value of H-1.
#include <gtest/gtest.h>

#include <string>

#include "form_e2e.h"

using namespace fe;

namespace {

TEST(OptionsE2e, CostRoundingRoundsTheIndicatedValue) {
  Form f;
  auto r = f.run(std::string("<F1>E<Down><Down>1000<Enter><F1>H<Enter>80.5<Enter>") +
                 "<F1>W<Down>1000<Enter><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(trimmed(f.value("W-1-2")), "1000");
  EXPECT_EQ(trimmed(f.value("H-1-3")), "80500");
  EXPECT_EQ(trimmed(f.value("H-1-18")), "81000");
}

TEST(OptionsE2e, AYesNoOptionTakesOnlyYOrN) {
  Form f;
  auto r = f.run("<F1>Wx<Enter><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(trimmed(f.value("W-1-1")), "");
}

}  // namespace
