// The library view's box, renumbering and alphabetizing.
#include <gtest/gtest.h>

#include "addendum/docfile.h"
#include "addendum/library_view.h"
#include "tests/addendum/store_fixture.h"

namespace {

using namespace addendum;

TEST(LibraryView, BelowAFieldOnRowFiveAboveOneOnRowEighteen) {
  // The last argument is the field's row; a box below starts on the very next one, so row 5 gives
  // top 6.
  const ViewBox below = view_box(69, 1, 2, 5);
  EXPECT_EQ(below.top, 6);
  EXPECT_EQ(below.left, 5);
  const ViewBox above = view_box(69, 1, 2, 18);
  // The sum is the first row after the box, so the box ends on row 15 and rows 16 and 17 stay free
  // above the field.
  EXPECT_EQ(above.top + above.height, 16);
  EXPECT_GE(above.per_page, 1);
}

TEST(LibraryView, ABoxShrinksToWholeDocuments) {
  const ViewBox b = view_box(62, 3, 2, 2);  // 20 rows high at first
  EXPECT_EQ(b.per_page, 5);
  // Five documents of three lines take 15 rows, and the five rows beside them bring the height to
  // 20.
  EXPECT_EQ(b.height, 5 * 3 + 2 + 3);
  EXPECT_EQ(b.top, 3);
}

class LibraryUpkeep : public store_test::StoreFiles {
 protected:
  const std::string lib = "D:\\DOCS\\C-2-8.C7D";
  // Reads the first string of each document in number order, from 1 up to and including the count,
  // so a gap or a wrong order shows in one comparison.
  std::vector<std::string> firsts() {
    std::vector<std::string> out;
    for (int i = 1; i <= count_docs(lib); ++i) out.push_back(read_doc(lib, i)->front());
    return out;
  }
};

TEST_F(LibraryUpkeep, RenumberingClosesUpBlankedDocuments) {
  for (const char* t : {"one", "two", "three", "four", "five"}) write_doc(lib, {t}, 0);
  // A number other than 0 overwrites that document in place. Blanking 2 and 4 therefore keeps five
  // documents in the file until renumbering moves "three" to 2 and "five" to 3.
  write_doc(lib, DocList(kBlankDocStrings), 2);
  write_doc(lib, DocList(kBlankDocStrings), 4);
  ASSERT_EQ(renumber_library(lib), 0);
  EXPECT_EQ(firsts(), (std::vector<std::string>{"one", "three", "five"}));
}

TEST_F(LibraryUpkeep, AlphabetizingSortsCaseBlindAndDropsBlanks) {
  for (const char* t : {"pear", "Apple", "banana", "apricot"}) write_doc(lib, {t}, 0);
  // This blank is appended as a fifth document, and sorting leaves four.
  write_doc(lib, DocList(kBlankDocStrings), 0);
  ASSERT_EQ(alphabetize_library(lib, 60), 0);
  EXPECT_EQ(firsts(), (std::vector<std::string>{"Apple", "apricot", "banana", "pear"}));
}

}  // namespace
