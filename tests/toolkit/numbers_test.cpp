/*
 * Checks the reading of numbers from text and their formatting into a fixed width, two steps tied
 * together by shared reader flags. Reading sets the flags; formatting uses k, sign and invalid and
 * must leave them cleared. The format table sets them by hand to reach each fallback, while the
 * last two tests let them pass straight from a read to the format call. The text for a zero comes
 * from the session area, so the table test fills that before it formats.
 */
#include "toolkit/numbers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "session/session.h"
#include "tests/case_name.h"

namespace {

// Zero texts by type-byte nibble: 0 "0", 1 "N/A" (after blanks), 2 blank.
void set_zero_texts() {
  const char* texts[] = {"0", "  N/A", "   "};
  for (int z = 0; z < 3; ++z) {
    // A slot takes 16 bytes, and the high nibble of the type byte selects it: type 0x10 finds its
    // text at kZeroTexts + 16.
    char* slot = reinterpret_cast<char*>(sess::session() + sess::kZeroTexts + 16 * z);
    std::memset(slot, 0, 16);
    std::strcpy(slot, texts[z]);
  }
}

struct ReadCase {
  const char* text;
  int width;
  double value;
  bool invalid, k, sign, numeric;
};

class ReadNumber : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadNumber, ValueAndFlags) {
  const ReadCase& c = GetParam();
  EXPECT_DOUBLE_EQ(read_number(c.text, c.width), c.value) << c.text;
  const ReaderFlags& f = reader_flags();
  EXPECT_EQ(f.invalid, c.invalid) << c.text;
  EXPECT_EQ(f.k, c.k) << c.text;
  EXPECT_EQ(f.sign, c.sign) << c.text;
  EXPECT_EQ(f.numeric, c.numeric) << c.text;
}

// Invalid and numeric are separate answers: "$1250" and "N/A" are valid but not numeric, and an
// empty text is numeric with value 0. Reading stops at the first character that does not fit, so
// "1,250" gives 1. With width 3, "12 x" is valid because the x is out of reach, but it still does
// not count as numeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNumber,
    testing::Values(ReadCase{"12.6K", 6, 12600, false, true, false, true},
                    ReadCase{"12.6k", 6, 12600, false, true, false, true},
                    ReadCase{"-.5", 6, -0.5, false, false, true, true},
                    ReadCase{".25", 6, 0.25, false, false, false, true},
                    ReadCase{"1,250", 8, 1, true, false, false, false},
                    ReadCase{"  +42  ", 7, 42, false, false, true, true},
                    ReadCase{"$1250", 8, 1250, false, false, false, false},
                    ReadCase{"12 x", 4, 12, true, false, false, false},
                    ReadCase{"12 x", 3, 12, false, false, false, false},  // x beyond the width
                    ReadCase{"N/A", 3, 0, false, false, false, false},
                    ReadCase{"", 5, 0, false, false, false, true},
                    ReadCase{"-3.5K", 6, -3500, false, true, true, true},
                    ReadCase{"1234567.891", 12, 1234567.891, false, false, false, true}));

struct FormatCase {
  const char* name;
  double value;
  int width;
  // The high nibble of format is the decimals code: 2 gives two decimals, 9 turns 1234 into 1230
  // and 10 turns it into 1200. The high nibble of type picks the zero text.
  std::uint8_t format, type;
  bool k, sign, invalid;  // reader flags going in
  const char* text;
  bool too_wide;
};

class FormatNumber : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumber, Text) {
  const FormatCase& c = GetParam();
  set_zero_texts();
  clear_reader_flags();
  ReaderFlags& f = reader_flags();
  f.k = c.k;
  f.sign = c.sign;
  f.invalid = c.invalid;
  char dest[64];
  // With the buffer full of marks, a leftover zero cannot stand in for a terminator that was not
  // written.
  std::memset(dest, '#', sizeof dest);
  format_number(c.value, dest, c.width, c.format, c.type);
  EXPECT_STREQ(dest, c.text) << c.name;
  // f refers to the shared flags, so it now shows what the call left there. Flags that stayed set
  // would change how the next number is formatted.
  EXPECT_EQ(f.too_wide, c.too_wide) << c.name;
  EXPECT_FALSE(f.k || f.sign || f.invalid) << c.name << ": reader flags left set";
}

