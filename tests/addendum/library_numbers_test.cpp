// The typed number list of the libraries, the text of listed documents and
// the document printer's command line.
#include <gtest/gtest.h>

#include "addendum/docfile.h"
#include "addendum/library.h"
#include "tests/addendum/store_fixture.h"

namespace {

using namespace addendum;

// Feeds the keys to add one at a time and ignores any result, so a refused key just leaves the
// list as it was and the tests compare the end state.
NumberList typed(std::string_view keys) {
  NumberList list;
  for (char c : keys) list.add(c);
  return list;
}

TEST(LibraryNumbers, ACommaEndsANumber) {
  EXPECT_EQ(typed("2,5").numbers(), (std::vector<int>{2, 5}));
  EXPECT_EQ(typed("2,5").choice(), 2);
  // With nothing typed the choice is 0, which no document has as its number, since those start at
  // 1.
  EXPECT_EQ(typed("").choice(), 0);
}

TEST(LibraryNumbers, ListEditingRules) {
  struct Case {
    const char* keys;
    const char* list;
  } cases[] = {
      {"600", "60"},      // 600 passes 512
      {"512", "512"},
      {",1", "1"},        // no comma before a number
      {"1,,2", "1,2"},    // nor two in a row
      {"1a2", "12"},
  };
  for (const Case& c : cases) EXPECT_EQ(typed(c.keys).text(), c.list) << c.keys;
  NumberList full;
  // Digits and commas alternate, starting with a digit, so neither the comma rules nor the 512
  // limit refuses a key and the length alone stops the list at 40.
  for (int i = 0; i < 50; ++i) full.add(i % 2 ? ',' : '1');
  EXPECT_EQ(full.text().size(), 40u);
  EXPECT_TRUE(full.backspace());
  EXPECT_EQ(full.text().size(), 39u);
}

class LibraryFiles : public store_test::StoreFiles {};

TEST_F(LibraryFiles, ListedTextJoinsTheFirstStrings) {
  const std::string file = "D:\\DOCS\\C-2-8.C7D";
  // The results 0 and 1 count from zero, while listed_text numbers the same two documents 1 and 2.
  ASSERT_EQ(write_doc(file, {"First doc", "second string"}, 0), 0);
  ASSERT_EQ(write_doc(file, {"Second doc"}, 0), 1);
  // The order of the list decides the order of the text.
  EXPECT_EQ(listed_text(file, {2, 1}), "Second doc First doc");
  EXPECT_EQ(listed_text(file, {9}), "");
}

TEST_F(LibraryFiles, ThePrinterGetsTheNameWithoutItsDirectory) {
  store_test::set_location(sess::kPrintEntry, "D:", "\\PRINT\\");
  EXPECT_EQ(printer_command("D:\\DOCS\\BLOCK.C7D"), "D:\\PRINT\\prtdoc.com BLOCK.C7D");
}

}  // namespace
