/*
 * Checks the toolkit's string helpers against literal inputs. Trimming runs as a table of named
 * cases, each tried on both trim and trimmed with its own set of blanks, while one-sided trimming
 * and the folding of ASCII case have tests of their own.
 */
#include "toolkit/text.h"

#include <gtest/gtest.h>

#include "tests/case_name.h"

namespace {

struct TrimCase {
  const char* name;
  std::string_view text;
  std::string_view blanks;
  std::string_view expected;
};

class Trim : public testing::TestWithParam<TrimCase> {};

TEST_P(Trim, TakesTheBlanksOffBothEnds) {
  const TrimCase& c = GetParam();
  EXPECT_EQ(trim(c.text, c.blanks), c.expected);
  EXPECT_EQ(trimmed(c.text, c.blanks), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Text, Trim,
    testing::Values(TrimCase{"both ends", "  a b \t\n", kBlanks, "a b"},
                    TrimCase{"all blanks", " \t\n ", kBlanks, ""}, TrimCase{"empty", "", kBlanks, ""},
                    TrimCase{"spaces only", " \ta\t ", " ", "\ta\t"},
                    TrimCase{"inner blanks kept", "a  b", kBlanks, "a  b"}),
    test_names::CaseName{});

TEST(Text, TrimsOneEndOnly) {
  EXPECT_EQ(trim_start("  a  "), "a  ");
  EXPECT_EQ(trim_end("  a  "), "  a");
  // trim_start stops at the \r, which its set lacks. trim_end's set holds \r, yet the leading one
  // stays because that call works from the other end.
  EXPECT_EQ(trim_end(trim_start(" \ra\r \t", " \t"), " \t\r"), "\ra");
}

TEST(Text, FoldsAsciiLettersOnly) {
  EXPECT_EQ(upper("Main St. 12\x82"), "MAIN ST. 12\x82");
  EXPECT_TRUE(equals_blind("Superior", "SUPERIOR"));
  EXPECT_TRUE(equals_blind("create", "CrEaTe"));
  EXPECT_FALSE(equals_blind("Superior", "Superio"));
  EXPECT_FALSE(equals_blind("\x82", "\x90"));  // code page 437 letters are not folded
}

}  // namespace
