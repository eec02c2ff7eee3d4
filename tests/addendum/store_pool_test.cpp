// The line pool, the section table and the section queries.
#include <gtest/gtest.h>

#include "addendum/store.h"
#include "tests/addendum/store_fixture.h"
#include "tests/case_name.h"

namespace {

using namespace addendum;
using store_test::fill;
using store_test::Text;
using store_test::texts;

// A hex escape takes in every hex digit after it. L and R are not hex digits, but a letter from A
// to F in their place would need the literal split.
constexpr char kRulerText[] = "\xF9\xF9L\xF9\xF9R";

class Pool : public ::testing::Test {
 protected:
  // The pool is global and remembers where it last allocated, so the tests that expect index 0
  // first depend on this reset.
  void SetUp() override { reset_store(); }
};

TEST_F(Pool, SectionTableInFileOrderEndsWithAnEmptyName) {
  const char* expected[] = {"1", "B-3-1", "B-3-2", "C-2-8", "D-2-24", "D-2-25", "F-2-26",
                            "G-1-28", "H-1-19", "M-1-1", "M-1-9", "O-1-1", "2"};
  for (int s = 0; s < kSectionCount; ++s) {
    EXPECT_STREQ(kSectionNames[s], expected[s]);
    EXPECT_LE(std::strlen(kSectionNames[s]), static_cast<std::size_t>(kSectionNameBytes));
    // A section's number is its position in the table, which is also its place in the file, so
    // reordering the names would give stored text to other sections.
    EXPECT_EQ(find_section(expected[s]), s);
  }
  // The table has one entry more than kSectionCount. It marks the end and is not a section, so
  // find_section must not answer with its index.
  EXPECT_STREQ(kSectionNames[kSectionCount], "");
  EXPECT_EQ(find_section("A-1-1"), -1);
  EXPECT_EQ(find_section(""), -1);
}

TEST_F(Pool, AllocationScansOnFromTheLineAllocatedLast) {
  EXPECT_EQ(free_lines(), kPoolLines);
  // The declarators are evaluated from left to right, so a, b and c get their indices in that
  // order.
  const int a = allocate_line(), b = allocate_line(), c = allocate_line();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(free_lines(), kPoolLines - 3);
  release_line(a);
  EXPECT_EQ(free_lines(), kPoolLines - 2);
  EXPECT_EQ(allocate_line(), 3);  // not back to 0: one past the last allocated
  // A fresh line comes clean.
  EXPECT_EQ(line(3).previous, -1);
  EXPECT_EQ(line(3).next, -1);
  EXPECT_EQ(line(3).text[0], '\0');
  EXPECT_EQ(line(3).flags, 0);
  EXPECT_EQ(line(3).reserved, 0);
}

TEST_F(Pool, FullPoolAnswersMinusOneAndWrapsToReleasedLines) {
  // Checking each index also proves that a full pass hands out every line once, without gaps.
  for (int i = 0; i < kPoolLines; ++i) ASSERT_EQ(allocate_line(), i);
  EXPECT_EQ(allocate_line(), -1);
  EXPECT_EQ(free_lines(), 0);
  release_line(17);
  release_line(17);  // twice does not count twice
  EXPECT_EQ(free_lines(), 1);
  // The scan starts after the last line allocated, runs off the end of the pool and wraps round to
  // 17, the one free line.
  EXPECT_EQ(allocate_line(), 17);
  EXPECT_EQ(recount_free_lines(), 0);
}

TEST_F(Pool, AnUnlinkedFreshLineIsNotHandedOutAgain) {
  // A one-line section's head has both links -1 too; so does a line just
  // allocated: neither is free.
  fill(3, {{"x"}});
  const int head = section_head(3);
  // All other lines are used up, which takes the scan past the head. If the links alone decided
  // what is free, the head would be handed out here.
  for (int i = 0; i < kPoolLines - 1; ++i) EXPECT_NE(allocate_line(), head);
  EXPECT_EQ(allocate_line(), -1);
}

TEST_F(Pool, RecountIsTheLinesFreeAndEmpty) {
  fill(0, {{"a"}, {"b"}});
  // A linked line with empty text is still in use: 2 + 1 lines are taken, hence kPoolLines - 3.
  fill(1, {{""}});
  EXPECT_EQ(recount_free_lines(), kPoolLines - 3);
  EXPECT_EQ(free_lines(), kPoolLines - 3);
}

TEST_F(Pool, LinkingAndUnlinking) {
  fill(2, {{"a"}, {"c"}});
  const int a = section_head(2), c = line(a).next;
  const int b = allocate_line();
  set_line_text(b, "b");
  link_after(2, a, b);
  const int z = allocate_line();
  set_line_text(z, "z");
  link_before(2, a, z);  // before the head: the new head
  EXPECT_EQ(section_head(2), z);
  EXPECT_EQ(texts(2), (std::vector<std::string>{"z", "a", "b", "c"}));
  // texts() follows only the next links, so the way back is checked separately: c pointed to a
  // before b came between them.
  EXPECT_EQ(line(c).previous, b);
  // Unlinking takes the line out of the chain but does not free it, and the head moves on to the
  // next line.
  unlink_line(2, z);
  EXPECT_EQ(section_head(2), a);
  EXPECT_EQ(line(a).previous, -1);
  unlink_line(2, b);
  EXPECT_EQ(texts(2), (std::vector<std::string>{"a", "c"}));
  // z and b are no longer in the section, so release_section() cannot reach them. Without these
  // two calls the final count would be two lines short.
  release_line(z);
  release_line(b);
  EXPECT_EQ(last_line(2), c);
  release_section(2);
  EXPECT_EQ(section_head(2), -1);
  EXPECT_EQ(free_lines(), kPoolLines);
}

TEST_F(Pool, LineTextIsCutToWhatALineHolds) {
  const int i = allocate_line();
  // The text is cut without an error, and one byte of the line stays reserved for the closing
  // zero.
  set_line_text(i, std::string(200, 'x'));
  EXPECT_EQ(std::strlen(line(i).text), static_cast<std::size_t>(kLineTextBytes - 1));
}

// ---- queries ---------------------------------------------------------------------------------

struct QueryCase {
  const char* what;
  std::vector<Text> lines;
  int first_user;  // line number within the section, -1 none
  // Also a line number within the section, or -1; at() turns both numbers into pool indices for
  // the comparison.
  int default_line;
  bool content;
  int print;
};

class Queries : public ::testing::TestWithParam<QueryCase> {
 protected:
  void SetUp() override { reset_store(); }
};

// Walks n links from the head, so 0 gives the head itself. n must be below the number of lines, as
// the walk does not stop at -1.
int at(int s, int n) {
  if (n < 0) return -1;
  int i = section_head(s);
  while (n-- > 0) i = line(i).next;
  return i;
}

TEST_P(Queries, FirstUserTextDefaultLineContentAndPrintLines) {
  const QueryCase& c = GetParam();
  fill(5, c.lines);
  EXPECT_EQ(first_user_line(5), at(5, c.first_user)) << c.what;
  EXPECT_EQ(default_text_line(5), at(5, c.default_line)) << c.what;
  EXPECT_EQ(has_content(5), c.content) << c.what;
  EXPECT_EQ(print_lines(5), c.print) << c.what;
  // Counts every linked line, including the rulers and trailing empty lines that print_lines()
  // leaves out.
  EXPECT_EQ(buffer_lines(5), static_cast<int>(c.lines.size())) << c.what;
}

constexpr std::uint8_t D = kDefaultText | kMarkM, P = kParagraphEnd, R = kRuler;

// Printing drops rulers and trailing empty lines but keeps empty ones before text: "" and "abc"
// print 2, a ruler and "abc" print 1. Default text counts as default only at the start or after
// dot lines; below an empty line it is also the first user line, so both columns say 1. A dot line
// alone is user text, but before default text it is passed over, giving -1, while has_content() is
// still true.
INSTANTIATE_TEST_SUITE_P(
    Sections, Queries,
    ::testing::Values(
        QueryCase{"one empty line", {{""}}, -1, -1, false, 0},
        QueryCase{"three letters", {{"abc"}}, 0, -1, true, 1},
        QueryCase{"trailing empty lines not printed", {{"abc"}, {""}, {""}}, 0, -1, true, 1},
        QueryCase{"empty first line", {{""}, {"abc"}}, 1, -1, true, 2},
        QueryCase{"ruler passed over", {{kRulerText, R}, {"abc"}}, 1, -1, true, 1},
        QueryCase{"default paragraph at the head", {{"dflt", D}, {"text", D | P}, {""}, {""}}, -1, 0, false, 2},
        QueryCase{"default paragraph then user text", {{"dflt", D | P}, {""}, {"mine"}}, 2, 0, true, 3},
        QueryCase{"default text below an empty line", {{""}, {"dflt", D | P}, {""}}, 1, 1, true, 2},
        QueryCase{"text before the default paragraph", {{"mine"}, {"dflt", D | P}}, 0, -1, true, 2},
        QueryCase{"dot line alone counts as text", {{".dot"}}, 0, -1, true, 1},
        QueryCase{"dot line before default text", {{".dot"}, {"dflt", D | P}, {""}, {""}}, -1, 1, true, 2},
        QueryCase{"ruler only", {{kRulerText, R}}, -1, -1, false, 0}),
    test_names::CaseName{});

}  // namespace
