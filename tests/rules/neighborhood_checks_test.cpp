// Neighborhood checks over real field values: land use totalled and held
// under 100, predominant values inside their ranges, Fair and Poor ratings
// highlighted, the forward skips and the room list's keys.
#include <gtest/gtest.h>

#include <string>

#include "grid_fixture.h"
#include "rules/neighborhood.h"

using namespace gridtest;

namespace {

constexpr int kWarning = 9;

// Gives the index within the section's field list, the form in which the leave rules take and
// return a position, so results can be compared with field codes.
int index_of(const std::string& code) { return ref(code).index; }

class Neighborhood : public GridTest {
 protected:
  // Leaves a field as typed, towards a field given by code (default the next).
  int leave_to(const std::string& code, const std::string& text, const std::string& to, Key key = key::Enter) {
    return leave(code, text, key, index_of(to));
  }
  // Reads n cells from the start of the message line; a cleared line comes back as n blanks.
  std::string message(int n) { return screen_text(24, 43, n); }
};

// 40 + 30 + 20 + 10 is exactly 100, which is allowed: no message appears, and the cursor passes
// over the remaining land-use fields from B-1-24 to B-1-28.
TEST_F(Neighborhood, LandUseOfAHundredGoesOnToTheChangeOfUse) {
  put("B-1-20", "40");
  put("B-1-21", "30");
  put("B-1-22", "20");
  EXPECT_EQ(leave("B-1-23", "10"), index_of("B-1-29"));
  EXPECT_EQ(get("B-1-49"), " 100");
  EXPECT_EQ(message(28), std::string(28, ' '));
}

TEST_F(Neighborhood, LandUseBelowAHundredMovesOnNormally) {
  put("B-1-20", "40");
  EXPECT_EQ(leave("B-1-21", "30"), index_of("B-1-22"));
  EXPECT_EQ(get("B-1-49"), "  70");
  // Other use reading 0 passes over its description.
  EXPECT_EQ(leave("B-1-27", ""), index_of("B-1-29"));
  // Tab is no forward move for the skips.
  EXPECT_EQ(leave("B-1-27", "", key::Tab), index_of("B-1-28"));
}

// The values carry over from one leave to the next. 60 + 45 = 105 keeps the block over the limit
// through the middle steps, until 5 in place of 45 brings it to 65 and releases it.
TEST_F(Neighborhood, LandUseOverAHundredWarnsAndHoldsTheCursorInTheBlock) {
  put("B-1-20", "60");
  EXPECT_EQ(leave("B-1-21", "45"), index_of("B-1-22"));
  EXPECT_EQ(get("B-1-49"), " 105");
  EXPECT_EQ(message(26), "Total Land Usage Over 100%");
  EXPECT_EQ(colour_at(24, 43), kWarning);
  // RETURN on the description, or on an other use of 0, rings and stays.
  EXPECT_EQ(leave("B-1-28", "x"), index_of("B-1-28"));
  EXPECT_EQ(leave("B-1-27", "0"), index_of("B-1-27"));
  // Up into another land-use field is allowed.
  EXPECT_EQ(leave_to("B-1-22", "", "B-1-21", key::Up), index_of("B-1-21"));
  // Back under 100 the message line is cleared.
  EXPECT_EQ(leave("B-1-21", "5"), index_of("B-1-22"));
  EXPECT_EQ(message(26), std::string(26, ' '));
}

struct RangeCase {
  const char* low;
  const char* high;
  const char* predominant;
  bool stays;
};

class Predominant : public Neighborhood, public testing::WithParamInterface<RangeCase> {};

TEST_P(Predominant, PriceRangeChecksItsPredominantValue) {
  // Both ends belong to the range: 100 and 200 pass, 99 and 250 do not. A failed check returns the
  // field's own index, which holds the cursor there.
  const auto& c = GetParam();
  put("B-1-37", c.low);
  put("B-1-38", c.high);
  const int next = leave_to("B-1-39", c.predominant, "B-1-40");
  EXPECT_EQ(next, index_of(c.stays ? "B-1-39" : "B-1-40"));
  EXPECT_EQ(message(30) == "Predominant Value Out of Range", c.stays);
}

INSTANTIATE_TEST_SUITE_P(Neighborhood, Predominant,
                         testing::Values(RangeCase{"100", "200", "250", true}, RangeCase{"100", "200", "200", false},
                                         RangeCase{"100", "200", "100", false}, RangeCase{"100", "200", "99", true},
                                         // An empty low value, or a word, is not checked.
                                         RangeCase{"", "200", "250", false}, RangeCase{"100", "abc", "250", false},
                                         // The zero text counts as 0.
                                         RangeCase{"0", "200", "0", false}));

TEST_F(Neighborhood, AgeOutOfRangeIsSaidSoAndMovesInsideTheGroupAreFree) {
  put("B-1-46", "10");
  put("B-1-47", "20");
  // 30 is outside 10 to 20 in both calls. Going up to B-1-47 is let through without a message so
  // that the range itself can be corrected; moving on to B-1-49 is held. The second call finds the
  // text unchanged and must check it all the same.
  EXPECT_EQ(leave_to("B-1-48", "30", "B-1-47", key::Up), index_of("B-1-47"));
  EXPECT_EQ(message(28), std::string(28, ' '));
  EXPECT_EQ(leave_to("B-1-48", "30", "B-1-49"), index_of("B-1-48"));
  EXPECT_EQ(message(28), "Predominant Age Out of Range");
}

TEST_F(Neighborhood, PoorRatingTurnsTheLabelToTheWarningColour) {
  const FieldRecord& head = *ref("B-2-38").record;
  // The mark is three fields behind the head B-2-38, but the label that changes colour is the
  // head's.
  put("B-2-41", "X");
  leave("B-2-37", "1 mi");  // the distance field in front of the head
  EXPECT_EQ(colour_at(head.label_row, head.label_col), kWarning);
  // Clears the colour drawn by the leave rule, so the next check proves that the page rule
  // highlights the row by itself. Its page argument counts from 0, so 1 is page 2.
  clear_screen(11);
  rules::neighborhood_rating_highlight(1, 'B');
  EXPECT_EQ(colour_at(head.label_row, head.label_col), kWarning);
  const FieldRecord& fine = *ref("B-2-1").record;
  EXPECT_NE(colour_at(fine.label_row, fine.label_col), kWarning);
  clear_screen(11);
  rules::neighborhood_exceptions_note(2, 'B');
  EXPECT_EQ(screen_text(20, 43, 37), "Note Neighborhood Analysis Exceptions");
  EXPECT_EQ(colour_at(20, 43), kWarning);
}

// A mark in B-2-2 is no exception, so the row where the note would start stays blank.
TEST_F(Neighborhood, NoExceptionNoNote) {
  put("B-2-2", "X");
  rules::neighborhood_exceptions_note(2, 'B');
  EXPECT_EQ(screen_text(20, 43, 4), "    ");
}

// Each highlight finds its own row's head from the mark: D-1-40 is two fields behind D-1-38,
// F-1-44 three behind F-1-41. The screen is cleared in between to keep the two results apart.
TEST_F(Neighborhood, ProjectAndUnitRatingsHighlightTheirRows) {
  put("D-1-40", "X");
  put("F-1-44", "X");
  rules::project_rating_highlight(0, 'D');
  const FieldRecord& quality = *ref("D-1-38").record;
  EXPECT_EQ(colour_at(quality.label_row, quality.label_col), kWarning);
  clear_screen(11);
  rules::unit_rating_highlight(0, 'F');
  const FieldRecord& appeal = *ref("F-1-41").record;
  EXPECT_EQ(colour_at(appeal.label_row, appeal.label_col), kWarning);
}

struct SkipCase {
  const char* left;
  // Field codes and texts stored before the move. An empty list leaves every field blank, which
  // for many of the rules is itself the reason to skip.
  std::vector<std::pair<const char*, const char*>> values;
  const char* go_to;  // nullptr: the proposal stands
  Key key = key::Enter;
};

class Skips : public Neighborhood, public testing::WithParamInterface<SkipCase> {};

TEST_P(Skips, ForwardMovesPassOverWhatDoesNotApply) {
  const auto& c = GetParam();
  for (const auto& [code, text] : c.values) put(code, text);
  // Comes after the values are stored, so the field counts as unchanged; the skips must follow
  // from what the fields hold, not from an edit.
  at(c.left);
  const int proposed = index_of(c.left) + 1;
  const int expected = c.go_to ? index_of(c.go_to) : proposed;
  EXPECT_EQ(rules::run_leave_rules(proposed, c.key), expected) << c.left;
}

// An X may cause a skip or prevent one: B-1-29 marked goes on to B-1-34, while D-1-1 marked keeps
// the next field and blank goes to D-1-4. E-2-1 branches on its neighbours: X in E-2-2 leads to
// E-2-4, X in E-2-3 to E-2-5, neither to E-2-6. With Tab or Shift+Tab the proposal stands.
INSTANTIATE_TEST_SUITE_P(
    Neighborhood, Skips,
    testing::Values(SkipCase{"B-1-29", {{"B-1-29", "X"}}, "B-1-34"}, SkipCase{"B-1-29", {{"B-1-30", "X"}}, nullptr},
                    SkipCase{"C-1-8", {{"C-1-8", "X"}}, "C-1-11"}, SkipCase{"C-1-11", {{"C-1-11", "X"}}, "C-1-13"},
                    SkipCase{"C-1-11", {{"C-1-11", "\x1a"}}, nullptr}, SkipCase{"D-1-1", {}, "D-1-4"},
                    SkipCase{"D-1-1", {{"D-1-1", "X"}}, nullptr}, SkipCase{"D-1-14", {}, "D-1-16"},
                    SkipCase{"E-2-1", {{"E-2-2", "X"}}, "E-2-4"}, SkipCase{"E-2-1", {{"E-2-3", "X"}}, "E-2-5"},
                    SkipCase{"E-2-1", {}, "E-2-6"}, SkipCase{"E-2-6", {}, "E-2-8"},
                    SkipCase{"E-2-6", {}, nullptr, key::Tab}, SkipCase{"F-2-10", {}, "F-2-12"},
                    SkipCase{"G-1-5", {{"G-1-5", "X"}}, "G-1-12"},
                    SkipCase{"G-1-19", {{"G-1-20", "X"}}, "G-1-23"},
                    SkipCase{"G-1-19", {{"G-1-19", "X"}, {"G-1-20", "X"}}, nullptr},
                    SkipCase{"O-1-2", {{"O-1-3", "X"}}, "O-1-6"}, SkipCase{"O-1-6", {}, "O-1-10"},
                    SkipCase{"P-1-7", {}, "P-1-17"}, SkipCase{"P-1-7", {{"P-1-8", "100"}}, nullptr},
                    SkipCase{"H-1-4", {}, "H-1-9"}, SkipCase{"H-1-8", {{"H-1-5", "X"}}, "H-1-12"},
                    SkipCase{"E-1-12", {}, "E-1-23"}, SkipCase{"E-1-12", {}, nullptr, key::ShiftTab}));

TEST_F(Neighborhood, RoomListKeysMoveByScreenPosition) {
  // Proposes the next field whatever the key, so a different result must come from the key's own
  // rule.
  const auto move = [&](const std::string& from, Key k) {
    at(from);
    return rules::run_leave_rules(index_of(from) + 1, k);
  };
  EXPECT_EQ(move("E-1-23", key::Right), index_of("E-1-24"));
  EXPECT_EQ(move("E-1-32", key::Right), index_of("E-1-23"));  // wraps to the first on the row
  EXPECT_EQ(move("E-1-23", key::Left), index_of("E-1-32"));
  // Field numbers have no fixed step between rows: down from 24 is 34, yet up from 43 is 12. That
  // is why the target has to be found by its place on the screen.
  EXPECT_EQ(move("E-1-24", key::Down), index_of("E-1-34"));
  EXPECT_EQ(move("E-1-45", key::Down), index_of("E-1-14"));   // wraps to the top
  EXPECT_EQ(move("E-1-14", key::Up), index_of("E-1-45"));     // wraps to the bottom
  EXPECT_EQ(move("E-1-43", key::Up), index_of("E-1-12"));
  EXPECT_EQ(move("E-1-30", 0x4400), index_of("E-1-54"));      // F10
  EXPECT_EQ(move("E-1-30", key::Tab), index_of("E-1-31"));
}

// Entering E-1-35 lights the label on row 11 in colour 5 and leaves rows 9 and 10 in colour 1.
// Moving on to E-1-54, outside the rows, must set row 11 back to 1.
TEST_F(Neighborhood, EnteringARoomRowHighlightsItsLabel) {
  at("E-1-12");
  rules::run_entry_rules(index_of("E-1-35"), 0);
  EXPECT_EQ(colour_at(11, 2), 5);
  EXPECT_EQ(colour_at(9, 2), 1);
  EXPECT_EQ(colour_at(10, 2), 1);
  rules::run_entry_rules(index_of("E-1-54"), 0);
  EXPECT_EQ(colour_at(11, 2), 1);
}

}  // namespace
