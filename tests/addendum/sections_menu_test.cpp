// The sections list: its items, their marks, and the field each opens with.
#include <gtest/gtest.h>

#include "addendum/sections_menu.h"
#include "form/fields.h"
#include "rules/context.h"
#include "tests/addendum/store_fixture.h"

namespace {

using namespace addendum;

class SectionsMenu : public store_test::StoreFiles {};

TEST_F(SectionsMenu, MarksShowSectionsWithText) {
  store_test::fill(1, {{"Units may follow.", kParagraphEnd}});
  // A section that holds nothing beyond its default paragraph must stay unmarked, so the default
  // flag decides here and not the presence of text.
  store_test::fill(0, {{"Default head", kParagraphEnd | kMarkM | kDefaultText}});
  const auto items = marked_items();
  // The leading character is left out; the comparison starts with the mark.
  EXPECT_EQ(items[1].substr(1), "* B. Potenial For Additional Condo/Pud Units");
  EXPECT_EQ(items[0].substr(1), "  1. <Beginning Addenda>");  // only its default paragraph
  EXPECT_EQ(items[12].substr(1), "  2. <Ending Addenda>");
}

TEST_F(SectionsMenu, TheFirstHotKeyOfALetterIsTheFirstItem) {
  for (int s = 0; s < kSectionCount; ++s) EXPECT_EQ(kSectionNames[s][0], kSectionItems[s][0]) << s;
}

TEST_F(SectionsMenu, ASectionMakesItsFieldCurrent) {
  make_section_current(find_section("M-1-9"));
  auto& ed = rules::editor();
  // The parts of the name count from 1 and the editor's indexes from 0, so M-1-9 becomes page 0,
  // field 8.
  EXPECT_EQ(ed.section, 'M');
  EXPECT_EQ(ed.page, 0);
  EXPECT_EQ(ed.field, 8);
  make_section_current(kEndingSection);
  // The ending section leads to the first field of the form's first page.
  EXPECT_EQ(ed.section, page_entry(0).letter);
  EXPECT_EQ(ed.page, 0);
  EXPECT_EQ(ed.field, 0);
}

}  // namespace
