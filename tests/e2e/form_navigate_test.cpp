// The page navigator and the main menu run headless: browsing with PgUp and
// PgDn, the end of the first column, menu mode, autosave and the info screen.
#include <gtest/gtest.h>

#include <fstream>

#include "form_e2e.h"
#include "session/session.h"

using namespace fe;

namespace {

// Tests here feed the form program one string of keys and check the snapshots taken at each
// <dump>, so an index into r.screens follows the order of the dumps. The first group pages through
// the form and in and out of the menu, reading the position from the code on screen and the
// question on row 24. The autosave cases look at the header of the saved file instead. The last
// group compares the menu and info screens with fixed cells. Screen counts are asserted before
// indexing, because reading past the last snapshot would be undefined behaviour.
constexpr const char* kQuestion = "Are these OK <Y/N>? Y";
constexpr const char* kMenuPrompt = "Please Make a Selection < >";

// With position 0, rfind can match only at the start of the row, so text after the question does
// not matter.
bool asks(const e2e::Snapshot& s) { return s.rows[24].rfind(kQuestion, 0) == 0; }
// Cuts the code to section and page: B-2-1 becomes B-2. This holds only while the section is one
// letter and the page one digit.
std::string page_shown(const e2e::Snapshot& s) { return code_shown(s).substr(0, 3); }

// PgDn from B-1 shows B-2 with its question already asked, and N then moves to the first field.
// The cursor row is compared with that field's record, so the code shown and the real cursor have
// to agree.
TEST(FormNavigate, PgDnBrowsesToTheNextPageWithTheQuestionAsked) {
  Form f;
  auto r = f.run("<F10>B<PgDn><dump>N<dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(page_shown(r.screens[0]), "B-2");
  EXPECT_TRUE(asks(r.screens[0]));
  EXPECT_EQ(code_shown(r.screens[1]), "B-2-1");
  EXPECT_FALSE(asks(r.screens[1]));
  EXPECT_EQ(r.screens[1].cursor_row, rec("B-2-1").value_row);
}

// The first PgUp is pressed on a field, the second at the question the first one left, so both
// states are covered.
TEST(FormNavigate, PgUpOnA1OpensA1Again) {
  Form f;
  auto r = f.run("<PgUp><dump><PgUp><dump>");
  ASSERT_GE(r.screens.size(), 2u);
  for (const auto& s : r.screens) {
    EXPECT_EQ(page_shown(s), "A-1");
    EXPECT_TRUE(asks(s));
  }
}

// C opens on its first page, so one page back is the last page of B, not its first.
TEST(FormNavigate, PgUpGoesBackAPage) {
  Form f;
  auto r = f.run("<F10>C<PgUp><dump>");
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(page_shown(r.screens[0]), "B-3");
  EXPECT_TRUE(asks(r.screens[0]));
}

// The parameter is the key pressed at the question of O-2.
class PastO : public ::testing::TestWithParam<const char*> {};

TEST_P(PastO, PagingForwardFromTheLastPageOfOOpensTheMenu) {
  Form f;
  auto r = f.run(std::string("<F10>O<PgDn><dump>") + GetParam() + "<dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(page_shown(r.screens[0]), "O-2");
  EXPECT_TRUE(r.screens[1].contains(kMenuPrompt));
  // The prompt starts at column 26 and the blank between its brackets is 25 characters further on,
  // which gives column 51.
  EXPECT_EQ(r.screens[1].cursor_row, 1);
  EXPECT_EQ(r.screens[1].cursor_col, 51);
}

INSTANTIATE_TEST_SUITE_P(Form, PastO, ::testing::Values("<PgDn>", "<Enter>", "<F10>"));

// The menu is reached here by paging past O-2, not with F1, so the letter has to start normal
// browsing again.
TEST(FormNavigate, AfterTheFirstColumnAMenuLetterOpensItsSection) {
  Form f;
  auto r = f.run("<F10>O<PgDn><PgDn>C<dump>");
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(code_shown(r.screens[0]), "C-1-1");
  EXPECT_EQ(r.screens[0].rows[24].find("MENU"), std::string::npos);  // not in menu mode
}

// The three dumps follow one path: the invoice's first field, its question after F10, and the menu
// after Enter, which takes the Y already offered.
TEST(FormNavigate, PInTheMenuOpensTheInvoiceInMenuModeAndItsEndReturns) {
  Form f;
  // F10 goes to the end-of-page question whatever the invoice's skips do.
  auto r = f.run("<F1>P<dump><F10><dump><Enter><dump>");
  ASSERT_GE(r.screens.size(), 3u);
  const auto& invoice = r.screens[0];
  EXPECT_EQ(code_shown(invoice), "P-1-1");
  EXPECT_EQ(trimmed(invoice.rows[1]), "*** Invoice ***");
  EXPECT_EQ(cells(invoice, 24, 10, 4), "MENU");
  EXPECT_TRUE(asks(r.screens[1]));
  EXPECT_TRUE(r.screens[2].contains(kMenuPrompt));
}

// F4 passes over both Q and the menu. The place kept is the field where F1 was pressed, and
// opening Q-1 must not replace it.
TEST(FormNavigate, F4FromAMenuPageReturnsToWhereTheUserWas) {
  Form f;
  auto r = f.run(downs_to("A-1-8") + "<F1>Q<dump><F4><dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(page_shown(r.screens[0]), "Q-1");
  EXPECT_EQ(code_shown(r.screens[1]), "A-1-8");
}

// Two PgDn go from B-1 through B-2 to B-3. In plain browsing the third would open C-1, but here it
// must bring up the menu.
TEST(FormNavigate, ShiftF1KeepsAFirstColumnSectionToItself) {
  Form f;
  auto r = f.run("<S-F1>B<dump><PgDn><PgDn><dump><PgDn><dump>");
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_EQ(code_shown(r.screens[0]), "B-1-1");
  EXPECT_EQ(cells(r.screens[0], 24, 10, 4), "MENU");
  EXPECT_EQ(page_shown(r.screens[1]), "B-3");
  EXPECT_TRUE(r.screens[2].contains(kMenuPrompt));  // C is another section
}

// The place kept by F1 has to survive both the pick of O and the paging from O-1 through O-2 back
// to the menu.
TEST(FormNavigate, PagingPastOAfterPickingOInTheMenuComesBackToTheMenu) {
  Form f;
  auto r = f.run(downs_to("A-1-4") + "<F1>O<dump><PgDn><PgDn><dump><F4><dump>");
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_EQ(cells(r.screens[0], 24, 10, 4), "MENU");  // opened from the menu, not in menu mode
  EXPECT_TRUE(r.screens[1].contains(kMenuPrompt));
  EXPECT_EQ(code_shown(r.screens[2]), "A-1-4");  // F4: where F1 was pressed
}

TEST(FormNavigate, F4InTheMenuResumesWhereF1WasPressed) {
  Form f;
  auto r = f.run(downs_to("A-1-8") + "<F1><dump><F4><dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_TRUE(r.screens[0].contains(kMenuPrompt));
  EXPECT_EQ(code_shown(r.screens[1]), "A-1-8");
}

// R-1 is left before the first dump, so index 0 shows R-2. Indices 0 to 8 are the nine pages up to
// U-4, and index 9 is the menu.
TEST(FormNavigate, RAndPagingOnPassesThroughSTAndU) {
  Form f;
  std::string keys = "<F1>R";
  // Each page is left at its question with Y (PgDn would leave a grid as a whole).
  for (int i = 0; i < 10; ++i) keys += "<F10>Y<dump>";
  auto r = f.run(keys);
  // One more than the ten dumps in the keys, so changing the number of rounds means changing this
  // count too.
  ASSERT_EQ(r.screens.size(), 11u);
  const char* pages[] = {"R-2", "S-1", "S-2", "T-1", "T-2", "U-1", "U-2", "U-3", "U-4"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(page_shown(r.screens[static_cast<std::size_t>(i)]), pages[i]) << i;
  EXPECT_TRUE(r.screens[9].contains(kMenuPrompt));  // V is another section
}

// The page counts from 0, so {3, 4, 'B', 2} expects a save made on B-3.
struct AutosaveCase {
  int every;     // session +1496
  int openings;  // pages opened
  char section;  // of the last autosave, 0 none
  int page;
};

class Autosave : public ::testing::TestWithParam<AutosaveCase> {};

// The first page is not counted, so saves fall on opening every * n + 1. With 3 these are openings
// 4, 7 and 10, which are B-3, D-1 and E-2; after six openings the header still names B-3. With 1
// the second opening, B-1, is saved. With 0 even ten openings save nothing.
TEST_P(Autosave, SavesOnThePageOpeningsItCounts) {
  const auto& c = GetParam();
  Form f;
  f.session(sess::kAutosave, {static_cast<std::uint8_t>(c.every)});
  std::string keys;
  // Starts at 1 because the run itself opens A-1: four openings need three PgDn.
  for (int i = 1; i < c.openings; ++i) keys += "<PgDn>";  // each opens the next page
  auto r = f.run(keys + "<dump>");
  EXPECT_EQ(r.exit_code, 99);  // ends without the ending's save
  // The test writes no report beforehand, so with no save due the file must not exist at all.
  if (c.section == 0) {
    EXPECT_FALSE(fs::exists(f.data()));
  } else {
    auto h = f.header();
    ASSERT_EQ(h.size(), 128u);
    EXPECT_EQ(h[18], c.section);
    EXPECT_EQ(h[19], c.page);
  }
}

// Openings: A-1, B-1, B-2, B-3, C-1, C-2, D-1, D-2, E-1, E-2.
INSTANTIATE_TEST_SUITE_P(Form, Autosave,
                         ::testing::Values(AutosaveCase{3, 3, 0, 0}, AutosaveCase{3, 4, 'B', 2},
                                           AutosaveCase{3, 6, 'B', 2}, AutosaveCase{3, 7, 'D', 0},
                                           AutosaveCase{3, 10, 'E', 1}, AutosaveCase{1, 2, 'B', 0},
                                           AutosaveCase{0, 10, 0, 0}));

// ---- the menu screen -------------------------------------------------------------------

constexpr int kAttr[16] = {0x1E, 0x17, 0x3F, 0x13, 0x1B, 0x2F, 0x18, 0x1F,
                           0x1A, 0x1E, 0x4F, 0x17, 0x71, 0x30, 0x5F, 0x0F};  // the test block's

// The colour is an index into kAttr, not an attribute: 5 stands for 0x2F and 1 for 0x17.
struct MenuText {
  int row, col;
  const char* text;
  int colour;
};

TEST(FormMenu, TheMenuScreenHoldsEverySectionWhereItBelongs) {
  const MenuText texts[] = {
      {0, 21, "Condominium Appraisal Report-FNMA 1073", 0}, {1, 26, "Please Make a Selection < >", 5},
      {2, 27, "F3 to Exit", 1}, {2, 40, "<ALT-H> Help", 1}, {2, 17, "Page 1.", 1}, {2, 56, "Page 2.", 1},
      {4, 3, "A. Lender Information", 1}, {6, 3, "B. Neighborhood", 1}, {9, 3, "C. Site", 1},
      {11, 3, "D. Project Improvements", 1}, {13, 3, "E. Room List / Subject Unit", 1},
      {15, 3, "F. Subject Unit", 1}, {4, 44, "G. Budget Analysis", 1}, {6, 44, "H. Cost Approach", 1},
      {9, 50, "MARKET DATA ANALYSIS", 1}, {10, 44, "Subject", 1}, {10, 53, "Comp #1", 1},
      {10, 62, "Comp #2", 1}, {10, 71, "Comp #3", 1}, {11, 46, "I.", 1}, {11, 55, "J.", 1},
      {11, 64, "K.", 1}, {11, 73, "L.", 1}, {13, 45, "M. Comments on Market Data/", 1},
      {14, 48, "Indicated Value", 1}, {16, 45, "O. Reconciliation", 1}, {19, 3, "N. Dimensions List", 1},
      {19, 30, "P. Invoice", 1}, {19, 53, "Q. Letter of Transmittal", 1}, {20, 3, "R. Comparable #4", 1},
      {20, 30, "S. Comparable #5", 1}, {20, 53, "T. Comparable #6", 1}, {21, 3, "U. Comps 4,5,6 Comments", 1},
      {21, 30, "V. Extra Photo Pages", 1}, {21, 53, "W. Options", 1}, {22, 3, "X. Custom", 1},
      {24, 1, "<Alt> P - PRINT", 1}, {24, 21, "<Alt> D - DRAW", 1}, {24, 40, "<Alt> R - REVIEW", 1},
      {24, 61, "<Alt> A - ADDENDUM", 1}, {23, 71, "1.63.??", 3}};
  Form f;
  auto r = f.run("<F1><dump>");
  ASSERT_FALSE(r.screens.empty());
  const auto& s = r.screens[0];
  for (const MenuText& t : texts) {
    // size() counts bytes, which equals the number of cells only because these texts are plain
    // ASCII. The box corners below pass a width of 1 instead.
    const int n = static_cast<int>(std::string(t.text).size());
    EXPECT_EQ(cells(s, t.row, t.col, n), t.text) << t.row << "," << t.col;
    EXPECT_EQ(s.attr(t.row, t.col), kAttr[t.colour]) << t.text;
  }
  EXPECT_EQ(cells(s, 3, 1, 1), "┌");
  EXPECT_EQ(cells(s, 17, 78, 1), "┘");
  EXPECT_EQ(cells(s, 18, 1, 1), "┌");
  EXPECT_TRUE(s.cursor_on);
  EXPECT_EQ(s.cursor_row, 1);
  EXPECT_EQ(s.cursor_col, 51);
}

// The sections end at X, so z is a letter without an entry. The g that follows shows that ignored
// keys do not spoil a later pick.
TEST(FormMenu, LowerCaseLettersPickAndOtherKeysAreIgnored) {
  Form f;
  auto r = f.run("<F1>z9<F5><dump>g<dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_TRUE(r.screens[0].contains(kMenuPrompt));
  EXPECT_EQ(code_shown(r.screens[1]), "G-1-1");
}

// ---- the info screen ------------------------------------------------------------------

TEST(FormMenu, InfoScreenNamesTheFormAndItsVersions) {
  // The map text is split after \x1a because a hex escape takes in every hex digit that follows,
  // so the 1 would become part of it. The stream is a temporary, closed at the end of its
  // statement, so the file is complete before the run starts.
  Form f;
  // The map file's eighth line after 0x1A and '1' is the release version.
  std::ofstream(f.box().c() / "APPRAISE" / "C73_MAP.FMI", std::ios::binary)
      << "map\x1a" << "1l1\nl2\nl3\nl4\nl5\nl6\nl7\n2.04.17  \n";
  auto r = f.run("<F1><A-t><dump>x<dump>");
  ASSERT_GE(r.screens.size(), 2u);
  const auto& info = r.screens[0];
  EXPECT_EQ(info.rows[0].substr(0, 44), "Form: Condominium Appraisal Report-FNMA 1073");
  EXPECT_EQ(trimmed(info.rows[1]), "Compile version: 060392");
  EXPECT_EQ(trimmed(info.rows[2]), "Release version: 2.04.17");
  EXPECT_TRUE(r.screens[1].contains(kMenuPrompt));  // a key brings the menu back
  EXPECT_EQ(cells(r.screens[1], 23, 71, 7), "2.04.17");
}

}  // namespace
