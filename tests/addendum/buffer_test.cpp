// Edits of the edit buffer, the 998-character limits and the date text.
#include "text/buffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using namespace text;

// Runs the edit calls on a fixed array that holds a NUL-terminated text, then compares the text
// left behind. Each test builds its own Buffer, passes p() to the call for a change in place, and
// reads the result through str(), which stops at the first NUL. Word deletion and date text are
// driven by tables of cases.
struct Buffer {
  std::array<char, kBufferBytes> b{};
  // Copies the NUL as well, so s.size() + 1 must not exceed kBufferBytes.
  explicit Buffer(const std::string& s) { std::memcpy(b.data(), s.c_str(), s.size() + 1); }
  char* p() { return b.data(); }
  std::string str() const { return b.data(); }
};

TEST(EditBuffer, InsertOvertypeAndDeletes) {
  Buffer t("abc");
  EXPECT_TRUE(insert_char(t.p(), 1, 'X'));
  EXPECT_EQ(t.str(), "aXbc");
  EXPECT_TRUE(overtype_char(t.p(), 0, 'Y'));
  EXPECT_EQ(t.str(), "YXbc");
  EXPECT_TRUE(overtype_char(t.p(), 4, 'Z'));  // at the end it inserts
  EXPECT_EQ(t.str(), "YXbcZ");
  EXPECT_TRUE(delete_at(t.p(), 1));
  EXPECT_EQ(t.str(), "YbcZ");
  EXPECT_FALSE(delete_at(t.p(), 4));  // at the end: nothing
  EXPECT_TRUE(delete_before(t.p(), 4));
  EXPECT_EQ(t.str(), "Ybc");
  EXPECT_FALSE(delete_before(t.p(), 0));
  EXPECT_EQ(t.str(), "Ybc");
}

struct WordCase {
  const char* text;
  int at;
  const char* after;
};
class DeleteWord : public testing::TestWithParam<WordCase> {};
TEST_P(DeleteWord, RemovesTheWordThenTheBlanks) {
  Buffer t(GetParam().text);
  delete_word(t.p(), GetParam().at);
  EXPECT_EQ(t.str(), GetParam().after);
}
// Position 5 is the 'w' of "two": "wo" and the blank after it go, so the 't' left over meets
// "three". Position 3 of "abc" is its end, where nothing changes.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteWord,
                         testing::Values(WordCase{"one two three", 4, "one three"},
                                         WordCase{"one two three", 5, "one tthree"},
                                         WordCase{"one   two", 3, "onetwo"},  // at a blank: the blanks only
                                         WordCase{"one two", 4, "one "},
                                         WordCase{"word", 0, ""}, WordCase{"abc", 3, "abc"}));

TEST(EditBuffer, InsertIntoFullTextDropsItsLastCharacter) {
  std::string s(kMaxLength, 'a');
  s.back() = 'z';
  Buffer t(s);
  EXPECT_TRUE(insert_char(t.p(), 0, 'X'));
  EXPECT_EQ(text_length(t.p()), kMaxLength);
  EXPECT_EQ(t.str().front(), 'X');
  EXPECT_EQ(t.str().back(), 'a');  // the 'z' went
}

// Index 998 is the end of a full text, so there is no place left to insert. With 997 characters,
// index 997 is still free and the text becomes full.
TEST(EditBuffer, InsertAbove997IsRefused) {
  Buffer t(std::string(kMaxLength, 'a'));
  EXPECT_FALSE(insert_char(t.p(), 998, 'X'));
  EXPECT_EQ(t.str(), std::string(kMaxLength, 'a'));
  Buffer u(std::string(997, 'a'));
  EXPECT_TRUE(insert_char(u.p(), 997, 'X'));  // the last place there is
  EXPECT_EQ(text_length(u.p()), kMaxLength);
  EXPECT_EQ(u.str().back(), 'X');
  EXPECT_EQ(insert_string(t.p(), 998, "12/12/24"), -1);
}

// 995 + 8 would make 1003, so the old text is first cut to 990 characters, and 990 + 8 gives 998.
// The result is the number of characters inserted.
TEST(EditBuffer, StringThatWouldOverflowCutsTheTextFirst) {
  Buffer t(std::string(995, 'a'));
  EXPECT_EQ(insert_string(t.p(), 0, "12/31/99"), kDateLength);
  EXPECT_EQ(text_length(t.p()), kMaxLength);
  EXPECT_EQ(t.str().substr(0, 8), "12/31/99");
  EXPECT_EQ(t.str().substr(8), std::string(990, 'a'));
  Buffer u("abc");
  EXPECT_EQ(insert_string(u.p(), 1, "XY"), 2);
  EXPECT_EQ(u.str(), "aXYbc");
}

struct DateCase {
  int m, d, y;
  const char* text;
};
class DateText : public testing::TestWithParam<DateCase> {};
TEST_P(DateText, MonthAndDayRightAlignedYearInTwo) {
  const auto d = format_date(GetParam().m, GetParam().d, GetParam().y);
  EXPECT_STREQ(d.data(), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Cases, DateText,
                         testing::Values(DateCase{3, 7, 2024, " 3/ 7/24"}, DateCase{12, 31, 1999, "12/31/99"},
                                         DateCase{1, 15, 2005, " 1/15/05"}, DateCase{10, 2, 2000, "10/ 2/00"}));

TEST(EditBuffer, WhiteSpaceIsTheSixCharacters) {
  for (char c : std::string(" \t\n\v\f\r")) EXPECT_TRUE(is_white(c)) << int(c);
  for (char c : std::string("a-.,_")) EXPECT_FALSE(is_white(c)) << c;
}

}  // namespace
