// The printer configuration file, paper tables and the printer selection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "print/output.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "print/state.h"
#include "tests/print/print_env.h"
#include "tests/case_name.h"

using namespace prt;
using ptest::fatal_of;

namespace {

// The name as the code under test sees it. Tests write the same file through
// ptest::write_file("PAK/torb.pcd"), because drive C: is mapped to the scratch folder, so the two
// spellings must stay in step.
const std::string kPcd = "C:\\PAK\\torb.pcd";

// Builds the complete text of a loader error, so cases give just the reason and the line of the
// configuration file: err("Syntax bad", 9) ends in "{L9 [C:\PAK\torb.pcd]}.".
std::string err(const std::string& text, int line) {
  return "ERROR: " + text + ". {L" + std::to_string(line) + " [" + kPcd + "]}.";
}

// A paper table: name, device, eleven commands and its four numbers.
std::string table(const std::string& name, const std::string& device,
                  const std::string& numbers = "88 0 2 0", const std::string& ninth = "C 'N'") {
  // A table takes exactly 15 lines: two T, eleven C, one N and the '*'. The expected error lines
  // below are computed from that length, so adding or dropping a line here shifts them all.
  std::string t = "T " + name + "\nT " + device + "\n";
  t += "C \"[init]\"\nC \"[end]\"\nC 0\nC 0\nC 13\nC 10\nC \"[stop]\"\nC \"ltype\"\n" + ninth +
       "\nC 0\nC 32\n";
  return t + "N " + numbers + "\n*\n";
}

// A valid configuration held in pieces. A test changes one piece and calls text(), so each bad
// file differs from a good one in a single place.
struct Pcd {
  // The numbers are table, feed, paper type and device kind: "2 1 2 3" is table 2 (Laser), feed 1,
  // paper 2, kind 3. A row of zeros is an empty slot.
  std::vector<std::string> printers = {"1 0 1 2", "2 1 2 3", "3 0 3 0", "0 0 0 0", "0 0 0 0"};
  std::vector<std::string> settings = {"F", "1", "N", "N", "N"};
  std::string tables = table("Text printer", "C:\\OUT\\PLAIN.TXT") +
                       table("Laser", "C:\\OUT\\LASER.TXT", "88 4 3 0", "C 'I'") +
                       table("Dot matrix", "LPT1:");
  // Names are numbered from 0 within their list. The first list has four, so 3 is its highest
  // index; the third holds the feeds and the last the paper types.
  std::vector<std::vector<std::string>> lists = {
      {"Plain", "File media", "Printer", "Laser printer"}, {"Unused"}, {"Tractor", "Sheet"},
      {"Blank paper", "Form 1073", "Labels", "Photo paper"}};
  std::string text() const {
    std::string s = "V 071387\n; printers\n";
    for (auto& p : printers) s += "N " + p + "\n";
    s += "*\n";
    for (auto& v : settings) s += "T " + v + "\n";
    // Every table already ends in its own '*'; the extra one closes the whole group of tables, and
    // the name lists follow it.
    s += "*\n" + tables + "*\n";
    for (auto& l : lists) {
      for (auto& n : l) s += "T " + n + "\n";
      s += "*\n";
    }
    return s;
  }
};

class Config : public ::testing::Test {
 protected:
  void SetUp() override { ptest::reset(); }
  // Writes the text as the configuration file and loads it. The result is the fatal error's text,
  // and "" means the load succeeded.
  std::string load(const std::string& text) {
    ptest::write_file("PAK/torb.pcd", text);
    return fatal_of([] { load_config(); });
  }
};

TEST_F(Config, PrintersNamesAndLists) {
  ASSERT_EQ(load(Pcd{}.text()), "");
  const PrinterConfig& c = config();
  // Five slots are written, but the last two are all zeros and do not count.
  EXPECT_EQ(c.printer_count, 3);
  EXPECT_EQ(c.printers[1].name, "Laser");
  EXPECT_EQ(c.printers[1].device, "C:\\OUT\\LASER.TXT");
  EXPECT_EQ(c.printers[2].device, "LPT1");  // the trailing ':' goes
  EXPECT_EQ(c.printers[1].feed, 1);
  EXPECT_EQ(c.printers[1].paper_type, 2);
  EXPECT_EQ(c.printers[1].device_kind, 3);
  EXPECT_EQ(c.table_names.size(), 3u);
  EXPECT_EQ(list_name(c.feed_names, 1), "Sheet");
  // An index past the end of a list gives an empty name, not an error.
  EXPECT_EQ(list_name(c.paper_names, 9), "");
  // The result is a printer number counted from 1: paper type 3 stands in the third row, "3 0 3
  // 0".
  EXPECT_EQ(printer_for_paper(3), 3);
  EXPECT_EQ(printer_for_paper(9), kNoPrinterMatch);
}

TEST_F(Config, EmptySlotsEndThePrinterList) {
  Pcd p;
  p.printers = {"2 1 0 3", "1 0 1 2", "0 0 0 0", "3 0 5 0", "0 0 0 0"};
  ASSERT_EQ(load(p.text()), "");
  EXPECT_EQ(config().printer_count, 2);
  // The row's first number picks the table, not the row's position: the first row starts with 2,
  // so it gets the second table's name.
  EXPECT_EQ(config().printers[0].name, "Laser");
  EXPECT_EQ(printer_for_paper(5), kNoPrinterMatch);  // the fourth line is ignored
}

// The configuration has to be loaded before loadpak(), since the ranges checked here depend on how
// many names its lists hold.
TEST_F(Config, ModifierRangesComeFromTheLists) {
  ASSERT_EQ(load(Pcd{}.text()), "");
  ptest::write_file("PAK/M.PAK", "V 071387\nT t\nT b\nN 1 1 1 1 1\nC3/1 1\n*\n");
  EXPECT_EQ(fatal_of([] { loadpak("C:\\PAK\\M.PAK"); }), "");
  // The digit after C becomes a bit in the mask: 3 gives 1 << 3 = 8.
  EXPECT_EQ(pak().blocks[0].com[0].kind_mask, 8);
  ptest::write_file("PAK/M.PAK", "V 071387\nT t\nT b\nN 1 1 1 1 1\nC/2 1\n*\n");
  EXPECT_EQ(fatal_of([] { loadpak("C:\\PAK\\M.PAK"); }),
            "ERROR: Line type modifier out of range. {L5 [C:\\PAK\\M.PAK]}.");
}

// The expected string has one character for each of six state fields, although the file has five
// settings: the copies setting yields both the count and its lock flag.
struct SettingsCase {
  std::vector<std::string> values;
  std::string expect;  // stage copies copies_f queue order spawn
};
class Settings : public Config, public ::testing::WithParamInterface<SettingsCase> {};
TEST_P(Settings, StoredLetters) {
  Pcd p;
  p.settings = GetParam().values;
  ASSERT_EQ(load(p.text()), "");
  const PrintState& s = st();
  // The braces make one character from each field, so the copy count is compared as the digit '1',
  // not as the number 1.
  std::string got{s.stage_f, s.default_copies, s.copies_f, s.queue_f, s.order_f, s.spawn_f};
  EXPECT_EQ(got, GetParam().expect);
}
// A leading L word locks a setting, and just its first letter matters: "Lx n" works like "L N".
// Locked letters are stored in lower case, so "L D" gives 'd' while a plain "d" gives 'D'. A
// locked copy count keeps its digit and sets copies_f to 'L'. Queue and spawn are stored as flags:
// Q or S gives 'N', and N gives 'F'.
INSTANTIATE_TEST_SUITE_P(
    Values, Settings,
    ::testing::Values(SettingsCase{{"F", "1", "N", "N", "N"}, "F1NFNF"},
                      SettingsCase{{"Draft", "3", "Queue", "Alt", "Spawn"}, "D3NNAN"},
                      SettingsCase{{"L D", "L 4", "L Q", "L I", "L S"}, "d4Lnin"},
                      SettingsCase{{"l   f", "lock 9", "Lx n", "L a", "L N"}, "f9Lfaf"},
                      SettingsCase{{"d", "2", "q", "i", "s"}, "D2NNIN"}));

// One faulty file with the reason and the line the loader must report. The line is where reading
// stopped, which for an overlong block is the first surplus line.
struct BadCase {
  const char* name;
  std::string text;
  std::string error;
  int line;
};
class BadConfig : public Config, public ::testing::WithParamInterface<BadCase> {};
TEST_P(BadConfig, LoaderMessage) {
  EXPECT_EQ(load(GetParam().text), err(GetParam().error, GetParam().line)) << GetParam().name;
}

Pcd with_setting(int i, const std::string& v) {
  Pcd p;
  p.settings[i] = v;
  return p;
}
Pcd with_printer(int i, const std::string& v) {
  Pcd p;
  p.printers[i] = v;
  return p;
}
// Ten tables are the limit. The error comes at the first line of the eleventh, 15 + 10 * 15 = 165.
std::string eleven_tables() {
  Pcd p;
  p.tables.clear();
  for (int i = 0; i < 11; ++i) p.tables += table("P" + std::to_string(i), "LPT1");
  return p.text();
}
std::string long_list(int which, int n) {
  Pcd p;
  p.lists[which].assign(n, "Name");
  return p.text();
}
// Changes the first occurrence. The text must be present: otherwise find() returns npos and
// replace() throws std::out_of_range.
std::string replace_once(std::string s, const std::string& from, const std::string& to) {
  s.replace(s.find(from), from.size(), to);
  return s;
}

// Line numbers: V 1, comment 2, printers 3-7, '*' 8, settings 9-13, '*' 14,
// first table 15-29.
INSTANTIATE_TEST_SUITE_P(
    Table, BadConfig,
    ::testing::Values(
        BadCase{"stage_x", with_setting(0, "X").text(), "Syntax bad", 9},
        BadCase{"copies_0", with_setting(1, "0").text(), "Number value out of range", 10},
        BadCase{"copies_locked_0", with_setting(1, "L 0").text(), "Number value out of range", 10},
        BadCase{"queue_x", with_setting(2, "Y").text(), "Syntax bad", 11},
        BadCase{"order_x", with_setting(3, "B").text(), "Syntax bad", 12},
        BadCase{"spawn_x", with_setting(4, "Q").text(), "Syntax bad", 13},
        BadCase{"lock_no_value", with_setting(0, "L").text(), "Premature end of line", 9},
        BadCase{"lock_blank_value", with_setting(0, "Lock  ").text(), "Premature end of line", 9},
        BadCase{"empty_setting", with_setting(0, "").text(), "Syntax bad", 9},
        BadCase{"three_numbers", with_printer(1, "1 0 1").text(), "Wrong number of number tokens", 4},
        BadCase{"printer_not_n", replace_once(Pcd{}.text(), "N 3 0 3 0", "T 3 0 3 0"), "Wrong line type", 5},
        BadCase{"six_printers", replace_once(Pcd{}.text(), "*\nT F", "N 0 0 0 0\n*\nT F"),
                "Expected end of data block", 8},
        BadCase{"six_settings", replace_once(Pcd{}.text(), "T N\n*\nT Text", "T N\nT N\n*\nT Text"),
                "Expected end of data block", 14},
        BadCase{"setting_not_t", replace_once(Pcd{}.text(), "T 1\n", "N 1\n"), "Wrong line type", 10},
        BadCase{"eleven_tables", eleven_tables(), "To many printers defined", 15 + 10 * 15},
        BadCase{"fifteen_kinds", long_list(0, 15), "Expected end of data block", 75},
        BadCase{"hundred_papers", long_list(3, 100),
                "Expected end of data block", 170},
        BadCase{"list_not_t", replace_once(Pcd{}.text(), "T Tractor", "N 1"), "Wrong line type", 68},
        BadCase{"truncated", Pcd{}.text().substr(0, 200), "Premature end of file", 27},
        BadCase{"modifier", replace_once(Pcd{}.text(), "C \"[end]\"", "C1 \"[end]\""),
                "Line type modifier out of range", 18},
        BadCase{"too_long", replace_once(Pcd{}.text(), "T Laser\n", "T " + std::string(130, 'L') + "\n"),
                "Line to long", 30},
        BadCase{"version", "V 1.0\n", "Wrong file version", 1},
        BadCase{"empty", "", "Wrong line type", 0}),
    test_names::CaseName{});

TEST_F(Config, MissingFile) {
  ptest::remove_file("PAK/torb.pcd");
  EXPECT_EQ(fatal_of([] { load_config(); }),
            "ERROR: loadpaper() Paper file [C:\\PAK\\torb.pcd] not found.");
}

TEST_F(Config, BinaryFile) {
  std::string junk;
  // 131 is odd, so every run of 256 steps yields all 256 byte values, including zero bytes, line
  // ends and control characters.
  for (int i = 0; i < 3000; ++i) junk += static_cast<char>((i * 131 + 7) & 0xFF);
  EXPECT_NE(load(junk), "");
  // With a valid version line in front, the loader gets past the version check and meets the junk
  // in the data blocks. Which error it reports does not matter, as long as it reports one.
  EXPECT_NE(load("V 071387\n" + junk), "");
}

// ---- paper tables ---------------------------------------------------------------------------

TEST_F(Config, LoadPaperTable) {
  ASSERT_EQ(load(Pcd{}.text()), "");
  // Tables are counted from 1 in file order, so 2 is Laser.
  loadpt(2);
  const PaperTable& t = config().paper;
  EXPECT_EQ(config().paper_number, 2);
  EXPECT_EQ(t.name, "Laser");
  EXPECT_EQ(t.device, "C:\\OUT\\LASER.TXT");
  // A stored command keeps its letter C, followed by the bytes it stands for: quoted text is
  // copied without the quotes, and a number becomes that byte, so C 10 ends in a newline.
  EXPECT_EQ(t.commands[kInit], "C[init]");
  EXPECT_EQ(t.commands[kNewLine], "C\n");
  EXPECT_EQ(t.commands[kAlignStart], "Cltype");
  EXPECT_EQ(t.commands[kAlignMark], "CI");
  // The number 0 adds no byte, so "C 0" leaves the bare letter: an empty command.
  EXPECT_EQ(t.commands[2], "C");
  // These come from the table's N line, "88 4 3 0": check character, left margin and printer kind.
  EXPECT_EQ(t.check_char, 88);
  EXPECT_EQ(t.left_margin, 4);
  EXPECT_EQ(t.printer_kind, kPagePrinter);
  loadpt(3);
  EXPECT_EQ(config().paper.device, "LPT1");
}

TEST_F(Config, LoadPaperTableErrors) {
  ASSERT_EQ(load(Pcd{}.text()), "");
  // 0 and 11 lie just outside the range 1 to 10, which agrees with the limit of ten tables in the
  // file.
  EXPECT_EQ(fatal_of([] { loadpt(0); }), "ERROR: loadpt() Bad config table value? location=0.");
  EXPECT_EQ(fatal_of([] { loadpt(11); }), "ERROR: loadpt() Bad config table value? location=11.");
  Pcd p;
  p.tables = replace_once(p.tables, "C 13\n", "D LPT1\n");
  ptest::write_file("PAK/torb.pcd", p.text());
  EXPECT_EQ(fatal_of([] { loadpt(1); }), err("Wrong line type", 21));
  p = Pcd{};
  p.tables = replace_once(p.tables, "N 88 0 2 0", "N 88 0 2");
  ptest::write_file("PAK/torb.pcd", p.text());
  EXPECT_EQ(fatal_of([] { loadpt(1); }), err("Wrong number of number tokens", 28));
  p = Pcd{};
  p.tables = replace_once(p.tables, "N 88 0 2 0\n*", "N 88 0 2 0\nC 1\n*");
  ptest::write_file("PAK/torb.pcd", p.text());
  EXPECT_EQ(fatal_of([] { loadpt(1); }), err("Expected end of data block", 29));
  ptest::write_file("PAK/torb.pcd", Pcd{}.text().substr(0, 300));
  EXPECT_EQ(fatal_of([] { loadpt(3); }), err("Premature end of file", 39));
}

// ---- selection -------------------------------------------------------------------------------

class Selection : public Config {
 protected:
  void SetUp() override {
    // The reset must come first, because it releases the configuration and the PAK that the next
    // steps load.
    Config::SetUp();
    ASSERT_EQ(load(Pcd{}.text()), "");
    // The last two numbers of each N line are the draft and the final paper type: block 0 has 1
    // and 3, block 1 has 2 and 9. No printer is set up for paper 9.
    ptest::write_file("PAK/S.PAK",
                      "V 071387\nT S\nT one\nN 1 1 1 1 3\nC 1\n*\nT two\nN 1 1 1 2 9\nC 1\n*\n");
    ASSERT_EQ(fatal_of([] { loadpak("C:\\PAK\\S.PAK"); }), "");
    select_printer(1);
    // The scratch folder outlives a single test, so output left by an earlier one would spoil the
    // comparisons.
    ptest::remove_file("OUT/PLAIN.TXT");
    ptest::remove_file("OUT/LPT1.TXT");
    // Sends the device LPT1 to a file in the scratch folder, where its output can be read back.
    setenv("DUNSK_DEV_LPT1", ("file:" + ptest::host("OUT/LPT1.TXT")).c_str(), 1);
  }
};

TEST_F(Selection, ChangesPrinterByPaperType) {
  st().stage_f = 'F';
  // With the output open, config_ok() has to end the old printer's output and start the new one's,
  // not just change the number.
  prtopen();
  config_ok(0);  // final ptype 3: printer 3
  EXPECT_EQ(st().current_printer, 3);
  EXPECT_EQ(config().paper.name, "Dot matrix");
  EXPECT_TRUE(output_open());
  prtclose();
  // The switch sends [end] to the old printer and [init] to the new one. prtopen() and prtclose()
  // add neither, so each file holds a single command.
  EXPECT_EQ(ptest::read_file("OUT/PLAIN.TXT"), "[end]");
  EXPECT_EQ(ptest::read_file("OUT/LPT1.TXT"), "[init]");
  st().stage_f = 'd';  // draft, locked
  config_ok(1);        // draft ptype 2: printer 2
  EXPECT_EQ(st().current_printer, 2);
  // The output was closed before this switch, and changing printers does not open it.
  EXPECT_FALSE(output_open());
  config_ok(0);        // draft ptype 1 stays... printer 1 has it
  EXPECT_EQ(st().current_printer, 1);
}

TEST_F(Selection, NoMatchOrCheckingOff) {
  st().stage_f = 'F';
  config_ok(1);  // final ptype 9: no printer has it
  EXPECT_EQ(st().current_printer, 1);
  // With the check off, block 0 keeps printer 1, although its final paper type 3 would otherwise
  // select printer 3.
  st().config_check = false;
  config_ok(0);
  EXPECT_EQ(st().current_printer, 1);
  st().config_check = true;
  st().stage_f = 'X';
  EXPECT_EQ(fatal_of([] { config_ok(0); }), "ERROR: config_ok().");
}

TEST_F(Selection, PagePrinterPrefersItsOrder) {
  st().order_f = 'N';
  select_printer(2);  // a page printer whose ninth command starts with I
  apply_order_preference();
  EXPECT_EQ(st().order_f, 'I');
  // Brings back the order in force before the preference was applied, so the preference does not
  // outlast the job.
  restore_order();
  EXPECT_EQ(st().order_f, 'N');
  // While reentry is set the preference is skipped, even though the page printer is still
  // selected.
  st().reentry = true;
  apply_order_preference();
  EXPECT_EQ(st().order_f, 'N');
  st().reentry = false;
  select_printer(1);  // printer kind 2: no preference
  apply_order_preference();
  EXPECT_EQ(st().order_f, 'N');
}

}  // namespace
