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

namespace {

// A document string longer than the edit buffer is read cut to it: the
// field is filled to its capacity and the program goes on.
TEST(FormWiring, ADocumentLongerThanTheEditBufferIsRecalledCut) {
  Form f;
  std::string doc = {static_cast<char>(0xFF), 0x01, 0x01, 0x00};
  doc += std::string(70000, 'a') + "TAIL";
  doc += '\0';
  doc += '\x1A';
  write_file(f.box().c() / "APPRAISE" / "DOCS" / "A-1-4.C7D", Bytes(doc.begin(), doc.end()));
  auto r = f.run(downs_to("A-1-4") + "<F6>1<Enter><dump><Up><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.value("A-1-4"), std::string(static_cast<std::size_t>(rec("A-1-4").length), 'a'));
}

}  // namespace
