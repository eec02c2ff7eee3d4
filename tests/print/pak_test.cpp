// PAK files: tokens, modifiers, lines, every loader error, the table limits,
// the page orders, the header read, labels and the slot files.
#include <gtest/gtest.h>

#include <string>

#include "print/pak.h"
#include "print/pconfig.h"
#include "print/state.h"
#include "tests/print/print_env.h"
#include "tests/case_name.h"

using namespace prt;
using ptest::fatal_of;

namespace {

const std::string kPak = "C:\\PAK\\T.PAK";

// Builds the loader's message with the line at which it stopped. Lines count from 1 over the whole
// file, headers and comments included; 0 means that no line was read.
std::string err(const std::string& text, int line) {
  return "ERROR: " + text + ". {L" + std::to_string(line) + " [" + kPak + "]}.";
}

std::string pak_file(const std::string& body) { return "V 071387\nT Test PAK\n" + body; }
// The five numbers are, in order, the page order, the copies, the page type and the paper types
// for draft and final. The closing "*" ends the block; without it the loader runs into the end of
// the file.
std::string block(const std::string& commands, const std::string& numbers = "1 1 1 1 1",
                  const std::string& title = "Page") {
  return "T " + title + "\nN " + numbers + "\n" + commands + "*\n";
}

class Pak : public ::testing::Test {
 protected:
  void SetUp() override { ptest::reset(); }
  // Goes through a real file, rewritten on each call, so the reading of lines is tested along with
  // the parsing. The result is the fatal message, or empty if the file loaded, and the table then
  // holds this file only.
  std::string load(const std::string& content) {
    ptest::write_file("PAK/T.PAK", content);
    return fatal_of([&] { loadpak(kPak); });
  }
  // The stored text of the first command of the first block.
  std::string first_command(const std::string& line) {
    // Meant for lines that load: a loader error is reported here as a test failure and not
    // returned. The result begins with the line's type letter, followed by the operand as stored.
    EXPECT_EQ(load(pak_file(block(line + "\n"))), "");
    return pak().blocks[0].com[0].text;
  }
};

// ---- tokens ---------------------------------------------------------------------------

struct NumberCase {
  const char* token;
  int value;
};
// Hexadecimal needs a closing H or a leading 0X; without either, 1A stops after the 1. Values wrap
// at 65536: 65535 reads as -1 and 65536 as 0. The row of twenty nines is 10^20 - 1, and 10^20 is a
// multiple of 65536, so it ends as 65535 too.
class Numbers : public Pak, public ::testing::WithParamInterface<NumberCase> {};
TEST_P(Numbers, ReadAsSixteenBits) {
  std::size_t pos = 0;
  Token t = next_token(GetParam().token, pos);
  EXPECT_EQ(t.kind, kTokNumber);
  EXPECT_EQ(t.number, static_cast<std::int16_t>(GetParam().value));
}
INSTANTIATE_TEST_SUITE_P(Forms, Numbers,
                         ::testing::Values(NumberCase{"12", 12}, NumberCase{"1BH", 27},
                                           NumberCase{"1bh", 27}, NumberCase{"0X1B", 27},
                                           NumberCase{"0x1b", 27}, NumberCase{"1A", 1},
                                           NumberCase{"0FFH", 255}, NumberCase{"0", 0},
                                           NumberCase{"65535", -1}, NumberCase{"65536", 0},
                                           NumberCase{"99999999999999999999", 65535}));

TEST_F(Pak, NumberOverflowWrapsWithoutFault) {
  std::size_t pos = 0;
  Token t = next_token("123456789012345678901234567890", pos);
  EXPECT_EQ(t.kind, kTokNumber);
  // Even where the value has long since wrapped, the token must take in all 30 digits, or the rest
  // would be read as a second number.
  EXPECT_EQ(pos, 30u);
}

TEST_F(Pak, CharacterAndStringTokens) {
  std::size_t pos = 0;
  // pos carries the place from one call to the next, so the tokens must be fetched in order. A
  // doubled quote inside a string stands for one quote, while "" on its own is an empty string and
  // a token of its own, not the end of the line.
  std::string_view op = "'E' \"A\"\"B\" \"\"";
  Token a = next_token(op, pos);
  EXPECT_EQ(a.kind, kTokChar);
  EXPECT_EQ(a.text, "E");
  Token b = next_token(op, pos);
  EXPECT_EQ(b.kind, kTokString);
  EXPECT_EQ(b.text, "A\"B");
  Token c = next_token(op, pos);
  EXPECT_EQ(c.kind, kTokString);
  EXPECT_EQ(c.text, "");
  EXPECT_EQ(next_token(op, pos).kind, kTokEnd);
}

struct BadToken {
  const char* line;
  const char* error;
};
class BadTokens : public Pak, public ::testing::WithParamInterface<BadToken> {};
TEST_P(BadTokens, LoaderMessageWithLineNumber) {
  std::string text = pak_file(block(std::string(GetParam().line) + "\n"));
  EXPECT_EQ(load(text), err(GetParam().error, 5));
}
INSTANTIATE_TEST_SUITE_P(
    Lines, BadTokens,
    ::testing::Values(BadToken{"C 1G", "Syntax bad"}, BadToken{"C 27'E'", "Syntax bad"},
                      BadToken{"C 'AB'", "Syntax bad"}, BadToken{"C 'A", "Syntax bad"},
                      BadToken{"C '", "Premature end of line"},
                      BadToken{"C \"abc", "Premature end of line"},
                      BadToken{"C \"ab\"\"", "Premature end of line"},
                      BadToken{"C @", "Syntax bad"}, BadToken{"P -1", "Syntax bad"},
                      BadToken{"I \"Y\" 12 \"L\"", "Token type conflict with line type"},
                      BadToken{"J 'N' \"a\"", "Token type conflict with line type"},
                      BadToken{"C7 27", "Line type modifier out of range"},
                      BadToken{"G7 X", "Modifier on invalid line type"}));

// R lines have their own message.
TEST_F(Pak, RLineRefusedEverywhere) {
  // This message carries neither line nor file, so err() cannot build it. The second file has the
  // R line in place of the title and still gets this message, not "Wrong line type".
  EXPECT_EQ(load(pak_file(block("R 1\n"))),
            "ERROR: R line not allowed in non-paging/expando PAK files.");
  EXPECT_EQ(load("V 071387\nR 1\n"), "ERROR: R line not allowed in non-paging/expando PAK files.");
}

// ---- stored operands ---------------------------------------------------------------------

TEST_F(Pak, ByteStrings) {
  // Numbers, characters and strings are joined into one byte string behind the letter, and a byte
  // of 0 adds nothing: 27 'E' 0 "A""B" is stored as 27, E, A, quote, B.
  EXPECT_EQ(first_command("C 27 'E' 0 \"A\"\"B\""), "C\x1B" "EA\"B");
  // On an X line a 0 is kept, as byte 255. The test is made on the number before it is cut to a
  // byte, so 256 is not converted and, being 0 modulo 256, drops out like any other 0.
  EXPECT_EQ(first_command("X 0 \"Bye\""), "X\xFF" "Bye");
  EXPECT_EQ(first_command("X 256 \"Bye\""), "XBye");  // only an exact 0 becomes 255
  EXPECT_EQ(first_command("C 0 0"), "C");
  EXPECT_EQ(first_command("C 321"), "CA");              // modulo 256
  EXPECT_EQ(first_command("P 1 0"), "P\x01");
}

TEST_F(Pak, TextOperands) {
  // A closing ':' is dropped from a device name only if it is the only one, so LPT1: becomes LPT1
  // and A:B: stays whole.
  EXPECT_EQ(first_command("D LPT1:"), "DLPT1");
  EXPECT_EQ(first_command("D C:\\OUT\\A.TXT"), "DC:\\OUT\\A.TXT");
  EXPECT_EQ(first_command("D A:B:"), "DA:B:");  // not the only ':'
  // B and { keep the blanks inside their text, though B loses those around it. Labels and G take
  // just the first word.
  EXPECT_EQ(first_command("B   C:\\X.TXT /T  "), "BC:\\X.TXT /T");
  EXPECT_EQ(first_command(": LOOP here"), ":LOOP");
  EXPECT_EQ(first_command("G\tTOP now"), "GTOP");
  EXPECT_EQ(first_command("{ Hello  world"), "{Hello  world");
  EXPECT_EQ(first_command("I \"Y\" \"C:\\F\" \"L\""), "IY\x7F" "C:\\F\x7FL");
  EXPECT_EQ(first_command("J"), "J");
}

TEST_F(Pak, ALineNeedsSevenBytes) {
  // The check looks at the stored bytes, not at the tokens on the line, so an argument of 0 leaves
  // the line one short.
  EXPECT_EQ(first_command("A 1 2 3 4 5 6 7"), std::string("A\x01\x02\x03\x04\x05\x06\x07"));
  EXPECT_EQ(load(pak_file(block("A 1 2 3 4 5 6\n"))), err("PAK Type A line # of agrs wrong", 5));
  // a 0 adds no byte, so it does not count
  EXPECT_EQ(load(pak_file(block("A 1 2 3 0 5 6 7\n"))), err("PAK Type A line # of agrs wrong", 5));
}

// ---- modifiers ---------------------------------------------------------------------------

struct ModCase {
  const char* line;
  int kinds, feeds;
};
class Modifiers : public Pak, public ::testing::WithParamInterface<ModCase> {};
TEST_P(Modifiers, Masks) {
  // The limits are counts: with 4 and 3 the kind digits run from 0 to 3 and the feed digits from 0
  // to 2.
  set_modifier_ranges(4, 3);
  std::string text = pak_file(block(std::string(GetParam().line) + "\n"));
  ASSERT_EQ(load(text), "");
  const PakCommand& c = pak().blocks[0].com[0];
  // Each digit sets the bit of its own number: C13/0 gives bits 1 and 3, binary 1010, for the
  // kinds and bit 0 for the feeds. The stored text is the same with or without modifiers.
  EXPECT_EQ(c.kind_mask, GetParam().kinds);
  EXPECT_EQ(c.feed_mask, GetParam().feeds);
  EXPECT_EQ(c.text, "C\x1B");
}
// Digits before the slash belong to the kinds, those after it to the feeds, and either side may be
// left out. 8 and x are passed over without a bit and without an error, although 8 lies above the
// limit.
INSTANTIATE_TEST_SUITE_P(Groups, Modifiers,
                         ::testing::Values(ModCase{"C 27", 0, 0}, ModCase{"C8 27", 0, 0},
                                           ModCase{"C13/0 27", 0b1010, 0b1},
                                           ModCase{"C01/2 27", 0b11, 0b100},
                                           ModCase{"C/2 27", 0, 0b100},
                                           ModCase{"C2x 27", 0b100, 0},
                                           ModCase{"C3 27", 0b1000, 0}));

TEST_F(Pak, ModifierRanges) {
  set_modifier_ranges(4, 3);
  EXPECT_EQ(load(pak_file(block("C4 27\n"))), err("Line type modifier out of range", 5));
  EXPECT_EQ(load(pak_file(block("C/3 27\n"))), err("Line type modifier out of range", 5));
  // Higher limits do not admit more digits without end: with 14 on both sides 7 is still refused,
  // while 6 is accepted before and after the slash.
  set_modifier_ranges(14, 14);
  EXPECT_EQ(load(pak_file(block("C7 27\n"))), err("Line type modifier out of range", 5));
  EXPECT_EQ(load(pak_file(block("C6/6 27\n"))), "");
}

TEST_F(Pak, CommentLines) {
  // Comments, M lines and empty or blank lines may stand before the first block and also between
  // its T and N lines. They still count as lines.
  std::string body = "; a comment\nM notes\n\n\t\nT Page\n;\nN 1 1 1 1 1\n*\n";
  EXPECT_EQ(load(pak_file(body)), "");
  EXPECT_EQ(block_count(), 1);
  // The character right after the type letter is read as a modifier, so even a comment needs a
  // blank after its ';' or nothing at all.
  EXPECT_EQ(load(pak_file(";comment\n")), err("Modifier on invalid line type", 3));
  EXPECT_EQ(load(pak_file("Mnotes\n")), err("Modifier on invalid line type", 3));
  EXPECT_EQ(load(pak_file(block("**\n"))), err("Modifier on invalid line type", 5));
  // a label takes no modifier either: its name stands after a blank
  EXPECT_EQ(load(pak_file(block(":TOP\n"))), err("Modifier on invalid line type", 5));
}

// ---- line length and odd files --------------------------------------------------------------

TEST_F(Pak, LineOf120Characters) {
  std::string c = "{ " + std::string(118, 'x');  // 120 characters
  ASSERT_EQ(c.size(), 120u);
  // Swapping the first character for ';' keeps the length at 120. That fits here only because no
  // line feed follows.
  EXPECT_EQ(load(pak_file("T Page\nN 1 1 1 1 1\n*\n;" + c.substr(1))), "");  // last line, no LF
  // The line feed counts toward the limit of 120, so 119 characters and a line feed fit and 120
  // with one do not.
  EXPECT_EQ(load(pak_file(block(c + "\n"))), err("Line to long", 5));
  EXPECT_EQ(load(pak_file(block(std::string(300, 'C') + "\n"))), err("Line to long", 5));
  // a CR LF line end counts as one character, as DOS reads text
  std::string c119 = "{ " + std::string(117, 'x');
  EXPECT_EQ(load("V 071387\r\nT Test\r\n" + block(c119 + "\r\n")), "");
  EXPECT_EQ(load("V 071387\r\nT Test\r\n" + block(c + "\r\n")), err("Line to long", 5));
}

// The text ends at byte 26 as if the file did, so the bytes after it can neither add a block nor
// raise an error.
TEST_F(Pak, ByteTwentySixEndsTheText) {
  EXPECT_EQ(load(pak_file(block("C 1\n")) + "\x1A" "garbage without end"), "");
  EXPECT_EQ(block_count(), 1);
}

TEST_F(Pak, BinaryAndTruncatedFiles) {
  std::string binary;
  // The bytes come from a fixed formula, so a failure can be repeated. As 37 is odd, each run of
  // 256 steps passes through every byte value. Just some error is asked for, not a certain one.
  for (int i = 0; i < 4000; ++i) binary += static_cast<char>((i * 37 + 11) % 256);
  EXPECT_NE(load(binary), "");
  const char with_nul[] = "V 071387\nT x\nT b\nN 1 1 1 1 1\nC 1\0 2\n*\n";
  // The length is given because a string made from the bare literal would stop at the NUL in the
  // middle; the 1 taken off is the closing terminator.
  EXPECT_EQ(load(std::string(with_nul, sizeof with_nul - 1)), "");
  EXPECT_EQ(pak().blocks[0].com[0].text, "C\x01");  // a NUL ends the line's text
  EXPECT_EQ(load(pak_file("T Page\nN 1 1 1 1 1\nC 27\n")), err("Premature end of file", 5));
  EXPECT_EQ(load(pak_file("T Page\nN 1 1")), err("Wrong number of number tokens", 4));
  EXPECT_EQ(load(""), err("Wrong line type", 0));
  EXPECT_EQ(load("V 071387\n"), err("Premature end of file", 1));
}

// ---- the loader's errors ------------------------------------------------------------------

struct LoadCase {
  const char* name;
  std::string content;
  std::string error;  // empty: loads
  int line;
};
// Each case is a whole file, so the position of the faulty line can be counted in it. The case
// name goes into the test's name and into the failure text.
class LoaderErrors : public Pak, public ::testing::WithParamInterface<LoadCase> {};
TEST_P(LoaderErrors, TextAndLine) {
  const LoadCase& c = GetParam();
  EXPECT_EQ(load(c.content), c.error.empty() ? "" : err(c.error, c.line)) << c.name;
}
INSTANTIATE_TEST_SUITE_P(
    Table, LoaderErrors,
    ::testing::Values(
        LoadCase{"no_blocks", pak_file(""), "", 0},
        LoadCase{"eof_before_n", pak_file("T Page\n"), "Premature end of file", 3},
        LoadCase{"eof_in_block", pak_file("T Page\nN 1 1 1 1 1\n"), "Premature end of file", 4},
        LoadCase{"no_title", "V 071387\n", "Premature end of file", 1},
        LoadCase{"title_not_t", "V 071387\nN 1\n", "Wrong line type", 2},
        LoadCase{"header_not_t", pak_file("N 1 1 1 1 1\n"), "Wrong line type", 3},
        LoadCase{"n_expected", pak_file("T Page\nC 1\n"), "Wrong line type", 4},
        LoadCase{"t_in_block", pak_file("T Page\nN 1 1 1 1 1\nT again\n*\n"), "Wrong line type", 5},
        LoadCase{"v_in_block", pak_file("T Page\nN 1 1 1 1 1\nV 1\n*\n"), "Wrong line type", 5},
        LoadCase{"n_in_block", pak_file("T Page\nN 1 1 1 1 1\nN 1\n*\n"), "Wrong line type", 5},
        LoadCase{"h_in_block", pak_file("T Page\nN 1 1 1 1 1\nH x\n*\n"), "Wrong line type", 5},
        LoadCase{"four_numbers", pak_file("T Page\nN 1 1 1 1\n*\n"), "Wrong number of number tokens", 4},
        LoadCase{"six_numbers", pak_file("T Page\nN 1 1 1 1 1 1\n*\n"), "Wrong number of number tokens", 4},
        LoadCase{"eleven_numbers", pak_file("T Page\nN 1 1 1 1 1 1 1 1 1 1 1\n*\n"), "Too many number tokens", 4},
        LoadCase{"rep_zero", pak_file("T Page\nN 1 0 1 1 1\n*\n"), "PAK copies out of range", 4},
        LoadCase{"rep_negative", pak_file("T Page\nN 1 0FFFFH 1 1 1\n*\n"), "PAK copies out of range", 4},
        LoadCase{"no_version", "T Test\n", "Need version line", 1},
        LoadCase{"comment_then_no_version", "; x\nT Test\n", "Need version line", 2},
        LoadCase{"version_102688", "V 102688\nT x\n", "Wrong file version", 1},
        LoadCase{"version_071387", "V 071387\nT x\n", "", 0},
        LoadCase{"version_lower", "v 071387\n", "Wrong line type", 1},
        LoadCase{"version_any", "V ??????\nT x\n", "", 0}),
    test_names::CaseName{});

TEST_F(Pak, MissingFile) {
  // No line was read, so the message gives just the path, without the position that err() adds.
  EXPECT_EQ(fatal_of([] { loadpak("C:\\PAK\\NONE.PAK"); }),
            "ERROR: loadpak() PAK file [C:\\PAK\\NONE.PAK] not found.");
}

TEST_F(Pak, WrongVersionListsTheAccepted) {
  EXPECT_EQ(load("V 102688\n"), err("Wrong file version", 1));
}

// ---- limits --------------------------------------------------------------------------------

TEST_F(Pak, ThirtyFourCommandsFit) {
  std::string cmds;
  for (int i = 0; i < 34; ++i) cmds += "C " + std::to_string(i + 1) + "\n";
  EXPECT_EQ(load(pak_file(block(cmds))), "");
  EXPECT_EQ(command_count(0), 34);
  EXPECT_EQ(load(pak_file(block(cmds + "; comments do not count\nC 35\n"))),
            err("Too many commands in PAK block", 40));
}

TEST_F(Pak, HundredAndFiveBlocks) {
  std::string blocks;
  for (int i = 0; i < 105; ++i) blocks += block("C 1\n");
  EXPECT_EQ(load(pak_file(blocks)), "");
  EXPECT_EQ(block_count(), 105);
  // The table has an entry past the last block, and its title stays unset.
  EXPECT_FALSE(pak().blocks[105].title.has_value());
  // the header of a 106th block is reported with its own line number
  EXPECT_EQ(load(pak_file(blocks + block("C 1\n"))), err("Too many PAK blocks", 2 + 105 * 4 + 1));
}

// A shorter file must leave nothing of a longer one behind, so both the count and the content of
// the first block are checked.
TEST_F(Pak, ReloadReleasesThePrevious) {
  ASSERT_EQ(load(pak_file(block("C 1\n") + block("C 2\n"))), "");
  ASSERT_EQ(load(pak_file(block("C 3\n"))), "");
  EXPECT_EQ(block_count(), 1);
  EXPECT_EQ(pak().blocks[0].com[0].text, "C\x03");
  EXPECT_EQ(pak().name, kPak);
}

TEST_F(Pak, BlockFields) {
  // Five different numbers show that no two fields are swapped. An H line opens a block like T but
  // marks it hidden; its order may be 0, while its copies must still be at least 1.
  ASSERT_EQ(load(pak_file(block("C 1\n", "3 2 7 4 5", "First") + "H Hidden\nN 0 1 0 0 0\n*\n")), "");
  const PakBlock& b = pak().blocks[0];
  EXPECT_EQ(*b.title, "First");
  EXPECT_FALSE(b.hidden);
  EXPECT_EQ(b.ord, 3);
  EXPECT_EQ(b.rep, 2);
  EXPECT_EQ(b.pagetype, 7);
  EXPECT_EQ(b.draft_ptype, 4);
  EXPECT_EQ(b.final_ptype, 5);
  EXPECT_TRUE(pak().blocks[1].hidden);
  EXPECT_EQ(command_count(1), 0);
}

// ---- page order ---------------------------------------------------------------------------

std::string ordered(const std::vector<int>& ords) {
  // Each title holds the block's place in the file, B0, B1 and so on, so that titles() shows where
  // each block went.
  std::string body;
  for (std::size_t i = 0; i < ords.size(); ++i)
    body += block("C 1\n", std::to_string(ords[i]) + " 1 1 1 1", "B" + std::to_string(i));
  return pak_file(body);
}
std::string titles() {
  std::string t;
  // Every counted block must have a title, since it is read without a test.
  for (int i = 0; i < block_count(); ++i) t += *pak().blocks[i].title + " ";
  return t;
}

TEST_F(Pak, PageOrders) {
  // The order is applied by loadpak() itself, so the setting must be made before each load. 'A'
  // goes by the first number of the N line and drops a 0: for 2, 0, 1 the third block comes first,
  // then the first, and B1 is gone.
  st().order_f = 'A';
  ASSERT_EQ(load(ordered({2, 0, 1})), "");
  EXPECT_EQ(titles(), "B2 B0 ");
  st().order_f = 'a';  // a locked setting orders the same
  ASSERT_EQ(load(ordered({3, 1, 2})), "");
  EXPECT_EQ(titles(), "B1 B2 B0 ");
  // 'I' turns the blocks round, last one first. One block or none must pass through the same code
  // unharmed.
  st().order_f = 'I';
  ASSERT_EQ(load(ordered({1, 2, 3})), "");
  EXPECT_EQ(titles(), "B2 B1 B0 ");
  ASSERT_EQ(load(ordered({1})), "");
  EXPECT_EQ(titles(), "B0 ");
  ASSERT_EQ(load(pak_file("")), "");
  EXPECT_EQ(block_count(), 0);
  // 'N' keeps the order of the file, whatever the numbers say.
  st().order_f = 'N';
  ASSERT_EQ(load(ordered({3, 2, 1})), "");
  EXPECT_EQ(titles(), "B0 B1 B2 ");
  st().order_f = 'Z';
  // An unknown setting is fatal, and the error comes out of the load.
  EXPECT_EQ(load(ordered({1})), "ERROR: set_pakorder().");
}

TEST_F(Pak, AlternativeOrderStopsAtTheFirstDropped) {
  st().order_f = 'A';
  // Compare the orders 2, 0, 1, which keep two blocks: with 1, 0, 3 the count ends after the first
  // one.
  ASSERT_EQ(load(ordered({1, 0, 3})), "");
  EXPECT_EQ(titles(), "B0 ");  // B2 stays behind the dropped entry and is not printed
}

// ---- labels ----------------------------------------------------------------------------------

TEST_F(Pak, FindLabel) {
  ASSERT_EQ(load(pak_file(block("C 1\n: top\n") + block("C 1\nC 2\n: LTOP\n: Top\n"))), "");
  // The search skips leading blanks, ignores case and takes the first match in file order, so
  // block 0 wins although block 1 has a Top as well. The result is left in cur_block and cur_com.
  find_label("  TOP");
  EXPECT_EQ(st().cur_block, 0);
  EXPECT_EQ(st().cur_com, 1);
  // The whole name must agree: LTOP and Top stand side by side in block 1, and the search stops at
  // the third command, index 2.
  find_label("ltop");
  EXPECT_EQ(st().cur_block, 1);
  EXPECT_EQ(st().cur_com, 2);
  // The message names the current position, here set by hand to block 1 and command 0, and a
  // failed search has not moved it.
  st().cur_block = 1;
  st().cur_com = 0;
  EXPECT_EQ(fatal_of([] { find_label("NOWHERE"); }), "ERROR: Label missing. {B1 C0 [" + kPak + "]}.");
}

// ---- header read ------------------------------------------------------------------------------

TEST_F(Pak, HeaderRead) {
  // The last two numbers are the paper types 4 for draft and 7 for final. The answer 3 is the
  // third printer, counted from 1, so here the final type was looked up, although the first
  // printer has type 4.
  ptest::write_file("PAK/H.PAK", pak_file(block("C 1\n", "1 1 1 4 7")));
  int printer = 0;
  config().printer_count = 3;
  config().printers[0].paper_type = 4;
  config().printers[2].paper_type = 7;
  EXPECT_EQ(read_pak_header("C:\\PAK\\H.PAK", printer), "Test PAK");
  EXPECT_EQ(printer, 3);
  // With no printer left for type 7 the result is kNoPrinterMatch; the printer that fits the draft
  // type is not taken instead.
  config().printers[2].paper_type = 8;
  read_pak_header("C:\\PAK\\H.PAK", printer);
  EXPECT_EQ(printer, kNoPrinterMatch);
  // Unlike loadpak(), a file that does not exist gives an empty result and no fatal error, so a
  // caller can probe for it.
  EXPECT_FALSE(read_pak_header("C:\\PAK\\NONE.PAK", printer).has_value());
  EXPECT_EQ(block_count(), 0);  // the table is not touched
  ptest::write_file("PAK/H.PAK", pak_file(""));
  EXPECT_EQ(fatal_of([&] { read_pak_header("C:\\PAK\\H.PAK", printer); }),
            "ERROR: Premature end of file. {L2 [C:\\PAK\\H.PAK]}.");
}

// ---- slot files ------------------------------------------------------------------------------

class Slots : public Pak {
 protected:
  // Writes a small PAK that loads, with its own title, so that a test can tell from a slot's title
  // which file filled it.
  void put(const char* name, const char* title) {
    ptest::write_file(std::string("PAK/") + name, "V 071387\nT " + std::string(title) + "\n" + block("C 1\n"));
  }
  void SetUp() override {
    // The base SetUp() is hidden by this one and must be called for the state to be reset.
    Pak::SetUp();
    // The slots are filled by which files exist, so every name that a test here may create is
    // removed first.
    for (const char* n : {"1073-A.PAK", "10730.PAK", "1073-B.PAK", "1073-C.PAK", "1073-D.PAK",
                          "1073-X.PAK", "1073.PAK", "107312.PAK", "1073-E.PAK", "1073-I.PAK"})
      ptest::remove_file(std::string("PAK/") + n);
  }
};

TEST_F(Slots, SlotAIsRequired) {
  EXPECT_EQ(fatal_of([] { discover_paks(); }),
            "ERROR: No find ?0.PAK or ?-A.PAK. {L0 [C:\\PAK\\1073-A.PAK]}.");
  put("10730.PAK", "Zero");
  discover_paks();
  EXPECT_EQ(st().slots[0].title, "Zero");
  EXPECT_EQ(st().slots[0].path, "C:\\PAK\\10730.PAK");
}

TEST_F(Slots, SinglePageSlotsAndFallbacks) {
  put("1073-A.PAK", "Full report");
  put("1073-E.PAK", "Photos");
  discover_paks();
  // A reference, so s shows the outcome of each later discover_paks() without being fetched again.
  auto& s = st().slots;
  // With A present and no B, the second slot becomes a menu of A's single pages, marked by
  // kSinglePageSlot where a printer number would stand. Slot 3 is tied to slot 2 in the same way.
  EXPECT_TRUE(s[1].single_page);
  EXPECT_EQ(s[1].title, "Single page menu for above item A.");
  EXPECT_EQ(s[1].printer, kSinglePageSlot);
  EXPECT_FALSE(s[2].exists);
  EXPECT_FALSE(s[3].exists);  // no C, so no single-page menu of C
  EXPECT_TRUE(s[4].exists);
  EXPECT_FALSE(s[8].exists);

  // X fills the third slot, and that alone brings the fourth to life as its single-page menu.
  put("1073-X.PAK", "Extra");
  discover_paks();
  EXPECT_EQ(s[2].title, "Extra");
  EXPECT_EQ(s[3].title, "Single page menu for above item C.");

  // the client's own PAK comes before X; client 0 looks for 1073.PAK
  put("1073.PAK", "No client");
  discover_paks();
  EXPECT_EQ(s[2].title, "No client");
  // The client number is put straight after 1073, so client 12 looks for 107312.PAK and no longer
  // takes 1073.PAK, which still exists.
  st().ids[kClient] = 12;
  put("107312.PAK", "Client 12");
  discover_paks();
  EXPECT_EQ(s[2].title, "Client 12");
  // The third slot now has all its candidates on disk. Its own C file comes first, then the
  // client's, then X. A real B file likewise replaces the single-page menu.
  put("1073-C.PAK", "Own C");
  put("1073-B.PAK", "Own B");
  discover_paks();
  EXPECT_EQ(s[2].title, "Own C");
  EXPECT_FALSE(s[1].single_page);
  EXPECT_EQ(s[1].title, "Own B");
  EXPECT_EQ(queue_pak_path(), "C:\\PAK\\1073-Q.PAK");
}

}  // namespace
