// The installation data that ships with the package loads without errors.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "print/pak.h"
#include "print/pconfig.h"
#include "print/state.h"
#include "tests/print/print_env.h"

using namespace prt;
using ptest::fatal_of;

namespace {

// Reads in binary mode so that line ends and control bytes arrive unchanged. A file that cannot be
// opened gives an empty string, so a wrong path shows up later as a failed load or check.
std::string shipped(const std::string& rel) {
  std::ifstream in(std::string(APPRAISE_SOURCE_DIR) + "/data/" + rel, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Each test starts from a reset state with copies of the two shipped files in the test's own PAK
// folder, where the loaders look for them.
class Shipped : public ::testing::Test {
 protected:
  void SetUp() override {
    ptest::reset();
    ptest::write_file("PAK/torb.pcd", shipped("printers/torb.pcd"));
    ptest::write_file("PAK/1073-A.PAK", shipped("pak/1073-A.PAK"));
  }
};

TEST_F(Shipped, PrinterConfiguration) {
  ASSERT_EQ(fatal_of([] { load_config(); }), "");
  const PrinterConfig& c = config();
  ASSERT_EQ(c.printer_count, 4);
  EXPECT_EQ(c.printers[0].name, "Plain text file");
  EXPECT_EQ(c.printers[0].device, "C:\\APPRAISE\\PRINTOUT.TXT");
  EXPECT_EQ(c.printers[1].device, "LPT1");
  EXPECT_EQ(c.printers[2].device, "LPT2");
  // A printer record holds codes; the names are in lists of the configuration, so the check goes
  // through list_name to test both together.
  EXPECT_EQ(list_name(c.kind_names, c.printers[1].device_kind), "Laser printer");
  EXPECT_EQ(list_name(c.feed_names, c.printers[2].feed), "Tractor");
  EXPECT_EQ(list_name(c.paper_names, c.printers[2].paper_type), "1073 preprinted form");
  EXPECT_EQ(c.printers[3].name, "PDF document");  // the pdf: device of the demo
  EXPECT_EQ(c.printers[3].device, "LPT3");
  EXPECT_EQ(list_name(c.paper_names, c.printers[3].paper_type), "PDF on blank paper");
  EXPECT_EQ(st().spawn_f, 'N');
  for (int t = 1; t <= 4; ++t) ASSERT_EQ(fatal_of([t] { loadpt(t); }), "") << t;
  loadpt(2);
  EXPECT_EQ(config().paper.printer_kind, kPagePrinter);
  // The literal is split because E is a hex digit and would be read as part of \x1B. The leading C
  // is the command's line type, kept in front of its bytes.
  EXPECT_EQ(config().paper.commands[kInit].substr(0, 3), "C\x1B" "E");
  loadpt(3);
  EXPECT_EQ(config().paper.printer_kind, kAlignPrinter);
  EXPECT_EQ(config().paper.commands[kInit], "C\x1B@\x1B" "0\x1B" "CX\x0F");
}

// The PAK pages eject themselves; a form feed in the end command would put a
// blank sheet (or a whole form on tractor feed) after every job.
TEST_F(Shipped, EndCommandsFeedNoExtraSheet) {
  ASSERT_EQ(fatal_of([] { load_config(); }), "");
  for (int t = 1; t <= 4; ++t) {
    loadpt(t);
    EXPECT_EQ(config().paper.commands[kEnd].find('\f'), std::string::npos) << t;
  }
  loadpt(2);
  EXPECT_EQ(config().paper.commands[kEnd], "C\x1B" "E");
  // The stop command does hold a form feed; the rule against one is for the end command.
  EXPECT_EQ(config().paper.commands[kStopCommand], "C\f\x1B" "E");
  loadpt(3);
  EXPECT_EQ(config().paper.commands[kEnd], "C\x12\x1B@");
}

TEST_F(Shipped, PakAUsesEveryLineType) {
  ASSERT_EQ(fatal_of([] { load_config(); }), "");
  // Emptied first, so the title and printer below can come only from discover_paks.
  st().slots = {};
  ASSERT_EQ(fatal_of([] { discover_paks(); }), "");
  EXPECT_EQ(st().slots[0].title, "Complete report (form pages 1 to 3)");
  EXPECT_EQ(st().slots[0].printer, 1);
  ASSERT_EQ(fatal_of([] { loadpak("C:\\PAK\\1073-A.PAK"); }), "");
  EXPECT_EQ(block_count(), 4);
  EXPECT_TRUE(pak().blocks[3].hidden);
  std::set<char> types;
  for (int b = 0; b < block_count(); ++b)
    for (int c = 0; c < command_count(b); ++c) types.insert(pak().blocks[b].com[c].text.front());
  // A std::string is looped over because a bare literal would also yield its closing zero byte,
  // which is no line type.
  for (char t : std::string(":GLACPXBDEKOWZSIJ{")) EXPECT_TRUE(types.count(t)) << t;
  // A mask has one bit per code: 1 << 2 limits the command to device kind 2, and 1 << 0 to feed 0.
  EXPECT_EQ(pak().blocks[0].com[0].kind_mask, 1 << 2);
  EXPECT_EQ(pak().blocks[0].com[0].feed_mask, 1 << 0);
  // These line types are looked for in the file's text, not among the loaded commands. The newline
  // put in front lets a match at a line start also find the first line.
  std::string text = "\n" + shipped("pak/1073-A.PAK");
  for (const char* line : {"\nV ", "\nT ", "\nH ", "\nN ", "\n*", "\n;"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

}  // namespace
