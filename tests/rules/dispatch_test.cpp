/*
 * Runs the dispatcher over small tables built inside the tests, whose rules log the proposal they
 * are handed, so order and hand-over can be read back from the log. The editor state is shared and
 * global, so a test sets section, page, field and stop limit before it dispatches, which also
 * empties the log. Field rules pass a proposal from row to row and have it checked after each one;
 * page rules just run. Further tests check the closing rows of the program's own tables and three
 * field helpers for rounding, cutting and change detection.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "rules/context.h"
#include "rules/dispatch.h"
#include "rules/field_ops.h"
#include "toolkit/utils.h"

using namespace rules;

namespace {

// Proposals in the order the test rules received them.
std::vector<int> calls;
int add_one(int p, Key) { calls.push_back(p); return p + 1; }
// Returns a value just below -2, the lowest result that is let through.
int to_minus_three(int p, Key) { calls.push_back(p); return -3; }
int beyond_limit(int p, Key) { calls.push_back(p); return 1000; }
int leave_and_drop(int p, Key) { calls.push_back(p); return -2; }

// Clears the log as well, so it has to come before the dispatch whose calls are checked.
void at(char section, int page, int field, int limit = 50) {
  auto& e = editor();
  e.section = section;
  e.page = page;
  e.field = field;
  e.stop_limit = limit;
  calls.clear();
}

// Field 4 matches the rows 3..5 and 4..4 of section J, page 0: the first turns 10 into 11 and the
// second receives 11 and gives 12. Field 6 matches no row, so the proposal comes back untouched.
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

// The fallback is the 7 given to dispatch, not the 8 from the rule before, and later rows still
// run with it.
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
  // The row counts are fixed here, so adding or removing a row in either table means changing
  // these numbers too.
  ASSERT_EQ(entry_table().size(), 17u);
  EXPECT_EQ(entry_table().back().section, 0);
  ASSERT_EQ(page_table().size(), 29u);
}

// A rule may widen the stop limit: the check reads it after the rule ran.
int widen_and_go_far(int p, Key) {
  calls.push_back(p);
  editor().stop_limit = 80;
  return 70;
}

// The result 70 lies beyond the limit of 20 in force at the start but within the 80 the rule sets,
// so it stands only if the limit is read late.
TEST(Dispatch, TheStopLimitIsReadAfterTheRuleRan) {
  const std::array t{Binding{'B', 1, 0, 9, widen_and_go_far}};
  at('B', 1, 3, 20);
  EXPECT_EQ(dispatch(t, 3, 4, key::Enter), 70);
}

TEST(Dispatch, ResultsFromMinusTwoToTheStopLimitStand) {
  struct Case { int result; int expect; };
  for (auto c : {Case{-2, -2}, Case{-1, -1}, Case{0, 0}, Case{20, 20}, Case{21, 7}, Case{-3, 7}}) {
    // Static, so the lambda can use it without a capture; a capturing lambda could not be
    // converted to a plain function pointer.
    static int wanted;
    wanted = c.result;
    const std::array t{Binding{'A', 0, 0, 9, [](int, Key) { return wanted; }}};
    at('A', 0, 2, 20);
    EXPECT_EQ(dispatch(t, 2, 7, 0), c.expect) << c.result;
  }
}

// The editor stands on field 2 throughout, yet the row for field 5 runs when 5 is passed and not
// when 2 is.
TEST(Dispatch, RowsMatchTheFieldGivenNotTheCurrentOne) {
  const std::array t{Binding{'C', 0, 5, 5, add_one}};
  at('C', 0, 2);
  EXPECT_EQ(dispatch(t, 5, 5, 0), 6);  // entry dispatch: the field about to be entered
  EXPECT_EQ(dispatch(t, 2, 5, 0), 5);
}

std::vector<char*> arena_starts;
// Notes where the scratch arena hands out its next block, which tells whether it was emptied
// before the rule.
int take_scratch(int p, Key) {
  arena_starts.push_back(get_buf(16));
  return p;
}

TEST(Dispatch, EveryRuleStartsWithAnEmptyArena) {
  const std::array t{Binding{'A', 0, 0, 9, take_scratch}, Binding{'A', 0, 0, 9, take_scratch}};
  at('A', 0, 1);
  arena_starts.clear();
  // Uses up some of the arena first. Both rules must still get the same address, so a rule cannot
  // keep scratch text for the next one.
  get_buf(100);
  dispatch(t, 1, 2, 0);
  ASSERT_EQ(arena_starts.size(), 2u);
  EXPECT_EQ(arena_starts[0], arena_starts[1]);
}

std::vector<std::pair<int, char>> page_calls;
void page_a(int page, char section) { page_calls.emplace_back(page, section); }
// Adds 100 to the page so the log shows which of the two rules ran.
void page_b(int page, char section) { page_calls.emplace_back(page + 100, section); }

// The row with section 0 and no function ends the table: the matching row behind it does not run.
TEST(Dispatch, PageRulesOfThePageRunInTableOrderUpToTheInertRow) {
  const std::array t{PageBinding{'M', 0, page_a}, PageBinding{'M', 1, page_a}, PageBinding{'M', 0, page_b},
                     PageBinding{0, 0, nullptr}, PageBinding{'M', 0, page_a}};
  page_calls.clear();
  dispatch_pages(t, 0, 'M');
  EXPECT_EQ(page_calls, (std::vector<std::pair<int, char>>{{0, 'M'}, {100, 'M'}}));
  page_calls.clear();
  dispatch_pages(t, 0, 'N');
  EXPECT_TRUE(page_calls.empty());
}

// The leave table closes with a blank section and the other two with 0. The closing field rules
// hand the proposal back, so reaching them changes nothing.
TEST(Dispatch, TheFixedTablesEndWithTheirInertRows) {
  ASSERT_FALSE(leave_table().empty());
  EXPECT_EQ(leave_table().back().section, ' ');
  EXPECT_EQ(leave_table().back().rule(5, key::Enter), 5);
  EXPECT_EQ(entry_table().back().rule(5, key::Enter), 5);
  EXPECT_EQ(page_table().back().section, 0);
}

// A half moves away from zero on both sides: 125 by tens is 130 and -125 is -130.
TEST(FieldOps, RoundToHalvesAwayFromZero) {
  struct Case { double value, unit, expect; };
  for (auto c : {Case{125, 10, 130}, Case{124.9, 10, 120}, Case{-125, 10, -130}, Case{0.5, 1, 1},
                 Case{-0.49, 1, -0.0}, Case{1234, 100, 1200}, Case{1250, 100, 1300}})
    EXPECT_DOUBLE_EQ(round_to(c.value, c.unit), c.expect) << c.value << " by " << c.unit;
}

TEST(FieldOps, PutTextCutsToTheFieldLength) {
  char buf[6] = {};
  // One byte more than the field length, for the terminator after the five characters kept.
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
  // The end mark has to be there, because the field list is passed without a count.
  page[1].type = kEndMark;
  remember_old_values(page.data(), 0);
  EXPECT_FALSE(field_changed(page[0]));
  buf[0] = 'N';
  EXPECT_TRUE(field_changed(page[0]));
}

}  // namespace
