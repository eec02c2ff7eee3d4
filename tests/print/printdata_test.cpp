// The print data file and the photo data file, line for line.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "form/fields.h"
#include "print/printdata.h"
#include "print/state.h"
#include "session/session.h"
#include "tests/print/print_env.h"

using namespace prt;

namespace {

// A failed ASSERT leaves this helper but not the calling test, which goes on with the field unset.
void set_field(const std::string& code, const std::string& text) {
  FieldRef r = find_field(code);
  ASSERT_TRUE(r) << code;
  // Checked before the copy, because strcpy() has no bound of its own.
  ASSERT_LE(static_cast<int>(text.size()), r.record->length) << code;
  std::strcpy(r.record->value, text.c_str());
}

// The newline after the last line starts no further entry, so the size is the number of lines
// written. A missing file gives an empty list.
std::vector<std::string> file_lines(const std::string& rel) {
  std::vector<std::string> lines;
  std::stringstream ss(ptest::read_file(rel));
  for (std::string l; std::getline(ss, l);) lines.push_back(l);
  return lines;
}

class PrintData : public ::testing::Test {
 protected:
  void SetUp() override {
    ptest::reset();
    // The value storage is allocated once and kept between tests, so the loop below empties each
    // field to remove what the previous test entered.
    if (!values_allocated()) allocate_values();
    for (int i = 0; i < kRecordCount; ++i)
      if (record_at(i).value) record_at(i).value[0] = 0;
    st().report_name = "SMITH.C73";
    // zero text 0 is "0": a zero prints with the field's decimals
    std::memset(sess::session() + sess::kZeroTexts, 0, sess::kZeroTextBytes);
    std::strcpy(reinterpret_cast<char*>(sess::session() + sess::kZeroTexts), "0");
  }
  // Counts from 1, as the print data file's lines are numbered. All lines are rebuilt on each
  // call, so a field set just before is already included.
  std::string line(int n) { return print_data_lines().at(static_cast<std::size_t>(n - 1)); }
};

TEST_F(PrintData, EveryCodeNamesAField) {
  for (const char* page : {"A-1", "I-1", "R-1", "O-1", "O-2", "P-1", "Q-1", "X-1", "V-1", "V-3"})
    EXPECT_TRUE(find_field(std::string(page) + "-1")) << page;
  EXPECT_TRUE(find_field("I-1-125"));
  EXPECT_TRUE(find_field("R-1-125"));
  EXPECT_TRUE(find_field("V-2-43"));
}

TEST_F(PrintData, EmptyReport) {
  std::vector<std::string> lines = print_data_lines();
  ASSERT_EQ(lines.size(), 195u);
  for (int n = 1; n <= 195; ++n) {
    if (n == 15 || n == 45 || n == 46)
      EXPECT_EQ(lines[n - 1], "0") << n;
    else if (n == 135)
      EXPECT_EQ(lines[n - 1], "      0.00");
    else
      EXPECT_EQ(lines[n - 1], "") << n;
  }
}

TEST_F(PrintData, LinesByNumber) {
  st().ids[kClient] = 12;
  st().ids[kAppr] = 3;
  // The largest 16-bit value, to show that an id prints unsigned and not as -1.
  st().ids[kRappr] = 65535;
  set_field("Q-1-12", "Ace Appraisals");
  set_field("P-1-22", "12-3456789");
  set_field("A-1-3", "F-1001");
  set_field("O-1-12", "125,000");
  set_field("I-1-20", "Comp one");
  set_field("I-1-88", "3/88");
  set_field("R-1-20", "Comp four");
  set_field("R-1-88", "4/88");
  set_field("O-2-1", "Ann Appraiser");
  set_field("O-2-3", "Rita Reviewer");
  set_field("P-1-1", "May 1");
  set_field("P-1-21", "computed");
  set_field("P-1-26", "J. Borrower");
  set_field("Q-1-1", "May 2");
  set_field("Q-1-11", "Unit 4B");
  set_field("Q-1-17", "555-1234");
  set_field("P-1-2", "INV-7");
  set_field("O-2-2", "cert 1");
  set_field("O-2-4", "cert 2");
  set_field("I-1-113", "first");
  set_field("I-1-125", "last");
  set_field("R-1-114", "r first");
  set_field("A-1-11", "Essex");
  set_field("X-1-1", "x1");
  set_field("X-1-20", "x20");
  // Taken once, after all fields are set; at() below looks into this copy, while line() would
  // build the lines anew.
  std::vector<std::string> l = print_data_lines();
  auto at = [&](int n) { return l.at(static_cast<std::size_t>(n - 1)); };
  EXPECT_EQ(at(1), "Ace Appraisals");
  EXPECT_EQ(at(3), "12-3456789");
  EXPECT_EQ(at(5), "F-1001");
  EXPECT_EQ(at(14), "125,000");
  EXPECT_EQ(at(15), "12");
  EXPECT_EQ(at(21), "Comp one");
  EXPECT_EQ(at(32), "3/88");
  EXPECT_EQ(at(33), "Comp four");
  EXPECT_EQ(at(44), "4/88");
  EXPECT_EQ(at(45), "3");
  EXPECT_EQ(at(46), "65535");
  EXPECT_EQ(at(47), "Ann Appraiser");
  EXPECT_EQ(at(49), "Rita Reviewer");
  EXPECT_EQ(at(51), "May 1");
  EXPECT_EQ(at(66), "computed");
  EXPECT_EQ(at(70), "J. Borrower");
  EXPECT_EQ(at(80), "May 2");
  EXPECT_EQ(at(90), "Unit 4B");
  EXPECT_EQ(at(93), "555-1234");
  EXPECT_EQ(at(124), "INV-7");
  EXPECT_EQ(at(148), "cert 1");
  EXPECT_EQ(at(149), "cert 2");
  EXPECT_EQ(at(150), "first");
  EXPECT_EQ(at(162), "last");
  // The second run starts at field 114, not 113 as on page I-1, so it is one line shorter: 163 to
  // 174, with the A-1-11 line at 175.
  EXPECT_EQ(at(163), "r first");
  EXPECT_EQ(at(175), "Essex");
  EXPECT_EQ(at(176), "x1");
  EXPECT_EQ(at(195), "x20");
}

TEST_F(PrintData, PlainLinesAreUntrimmed) {
  set_field("Q-1-13", "  Firm type  ");
  EXPECT_EQ(line(2), "  Firm type  ");
}

// The unit follows a bare comma with no blank, unlike the city and firm lines.
TEST_F(PrintData, AddressLine) {
  set_field("A-1-8", "12 Main St");
  EXPECT_EQ(line(6), "12 Main St");
  set_field("A-1-7", "4B");
  EXPECT_EQ(line(6), "12 Main St,4B");
}

TEST_F(PrintData, ClientAddressSplitsTheLendersAddress) {
  // The address is split at its comma and both halves are trimmed. While it has a comma, it wins
  // over the Q-1 fields.
  set_field("A-1-21", " 12 Oak St, Springfield ");
  set_field("Q-1-4", "5 Elm");
  set_field("Q-1-6", "Town");
  EXPECT_EQ(line(132), "12 Oak St");
  EXPECT_EQ(line(133), "Springfield");
  set_field("A-1-21", "12 Oak St");  // no comma: the letter's client address wins
  set_field("Q-1-5", "Suite 2");
  EXPECT_EQ(line(132), "5 Elm, Suite 2");
  EXPECT_EQ(line(133), "Town");
  set_field("A-1-21", "");
  set_field("Q-1-5", "");
  EXPECT_EQ(line(132), "5 Elm");
  EXPECT_EQ(line(133), "Town");
  set_field("Q-1-4", " ");
  set_field("A-1-21", "PO Box 9");
  EXPECT_EQ(line(132), "PO Box 9");
  EXPECT_EQ(line(133), "");
}

// Q-1-3 takes precedence when it holds more than blanks; otherwise A-1-20 is used. Either way the
// name is tidied, which removes the trailing comma here.
TEST_F(PrintData, ClientNameLine) {
  set_field("A-1-20", "First Bank,");
  EXPECT_EQ(line(131), "First Bank");
  set_field("Q-1-3", "  ");
  EXPECT_EQ(line(131), "First Bank");
  set_field("Q-1-3", " Second Bank ");
  EXPECT_EQ(line(131), "Second Bank");
}

TEST_F(PrintData, CityLines) {
  set_field("A-1-10", "Springfield");
  set_field("A-1-13", "12345");
  // Without a state the parts are still joined as city, ", ", state, three blanks and zip code,
  // which leaves four blanks after the comma.
  EXPECT_EQ(line(127), "Springfield,    12345");  // the comma and the blanks remain
  EXPECT_EQ(line(128), "Springfield");
  set_field("A-1-12", "IL");
  EXPECT_EQ(line(127), "Springfield, IL   12345");
  EXPECT_EQ(line(128), "Springfield, IL");
  set_field("A-1-10", "");
  // With no city the text would begin with ", "; tidying strips that and leaves the three blanks
  // inside alone.
  EXPECT_EQ(line(127), "IL   12345");
  set_field("A-1-10", "Springfield");
  set_field("A-1-13", "");
  EXPECT_EQ(line(127), "Springfield, IL");
}

TEST_F(PrintData, ValueDateWithCentury) {
  set_field("O-1-10", "June 5");
  EXPECT_EQ(line(126), "June 5");
  set_field("O-1-11", " 88");
  EXPECT_EQ(line(126), "June 5, 1988");
  EXPECT_EQ(line(13), " 88");
}

TEST_F(PrintData, FirmLines) {
  set_field("Q-1-14", "1 Main");
  set_field("Q-1-16", "Town, ST");
  set_field("Q-1-17", "555-1234");
  EXPECT_EQ(line(129), "1 Main, Town, ST");
  EXPECT_EQ(line(130), "1 Main, Town, ST   555-1234");
  EXPECT_EQ(photo_data_lines(1).at(129), "1 Main, Town, ST     555-1234");
}

TEST_F(PrintData, InvoiceTotals) {
  set_field("P-1-17", "1000.00");
  set_field("P-1-19", "50.00");
  set_field("P-1-8", "1000.00");
  set_field("P-1-10", "0.00");
  EXPECT_EQ(line(134), "");  // one amount other than 0
  // 1000.00 - 50.00 = 950.00, right-aligned in ten characters.
  EXPECT_EQ(line(135), "    950.00");
  set_field("P-1-16", "25");
  EXPECT_EQ(line(134), "1000.00");  // two: the total as stored
  // An empty deduction counts as 0, so the full 1000.00 remains.
  set_field("P-1-19", "");
  EXPECT_EQ(line(135), "   1000.00");
}

TEST_F(PrintData, PhotoDataFile) {
  set_field("Q-1-12", "Ace");
  set_field("A-1-3", "F-1");
  set_field("V-2-1", " Rear ");
  set_field("V-2-8", "cap 1.1");
  set_field("V-2-20", "cap 2.1");
  set_field("V-2-43", "cap 3.12");
  set_field("P-1-26", "Borrower");
  set_field("A-1-11", "Essex");
  set_field("O-1-12", "99,000");
  set_field("Q-1-15", "Suite 1");
  std::vector<std::string> l = photo_data_lines(2);
  ASSERT_EQ(l.size(), 135u);
  EXPECT_EQ(l[0], "Ace");
  EXPECT_EQ(l[2], "F-1");
  EXPECT_EQ(l[4], " Rear ");
  EXPECT_EQ(l[5], "cap 1.1");
  EXPECT_EQ(l[17], "cap 2.1");
  // The captions run on without a gap: field 8 is at index 5, so field 43 is at 5 + 35 = 40. That
  // is three pictures of twelve lines each.
  EXPECT_EQ(l[40], "cap 3.12");
  EXPECT_EQ(l[41], "Borrower");
  EXPECT_EQ(l[44], "Essex");
  EXPECT_EQ(l[54], "99,000");
  EXPECT_EQ(l[90], "Suite 1");
  for (int n : {56, 90, 94, 128, 131, 135}) EXPECT_EQ(l[n - 1], "") << n;
  // Page 1 takes its title from its own fields, so the one set for page 2 does not appear.
  EXPECT_EQ(photo_data_lines(1)[4], "");
}

TEST_F(PrintData, FilesAndTheirNames) {
  // The last character of the report's extension is replaced: C73 gives C7S for print data and C7!
  // for photo data.
  EXPECT_EQ(print_data_path(), "C:\\DATA\\SMITH.C7S");
  EXPECT_EQ(photo_data_path(), "C:\\DATA\\SMITH.C7!");
  ASSERT_TRUE(write_print_data());
  EXPECT_EQ(file_lines("DATA/SMITH.C7S").size(), 195u);
  ASSERT_TRUE(write_photo_data(3));
  EXPECT_EQ(file_lines("DATA/SMITH.C7!").size(), 135u);
  // Pages 1 to 3 exist; a fourth is refused.
  EXPECT_FALSE(write_photo_data(4));
  // The defaults report is kept in the defaults folder, so its data file goes there and not to
  // DATA.
  st().report_name = "Defaults.C73";
  EXPECT_EQ(print_data_path(), "C:\\DEFAULTS\\Defaults.C7S");
  ASSERT_TRUE(write_print_data());
  EXPECT_TRUE(ptest::exists("DEFAULTS/Defaults.C7S"));
}

TEST_F(PrintData, FailedWritesAreFailures) {
  st().report_name = "FULL.C73";
  // The files are written under their temporary names first: a full disk
  // fails there, and the old files stay.
  for (const char* f : {"DATA/FULL.C7S", "DATA/FULL.C7!", "DATA/FULL.C7%", "DATA/FULL.C7^"}) {
    ptest::remove_file(f);
    // /dev/full can be opened, but every write to it fails for lack of space, just like a full
    // disk.
    ASSERT_EQ(symlink("/dev/full", ptest::host(f).c_str()), 0);
  }
  EXPECT_FALSE(write_print_data());
  EXPECT_FALSE(write_photo_data(1));
  for (const char* f : {"DATA/FULL.C7S", "DATA/FULL.C7!"}) {
    std::error_code ec;
    // The final names must still be the links made above: a failed write may not replace the old
    // file.
    EXPECT_TRUE(std::filesystem::is_symlink(ptest::host(f), ec)) << f;
  }
  // a report named like a device writes to it unbuffered: each write fails at
  // once and the close itself succeeds
  st().report_name = "PRN.C73";
  setenv("DUNSK_DEV_PRN", "file:/dev/full", 1);
  EXPECT_FALSE(write_photo_data(1));
  EXPECT_FALSE(write_print_data());
  // The device setting belongs to the whole process, so it is removed before later checks and
  // tests run.
  unsetenv("DUNSK_DEV_PRN");
  st().report_name = "FULL.C73";
  for (const char* f : {"DATA/FULL.C7S", "DATA/FULL.C7!"}) ptest::remove_file(f);
  st().report_name = "NODIR.C73";
  std::memcpy(sess::session() + sess::DATPATH + 3, "\\NONE\\\0", 7);
  EXPECT_FALSE(write_print_data());
  EXPECT_FALSE(write_photo_data(1));
}

// ---- trimming and tidying ------------------------------------------------------------------

TEST(Tidy, Trim) {
  EXPECT_EQ(trimmed_copy("\t\n  abc \r\n\t "), "abc");
  // The two ends differ: a carriage return is trimmed at the end but kept at the start, where
  // blanks, tabs and newlines go.
  EXPECT_EQ(trimmed_copy("\rabc"), "\rabc");  // a leading CR stays
  EXPECT_EQ(trimmed_copy(" \t "), "");
  EXPECT_EQ(trimmed_copy(""), "");
}

struct TidyCase {
  const char* in;
  const char* out;
};
class Tidying : public ::testing::TestWithParam<TidyCase> {};
TEST_P(Tidying, Runs) {
  std::string s = GetParam().in;
  // Works in place, so the string passed in is also the result.
  tidy_line(s);
  EXPECT_EQ(s, GetParam().out);
}
// Empty items between commas disappear, and so do commas and blanks at either end. Other blanks
// stay as they are: "a ,b" is unchanged, and "a , , b" loses just its empty item and becomes "a ,
// b".
INSTANTIATE_TEST_SUITE_P(Table, Tidying,
                         ::testing::Values(TidyCase{"  , a, , b ,, ", "a, b"},
                                           TidyCase{", ST   12345", "ST   12345"},
                                           TidyCase{"city, ST   ", "city, ST"},
                                           TidyCase{"city,    12345", "city,    12345"},
                                           TidyCase{"a ,b", "a ,b"}, TidyCase{"a,,,b", "a,b"},
                                           TidyCase{"a, ,  ,x", "a,x"},
                                           TidyCase{"a , , b", "a , b"},
                                           TidyCase{", , ,", ""}, TidyCase{"", ""},
                                           TidyCase{"plain", "plain"}));

}  // namespace
