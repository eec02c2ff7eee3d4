/*
 * Runs a table of keys through intent_of and as_arrow and checks that an alias gives both a
 * direction and the arrow key for it. A key that stands for no arrow must give Intent::kNone and
 * come back from as_arrow unchanged.
 */
#include "toolkit/key_intents.h"

#include <gtest/gtest.h>

#include "tests/case_name.h"

namespace {

struct AliasCase {
  const char* name;
  Key key;
  Intent intent;
  Key arrow;  // what as_arrow gives
};

class Alias : public testing::TestWithParam<AliasCase> {};

TEST_P(Alias, StandsForItsArrow) {
  const AliasCase& c = GetParam();
  EXPECT_EQ(intent_of(c.key), c.intent);
  EXPECT_EQ(as_arrow(c.key), c.arrow);
}

// Each direction is reached here from one control key and one function key. The last two rows hold
// the other branch, with a page key and a plain letter.
INSTANTIATE_TEST_SUITE_P(
    Keys, Alias,
    testing::Values(AliasCase{"ctrl_e", key::CtrlE, Intent::kUp, key::Up},
                    AliasCase{"f5", key::F5, Intent::kUp, key::Up},
                    AliasCase{"ctrl_x", key::CtrlX, Intent::kDown, key::Down},
                    AliasCase{"f9", key::F9, Intent::kDown, key::Down},
                    AliasCase{"ctrl_s", key::ctrl('s'), Intent::kLeft, key::Left},
                    AliasCase{"f7", key::F7, Intent::kLeft, key::Left},
                    AliasCase{"ctrl_d", key::CtrlD, Intent::kRight, key::Right},
                    AliasCase{"f8", key::F8, Intent::kRight, key::Right},
                    AliasCase{"pgup_is_no_arrow", key::PgUp, Intent::kNone, key::PgUp},
                    AliasCase{"letter_as_it_is", 'v', Intent::kNone, 'v'}),
    test_names::CaseName{});

}  // namespace
