/*
 * Checks calc_expr, which evaluates arithmetic typed as free text, by calling it directly on
 * strings. Malformed input gives 0 with no separate error signal, so an expected 0 here can mean
 * an error as well as a real result. The two counters describe the latest call and must be read
 * before the next one. After the table of cases, the remaining tests pin the limits on nesting,
 * number length and text length.
 */
#include "form/calc_expr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* text;
  double value;
  int numbers = -1;  // -1: not checked
  int times = -1;
};

// The letter x multiplies just as * does, but only the letter raises the times count. Words such
// as "ft" and the signs $ and % are passed over, K means thousands, and a comma ends the reading,
// so "$1,250" is 1.
const Case kCases[] = {
    {"((120+150)/2)x200", 27000, 4, 1},
    {"120 X 200", 24000, 2, 1},
    {"120*200", 24000, 2, 0},
    {"120x200", 24000, 2, 1},
    {"5--3", 8},
    {"5---3", 0},
    {"-(-5)", 5},
    {"-2*-3", 6},
    {"+5", 0},
    {"2.5K", 2500, 1, 0},
    {"2.5k", 2500},
    {"$1,250", 1, 1, 0},
    {"1.2.3", 0, 2, 0},
    {".", 0},
    {".5", 0.5},
    {"7/0", 0},
    {"7/(3-3)", 0},
    {"7/2", 3.5},
    {"12 ft x 10 ft", 120, 2, 1},
    {"EXTRA 5", 0, 0, 1},  // stops at the X: the 5 is never read
    {"extra 5", 0},
    {"", 0, 0, 0},
    {"   ", 0, 0, 0},
    {"(12+14)/2x11", 143},
    {"10-2-3", 5},          // left-associative
    {"100/10/5", 2},
    {"2+3*4", 14},          // times binds tighter
    {"(2+3)*4", 20},
    {"125K", 125000},
    {"25%", 25},
    {"3 4", 0},             // two numbers in a row
    {"(1", 0},
    {"1)", 0},
    {"()", 0},
    {"-", 0},
    {"1+", 0},
    {"10.25+3", 13.25},
    {"-0", 0},
};

TEST(CalcExpr, TableOfCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(calc_expr(c.text), c.value);
    if (c.numbers >= 0) {
      EXPECT_EQ(calc_number_count(), c.numbers);
    }
    if (c.times >= 0) {
      EXPECT_EQ(calc_times_count(), c.times);
    }
  }
}

std::string nested(int depth, const char* inner) {
  return std::string(static_cast<std::size_t>(depth), '(') + inner +
         std::string(static_cast<std::size_t>(depth), ')');
}

// The limit is 18 entries: 17 parentheses plus the number fit, 18 plus the number do not.
TEST(CalcExpr, StackHoldsSeventeenParentheses) {
  EXPECT_DOUBLE_EQ(calc_expr(nested(17, "42").c_str()), 42);
  EXPECT_DOUBLE_EQ(calc_expr(nested(18, "42").c_str()), 0);
  // Pending operands and operators count against the same limit: each
  // "1+(" holds three entries: five levels peak at 1 + 15 + 2 = 18 entries,
  // six at 21.
  std::string chain = "1";
  // Five rounds nest six ones, hence 6. One more round would add up to 7 but overflows to 0.
  for (int i = 0; i < 5; ++i) chain = "1+(" + chain + ")";
  EXPECT_DOUBLE_EQ(calc_expr(chain.c_str()), 6);
  chain = "1+(" + chain + ")";
  EXPECT_DOUBLE_EQ(calc_expr(chain.c_str()), 0);
}

TEST(CalcExpr, LeavesTheTextAlone) {
  char text[] = "120x200";
  EXPECT_DOUBLE_EQ(calc_expr(text), 24000);
  EXPECT_STREQ(text, "120x200");
}

TEST(CalcExpr, CountersStartAfreshEachCall) {
  calc_expr("1x2x3x4");
  EXPECT_EQ(calc_number_count(), 4);
  EXPECT_EQ(calc_times_count(), 3);
  // Counts carried over from the line above would give 5 and 3 here.
  calc_expr("5");
  EXPECT_EQ(calc_number_count(), 1);
  EXPECT_EQ(calc_times_count(), 0);
}

TEST(CalcExpr, OverlongNumberIsAnError) {
  EXPECT_DOUBLE_EQ(calc_expr(std::string(79, '1').substr(0, 3).c_str()), 111);
  // Leading zeros count toward the length though not the value, so one more zero turns 7 into an
  // error.
  std::string long_zeros = std::string(78, '0') + "7";  // 79 characters: fits
  EXPECT_DOUBLE_EQ(calc_expr(long_zeros.c_str()), 7);
  EXPECT_DOUBLE_EQ(calc_expr(("0" + long_zeros).c_str()), 0);  // 80: too long
}

TEST(CalcExpr, OnlyTheFirst999CharactersCount) {
  // 996 blanks and "1+2" fill the 999 characters; reading the "+4" as well would give 7.
  std::string text = std::string(996, ' ') + "1+2" + "+4";
  EXPECT_DOUBLE_EQ(calc_expr(text.c_str()), 3);
}

}  // namespace
