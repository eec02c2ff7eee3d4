#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "rules/context.h"
#include "rules/dispatch.h"
#include "rules/field_ops.h"

using namespace rules;

namespace {

std::vector<int> calls;
int add_one(int p, Key) { calls.push_back(p); return p + 1; }
int to_minus_three(int p, Key) { calls.push_back(p); return -3; }
int beyond_limit(int p, Key) { calls.push_back(p); return 1000; }
int leave_and_drop(int p, Key) { calls.push_back(p); return -2; }

void at(char section, int page, int field, int limit = 50) {
  auto& e = editor();
  e.section = section;
  e.page = page;
  e.field = field;
  e.stop_limit = limit;
  calls.clear();
}

TEST(Dispatch, EveryMatchingRowRunsInOrderWithThePreviousResult) {
  const std::array t{Binding{'J', 0, 3, 5, add_one}, Binding{'J', 0, 4, 4, add_one},
                     Binding{'J', 1, 4, 4, add_one}, Binding{'K', 0, 4, 4, add_one},
                     Binding{' ', 0, 0, 0, keep_proposal}};
  at('J', 0, 4);
  EXPECT_EQ(dispatch(t, 4, 10, key::Enter), 12);
  EXPECT_EQ(calls, (std::vector<int>{10, 11}));
  at('J', 0, 6);
  EXPECT_EQ(dispatch(t, 6, 10, key::Enter), 10);
  EXPECT_TRUE(calls.empty());
}

TEST(Dispatch, OutOfRangeResultFallsBackToTheOriginalProposal) {
  const std::array t{Binding{'A', 0, 0, 9, add_one}, Binding{'A', 0, 0, 9, to_minus_three},
                     Binding{'A', 0, 0, 9, add_one}, Binding{'A', 0, 0, 9, beyond_limit}};
  at('A', 0, 2, 20);
  // add_one: 8, -3 -> back to 7, add_one: 8, 1000 -> back to 7
  EXPECT_EQ(dispatch(t, 2, 7, 0), 7);
  EXPECT_EQ(calls, (std::vector<int>{7, 8, 7, 8}));
}

TEST(Dispatch, MinusTwoLeavesThePageAndSurvives) {
  const std::array t{Binding{'A', 0, 0, 9, leave_and_drop}};
  at('A', 0, 1);
  EXPECT_EQ(dispatch(t, 1, 2, key::PgDn), -2);
}

TEST(Dispatch, EntryRulesMatchTheFieldBeingEntered) {
  at('N', 0, 0);
  // N-1 is covered by the dimension rule over 0..89; the pending rule keeps the proposal.
  EXPECT_EQ(run_entry_rules(5, key::Enter), 5);
  ASSERT_EQ(entry_table().size(), 17u);
  EXPECT_EQ(entry_table().back().section, 0);
  ASSERT_EQ(page_table().size(), 29u);
}

TEST(FieldOps, RoundToHalvesAwayFromZero) {
  struct Case { double value, unit, expect; };
  for (auto c : {Case{125, 10, 130}, Case{124.9, 10, 120}, Case{-125, 10, -130}, Case{0.5, 1, 1},
                 Case{-0.49, 1, -0.0}, Case{1234, 100, 1200}, Case{1250, 100, 1300}})
    EXPECT_DOUBLE_EQ(round_to(c.value, c.unit), c.expect) << c.value << " by " << c.unit;
}

TEST(FieldOps, PutTextCutsToTheFieldLength) {
  char buf[6] = {};
  FieldRecord f{};
  f.length = 5;
  f.value = buf;
  put_text(f, "ABCDEFGH");
  EXPECT_STREQ(buf, "ABCDE");
}

TEST(FieldOps, FieldChangedComparesWithSlotZero) {
  char buf[11] = "OLD";
  std::array<FieldRecord, 2> page{};
  page[0].length = 10;
  page[0].value = buf;
  page[1].type = kEndMark;
  remember_old_values(page.data(), 0);
  EXPECT_FALSE(field_changed(page[0]));
  buf[0] = 'N';
  EXPECT_TRUE(field_changed(page[0]));
}

}  // namespace
