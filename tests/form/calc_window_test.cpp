/*
 * Drives the pop-up calculator without a user. In most tests calculator() calls scripted_edit for
 * each entry, which notes what the window shows and hands back the next scripted text and key. The
 * fixture installs that editor together with the script pointer it depends on, and removes both
 * afterwards. A total is drawn after an entry ends, so it takes one more step to see it. The last
 * two tests use the real line editor, fed with pushed keys.
 */
#include "form/calculator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace {

std::string screen_text(int row, int col, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(cell_char(row, col + i));
  return s;
}

// Character in the low byte and attribute in the high byte, so a wrong colour counts as a
// difference too.
std::vector<std::uint16_t> whole_screen() {
  std::vector<std::uint16_t> cells;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      cells.push_back(static_cast<std::uint16_t>(cell_char(r, c) | cell_attr(r, c) << 8));
  return cells;
}

// A scripted entry line: each call types one text and ends with one key, and
// records the total shown before it.
struct Step {
  const char* text;
  Key key;
};
struct Script {
  std::vector<Step> steps;
  std::size_t next = 0;
  std::vector<std::string> totals;
  std::string title, total_label;
};
// The editor's parameters have no room for a script, so it finds the running one here.
Script* script = nullptr;

Key scripted_edit(char* text, int row, int col, int width, int& index) {
  EXPECT_EQ(row, 9);
  EXPECT_EQ(col, 15);
  EXPECT_EQ(width, 50);
  script->totals.push_back(screen_text(10, 25, 10));
  script->title = screen_text(6, 33, 14);
  script->total_label = screen_text(10, 15, 7);
  // at() throws if the window asks for more entries than the test scripted.
  const Step& s = script->steps.at(script->next++);
  std::strcpy(text, s.text);
  index = static_cast<int>(std::strlen(text));
  return s.key;
}

class CalcWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_pushed();
    set_calculator_editor(scripted_edit);
    script = &run;
    std::memset(line, 0, sizeof line);
  }
  void TearDown() override {
    // Null brings back the built-in editor.
    set_calculator_editor(nullptr);
    script = nullptr;
  }
  void play(std::vector<Step> steps) {
    // A fresh Script also resets the step index and the recorded totals, so one test can play
    // several scripts.
    run = Script{};
    run.steps = std::move(steps);
  }

  Script run;
  char line[1000];
};

TEST_F(CalcWindow, ReturnShowsTotalWithTypedDecimals) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // The total shows as many decimals as the most precise number typed: 1/3 has none and shows 0,
  // while 1.000/3 shows 0.333.
  const Case cases[] = {
      {"10.25+3", "     13.25"},
      {"1/3", "         0"},
      {"1.000/3", "     0.333"},
      {"((120+150)/2)x200", "     27000"},
      {"1.123456789x1", "1.12345679"},  // at most 8 decimals
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Enter computes; the Esc step is there to record the total and leave. Esc returns 0 and must
    // leave line and cursor as they were.
    play({{c.text, key::Enter}, {c.text, key::Esc}});
    std::strcpy(line, "keep");
    int cursor = 2;
    EXPECT_EQ(calculator(line, cursor), 0);
    ASSERT_EQ(run.totals.size(), 2u);
    EXPECT_EQ(run.totals[1], c.shown);
    EXPECT_STREQ(line, "keep");
    EXPECT_EQ(cursor, 2);
  }
}

TEST_F(CalcWindow, DrawsTheWindowAndRestoresTheScreen) {
  clear_screen(11);
  // This text lies inside the window area, so it reappears only if the screen is restored.
  write_text(8, 20, "underneath", 7);
  const auto before = whole_screen();
  play({{"", key::Esc}});
  int cursor = 0;
  EXPECT_EQ(calculator(line, cursor), 0);
  EXPECT_EQ(run.title, "QVT CALCULATOR");
  EXPECT_EQ(run.total_label, "TOTAL =");
  EXPECT_EQ(whole_screen(), before);
}

TEST_F(CalcWindow, F3InsertsAtTheCursor) {
  // The cursor stands before the c, and ends up just behind the inserted 6.
  std::strcpy(line, "ab cd");
  int cursor = 3;
  play({{"2x3", key::F3}});
  EXPECT_EQ(calculator(line, cursor), 1);
  EXPECT_STREQ(line, "ab 6cd");
  EXPECT_EQ(cursor, 4);
}

TEST_F(CalcWindow, F3AtColumnZeroReplacesTheText) {
  std::strcpy(line, "old text");
  int cursor = 0;
  play({{"2.50x3", key::F3}});
  EXPECT_EQ(calculator(line, cursor), 1);
  EXPECT_STREQ(line, "7.50");
  EXPECT_EQ(cursor, 4);
}

TEST_F(CalcWindow, OtherKeysOnlyRecompute) {
  play({{"1+1", key::Tab}, {"1+2", key::PgDn}, {"1+3", key::Esc}});
  int cursor = 0;
  EXPECT_EQ(calculator(line, cursor), 0);
  // The first total is the one drawn before any entry, so the results start at index 1.
  ASSERT_EQ(run.totals.size(), 3u);
  EXPECT_EQ(run.totals[1], "         2");
  EXPECT_EQ(run.totals[2], "         3");
}

TEST_F(CalcWindow, RunCalculatorCutsToTheFieldLength) {
  std::strcpy(line, "12345");
  int cursor = 5;
  play({{"100x100", key::F3}});
  // Inserting 10000 at the end makes 10 characters; the limit of 7 keeps "1234510" and pulls the
  // cursor back from 10 to 7.
  EXPECT_EQ(run_calculator(line, cursor, 7), 1);
  EXPECT_STREQ(line, "1234510");
  EXPECT_EQ(cursor, 7);
}

TEST_F(CalcWindow, InsertNeverOverrunsTheWorkLine) {
  // The buffer holds 999 characters and a terminator, so 997 leave room for two: only "12" of the
  // result goes in.
  std::memset(line, 'a', 997);
  line[997] = '\0';
  int cursor = 500;
  play({{"123456", key::F3}});
  EXPECT_EQ(calculator(line, cursor), 1);
  EXPECT_EQ(std::strlen(line), 999u);
  EXPECT_EQ(std::string(line + 500, 2), "12");
  EXPECT_EQ(cursor, 502);
}

TEST(CalcLineEdit, PlainEditorTypesAndEndsOnEnter) {
  clear_pushed();
  // Insert mode lets the + go between 1 and 2. Then 3 is typed at the end, erased and replaced by
  // 4; underscores fill the unused field.
  sess::session()[sess::kInsertMode] = 1;
  const Key keys[] = {'1', '2', key::Left, '+', key::End, '3', key::BS, '4', key::Enter, 0};
  push_keys(keys);
  char text[1000] = "";
  int index = 0;
  EXPECT_EQ(plain_line_edit(text, 9, 15, 50, index), key::Enter);
  EXPECT_STREQ(text, "1+24");
  EXPECT_EQ(screen_text(9, 15, 6), "1+24__");
}

TEST(CalcLineEdit, BuiltInEditorDrivesTheWindow) {
  clear_pushed();
  set_calculator_editor(nullptr);
  // Enter computes 42 and keeps the window open; F3 then puts it in the line.
  const Key keys[] = {'6', 'x', '7', key::Enter, key::F3, 0};
  push_keys(keys);
  char line[1000] = "";
  int cursor = 0;
  EXPECT_EQ(calculator(line, cursor), 1);
  EXPECT_STREQ(line, "42");
}

}  // namespace
