// Alt-X in the addendum editor: insert, append and replace from another
// report's addendum file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addendum/store.h"
#include "exchange/exchange.h"
#include "exchange_fixture.h"

namespace {

using namespace extest;

constexpr int kSection = 1;  // B-3-1

// One line store serves both reports in turn: it is filled and saved as OTHER, then reset and
// filled as SMITH, which stays in memory as the target of the extraction.
class ExtractAddendum : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    // Addendum files beside the reports, as the other report's file is looked for.
    set_location(sess::ADDPATH, "E:", "\\DATA\\");
    // The other report needs a valid report file too, not just its addendum; its values can be
    // empty.
    clear_values();
    ASSERT_EQ(save_report("E:\\DATA\\OTHER.C73"), 0);
    addendum::reset_store();
    addendum::set_addendum_report("OTHER");
    fill({"alpha", "beta"});
    ASSERT_EQ(addendum::save_addendum(), 0);
    ASSERT_TRUE(exists("DATA/OTHER.C7A"));
    addendum::reset_store();
    addendum::set_addendum_report("SMITH");
    fill({"one two", "three"});
  }
  static void fill(const std::vector<std::string>& texts) {
    // Emptying the section first makes fill replace the text instead of adding to it.
    addendum::release_section(kSection);
    // kNone as the predecessor links the first line at the head of the section; each later line
    // goes after the one before.
    int after = addendum::kNone;
    for (const std::string& t : texts) {
      int i = addendum::allocate_line();
      addendum::set_line_text(i, t);
      addendum::line(i).flags = addendum::kParagraphEnd;
      addendum::link_after(kSection, after, i);
      after = i;
    }
  }
  static std::vector<std::string> texts() {
    std::vector<std::string> v;
    for (int i = addendum::section_head(kSection); i != addendum::kNone; i = addendum::line(i).next)
      v.emplace_back(addendum::line(i).text);
    return v;
  }
  static std::string text_of(int i) { return addendum::line(i).text; }
};

TEST_F(ExtractAddendum, InsertInsideALineSplitsIt) {
  // Column 3 falls between "one" and " two". The new lines go between the halves, and line and
  // column, passed by reference, come back at the start of the second half.
  int line = addendum::section_head(kSection), column = 3;
  keys(typed("OTHER", {key::Enter, 'i', key::Enter}));
  ASSERT_TRUE(exchange::extract_addendum_section(kSection, line, column));
  EXPECT_EQ(texts(), (std::vector<std::string>{"one", "alpha", "beta", " two", "three"}));
  EXPECT_EQ(text_of(line), " two");
  EXPECT_EQ(column, 0);
  // The first half no longer ends a paragraph, since its text now runs on into the inserted lines.
  EXPECT_EQ(addendum::line(addendum::section_head(kSection)).flags & addendum::kParagraphEnd, 0);
}

TEST_F(ExtractAddendum, InsertAtColumnZeroGoesAboveTheLine) {
  int second = addendum::line(addendum::section_head(kSection)).next;
  int line = second, column = 0;
  keys(typed("OTHER", {key::Enter, 'I', key::Enter}));
  ASSERT_TRUE(exchange::extract_addendum_section(kSection, line, column));
  EXPECT_EQ(texts(), (std::vector<std::string>{"one two", "alpha", "beta", "three"}));
  EXPECT_EQ(text_of(second), "three");
}

TEST_F(ExtractAddendum, AppendAndReplace) {
  int line = addendum::section_head(kSection), column = 0;
  keys(typed("OTHER", {key::Enter, 'a', key::Enter}));
  ASSERT_TRUE(exchange::extract_addendum_section(kSection, line, column));
  EXPECT_EQ(texts(), (std::vector<std::string>{"one two", "three", "alpha", "beta"}));
  // The cursor ends behind the last appended character: "beta" has 4, so column 4.
  EXPECT_EQ(text_of(line), "beta");
  EXPECT_EQ(column, 4);

  // This second extraction starts from the four lines the append left, with the cursor still on
  // the last of them.
  keys(typed("OTHER", {key::Enter, 'R', key::Enter}));
  ASSERT_TRUE(exchange::extract_addendum_section(kSection, line, column));
  EXPECT_EQ(texts().front(), "alpha");
  EXPECT_EQ(column, 0);
}

TEST_F(ExtractAddendum, CancelOrBadReportChangesNothing) {
  int line = addendum::section_head(kSection), column = 2;
  keys(typed("OTHER", {key::Enter, key::Esc}));
  EXPECT_FALSE(exchange::extract_addendum_section(kSection, line, column));
  touch("DATA/BAD.C73", "not a report");
  // The closing space dismisses the error message; without it the dialogue would still be waiting
  // for a key.
  keys(typed("BAD", {key::Enter, 'a', key::Enter, ' '}));
  EXPECT_FALSE(exchange::extract_addendum_section(kSection, line, column));
  EXPECT_EQ(pushed_count(), 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"one two", "three"}));
  EXPECT_EQ(column, 2);
}

TEST_F(ExtractAddendum, NoUserTextIsAFailure) {
  addendum::reset_store();
  addendum::set_addendum_report("EMPTY");
  // A single empty line is saved, so the section has a line but no text to offer.
  fill({""});
  addendum::save_addendum();
  clear_values();
  // The report itself is valid, so the refusal comes from the empty addendum and not from a bad
  // report file.
  ASSERT_EQ(save_report("E:\\DATA\\EMPTY.C73"), 0);
  addendum::reset_store();
  addendum::set_addendum_report("SMITH");
  fill({"one two"});
  int line = addendum::section_head(kSection), column = 0;
  keys(typed("EMPTY", {key::Enter, 'a', key::Enter}));
  EXPECT_FALSE(exchange::extract_addendum_section(kSection, line, column));
  EXPECT_EQ(texts(), (std::vector<std::string>{"one two"}));
  // The lines read from the other file went back to the pool.
  int used = 0;
  // Lines linked into sections plus free lines must add up to the whole pool; a line lost by the
  // failed extraction would make the sum too small.
  for (int s = 0; s < addendum::kSectionCount; ++s)
    for (int i = addendum::section_head(s); i != addendum::kNone; i = addendum::line(i).next) ++used;
  EXPECT_EQ(used + addendum::recount_free_lines(), addendum::kPoolLines);
}

}  // namespace
