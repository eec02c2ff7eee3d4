// The page program's pages: paragraphs set at the form's width, a page per
// sheet with the file number and address atop, the dimension list on its own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "addendum/store.h"
#include "form/fields.h"
#include "prpages/pages.h"

namespace {

void set(const char* code, const char* text) {
  FieldRecord* f = find_field(code).record;
  ASSERT_NE(f, nullptr) << code;
  std::strncpy(f->value, text, f->length);
  f->value[f->length] = '\0';
}

int count(const std::string& s, std::string_view what) {
  int n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
  return n;
}

class Pages : public testing::Test {
 protected:
  void SetUp() override {
    if (!values_allocated()) allocate_values();
    for (int i = 0; i < kRecordCount; ++i) record_at(i).value[0] = '\0';
    addendum::reset_store();
  }
};

TEST(Wrap, BreaksAtBlanksAndCutsAWordLongerThanTheWidth) {
  EXPECT_EQ(pages::wrap("one two three", 7), "one two\nthree");
  EXPECT_EQ(pages::wrap("  spaced   out  ", 20), "spaced out");
  EXPECT_EQ(pages::wrap("abcdefghij", 4), "abcd\nefgh\nij");
  EXPECT_EQ(pages::wrap("", 10), "");
}

TEST_F(Pages, NothingToAddGivesNoPages) { EXPECT_EQ(pages::report_pages(), ""); }

TEST_F(Pages, SectionsAndTheDimensionListEachPageHeaded) {
  set("A-1-3", "2024-117");
  set("A-1-8", "1200 LAKESHORE DRIVE");
  set("A-1-10", "SPRINGFIELD");
  int s = addendum::find_section("O-1-1");
  ASSERT_GE(s, 0);
  int after = addendum::kNone;
  for (int i = 0; i < 80; ++i) {  // 80 paragraphs of one line: over a page
    int l = addendum::allocate_line();
    addendum::set_line_text(l, "Line " + std::to_string(i) + " of the reconciliation.");
    addendum::line(l).flags = addendum::kParagraphEnd;
    addendum::link_after(s, after, l);
    after = l;
  }
  set("N-1-1", "20.00");
  set("N-1-2", "30.00");
  set("N-1-3", "F");
  set("N-1-123", "600");
  std::string out = pages::report_pages();
  EXPECT_EQ(count(out, "\f"), 3);  // two addendum pages and the dimension list
  EXPECT_EQ(count(out, "File No. 2024-117"), 3);
  EXPECT_EQ(count(out, "1200 LAKESHORE DRIVE, SPRINGFIELD"), 3);
  EXPECT_NE(out.find("ADDENDUM: FINAL RECONCILIATION (continued)"), std::string::npos);
  EXPECT_LT(out.find("Line 79 of"), out.find("DIMENSION LIST"));
  EXPECT_GT(out.find("DIMENSION LIST"), out.rfind("\f", out.find("DIMENSION LIST") - 1));
  for (std::size_t at = 0, nl; (nl = out.find("\r\n", at)) != std::string::npos; at = nl + 2) {
    if (out[at] == '\f') ++at;  // a page's first line follows its form feed
    EXPECT_LE(nl - at, static_cast<std::size_t>(pages::kLineWidth));
  }
}

}  // namespace
