// Whole headless runs of the addendum editor and the sections menu through
// the addendum probe: keys in, screens and the sections' lines out.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

// Drives the addendum editor and the sections menu as a separate program and checks what it leaves
// behind. A test takes a fresh sandbox, writes a document library into it if the case needs one,
// and passes the probe its arguments and a string of keys. The snapshots taken at the dump marks
// show the screen in passing, while section_lines reads the text as stored once the run has ended.
// The exit code is asserted before screens or lines are looked at, with the probe's error output
// as the message.
const std::string kProbe = "../tests/addendum_probe";

e2e::Result run(e2e::Sandbox& sb, std::vector<std::string> args, std::string keys) {
  e2e::Options o;
  o.args = std::move(args);
  o.keys = std::move(keys);
  return sb.run(kProbe, std::move(o));
}

// Lines of one section as "flags|text".
std::vector<std::string> section_lines(const e2e::Sandbox& sb, int section) {
  // A file that can't be opened yields an empty vector, the same as a section that was never
  // written, so a failed run shows up as a mismatch and not as an error here.
  std::ifstream in(sb.c() / "APPRAISE" / "RESULT.TXT");
  std::vector<std::string> out;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') {
      // The whole line is compared, so asking for section 1 doesn't also match "#12". A header for
      // another section switches collecting off again.
      inside = line == "#" + std::to_string(section);
      continue;
    }
    // The "free " line follows the sections; without the break it would be taken as a text line of
    // the last one.
    if (line.rfind("free ", 0) == 0) break;
    if (inside) out.push_back(line);
  }
  return out;
}

// A row by columns: UTF-8 decoded, every non-ASCII cell shown as '#'.
std::string cells(const e2e::Snapshot& s, int row) {
  std::string out;
  // Continuation bytes (10xxxxxx) are skipped and a lead byte becomes one '#', so the three bytes
  // of a box character count as one column. Indexes into the result are therefore screen columns,
  // which indexes into s.rows are not.
  for (unsigned char c : s.rows[static_cast<std::size_t>(row)]) {
    if (c < 0x80) out += static_cast<char>(c);
    else if ((c & 0xC0) != 0x80) out += '#';
  }
  return out;
}
std::string cut(const e2e::Snapshot& s, int row, int col, int n) {
  // A column beyond the row's end makes substr throw, while a row that merely ends early gives a
  // shorter string.
  return cells(s, row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(n));
}

TEST(EditorRun, TypingIntoAnEmptySectionAndLeaving) {
  e2e::Sandbox sb;
  // Enter ends a paragraph, which is stored as flag 1 on the first line; "Second" was left without
  // Enter and keeps flag 0.
  const auto r = run(sb, {"edit", "3"}, "Site is level.<Enter>Second<dump><F3>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screens.size(), 1u);
  const e2e::Snapshot& s = r.screens[0];
  EXPECT_EQ(cut(s, 12, 34, 10), " ADDENDUM ");
  EXPECT_EQ(cut(s, 14, 1, 14), "Site is level.");
  EXPECT_EQ(cut(s, 15, 1, 6), "Second");
  EXPECT_EQ(s.rows[24].find("<F3>,<ESC> RETURN TO FORM") != std::string::npos, true);
  EXPECT_EQ(section_lines(sb, 3), (std::vector<std::string>{"1|Site is level.", "0|Second"}));
}

}  // namespace