// Width is won back in steps. 123456.78 takes nine characters with two decimals, so width 8 drops
// one decimal, width 6 drops both, width 4 goes to 123K and width 3 gets asterisks. A plus sign
// may be dropped, as for 999 in width 3, but a minus may not, since the number would then read as
// positive. So -1500 fits width 3 as -2K, while -15000 would need four characters for -15K and
// becomes asterisks.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatNumber,
    testing::Values(
        FormatCase{"K thousands", 12600, 6, 0x00, 0x00, true, false, false, "   13K", false},
        FormatCase{"zero as 0.00", 0, 6, 0x20, 0x00, false, false, false, "  0.00", false},
        FormatCase{"zero as N/A", 0, 6, 0x20, 0x10, false, false, false, "   N/A", false},
        FormatCase{"negative zero as 0", -0.0, 6, 0x00, 0x00, false, false, false, "     0", false},
        FormatCase{"negative zero rounded", -0.0, 6, 0xA0, 0x00, false, false, false, "     0",
                   false},
        FormatCase{"zero blank", 0, 6, 0x20, 0x20, false, false, false, "", false},
        FormatCase{"zero unpadded when invalid", 0, 6, 0x20, 0x10, false, false, true, "N/A",
                   false},
        FormatCase{"width 8 drops a decimal", 123456.78, 8, 0x20, 0, false, false, false,
                   "123456.8", false},
        FormatCase{"width 6 drops both", 123456.78, 6, 0x20, 0, false, false, false, "123457",
                   false},
        FormatCase{"width 4 goes to K", 123456.78, 4, 0x20, 0, false, false, false, "123K",
                   false},
        FormatCase{"width 3 asterisks", 123456.78, 3, 0x20, 0, false, false, false, "***", true},
        FormatCase{"plain fits", 1234.5, 8, 0x20, 0, false, false, false, " 1234.50", false},
        FormatCase{"invalid: no padding", 12, 6, 0x00, 0, false, false, true, "12", false},
        FormatCase{"decimals code 10", 1234, 6, 0xA0, 0, false, false, false, "  1200", false},
        FormatCase{"decimals code 9", 1234, 6, 0x90, 0, false, false, false, "  1230", false},
        FormatCase{"decimals code 11 with K", 12600, 6, 0xB0, 0, true, false, false, "   13K",
                   false},
        FormatCase{"signed fits", 25, 5, 0x00, 0, false, true, false, "  +25", false},
        FormatCase{"signed one too wide loses +", 999, 3, 0x00, 0, false, true, false, "999",
                   false},
        FormatCase{"signed two too wide", 999, 2, 0x00, 0, false, true, false, "**", true},
        FormatCase{"negative one too wide keeps its minus", -999, 3, 0x00, 0, false, true, false,
                   "***", true},
        FormatCase{"negative K one too wide", -12600, 3, 0x00, 0, true, true, false, "***",
                   true},
        FormatCase{"signed K one too wide", 12600, 3, 0x00, 0, true, true, false, "13K", false},
        FormatCase{"signed goes to K", 9999, 3, 0x00, 0, false, true, false, "10K", false},
        FormatCase{"negative fits", -999, 4, 0x00, 0, false, true, false, "-999", false},
        FormatCase{"unsigned negative too wide", -15000, 3, 0x00, 0, false, false, false, "***",
                   true},
        FormatCase{"unsigned negative to K", -1500, 3, 0x00, 0, false, false, false, "-2K",
                   false}),
    test_names::CaseName{});

TEST(FormatNumber, ReadThenFormatTwelvePointSixK) {
  set_zero_texts();
  // The K read here stays in the flags. Without it the value would print as 12600, which fits in
  // six characters.
  const double v = read_number("12.6K", 6);
  char dest[16];
  format_number(v, dest, 6, 0x00, 0x00);
  EXPECT_STREQ(dest, "   13K");
}

TEST(FormatNumber, ReadSignedThenFormat) {
  char dest[16];
  // The read is an argument, so it finishes and sets the sign flag before format_number starts.
  // The plus then gives way to the width; the minus in the second call does not.
  format_number(read_number("+999", 4), dest, 3, 0x00, 0x00);
  EXPECT_STREQ(dest, "999");
  format_number(read_number("-999", 4), dest, 3, 0x00, 0x00);
  EXPECT_STREQ(dest, "***");
}

}  // namespace
