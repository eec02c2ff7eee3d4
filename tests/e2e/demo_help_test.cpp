// The help file: mkhelp compiles the shipped help text into FORM.HLP pages,
// refuses broken sources, and the form program shows the pages where the
// user asks for help.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "form_e2e.h"
#include "harness.h"

namespace fs = std::filesystem;

namespace {

// A page is its header and 25 rows of 80 cells, two bytes to a cell: 8 + 25 * 80 * 2 = 4008.
constexpr int kPageBytes = 4008, kHeaderBytes = 8;
// Pages are numbered from 0, so the last is 8. A page added to the help text needs this count
// raised, or the first test fails.
constexpr int kHelpPages = 9;

const fs::path kSource = fs::path(APPRAISE_SOURCE_DIR) / "data" / "help" / "form_help.txt";

std::string read_all(const fs::path& p) { return e2e::read_text(p); }

// What one run of the help compiler left behind: its exit code, its messages and the output file.
struct Compile {
  int exit_code;
  std::string err;
  std::string bytes;  // the output file, empty when none was written
};

Compile mkhelp(e2e::Sandbox& box, const fs::path& source, const fs::path& out) {
  e2e::Options o;
  o.args = {source.string(), out.string()};
  auto r = box.run("mkhelp", o);
  // The output is read whatever the exit code, so that a test can see whether a refused source
  // changed an older file.
  return {r.exit_code, r.err, fs::exists(out) ? read_all(out) : std::string{}};
}

// The fixed names matter to the tests: error messages begin with "help.txt:", and a test may put
// an older OUT.HLP in place before the call.
Compile mkhelp_text(e2e::Sandbox& box, const std::string& text) {
  const fs::path src = box.root() / "help.txt", out = box.root() / "OUT.HLP";
  // Binary mode keeps the bytes of the text as given, and the temporary stream closes the file
  // before the compiler starts.
  std::ofstream(src, std::ios::binary) << text;
  return mkhelp(box, src, out);
}

// Character and colour index of a cell of a compiled page.
std::pair<int, int> cell(const std::string& file, int page, int row, int col) {
  // Page 1, row 1, column 8 lies at 4008 + 8 + (80 + 8) * 2 = 4192. Nothing here checks the range,
  // so callers first make sure that the pages were compiled.
  const std::size_t at = static_cast<std::size_t>(page * kPageBytes + kHeaderBytes + (row * 80 + col) * 2);
  // The step through unsigned char keeps codes above 127 positive, such as 0xDA, where char is
  // signed.
  return {static_cast<unsigned char>(file[at]), static_cast<unsigned char>(file[at + 1])};
}

// The rows of each page of the help text as they show on screen (ASCII rows only).
std::vector<std::vector<std::string>> source_rows() {
  // Works out the expected rows from the text itself, apart from the compiler, so that the tests
  // follow edits to the help text.
  std::vector<std::vector<std::string>> pages;
  std::istringstream in(read_all(kSource));
  const std::regex colour(R"(\{\d+\})");
  for (std::string line; std::getline(in, line);) {
    // A match at position 0 means the line starts with the marker. Lines before the first marker
    // belong to no page and are dropped.
    if (line.rfind("=== page ", 0) == 0) {
      pages.emplace_back();
    } else if (!pages.empty()) {
      // Colour switches take no cell on screen, so they go before the row is measured and padded.
      std::string shown = std::regex_replace(line, colour, "");
      for (std::size_t p; (p = shown.find("{{")) != std::string::npos;) shown.replace(p, 2, "{");
      // Screen rows are full width, so short rows are filled with blanks to compare equal. The
      // size counts bytes, which equals cells for ASCII alone.
      shown.resize(80, ' ');
      pages.back().push_back(shown);
    }
  }
  return pages;
}

TEST(HelpFile, TheShippedTextCompilesIntoPagesOf4008Bytes) {
  e2e::Sandbox box;
  const auto r = mkhelp(box, kSource, box.root() / "FORM.HLP");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Fatal, because the cell reads below rely on all nine pages being there: 9 * 4008 = 36072
  // bytes.
  ASSERT_EQ(r.bytes.size(), static_cast<std::size_t>(kHelpPages * kPageBytes));
  const auto rows = source_rows();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kHelpPages));
  for (int p = 0; p < kHelpPages; ++p) {
    // The header is seven letters and then the page's number in the eighth byte.
    EXPECT_EQ(r.bytes.substr(static_cast<std::size_t>(p * kPageBytes), 7), "FORMHLP");
    EXPECT_EQ(static_cast<unsigned char>(r.bytes[static_cast<std::size_t>(p * kPageBytes + 7)]), p);
    std::string first;
    for (int c = 0; c < 80; ++c) first += static_cast<char>(cell(r.bytes, p, 0, c).first);
    EXPECT_EQ(first, rows[static_cast<std::size_t>(p)][0]) << "page " << p;
    // The text names its own page numbers, and these must agree with the order of the pages,
    // ending with "Page 8 of 8".
    EXPECT_NE(first.find("Page " + std::to_string(p) + " of " + std::to_string(kHelpPages - 1)), std::string::npos);
    // Colours are indexes into a table of 16, so 15 is the highest that may appear.
    for (int i = 0; i < 80 * 25; ++i) EXPECT_LT(cell(r.bytes, p, i / 80, i % 80).second, 16);
  }
  // The Print Screen binding is documented where the terminal is.
  EXPECT_NE(read_all(kSource).find("F12                       {1}Print Screen"), std::string::npos);
}