namespace {

TEST(SectionsRun, TheListMarksSectionsWithTextAndOpensTheChosenOne) {
  e2e::Sandbox sb;
  // Three dumps: the list before any key, the editor with the new text, and the list again after
  // F3. Section 1 is filled through the arguments, so it carries its asterisk from the start,
  // while the ending section gains one only after the edit.
  const auto r = run(sb, {"menu", "0", "1:Beginning text"}, "<dump>2<Enter>Closing words<dump><F3><dump><Esc>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screens.size(), 3u);
  const e2e::Snapshot& list = r.screens[0];
  EXPECT_NE(cells(list, 4).find("ADDENDUM WRITER SECTIONS"), std::string::npos);
  EXPECT_EQ(cut(list, 7, 18, 24), "* 1. <Beginning Addenda>");
  EXPECT_EQ(cut(list, 8, 18, 44), "  B. Potenial For Additional Condo/Pud Units");
  EXPECT_EQ(cut(list, 19, 18, 22), "  2. <Ending Addenda> ");
  const e2e::Snapshot& editor = r.screens[1];
  EXPECT_EQ(cut(editor, 14, 1, 13), "Closing words");
  const e2e::Snapshot& back = r.screens[2];
  EXPECT_EQ(cut(back, 19, 18, 21), "* 2. <Ending Addenda>");
  EXPECT_EQ(back.attr(19, 18), 0x15);  // the chosen item stays highlighted
  // The item labelled "2." is stored as section 12: labels in the list are not section numbers.
  EXPECT_EQ(section_lines(sb, 12), (std::vector<std::string>{"0|Closing words"}));
}

TEST(EditorRun, TypingPastTheLineEndCarriesTheWordDown) {
  e2e::Sandbox sb;
  std::string words;
  for (int i = 0; i < 15; ++i) words += "abcd ";  // 75 characters
  // The words fill 75 columns, and "xyz" brings the line to 78, the full width. The word then
  // moves down whole, leaving the cursor after it at column 1 + 3 = 4.
  const auto r = run(sb, {"edit", "3"}, words + "xyz<dump><F3>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const e2e::Snapshot& s = r.screens[0];
  EXPECT_EQ(cut(s, 15, 1, 3), "xyz");
  EXPECT_EQ(s.cursor_row, 15);
  EXPECT_EQ(s.cursor_col, 4);
  const auto lines = section_lines(sb, 3);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "0|xyz");
}

TEST(EditorRun, MarkersShowParagraphEndsAndRulers) {
  e2e::Sandbox sb;
  // Arguments have the form "flags:text". Alt-I at the top puts a ruler above the three lines, so
  // they move down to rows 15 to 17. Column 79 is the border right after the 78 text columns that
  // start at column 1.
  const auto r = run(sb, {"edit", "3", "1:first", "32:second", "0:third"}, "<C-Home><A-i><dump><Esc>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const e2e::Snapshot& s = r.screens[0];
  const std::string marks = cut(s, 14, 79, 1) + cut(s, 15, 79, 1) + cut(s, 16, 79, 1) + cut(s, 17, 79, 1);
  EXPECT_EQ(marks, "#<+#");  // ruler dot, '<', '+', '|' (non-ASCII cells as '#')
  EXPECT_EQ(cut(s, 15, 79, 1), "<");
  EXPECT_EQ(cut(s, 16, 79, 1), "+");
}

TEST(EditorRun, BlockWrittenAndReadBack) {
  e2e::Sandbox sb;
  // The block spans the whole section, is written to BLK and read back on a fresh line at the end.
  // "one two" has flag 0, so its paragraph runs on into "three" and both come back as one line;
  // "four" remains a paragraph of its own. The empty line made by Enter ends up below the inserted
  // text.
  const auto r = run(sb, {"edit", "3", "0:one two", "1:three", "1:four"},
                     "<C-Home><C-k>b<C-End><C-k>k<C-k>wBLK<Enter><C-End><Enter><C-k>rBLK<Enter><dump><Esc><Esc>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(section_lines(sb, 3),
            (std::vector<std::string>{"0|one two", "1|three", "1|four", "1|one two three", "1|four", "1|"}));
}

}  // namespace

namespace {

TEST(EditorRun, F6InsertsListedDocumentsAndTheViewPicksWhenNoneIsTyped) {
  e2e::Sandbox sb;
  // A document library for C-2-8 in the probe's DOCPATH (C:\APPRAISE\).
  std::vector<unsigned char> bytes{0xFF, 0x01, 2, 0};
  for (std::string doc : {"Level site.", "Good drainage."}) {
    bytes.insert(bytes.end(), doc.begin(), doc.end());
    bytes.push_back(0);
    bytes.push_back(0x1A);
  }
  // An ofstream doesn't create missing directories, and the library has to be in place before the
  // probe starts.
  std::filesystem::create_directories(sb.c() / "APPRAISE");
  {
    // The enclosing braces close the stream, so the bytes are on disk before the run.
    std::ofstream out(sb.c() / "APPRAISE" / "C-2-8.C7D", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // "2,1" inserts the documents in the order typed, with a blank between them. The second F6 is
  // answered with a bare Enter, which opens the view; picking 2 there appends "Good drainage."
  // directly at the cursor, hence no blank after "Level site.".
  const auto r = run(sb, {"edit", "3", "0:Site:"}, "<End> <F6>2,1<Enter><F6><Enter><dump>2<Enter><F3>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screens.size(), 1u);
  EXPECT_TRUE(r.screens[0].contains("VIEW DOCUMENTS (C-2-8), 2 Available"));
  EXPECT_TRUE(r.screens[0].contains("  1: Level site."));
  EXPECT_EQ(section_lines(sb, 3), (std::vector<std::string>{"0|Site: Good drainage. Level site.Good drainage."}));
}

}  // namespace

namespace {

// One editing case: the lines go in as "flags:text" arguments and are expected back as
// "flags|text". The keys leave out the closing F3, which the test adds. GoogleTest takes the name
// as part of the test's name, so it must be unique and without blanks or punctuation.
struct KeyCase {
  const char* name;
  std::vector<std::string> lines;
  std::string keys;
  std::vector<std::string> expected;
};

class EditorKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EditorKeys, LeaveTheSectionAsExpected) {
  const KeyCase& c = GetParam();
  e2e::Sandbox sb;
  std::vector<std::string> args{"edit", "3"};
  args.insert(args.end(), c.lines.begin(), c.lines.end());
  const auto r = run(sb, args, c.keys + "<F3>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(section_lines(sb, 3), c.expected) << r.err;
}

// A ruler without stops, as wide as a full line. These are single raw bytes, not UTF-8, and
// section_lines returns them unchanged, so stored rulers compare byte for byte.
const std::string kDots(78, '\xF9');

// Two cases need counting. In BlockDeleteOverLines the block runs from index 5 of "keep this" to
// index 5 of "and that", the 'h', which goes too: "keep " and "at" remain. In TabToADecimalStop
// the D stands at index 10, so "12" fills indexes 8 and 9, the point lands on 10, and seven blanks
// separate it all from the 'x' at index 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorKeys,
    ::testing::Values(
        KeyCase{"EnterAtColumnZeroOfARuler", {"1:above", "16:" + kDots}, "<Down><Home><Enter>",
                {"1|above", "1|", "16|" + kDots}},
        KeyCase{"CtrlYOnTheOnlyLine", {"35:marked text"}, "<C-y>", {"0|"}},
        KeyCase{"AltMClearsAMarkedParagraph", {"2:one", "3:two", "1:three"}, "<C-Home><A-m>",
                {"0|one", "1|two", "1|three"}},
        KeyCase{"DeleteAtAParagraphEndJoins", {"1:first", "1:second words"}, "<C-Home><End><Del>",
                {"1|first second words"}},
        KeyCase{"EscInBlockModeOnlyHidesTheBlock", {"1:text"}, "<C-k>b<Esc>x", {"1|textx"}},
        KeyCase{"ZapAnswersNoByDefault", {"1:keep"}, "<A-z><Enter>", {"1|keep"}},
        KeyCase{"ZapYesEmptiesTheSection", {"1:gone"}, "<A-z>y", {"0|"}},
        KeyCase{"BlockDeleteOverLines", {"0:keep this", "1:and that"}, "<C-Home><Right><Right><Right><Right><Right><C-k>b<Down><C-k>k<C-k>y",
                {"0|keep ", "1|at"}},  // the end column is part of the block
        KeyCase{"BlockCommandsWithoutABlockChangeNothing", {"1:one"}, "<C-k>c<C-k>v<C-k>y<C-k>k<C-k>zx",
                {"1|onex"}},
        KeyCase{"BlockCopiedAfterALine", {"0:alpha beta", "1:x"},
                "<Down><C-Home><C-k>b<Right><Right><Right><Right><C-k>k<Down><End><C-k>c",
                {"0|alpha beta", "1|x", "0|alpha"}},
        KeyCase{"BlockHiddenIsNotCopied", {"0:one", "1:two"}, "<C-k>b<Right><C-k>k<C-k>h<Down><C-k>c",
                {"0|one", "1|two"}},
        KeyCase{"TabToADecimalStop", {"16:" + kDots.substr(0, 10) + "D" + kDots.substr(11), "1:"}, "<Down>x<Tab>12.5",
                {"16|" + kDots.substr(0, 10) + "D" + kDots.substr(11), "1|x       12.5"}}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string{i.param.name}; });

}  // namespace

namespace {

TEST(EditorRun, TheWindowIsFramedWhole) {
  e2e::Sandbox sb;
  const auto r = run(sb, {"edit", "3"}, "<dump><F3>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const e2e::Snapshot& s = r.screens[0];
  // The raw row is indexed by bytes here: nine bytes are the corner and two border characters.
  EXPECT_EQ(s.rows[12].substr(0, 9), "┌──");  // three-byte box characters
  EXPECT_EQ(s.rows[24].substr(0, 3), "└");
  EXPECT_EQ(cells(s, 24).substr(0, 32), "# INSERT  ################ <F3>,");  // the entry's status, then the border
  EXPECT_NE(s.rows[12].find("┐"), std::string::npos);
  EXPECT_NE(s.rows[24].find("┘"), std::string::npos);
  EXPECT_EQ(cut(s, 12, 54, 20), "Remaining Lines: 399");
}

}  // namespace

namespace {

// Builds a library image: four header bytes with the document count in the third, then every
// string closed by 0 and every document by 0x1A. The count is a single byte, so more than 255
// documents would wrap.
std::vector<unsigned char> library_bytes(const std::vector<std::vector<std::string>>& docs) {
  std::vector<unsigned char> bytes{0xFF, 0x01, static_cast<unsigned char>(docs.size()), 0};
  for (const auto& doc : docs) {
    for (const std::string& s : doc) {
      bytes.insert(bytes.end(), s.begin(), s.end());
      bytes.push_back(0);
    }
    bytes.push_back(0x1A);
  }
  return bytes;
}

TEST(EditorRun, TheViewRenumbersAfterItsQuestion) {
  e2e::Sandbox sb;
  std::filesystem::create_directories(sb.c() / "APPRAISE");
  const auto lib = sb.c() / "APPRAISE" / "C-2-8.C7D";
  {
    // The middle document consists of four empty strings, and it is the one that renumbering
    // drops.
    const auto bytes = library_bytes({{"kept one"}, {"", "", "", ""}, {"kept two"}});
    std::ofstream out(lib, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // R merely asks, with N as the standing answer; the 'y' carries it out. The dumps show the view
  // before, during and after the question.
  const auto r = run(sb, {"edit", "3"}, "<F6><Enter><dump>R<dump>y<dump><Esc><F3>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_TRUE(r.screens[0].contains("VIEW DOCUMENTS (C-2-8), 3 Available"));
  EXPECT_TRUE(r.screens[1].contains("Renumber Documents <Y/N>? N"));
  EXPECT_TRUE(r.screens[2].contains("VIEW DOCUMENTS (C-2-8), 2 Available"));
  EXPECT_TRUE(r.screens[2].contains("  2: kept two"));
  std::ifstream in(lib, std::ios::binary);
  std::vector<char> head(4);
  in.read(head.data(), 4);
  // The count byte in the file itself must have gone from 3 to 2, not just the number on the
  // screen.
  EXPECT_EQ(head[2], 2);
}

}  // namespace

namespace {

TEST(EditorRun, WithoutALibraryF6SaysSoAndInsertsNothing) {
  e2e::Sandbox sb;
  const auto r = run(sb, {"edit", "3", "1:text"}, "<F6><dump><S-F6><dump><F3>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(cut(r.screens[0], 24, 10, 22), "No Documents Available");
  // The three trailing blanks matter: this message is three characters shorter than the one before
  // it, whose tail must not remain on the row.
  EXPECT_EQ(cut(r.screens[1], 24, 10, 22), "No Scraps Available   ");
  EXPECT_EQ(section_lines(sb, 3), (std::vector<std::string>{"1|text"}));
}

TEST(EditorRun, ScrapsGoInByNumberAtTheCursor) {
  e2e::Sandbox sb;
  std::filesystem::create_directories(sb.c() / "APPRAISE");
  {
    const auto bytes = library_bytes({{"alpha"}, {"beta"}});
    std::ofstream out(sb.c() / "APPRAISE" / "SCRAP.C7D", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The second dump comes before Enter, while the typed list still stands behind the prompt: 21
  // characters from column 1, so input begins at column 22. Typing "2,1" puts "beta" ahead of
  // "alpha".
  const auto r = run(sb, {"edit", "3", "1:Words: "}, "<End><S-F6><dump>2,1<dump><Enter><F3>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(cut(r.screens[0], 24, 1, 21), "   Scraps Available: ");
  EXPECT_EQ(cut(r.screens[1], 24, 22, 3), "2,1");
  EXPECT_EQ(section_lines(sb, 3), (std::vector<std::string>{"1|Words: beta alpha"}));
}

}  // namespace
