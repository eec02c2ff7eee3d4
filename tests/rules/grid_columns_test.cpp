// Column navigation on the grid pages: the leave rules run through the real
// leave table, with the editor's and navigator's state linked to the fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "grid_fixture.h"

using namespace gridtest;

namespace {

// Colours of a column heading, at rest and for the current column.
constexpr int kHeading = 1, kActiveHeading = 5;

class Columns : public GridTest {
 protected:
  // Leaves the field with a key towards a proposal, its text unchanged.
  int press(const std::string& code, Key key, int proposed) {
    at(code);
    return rules::run_leave_rules(proposed, key);
  }
  void expect_column(char section, int slot, const std::string& page) {
    EXPECT_EQ(rules::editor().section, section);
    EXPECT_EQ(grid_slot(), slot);
    int p = find_page(page[0], page[2] - '0');
    EXPECT_EQ(nav_page, p) << page;
    EXPECT_EQ(nav_in_section, page_in_section(p)) << page;
  }
  static int index(const std::string& code) { return ref(code).index; }
};

// ---- column_select -----------------------------------------------------------------

TEST_F(Columns, TabIntoTheNextComparableMakesItCurrentAndMovesTheHeading) {
  EXPECT_EQ(press("J-1-27", key::Tab, index("K-1-58")), index("K-1-58"));
  expect_column('K', 3, "K-1");
  EXPECT_EQ(colour_at(1, 18), kHeading);
  EXPECT_EQ(screen_text(1, 40, 13), "Comparable #2");
  EXPECT_EQ(colour_at(1, 40), kActiveHeading);
}

TEST_F(Columns, ShiftTabBackIntoTheSubjectOnPageTwo) {
  EXPECT_EQ(press("J-2-17", key::ShiftTab, index("I-2-1")), index("I-2-1"));
  expect_column('I', 1, "I-2");
  EXPECT_EQ(screen_text(1, 4, 7), "Subject");
  EXPECT_EQ(colour_at(1, 4), kActiveHeading);
}

// The second grid's subject column cannot be made current, so the answer is -2, leave the page,
// and the slot is cleared to 0.
TEST_F(Columns, OnTheSecondGridTabIntoTheSubjectColumnLeavesThePage) {
  EXPECT_EQ(press("R-1-20", key::ShiftTab, index("R-1-1")), -2);
  EXPECT_EQ(grid_slot(), 0);
}

TEST_F(Columns, PgUpOnPageOneMakesTheFirstColumnCurrent) {
  EXPECT_EQ(press("K-1-60", key::PgUp, -1), -1);
  expect_column('I', 1, "I-1");
  EXPECT_EQ(press("T-1-90", key::PgUp, -1), -1);
  expect_column('R', 2, "R-1");
}

// Each grid goes to its own last comparable, L or T, on page two, so moving on continues from the
// grid's end.
TEST_F(Columns, PgDnOnPageTwoMakesTheLastComparableCurrent) {
  EXPECT_EQ(press("J-2-20", key::PgDn, -1), -1);
  expect_column('L', 4, "L-2");
  EXPECT_EQ(press("S-2-50", key::PgDn, -1), -1);
  expect_column('T', 4, "T-2");
}

// On page one PgDn changes neither section nor navigator, so page two opens in the same column.
TEST_F(Columns, PgDnOnPageOneKeepsTheColumn) {
  nav_page = find_page('J', 1);
  EXPECT_EQ(press("J-1-27", key::PgDn, -1), -1);
  EXPECT_EQ(rules::editor().section, 'J');
  EXPECT_EQ(nav_page, find_page('J', 1));
}

// ---- column_window -----------------------------------------------------------------

struct WindowCase {
  // A key and a proposal on a grid field, and whether they should narrow the editor to the current
  // column.
  const char* code;
  Key key;
  const char* proposed;  // a field code, or "" for -1
  bool set;
};

class Window : public Columns, public testing::WithParamInterface<WindowCase> {};

TEST_P(Window, AProposalOutsideTheColumnOrF10SetsTheWindow) {
  const auto& c = GetParam();
  // Starting values the rule would not leave behind, so a window that was set, or one that was
  // not, can be told apart.
  base = 0;
  start = resume = 7;
  int proposed = *c.proposed ? index(c.proposed) : -1;
  int result = press(c.code, c.key, proposed);
  rules::EditorContext& ed = rules::editor();
  if (c.set) {
    int slot = grid_slot();
    bool second = ed.page == 1;
    // The window runs from the column's first field to its last, with the stop limit one past the
    // end. Start and resume go to -1, so neither still points at a field from before.
    EXPECT_EQ(base, grid_column_start(second, slot)) << c.code;
    EXPECT_EQ(ed.stop_limit, grid_column_end(second, slot) + 1) << c.code;
    EXPECT_EQ(start, -1);
    EXPECT_EQ(resume, -1);
  } else {
    EXPECT_EQ(base, 0) << c.code;
    EXPECT_EQ(ed.stop_limit, 125) << c.code;
    EXPECT_EQ(result, proposed);
  }
}

// J-1-31 is in the same column, so nothing is set. J-1-19 lies before column J, which starts at
// J-1-20, and K-2-83 lies beyond K's end. F10 sets the window although its proposal is -1.
INSTANTIATE_TEST_SUITE_P(Grid, Window,
                         testing::Values(WindowCase{"J-1-30", key::Enter, "J-1-31", false},
                                         WindowCase{"J-1-30", key::F10, "", true},
                                         WindowCase{"J-1-30", key::Enter, "J-1-19", true},
                                         WindowCase{"K-2-60", key::Enter, "K-2-83", true},
                                         WindowCase{"K-2-60", key::Enter, "K-2-61", false},
                                         WindowCase{"I-1-5", key::Enter, "I-1-6", false},
                                         WindowCase{"T-1-100", key::F10, "", true}));

// ---- column_first_field --------------------------------------------------------------

TEST_F(Columns, UpOnPageTwosFirstFieldGoesToTheColumnsLastFieldOnPageOne) {
  EXPECT_EQ(press("J-2-17", key::Up, index("J-2-16")), -2);
  expect_column('J', 2, "J-1");
  EXPECT_EQ(rules::editor().stop_limit, index("J-1-50"));
}

// Going back from the first comparable means the end of the subject column, which is on page two.
TEST_F(Columns, UpOnTheFirstComparableGoesToTheSubjectsPageTwo) {
  EXPECT_EQ(press("J-1-20", key::Up, index("I-1-19")), -2);
  expect_column('I', 1, "I-2");
  EXPECT_EQ(rules::editor().stop_limit, index("I-2-16"));
}

// F5 and Ctrl-E count as going up too. L steps back to K and, on the second grid, S to R, each
// landing on the last field of page two.
TEST_F(Columns, UpOnALaterComparableGoesToThePreviousOnesPageTwo) {
  EXPECT_EQ(press("L-1-82", key::F5, index("K-1-81")), -2);
  expect_column('K', 3, "K-2");
  EXPECT_EQ(rules::editor().stop_limit, index("K-2-80"));
  EXPECT_EQ(press("S-1-51", key::CtrlE, index("S-1-50")), -2);
  expect_column('R', 2, "R-2");
  EXPECT_EQ(rules::editor().stop_limit, index("R-2-48"));
}

// The editor hands its previous-page result over as key 0 with proposal -1.
TEST_F(Columns, UpOnTheGridsFirstColumnLeavesTheGrid) {
  for (Key k : {Key{0}, rules::grid::kPreviousPageKey}) {
    EXPECT_EQ(press("I-1-1", k, -1), -2);
    EXPECT_EQ(grid_slot(), 0);
    EXPECT_EQ(nav_page, find_page('I', 1));
  }
  EXPECT_EQ(press("R-1-20", key::Up, index("R-1-19")), -2);
  EXPECT_EQ(grid_slot(), 0);
  EXPECT_EQ(nav_page, find_page('R', 1));
}

// M follows the first grid and U the second, so moving up enters each grid at its end: last
// comparable, page two.
TEST_F(Columns, UpFromThePageAfterAGridGoesToItsLastComparable) {
  EXPECT_EQ(press("M-1-1", Key{0}, -1), -2);
  expect_column('L', 4, "L-2");
  EXPECT_EQ(rules::editor().stop_limit, 111);
  EXPECT_EQ(press("U-1-1", key::Up, -1), -2);
  expect_column('T', 4, "T-2");
}

// Being on a first field is not enough; with Enter the cursor moves on and the column stays
// current.
TEST_F(Columns, OtherKeysOnAFirstFieldKeepTheProposal) {
  EXPECT_EQ(press("J-1-20", key::Enter, index("J-1-21")), index("J-1-21"));
  EXPECT_EQ(rules::editor().section, 'J');
  EXPECT_EQ(grid_slot(), 2);
}

// The result stays -1 and only the position behind it changes: column J on page one from M-1, and
// section S with the navigator on R's page two from U-1.
TEST_F(Columns, PgUpOnThePageAfterAGridStepsBackOverIt) {
  EXPECT_EQ(press("M-1-9", key::PgUp, -1), -1);
  expect_column('J', 2, "J-1");
  EXPECT_EQ(press("U-1-1", key::PgUp, -1), -1);
  EXPECT_EQ(rules::editor().section, 'S');
  EXPECT_EQ(nav_page, find_page('R', 2));
}

// ---- column_last_field ----------------------------------------------------------------

struct LastCase {
  // Zero can stand for the proposal because no case here expects field index 0 as its result.
  const char* code;
  Key key;
  int result;  // -1, or 0 for the proposal
};

class LastField : public Columns, public testing::WithParamInterface<LastCase> {};

// Up leaves the proposal alone, as it moves back inside the column, but the window is set for it
// as for the forward keys.
TEST_P(LastField, ForwardKeysLeaveThePageAndTheWindowIsSet) {
  const auto& c = GetParam();
  int i = index(c.code);
  int proposed = c.key == key::Up ? i - 1 : i + 1;
  EXPECT_EQ(press(c.code, c.key, proposed), c.result ? c.result : proposed) << c.code;
  bool second = rules::editor().page == 1;
  EXPECT_EQ(base, grid_column_start(second, grid_slot())) << c.code;
  // One past the field being left, which is the last of its column.
  EXPECT_EQ(rules::editor().stop_limit, i + 1) << c.code;
}

// Enter, Down, Ctrl-X and F9 all count as moving forward from a last field.
INSTANTIATE_TEST_SUITE_P(Grid, LastField,
                         testing::Values(LastCase{"J-1-50", key::Enter, -1}, LastCase{"J-2-48", key::Down, -1},
                                         LastCase{"I-1-19", key::CtrlX, -1}, LastCase{"I-2-16", key::F9, -1},
                                         LastCase{"L-1-112", key::Enter, -1}, LastCase{"S-2-80", key::Enter, -1},
                                         LastCase{"K-1-81", key::Up, 0}));

// ---- the end-of-page question's PgUp and PgDn ----------------------------------------------

TEST_F(Columns, PageChangeFromTheQuestion) {
  at("K-1-60");
  rules::grid_page_change(key::PgUp);
  expect_column('I', 1, "I-1");
  at("K-2-60");
  rules::grid_page_change(key::PgDn);
  expect_column('L', 4, "L-2");
  at("M-1-2");
  rules::grid_page_change(key::PgUp);
  expect_column('J', 2, "J-1");
  at("A-1-3");
  nav_page = 0;
  rules::grid_page_change(key::PgUp);
  EXPECT_EQ(nav_page, 0);
}

// ---- leave table ------------------------------------------------------------------------

TEST(GridTables, CalculationRulesComeBeforeTheColumnNavigation) {
  auto table = rules::leave_table();
  std::size_t last_calc = 0, first_nav = table.size();
  for (std::size_t i = 0; i < table.size(); ++i) {
    auto r = table[i].rule;
    bool nav = r == rules::column_select || r == rules::column_window || r == rules::column_first_field ||
               r == rules::column_last_field;
    if (nav) first_nav = std::min(first_nav, i);
    else if (r != rules::keep_proposal) last_calc = i;
  }
  EXPECT_LT(last_calc, first_nav);
  EXPECT_EQ(table.back().section, ' ');
}

}  // namespace

// The rules' own copies come back whole: the links point at them again, zeroed.
TEST(GridColumnsReset, LinksPointAtTheRulesOwnCopiesAgain) {
  int base = 7, start = 3, resume = 4, page = 5, in_section = 6;
  // The links now point at locals of this test, so they must be reset before it returns, or later
  // tests would write through dangling pointers.
  rules::set_grid_links({&base, &start, &resume, &page, &in_section});
  rules::reset_grid_columns();
  const rules::GridLinks& links = rules::grid_links();
  EXPECT_NE(links.base_offset, &base);
  EXPECT_NE(links.nav_page, &page);
  EXPECT_EQ(*links.base_offset, 0);
  // The two field links come back as -1, since 0 is itself a valid field index.
  EXPECT_EQ(*links.start_field, -1);
  EXPECT_EQ(*links.resume_field, -1);
  EXPECT_EQ(*links.nav_page_in_section, 0);
}