// Follows each kind of markup to its cell. In "ab{4}cd{{e" the switch takes no cell, so `c` is in
// column 2, and the doubled brace takes one, so `e` is in column 5.
TEST(HelpFile, MarkupColoursBracesTabsAndBoxDrawing) {
  e2e::Sandbox box;
  const auto r = mkhelp_text(box,
                             "notes before the first page are ignored {99}\n"
                             "=== page 0\n"
                             "ab{4}cd{{e\n"
                             "\tx{12}\n"
                             "┌─┐·\n"
                             "=== page 1\n"
                             "{0}\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.bytes.size(), 2u * kPageBytes);
  EXPECT_EQ(cell(r.bytes, 0, 0, 0), std::make_pair(int('a'), 1));  // rows start in colour 1
  EXPECT_EQ(cell(r.bytes, 0, 0, 2), std::make_pair(int('c'), 4));
  EXPECT_EQ(cell(r.bytes, 0, 0, 4), std::make_pair(int('{'), 4));
  EXPECT_EQ(cell(r.bytes, 0, 0, 5), std::make_pair(int('e'), 4));
  EXPECT_EQ(cell(r.bytes, 0, 0, 79), std::make_pair(int(' '), 4));  // the rest keeps the last colour
  EXPECT_EQ(cell(r.bytes, 0, 1, 8), std::make_pair(int('x'), 1));   // tab to column 8
  EXPECT_EQ(cell(r.bytes, 0, 1, 9), std::make_pair(int(' '), 12));
  // Each UTF-8 character becomes one byte of the DOS character set. The row is back in colour 1
  // although the row above ended in 12.
  EXPECT_EQ(cell(r.bytes, 0, 2, 0), std::make_pair(0xDA, 1));
  EXPECT_EQ(cell(r.bytes, 0, 2, 1), std::make_pair(0xC4, 1));
  EXPECT_EQ(cell(r.bytes, 0, 2, 2), std::make_pair(0xBF, 1));
  EXPECT_EQ(cell(r.bytes, 0, 2, 3), std::make_pair(0xFA, 1));
  EXPECT_EQ(cell(r.bytes, 0, 3, 0), std::make_pair(int(' '), 11));  // rows not given
  // A row that holds nothing but a switch is still a given row: its blanks take colour 0, not the
  // 11 of rows left out.
  EXPECT_EQ(cell(r.bytes, 1, 0, 0), std::make_pair(int(' '), 0));
  EXPECT_EQ(cell(r.bytes, 1, 24, 79), std::make_pair(int(' '), 11));
}

// The largest page that fits. The blank lines after row 25 must not count as rows 26 and 27, or
// the page would be refused.
TEST(HelpFile, TwentyFiveRowsOfEightyCellsFitAndTrailingBlankLinesAreIgnored) {
  e2e::Sandbox box;
  std::string text = "=== page 0\n";
  // Each row has its own letter, A for row 0 up to Y for row 24, so a cell shows which row it came
  // from.
  for (int i = 0; i < 25; ++i) text += std::string(80, static_cast<char>('A' + i)) + "\n";
  text += "\n\n=== page 1\nlast\n";
  const auto r = mkhelp_text(box, text);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(cell(r.bytes, 0, 24, 79).first, 'Y');
  EXPECT_EQ(cell(r.bytes, 1, 0, 0).first, 'l');
}

// A help text that the compiler must refuse. `name` is used unchanged as the test's name, so it
// may hold only letters, digits and underscores.
struct BadSource {
  const char* name;
  std::string text;
  const char* message;  // part of the error on standard error
};

class HelpFileRefuses : public testing::TestWithParam<BadSource> {};

// An older output file is put in place first. After the refusal it must still read "old", and the
// new file's temporary name must be gone.
TEST_P(HelpFileRefuses, WithTheLineAndWithoutTouchingTheOutput) {
  e2e::Sandbox box;
  const fs::path out = box.root() / "OUT.HLP";
  std::ofstream(out) << "old";
  const auto r = mkhelp_text(box, GetParam().text);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(r.bytes, "old");
  EXPECT_FALSE(fs::exists(box.root() / "OUT.HLP.new"));
}

std::string rows(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "row\n";
  return s;
}

// The width cases count cells, not bytes: 79 letters and "yz" make 81, as the switches between
// them take none. After 75 letters the tab moves to column 80, so the `x` becomes cell 81. In the
// last case \xC3 lacks its second byte and is read as U+FFFD, which has no place in the character
// set either.
INSTANTIATE_TEST_SUITE_P(
    Sources, HelpFileRefuses,
    testing::Values(BadSource{"NoPages", "just notes\n", "help.txt:2: no pages"},
                    BadSource{"Wide", "=== page 0\n" + std::string(81, 'x') + "\n", "help.txt:2: row is 81 cells"},
                    BadSource{"WideAfterMarkup", "=== page 0\n{4}" + std::string(79, 'x') + "{5}yz\n", "81 cells"},
                    BadSource{"WideTab", "=== page 0\n" + std::string(75, 'x') + "\tx\n", "81 cells"},
                    BadSource{"TooManyRows", "=== page 0\n" + rows(26), "help.txt:27: page has more than 25 rows"},
                    BadSource{"ColourTooHigh", "=== page 0\n{16}x\n", "help.txt:2: bad colour switch"},
                    BadSource{"ColourNotANumber", "=== page 0\n{a}x\n", "bad colour switch"},
                    BadSource{"BraceNotClosed", "=== page 0\n{4\n", "bad colour switch"},
                    BadSource{"OutOfOrder", "=== page 0\nx\n=== page 2\n", "help.txt:3: page 2 out of order"},
                    BadSource{"FirstPageNotZero", "=== page 1\n", "expected page 0"},
                    BadSource{"NoNumber", "=== page x\n", "page marker needs a page number"},
                    BadSource{"UnknownMarker", "=== page 0\n=== end\n", "unknown marker"},
                    BadSource{"NotInCodePage", "=== page 0\n\xF0\x9F\x98\x80\n", "U+1F600 has no place"},
                    BadSource{"ControlCharacter", "=== page 0\na\x01" "b\n", "U+0001 has no place"},
                    BadSource{"BrokenUtf8", "=== page 0\n\xC3(\n", "U+FFFD has no place"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no source to read, the compiler fails and leaves no output file, not even an empty one.
TEST(HelpFile, AMissingSourceIsAnError) {
  e2e::Sandbox box;
  const auto r = mkhelp(box, box.root() / "none.txt", box.root() / "OUT.HLP");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("cannot read"), std::string::npos);
  EXPECT_TRUE(r.bytes.empty());
}

// ---- the form program shows the pages ----

class HelpInForm : public testing::Test {
 protected:
  void SetUp() override {
    // Puts the compiled pages under the name and directory where the form program looks for them,
    // so each test starts with the shipped help.
    const auto r = mkhelp(form.box(), kSource, form.box().c() / "APPRAISE" / "FORM.HLP");
    // A fatal failure in SetUp keeps gtest from running the test's body, which could not succeed
    // without the pages.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    pages = source_rows();
  }
  // The last screen that shows help page `p`'s first row.
  const e2e::Snapshot* help_page(const e2e::Result& r, int p) const {
    return fe::find_screen(r, pages[static_cast<std::size_t>(p)][0].substr(0, 79));
  }
  fe::Form form;
  std::vector<std::vector<std::string>> pages;
};

// PgDn leads to page 1, the first PgUp back to page 0, and the second must stay there. Esc then
// returns to the field where help was asked for.
TEST_F(HelpInForm, AltHInAFieldShowsPageZeroAndPagesOn) {
  const auto r = form.run("<A-h><dump><PgDn><dump><PgUp><PgUp><dump><Esc><dump>", {"NEW.C73", "create"});
  ASSERT_GE(r.screens.size(), 4u);
  const e2e::Snapshot& first = r.screens[0];
  EXPECT_EQ(first.rows[0], pages[0][0]);
  EXPECT_EQ(first.rows[2], pages[0][2]);
  // The text cursor is hidden while a help page covers the form.
  EXPECT_FALSE(first.cursor_on);
  EXPECT_EQ(first.attr(0, 0), 0x71);  // colour index 12 of the launcher's table
  EXPECT_EQ(first.attr(3, 2), 0x1B);  // key names in colour index 4
  EXPECT_EQ(r.screens[1].rows[0], pages[1][0]);
  EXPECT_EQ(r.screens[2].rows[0], pages[0][0]);  // not before page 0
  EXPECT_EQ(fe::code_shown(r.screens[3]), "A-1-1");
  EXPECT_TRUE(r.screens[3].contains("**** LENDER INFORMATION ****"));
}

TEST_F(HelpInForm, PgDnStopsAtTheLastPage) {
  std::string keys = "<A-h>";
  // Eleven key presses where eight reach the last page, so the extra ones must leave page 8 on
  // screen.
  for (int i = 0; i < kHelpPages + 2; ++i) keys += "<PgDn>";
  const auto r = form.run(keys + "<dump>x<dump>", {"NEW.C73", "create"});
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[0].rows[0], pages[kHelpPages - 1][0]);
  // A plain letter closes the help too, and the form is back at its first field.
  EXPECT_EQ(fe::code_shown(r.screens[1]), "A-1-1");
}

// The page depends on where help is asked for: the menu opens page 6, and Esc leads back to the
// menu, not to the form.
TEST_F(HelpInForm, TheMainMenuShowsPageSix) {
  const auto r = form.run("<F1><A-h><dump><Esc><dump>", {"NEW.C73", "create"});
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[0].rows[0], pages[6][0]);
  EXPECT_TRUE(r.screens[1].contains("Please Make a Selection < >"));
}

TEST_F(HelpInForm, TheEndOfPageQuestionShowsPageSeven) {
  // PgDn leaves A-1; B-1 opens with the question already asked.
  const auto r = form.run("<PgDn><dump><A-h><dump><Esc><dump>", {"NEW.C73", "create"});
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_TRUE(r.screens[0].contains("Are these OK <Y/N>? Y"));
  EXPECT_EQ(r.screens[1].rows[0], pages[7][0]);
  // The question must be asked again after the help, with its answer still at Y.
  EXPECT_TRUE(r.screens[2].contains("Are these OK <Y/N>? Y"));
}

// Waits for the page editor to hand its help page to the text engine: text
// fields of a grid column still open page 0.
TEST_F(HelpInForm, AGridColumnShowsPageTwo) {
  // I from the menu: the subject column of the first market grid.
  const auto r = form.run("<F1>I<dump><A-h><dump>", {"NEW.C73", "create"});
  ASSERT_GE(r.screens.size(), 2u);
  // Compares the page part of the code alone; which field of the column is current does not matter
  // here.
  EXPECT_EQ(fe::code_shown(r.screens[0]).substr(0, 3), "I-1");
  EXPECT_EQ(r.screens[1].rows[0], pages[2][0]);
}

TEST_F(HelpInForm, WithoutAHelpFileAltHOnlyBeeps) {
  // SetUp has put the file in place, so it is taken away again before the program starts.
  fs::remove(form.box().c() / "APPRAISE" / "FORM.HLP");
  const auto r = form.run("<dump><A-h><dump>", {"NEW.C73", "create"});
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[1].bells, 1);
  // All rows must equal those of the screen before the key, so a message or a half-drawn help page
  // would fail here.
  EXPECT_EQ(r.screens[1].rows, r.screens[0].rows);
}

}  // namespace
