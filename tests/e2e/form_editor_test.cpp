// The page editor run headless: the end-of-page question, choice groups,
// number and right-aligned fields, and the calculator.
#include <gtest/gtest.h>

#include <fstream>

#include "form_e2e.h"
#include "session/session.h"

using namespace fe;

namespace {

constexpr int kMarkAttr = 0x1F, kRoomAttr = 0x18;  // colours 7 and 6 of the test block

// ---- the end-of-page question ---------------------------------------------------

struct QuestionCase {
  const char* name;
  const char* answer;
  const char* code;  // field code shown afterwards
  const char* title;
  bool asked = false;  // the question stands afterwards
};

class EndOfPage : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(EndOfPage, DownOnTheLastStopAsksAndTheAnswerDecides) {
  const auto& c = GetParam();
  Form f;
  auto r = f.run(downs_to_end("A-1-1") + "<dump>" + c.answer + "<dump>");
  ASSERT_GE(r.screens.size(), 2u);
  const auto& asked = r.screens[0];
  EXPECT_EQ(asked.rows[24].substr(0, 21), "Are these OK <Y/N>? Y");
  EXPECT_EQ(asked.cursor_row, 24);
  EXPECT_EQ(asked.cursor_col, 20);
  const auto& after = r.screens[1];
  EXPECT_EQ(code_shown(after), c.code);
  EXPECT_EQ(trimmed(after.rows[1]), c.title);
  EXPECT_EQ(after.rows[24].rfind("Are these OK <Y/N>? Y", 0) == 0, c.asked);
}

// A-1 has 25 records up to its last stop: digit 5 gives 25 * 5 / 10 = 12, A-1-13.
INSTANTIATE_TEST_SUITE_P(
    Form, EndOfPage,
    ::testing::Values(QuestionCase{"EnterOpensTheNextPage", "<Enter>", "B-1-1", "**** NEIGHBORHOOD ****"},
                      QuestionCase{"YOpensTheNextPage", "y", "B-1-1", "**** NEIGHBORHOOD ****"},
                      QuestionCase{"NGoesToTheFirstField", "N", "A-1-1", "**** LENDER INFORMATION ****"},
                      QuestionCase{"DigitGoesHalfWayDown", "5", "A-1-13", "**** LENDER INFORMATION ****"},
                      QuestionCase{"UpEditsTheLastStop", "<Up>", "A-1-25", "**** LENDER INFORMATION ****"},
                      QuestionCase{"LetterDOpensD1", "D", "D-1-1", "**** PROJECT IMPROVEMENTS ****"},
                      // The end mark's code stands at row 0 while the question is asked.
                      QuestionCase{"OtherKeysAskAgain", "Z", "A-1-28", "**** LENDER INFORMATION ****", true},
                      QuestionCase{"F10BrowsesForward", "<F10>", "B-1-1", "**** NEIGHBORHOOD ****", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormEditor, UpFromTheFirstFieldComesBackToTheQuestionOfThePreviousPage) {
  Form f;
  auto r = f.run("<F10><Enter><Up><dump><Up><dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(trimmed(r.screens[0].rows[1]), "**** LENDER INFORMATION ****");
  EXPECT_EQ(r.screens[0].rows[24].substr(0, 21), "Are these OK <Y/N>? Y");
  EXPECT_EQ(code_shown(r.screens[1]), "A-1-25");
}

// ---- choice groups ----------------------------------------------------------------

TEST(FormEditor, ChoiceGroupDigitsShiftedDigitsAndZero) {
  Form f;
  const FieldRecord* box[3] = {&rec("B-1-1"), &rec("B-1-2"), &rec("B-1-3")};
  auto marks = [&](const e2e::Snapshot& s) {
    std::string m;
    for (auto* b : box) m += cells(s, b->value_row, b->value_col, 1);
    return m;
  };
  // B-1: 1 marks box 1 and moves on; Up comes back; @ adds box 2; 0 clears; 2 marks box 2 only.
  auto r = f.run("<F10>B<F10>N1<dump><Up>@<dump>0<dump>2<dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_GE(r.screens.size(), 4u);
  EXPECT_EQ(marks(r.screens[0]), "X__");
  EXPECT_EQ(code_shown(r.screens[0]), "B-1-4");  // the field after the group
  EXPECT_EQ(marks(r.screens[1]), "XX_");
  EXPECT_EQ(code_shown(r.screens[1]), "B-1-1");  // a shifted digit stays
  EXPECT_EQ(r.screens[1].attr(box[1]->value_row, box[1]->value_col), kMarkAttr);
  EXPECT_EQ(marks(r.screens[2]), "123");
  EXPECT_EQ(r.screens[2].attr(box[0]->value_row, box[0]->value_col), kRoomAttr);
  EXPECT_EQ(marks(r.screens[3]), "_X_");
  EXPECT_EQ(f.value("B-1-1"), "");
  EXPECT_EQ(f.value("B-1-2"), "X");
  EXPECT_EQ(f.value("B-1-3"), "");
}

TEST(FormEditor, ChoiceGroupRefusesBoxesBeyondItAndOtherKeys) {
  Form f;
  // Growth Rate (B-1-7) has four boxes: '%' names a fifth, 'q' is no answer.
  auto r = f.run("<F10>B<F10>N" + downs_to("B-1-7") + "1<Up>%<dump>q<dump>'3-<dump>");
  ASSERT_GE(r.screens.size(), 3u);
  const FieldRecord& head = rec("B-1-7");
  EXPECT_EQ(r.screens[0].bells, 1);
  EXPECT_EQ(cells(r.screens[0], head.value_row, head.value_col, 1), "X");  // unchanged
  EXPECT_EQ(r.screens[1].bells, 1);
  EXPECT_EQ(cells(r.screens[1], head.value_row, head.value_col, 1), "1");  // emptied, numbers shown
  // An apostrophe, a box number and a mark of one's own.
  const FieldRecord& third = rec("B-1-9");
  EXPECT_EQ(cells(r.screens[2], third.value_row, third.value_col, 1), "-");
  EXPECT_EQ(cells(r.screens[2], head.value_row, head.value_col, 1), "_");
}

// B-2-1 heads a group of four boxes whose head may hold typed text instead.
TEST(FormEditor, TypedTextInAGroupAndADigitThatReplacesIt) {
  Form f;
  const FieldRecord& head = rec("B-2-1");
  ASSERT_EQ(head.kind(), kGroupText);
  const FieldRecord& last = rec("B-2-4");
  const int width = last.value_col - head.value_col + 1;
  auto r = f.run("<F10>B<PgDn>NFair<Enter><dump><Up>2<dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(code_shown(r.screens[0]), "B-2-5");
  EXPECT_EQ(cells(r.screens[0], head.value_row, head.value_col, width), "Fair_________");
  EXPECT_EQ(cells(r.screens[1], head.value_row, head.value_col, width), "_   X   _   _");
  EXPECT_EQ(f.value("B-2-1"), "");
  EXPECT_EQ(f.value("B-2-2"), "X");
}

TEST(FormEditor, TypedTextInAGroupIsKept) {
  Form f;
  auto r = f.run("<F10>B<PgDn>NFair<Enter><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.value("B-2-1"), "Fair");
  EXPECT_EQ(f.value("B-2-2"), "");
}

// ---- the status word ---------------------------------------------------------------

struct StatusCase {
  std::string keys;
  const char* code;
  const char* word;
};

class StatusWord : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusWord, NamesTheFieldsKind) {
  Form f;
  auto r = f.run(GetParam().keys + "<dump>");
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(code_shown(r.screens[0]), GetParam().code);
  EXPECT_EQ(cells(r.screens[0], 24, 74, 6), GetParam().word);
  EXPECT_EQ(r.screens[0].attr(24, 74), 0x17);  // colour 1 (2 when the section holds text)
}

INSTANTIATE_TEST_SUITE_P(Form, StatusWord,
                         ::testing::Values(StatusCase{"", "A-1-1", "CHECK "},
                                           StatusCase{downs_to("A-1-4"), "A-1-4", " TEXT "},
                                           StatusCase{downs_to("A-1-14"), "A-1-14", "NUMBER"},
                                           // A comment field whose overflow is kept as addendum text.
                                           StatusCase{"<F10>B<PgDn><PgDn>N", "B-3-1", "ADDEND"}));

// ---- number and right-aligned fields ------------------------------------------------

struct ZeroTextCase {
  const char* typed;
  bool zero;  // taken as 0
};

class ZeroText : public ::testing::TestWithParam<ZeroTextCase> {};

TEST_P(ZeroText, TypedZeroTextCountsAsZero) {
  Form f;
  const FieldRecord& land = rec("H-1-14");  // a number field of zero text 2
  ASSERT_EQ(land.kind(), kNumber);
  ASSERT_EQ(land.zero_text(), 2);
  f.session_text(sess::kZeroTexts + 2 * sess::kZeroTextBytes, "N/A");
  auto r = f.run("<F10>H" + ups_to("H-1-14") + GetParam().typed + "<Enter><dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  const std::string stored = f.value("H-1-14");
  if (GetParam().zero) {
    EXPECT_EQ(trimmed(stored), "N/A");
    EXPECT_EQ(stored.size(), static_cast<std::size_t>(land.length));  // formatted to the width
    EXPECT_EQ(trimmed(cells(r.screens[0], land.value_row, land.value_col, land.length)), "N/A");
  } else {
    EXPECT_EQ(stored, GetParam().typed);  // not a number: kept as typed
  }
}

INSTANTIATE_TEST_SUITE_P(Form, ZeroText,
                         ::testing::Values(ZeroTextCase{"N/A", true}, ZeroTextCase{"n/a", true},
                                           ZeroTextCase{"N/A x", false}, ZeroTextCase{"NA", false}));

TEST(FormEditor, NumberLeftWithEnterIsFormattedWithItsDecimals) {
  Form f;
  const FieldRecord& taxes = rec("A-1-14");  // two decimals
  auto r = f.run(downs_to("A-1-14") + "1234.5<Enter><dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(trimmed(f.value("A-1-14")), "1234.50");
  EXPECT_EQ(trimmed(cells(r.screens[0], taxes.value_row, taxes.value_col, taxes.length)), "1234.50");
}

// The Custom page, configured by 1073.FRM, holds a right-aligned field of length 10.
TEST(FormEditor, RightAlignedTextLeftWithEnterEndsAtTheFieldsEnd) {
  Form f;
  std::ofstream(f.box().c() / "APPRAISE" / "1073.FRM") << "\"Right\",10,RIGHTTEXT\n";
  const FieldRecord& x = rec("X-1-1");
  // F10 leaves the field as typed; N at the question comes back; Enter aligns.
  auto r = f.run("<F1>XABC<F10><dump>N<Enter><dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(cells(r.screens[0], x.value_row, x.value_col, 10), "ABC_______");
  EXPECT_EQ(cells(r.screens[1], x.value_row, x.value_col, 10), "       ABC");
  EXPECT_EQ(f.value("X-1-1"), "       ABC");
}

// ---- the calculator ------------------------------------------------------------------

TEST(FormEditor, CalculatorShowsARunningTotalAndF3HandsItBack) {
  Form f;
  const FieldRecord& taxes = rec("A-1-14");
  auto r = f.run(downs_to("A-1-14") + "<A-=><dump>10.25+3<Enter><dump><F3><dump><Enter><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_TRUE(r.screens[0].contains("QVT CALCULATOR"));
  EXPECT_EQ(trimmed(cells(r.screens[1], 10, 25, 10)), "13.25");
  EXPECT_FALSE(r.screens[2].contains("QVT CALCULATOR"));
  EXPECT_EQ(code_shown(r.screens[2]), "A-1-14");  // editing goes on in the field
  EXPECT_EQ(cells(r.screens[2], taxes.value_row, taxes.value_col, taxes.length), "13.25__________");
  EXPECT_EQ(trimmed(f.value("A-1-14")), "13.25");
}

struct CalcCase {
  const char* name;
  const char* before;  // typed into the field first
  const char* calc;    // typed in the calculator, with the key that leaves it
  const char* shown;   // the field's first cells afterwards
  const char* saved;   // the value after Enter, trimmed
};

class Calculator : public ::testing::TestWithParam<CalcCase> {};

TEST_P(Calculator, TheTotalGoesInOnlyWithF3) {
  const auto& c = GetParam();
  Form f;
  const FieldRecord& taxes = rec("A-1-14");
  auto r = f.run(downs_to("A-1-14") + c.before + "<A-=>" + c.calc + "<dump><Enter><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_FALSE(r.screens[0].contains("QVT CALCULATOR"));
  EXPECT_EQ(cells(r.screens[0], taxes.value_row, taxes.value_col, 5), c.shown);
  EXPECT_EQ(trimmed(f.value("A-1-14")), c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Form, Calculator,
    ::testing::Values(CalcCase{"F3AtColumnZeroReplaces", "99<Home>", "7*6<F3>", "42___", "42.00"},
                      CalcCase{"F3InTheTextInsertsAtTheCursor", "12<Left>", "5<F3>", "152__", "152.00"},
                      CalcCase{"EscLeavesTheFieldUntouched", "77", "5*5<Enter><Esc>", "77___", "77.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormEditor, CalculatorEscLeavesTheScreenAsItWas) {
  Form f;
  auto before = f.run(downs_to("A-1-14") + "77<dump>");
  auto r = f.run(downs_to("A-1-14") + "77<A-=>5*5<Enter><Esc><dump>");
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(r.screens[0].rows, before.screens[0].rows);
}

}  // namespace
