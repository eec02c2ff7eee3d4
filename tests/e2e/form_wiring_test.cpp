// The modules the form program starts with are reachable from its keys:
// the addendum writer, the draw menu, the calculation options and the
// document libraries.
#include <gtest/gtest.h>

#include "form_e2e.h"

using namespace fe;

namespace {

TEST(FormWiring, MenuKeysOpenTheAddendumWriterAndTheDrawMenu) {
  Form f;
  auto r = f.run("<F1><A-a><dump><Esc><A-d><dump><Esc>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_TRUE(r.screens[0].contains("ADDENDUM WRITER SECTIONS"));
  EXPECT_TRUE(r.screens[0].contains("<Beginning Addenda>"));
  EXPECT_TRUE(r.screens[1].contains("DRAW MENU"));
  EXPECT_TRUE(r.screens[1].contains("Inkwell Draw"));
}

TEST(FormWiring, AltOOpensTheOptionsOfThePage) {
  Form f;
  auto r = f.run("<F10>H<A-o><dump>");
  ASSERT_FALSE(r.screens.empty());
  EXPECT_TRUE(r.screens[0].contains("Cost Approach Options"));
}

TEST(FormWiring, F6StoresAFieldAsADocumentAndRecallsIt) {
  Form f;
  // Store the borrower as document 1, clear the field, recall document 1.
  auto r = f.run(downs_to("A-1-4") + "JONES<F6><F6><Enter><dump><C-y><F6>1<Enter><dump><Up><F1><A-p>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_TRUE(r.screens[0].contains("<Doc saved as 1>")) << r.screens[0].text();
  EXPECT_EQ(trimmed(f.value("A-1-4")), "JONES");
}

}  // namespace
