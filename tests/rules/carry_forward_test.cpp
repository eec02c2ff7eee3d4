// Carry-forward over real field values: what each source carries into the
// grid and the lender lines, the replace question under the session's
// option, room totals and the bath rule, and the summary page's guideline note.
#include <gtest/gtest.h>

#include <string>

#include "grid_fixture.h"
#include "rules/carry.h"
#include "rules/grid_market.h"

using namespace gridtest;

namespace {

// Colour number the guideline test expects on a net percent beyond its limit.
constexpr int kWarning = 9;
// Values of the session's carry option: 1 asks before an edited destination is overwritten, 2
// overwrites it, 0 keeps it, the last two without a question.
constexpr int kAsk = 1, kAlways = 2, kNever = 0;

class Carry : public GridTest {
 protected:
  // Tests start under the asking option with the remembered client address reset, so a test that
  // wants silent behaviour sets the option itself and no address is inherited from an earlier
  // test.
  void SetUp() override {
    GridTest::SetUp();
    option(kAsk);
    rules::reset_client_address();
  }
  static void option(int v) { sess::session()[sess::kCarryForward] = static_cast<std::uint8_t>(v); }
  // Ticks box `box` of a group (0 the head) and leaves the head forward.
  void tick(const std::string& head, int box, const std::string& mark = "X") {
    // The cursor is placed before the box is written, because the rules compare with the text
    // found at that moment. A mark written first would count as unchanged and carry nothing.
    at(head);
    FieldRef r = ref(head);
    FieldRecord& f = r.record[box];
    f.value[0] = mark[0];
    f.value[1] = 0;
    // The proposal is the first field past the group's last box; a proposal inside the group would
    // carry nothing.
    rules::run_leave_rules(r.index + 1 + r.record->group, key::Enter);
  }
  // Strips trailing blanks only, so the leading blanks of a right-aligned number can still be
  // checked.
  static std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

// The leading blanks of the source are dropped on the way to the grid.
TEST_F(Carry, AnEmptyDestinationIsReplacedWithoutAsking) {
  leave("A-1-9", "  Oak Park");
  EXPECT_EQ(get("I-1-2"), "Oak Park");
  EXPECT_EQ(pushed_count(), 0);
}

// At the second leave I-1-2 still holds Oak Park, the source's previous text, so it counts as
// carried rather than edited. No key is queued, although the option is to ask.
TEST_F(Carry, TheOldCarriedValueIsReplacedWithoutAsking) {
  leave("A-1-9", "Oak Park");
  leave("A-1-9", "Elm Court");
  EXPECT_EQ(get("I-1-2"), "Elm Court");
}

// The text is in place before the cursor arrives, so leaving finds no change and the destination
// stays empty.
TEST_F(Carry, LeavingUnchangedCarriesNothing) {
  put("A-1-9", "Oak Park");
  at("A-1-9");
  rules::run_leave_rules(ref("A-1-9").index + 1, key::Enter);
  EXPECT_EQ(get("I-1-2"), "");
}

// Typed matches neither the old nor the new source text, which makes the destination edited and
// brings up the question. Answers are taken in either case: n keeps the text, Y replaces it.
TEST_F(Carry, AnEditedDestinationAsksUnderOptionOne) {
  leave("A-1-9", "Oak Park");
  put("I-1-2", "Typed");
  // Answers have to be queued before the leave, since the question reads its key while the leave
  // rules run.
  push_key('n');
  leave("A-1-9", "Elm Court");
  EXPECT_EQ(get("I-1-2"), "Typed");
  EXPECT_EQ(pushed_count(), 0);  // the question read the key
  push_key('x');                 // any other key rings and asks again
  push_key('Y');
  leave("A-1-9", "Ash Row");
  EXPECT_EQ(get("I-1-2"), "Ash Row");
}

// After the first refusal the source holds Elm Court and the grid still Typed, so the destination
// remains edited and only option 2 lets Ash Row through.
TEST_F(Carry, OptionTwoReplacesAndOtherOptionsKeepSilently) {
  leave("A-1-9", "Oak Park");
  put("I-1-2", "Typed");
  option(kNever);
  leave("A-1-9", "Elm Court");
  EXPECT_EQ(get("I-1-2"), "Typed");
  option(kAlways);
  leave("A-1-9", "Ash Row");
  EXPECT_EQ(get("I-1-2"), "Ash Row");
}

TEST_F(Carry, TheQuestionWindowShowsBothTextsAndTheDestination) {
  // Drawn while it waits: the key arrives after the window is up.
  push_key('N');
  // The result is the answer itself: N gives false and Y gives true.
  EXPECT_FALSE(rules::ask_replace("New", "Old", 13, "I-1-2", "*** Market Data Analysis (FNMA 1073) ***",
                                  "*** Project Name ***"));
  push_key('Y');
  EXPECT_TRUE(rules::ask_replace("New", "Old", 13, "I-1-2", "T", "L"));
}

// I-1-1 is joined from both fields, so leaving either one rebuilds it. Trailing blanks of the
// address go before the dash is added: 101 Main St-12B has 15 characters and loses its last two.
TEST_F(Carry, AddressAndUnitNumber) {
  put("A-1-7", "12B");
  leave("A-1-8", "101 Main St   ");
  EXPECT_EQ(get("I-1-1"), "101 Main St-1");  // cut to the field's 13 characters
  leave("A-1-7", "4");
  EXPECT_EQ(get("I-1-1"), "101 Main St-4");
  // The unit number 4 is still in A-1-7, but without an address it is not carried alone.
  leave("A-1-8", "");  // no address, no dash
  EXPECT_EQ(get("I-1-1"), "");
}

// Box 0 reads Good, box 1 Average and box 2 Fair in the rating groups. I-1-7 joins two sources
// with a slash, and leaving either one rebuilds it; Suburban/Prime has 14 characters and is cut to
// 13.
TEST_F(Carry, RatingsAndLocation) {
  tick("D-1-38", 2);
  EXPECT_EQ(get("I-1-10"), "Fair");
  tick("B-1-1", 1);  // Suburban
  EXPECT_EQ(get("I-1-7"), "Suburban");
  tick("D-1-18", 0);  // Good
  EXPECT_EQ(get("I-1-7"), "Suburban/Good");
  leave("D-1-18", "Prime");  // a word in the head is carried as typed
  EXPECT_EQ(get("I-1-7"), "Suburban/Prim");
  tick("F-1-5", 1);
  EXPECT_EQ(get("I-2-1"), "Average");
}

TEST_F(Carry, MovingInsideTheGroupCarriesNothing) {
  at("D-1-38");
  put("D-1-41", "X");
  // The proposal is the head's own index, so the cursor has not left the group and the new mark in
  // D-1-41 waits.
  rules::run_leave_rules(ref("D-1-38").index, key::Enter);
  EXPECT_EQ(get("I-1-10"), "");
}

// The rating is appended to the text passed in. Into an empty text it goes as the full word; after
// existing text it follows a slash in its short form, so a second Average becomes Avg. A word in
// the head is trimmed and used as it is.
TEST(RatingText, GroupsAndWords) {
  std::string out;
  rules::rating_text(out, "", "X", "", "");
  EXPECT_EQ(out, "Average");
  rules::rating_text(out, "", "X", "", "");
  EXPECT_EQ(out, "Average/Avg.");
  std::string two;
  rules::rating_text(two, "X", "", "", "X");  // two marks: nothing
  EXPECT_EQ(two, "");
  rules::rating_text(two, "  Superior  ", "", "", "");
  EXPECT_EQ(two, "Superior");
}

// The first four marked fields yield three words, which fill I-2-12. The next word, from E-2-33,
// therefore opens I-2-13.
TEST_F(Carry, KitchenEquipmentThreeToALine) {
  put("E-2-24", "X");
  put("E-2-25", "X");
  put("E-2-30", "X");
  leave("E-2-31", "p");
  EXPECT_EQ(get("I-2-12"), "Ref R/O Dsp");
  EXPECT_EQ(get("I-2-13"), "");
  leave("E-2-33", "X");
  EXPECT_EQ(get("I-2-13"), "Cmp");
}

TEST_F(Carry, SmallFactsIntoTheGrid) {
  tick("A-1-16", 1);
  EXPECT_EQ(get("I-2-9"), "Leasehold");
  tick("E-2-37", 0);
  EXPECT_EQ(get("I-2-2"), "Central Air");
  leave("D-2-21", "1.5");
  EXPECT_EQ(get("I-2-4"), "1.5 Sp/Unt");
  leave("D-2-21", "2");
  EXPECT_EQ(get("I-2-4"), "2 Spaces/Unit");
  leave("G-1-1", "150");
  EXPECT_EQ(get("I-2-8"), "$150");
  leave("E-1-6", "50");
  EXPECT_EQ(get("I-1-19"), "50% Finished");
  leave("E-1-6", "0");
  EXPECT_EQ(get("I-1-19"), "Unfinished");
  leave("E-1-7", "800");
  EXPECT_EQ(get("I-1-18"), "800 Sq.Ft.");
}

TEST_F(Carry, ClientNameAndAddressBecomeTheLender) {
  leave("Q-1-3", "  First Bank  ");
  EXPECT_EQ(get("A-1-20"), "First Bank");
  // The address carries when the cursor leaves the three lines.
  at("Q-1-3");
  // Entering the address lines notes the joined address as it stands. That is the old value A-1-21
  // is compared with when the cursor leaves them.
  rules::run_entry_rules(ref("Q-1-4").index, 0);
  leave("Q-1-4", "1 Main St");
  EXPECT_EQ(get("A-1-21"), "");
  leave("Q-1-5", "Suite 2");
  // The proposal Q-1-7 lies outside the three lines, so the join happens here: a comma after the
  // first line, a blank before the third.
  leave("Q-1-6", "Springfield", key::Enter, ref("Q-1-7").index);
  EXPECT_EQ(get("A-1-21"), "1 Main St, Suite 2 Springfield");
  // Next visit: A-1-21 equals the joined address, so a change replaces it silently.
  option(kNever);
  at("Q-1-6");
  rules::run_entry_rules(ref("Q-1-6").index, 0);
  leave("Q-1-6", "Shelbyville", key::Enter, ref("Q-1-7").index);
  EXPECT_EQ(get("A-1-21"), "1 Main St, Suite 2 Shelbyville");
  // A lender's address typed by hand is kept under the option.
  put("A-1-21", "PO Box 9");
  // The noted address now ends in Shelbyville while A-1-21 holds PO Box 9, so it counts as edited
  // and option 0 keeps it.
  rules::run_entry_rules(ref("Q-1-6").index, 0);
  leave("Q-1-6", "Ogdenville", key::Enter, ref("Q-1-7").index);
  EXPECT_EQ(get("A-1-21"), "PO Box 9");
}

// Only the last leave runs the rules; the other rooms are just put in place. Rooms are 1 + 1 + 1 +
// 2 = 5, and the two baths of 1.5 give 2.5+. A total typed over by hand is carried in turn,
// right-aligned like the counted one.
TEST_F(Carry, RoomTotalsFeedTheGrid) {
  put("E-1-24", "1");
  put("E-1-25", "1");
  put("E-1-26", "1");
  put("E-1-27", "2");
  put("E-1-13", "1");  // the basement does not count
  put("E-1-28", "1.5");
  leave("E-1-38", "1.5");
  EXPECT_EQ(trimmed(get("E-1-54")), "   5");
  EXPECT_EQ(get("E-1-55"), "  2");
  EXPECT_EQ(get("E-1-56"), "2.5+");
  EXPECT_EQ(get("I-1-13"), "   5");
  EXPECT_EQ(get("I-1-15"), "2.5+");
  leave("E-1-54", "7");
  EXPECT_EQ(get("I-1-13"), "   7");
}

// Up to three bath entries and the total expected from them, right-aligned in four characters.
struct BathCase {
  const char *a, *b, *c, *total;
};
class Baths : public testing::TestWithParam<BathCase> {};
TEST_P(Baths, FractionsCountAsQuarterHalfAndThreeQuarterBaths) {
  const auto& p = GetParam();
  EXPECT_EQ(rules::bath_total(p.a, p.b, p.c, 4), p.total) << p.a << " " << p.b << " " << p.c;
}
// Fractions are not simply summed. Two quarters still show .25, while two halves, or a half and a
// quarter, show .5+. A lone 1.75 keeps its fraction, but beside another fraction each .75 counts
// as a full bath: 1.75 and 1.25 give 1 + 1 + 1 and a quarter, 3.25. A plus already typed is kept.
INSTANTIATE_TEST_SUITE_P(Carry, Baths,
                         testing::Values(BathCase{"1", "1", "", "   2"}, BathCase{"1.5", "", "", " 1.5"},
                                         BathCase{"1.5", "1.25", "", "2.5+"}, BathCase{"1.5", "1.5", "", "2.5+"},
                                         BathCase{"1.75", "", "", "1.75"}, BathCase{"1.75", "1.75", "", "   4"},
                                         BathCase{"1.75", "1.25", "", "3.25"},
                                         BathCase{"1.75", "1.25", "1.25", "4.25"}, BathCase{"0.25", "0.25", "", "0.25"}, BathCase{"1.25", "1.25", "", "2.25"}, BathCase{"1", "0.5", "0.5", "1.5+"}, BathCase{"2.25", "", "", "2.25"},
                                         BathCase{"1+", "", "", "  1+"},
                                         BathCase{"", "", "", "   0"}));

// Adjustments of 8,000 and 9,000 on 100,000 make 17 percent, over the limit of 15 but under 25,
// and each line alone stays under 10.
TEST_F(Carry, GuidelineNoteShowsTheNetPercentBeyondTheLimit) {
  limits(25, 15, 10);
  put("J-1-23", "100000");
  put("J-1-27", "8000");
  put("J-1-29", "9000");
  at("J-1-29");
  // The amounts were put before the cursor arrived, so nothing counts as changed; the
  // recalculation key is passed to have the column worked out anyway.
  rules::run_leave_rules(ref("J-1-29").index + 1, rules::grid::kRecalcKey);
  at("M-1-1");
  rules::comparables_summary(0, 'M');
  rules::guideline_note(0, 'M');
  EXPECT_EQ(screen_text(23, 22, 35), "Note Adjustments Outside Guidelines");
  EXPECT_EQ(colour_of("M-1-13"), kWarning);  // comparable 1's net percent
  EXPECT_NE(colour_of("M-1-17"), kWarning);  // comparable 2's is fine
}

// No adjustments were calculated, so nothing is flagged and the note's place stays blank.
TEST_F(Carry, NoFlagNoNote) {
  rules::guideline_note(0, 'M');
  EXPECT_EQ(screen_text(23, 22, 4), "    ");
}

}  // namespace
