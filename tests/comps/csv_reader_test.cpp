// The CSV reader over the cases MLS exports produce, and the writer's quoting
// read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comps/csv_reader.h"
#include "comps/csv_writer.h"
#include "tests/case_name.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

// One file text and the records it must give, as fields in order. `name` becomes part of the
// test's name through CaseName, so it has to stay unique after cleaning: gtest refuses two cases
// with one name.
struct Case {
  const char* name;
  std::string text;
  Table want;
};

// The byte order mark's literals are split after \xBF because a hex escape takes every hex digit
// that follows it: "\xBFAddress" would swallow the A and both d's.
const std::vector<Case> kCases = {
    {"plain", "a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
    {"crlf", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
    {"lone_cr", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}},
    {"no_final_line_end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
    {"bom", "\xEF\xBB\xBF" "Address,Price\n", {{"Address", "Price"}}},
    {"bom_only_at_start", "a\n\xEF\xBB\xBF" "b\n", {{"a"}, {"\xEF\xBB\xBF" "b"}}},
    {"quoted_comma", "\"$245,000\",x\n", {{"$245,000", "x"}}},
    {"doubled_quote", "\"say \"\"hi\"\"\",y\n", {{"say \"hi\"", "y"}}},
    {"line_break_in_quotes_lf", "\"two\nlines\",z\nnext\n", {{"two\nlines", "z"}, {"next"}}},
    {"line_break_in_quotes_crlf", "\"two\r\nlines\"\r\nnext\r\n", {{"two\nlines"}, {"next"}}},
    {"empty_fields", ",,\n", {{"", "", ""}}},
    {"empty_quoted", "\"\",a\n", {{"", "a"}}},
    {"blank_lines_skipped", "a\n\n\r\nb\n", {{"a"}, {"b"}}},
    {"trailing_comma", "a,\n", {{"a", ""}}},
    {"blanks_kept", " a , b \n", {{" a ", " b "}}},
    {"quote_inside_unquoted", "a\"b,c\n", {{"a\"b", "c"}}},
    {"text_after_closing_quote", "\"a\"b,c\n", {{"ab", "c"}}},
    {"unterminated_quote", "\"open,\nrest", {{"open,\nrest"}}},
    {"ragged_rows", "a,b,c\n1\n", {{"a", "b", "c"}, {"1"}}},
    {"utf8_text", "caf\xC3\xA9,\xE2\x82\xAC\n", {{"caf\xC3\xA9", "\xE2\x82\xAC"}}},
    {"empty_input", "", {}},
};

class CsvCases : public ::testing::TestWithParam<Case> {};

// Compares whole tables, so a wrong record count fails as surely as a wrong field. The empty input
// must give no records, not one empty record.
TEST_P(CsvCases, ReadsAsRfc4180Says) {
  const Case& c = GetParam();
  EXPECT_EQ(comps::read_csv_table(c.text), c.want);
}

INSTANTIATE_TEST_SUITE_P(Table, CsvCases, ::testing::ValuesIn(kCases), test_names::CaseName{});

TEST(CsvReader, RecordsStartOnTheirLinesAndAnOpenQuoteIsReported) {
  std::vector<std::size_t> lines;
  auto s = comps::read_csv("h\n\"a\nb\"\nc\n\"d", [&](comps::CsvFields, std::size_t line) {
    lines.push_back(line);
    return true;
  });
  EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 4, 5}));
  EXPECT_EQ(s.records, 4u);
  EXPECT_TRUE(s.open_quote);
}

TEST(CsvReader, StopsWhenTheCallbackSaysSo) {
  int seen = 0;
  // The callback returns true for the first record and false for the second, so `c` must not be
  // delivered.
  comps::read_csv("a\nb\nc\n", [&](comps::CsvFields, std::size_t) { return ++seen < 2; });
  EXPECT_EQ(seen, 2);
}

TEST(CsvWriter, QuotesWhatNeedsItAndReadsBack) {
  std::vector<std::string> row{"plain", "a,b", "say \"x\"", "two\nlines", " padded", ""};
  std::string text = comps::csv_row(row);
  EXPECT_EQ(text, "plain,\"a,b\",\"say \"\"x\"\"\",\"two\nlines\",\" padded\",\r\n");
  // The line break in quotes is written as a bare \n and the row ends in \r\n. Reading back one
  // row shows that the two are told apart.
  EXPECT_EQ(comps::read_csv_table(text), (std::vector<std::vector<std::string>>{row}));
}

}  // namespace
