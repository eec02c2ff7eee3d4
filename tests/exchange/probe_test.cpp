// Whole headless runs of the exchange probe: the start-up import, the draw
// menu from the main menu, and Alt-X in the page editor.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <fstream>
#include <iterator>
#include <vector>

#include "exchange_fixture.h"
#include "storage/cf.h"
#include "tests/e2e/harness.h"
#include "tests/report/report_test_util.h"

namespace {

using namespace extest;

const std::string kProbe = "../tests/exchange_probe";

// The fixture gives each test its own sandbox and session block, runs the probe there and reads
// back what it left: screens, block slots and saved reports.
class Probe : public ::testing::Test {
 protected:
  void SetUp() override {
    block = sb.write_block();
    // The test process writes the sketch on the sandbox's drive C: too.
    setenv("DUNSK_DRIVE_C", sb.c().c_str(), 1);
  }
  e2e::Result run(std::vector<std::string> args, std::string keys) {
    e2e::Options o;
    o.args = std::move(args);
    o.keys = std::move(keys);
    o.env["DUNSK_BLOCK"] = block.string();
    return sb.run(kProbe, std::move(o));
  }
  // Tells the session block where the sketch program lives. The drive goes in at byte 0 and the
  // directory at byte 3; the zero fill leaves byte 2 as the end of "C:" and also ends the
  // directory. It patches the block made in SetUp, so call it before run().
  void sketch_entry() {
    std::vector<std::uint8_t> entry(67, 0);
    std::string drive = "C:", dir = "\\APPRAISE\\";
    std::copy(drive.begin(), drive.end(), entry.begin());
    std::copy(dir.begin(), dir.end(), entry.begin() + 3);
    sb.patch_block("block", 254 + sess::kSketchEntry, entry);
  }
  // A report stores its values as one flat list, so the position is the first ordinal of the
  // page's table plus the field's index. An unreadable report fails the expectation and gives an
  // empty string, which keeps the dereference below from being reached.
  std::string saved_value(const std::string& report, const std::string& code) {
    auto parsed = rtest::parse(rtest::read_bytes(sb.c() / "APPRAISE" / "DATA" / report));
    EXPECT_TRUE(parsed);
    if (!parsed) return {};
    FieldRef r = find_field(code);
    int ordinal = table_start(table_of_page(r.page)) + r.index;
    return parsed->values.at(static_cast<std::size_t>(ordinal));
  }
  e2e::Sandbox sb;
  fs::path block;
};

TEST_F(Probe, DrawImportAtStartUp) {
  SketchLine l;
  // Sides are in hundredths: 2000 comes back as "  20.00". Share 1 points at letter 1 of "?FS",
  // and a full 100 is written as a bare "F".
  l.first = 2000;
  l.second = 3000;
  l.shares[1] = 100;
  auto bytes = sketch_bytes("?FS", {}, {l});
  storage::cfInit();
  storage::CfFile* f = storage::cfOpen("C:\\APPRAISE\\PICTURES\\SMITH.C7P", "wb");
  ASSERT_NE(f, nullptr);
  storage::cfWrite(bytes.data(), 1, bytes.size(), f);
  ASSERT_EQ(storage::cfClose(f), 0);
  storage::cfTerm();
  // The dump comes before the d, so the first screen still holds the import question.
  e2e::Result r = run({"SMITH.C73", "draw"}, "<dump>d");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screens.size(), 1u);
  EXPECT_TRUE(r.screens[0].contains("INKWELL DRAW"));
  EXPECT_TRUE(r.screens[0].contains("Import: D=Dimensions Only    P=Print Controls+Dimensions    <N>"));
  EXPECT_EQ(saved_value("SMITH.C73", "N-1-1"), "  20.00");
  EXPECT_EQ(saved_value("SMITH.C73", "N-1-3"), "F");
}

TEST_F(Probe, ImportFailureSaysSo) {
  // No exchange file was prepared, so the import must fail. The space after the dump answers the
  // "Press Any Key" box.
  e2e::Result r = run({"SMITH.C73", "VRTX"}, "<dump> ");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.screens[0].contains("Unable to Import Dimensions"));
  EXPECT_TRUE(r.screens[0].contains("Press Any Key to Continue"));
  EXPECT_EQ(r.screens[0].bells, 1);
}

TEST_F(Probe, DrawMenuWithoutTheProgram) {
  // The first dump catches the open menu, the second the error after Enter. Exit code 99 with an
  // empty slot 0 shows that the form program kept running and queued no command.
  e2e::Result r = run({"SMITH.C73", "MENU"}, "<A-d><dump><Enter><dump>");
  EXPECT_EQ(r.exit_code, 99);
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_TRUE(r.screens[0].contains("DRAW MENU"));
  EXPECT_TRUE(r.screens[0].contains("1. Inkwell Draw"));
  EXPECT_TRUE(r.screens[0].contains("2. Vrtx II"));
  EXPECT_TRUE(r.screens[1].contains("Error...Cannot find Draw program"));
  EXPECT_EQ(sb.slot("block", 0), "");
}

TEST_F(Probe, DrawMenuStartsTheSketchProgram) {
  sketch_entry();
  // The file only has to exist, since the test compares the queued command and does not run it.
  std::ofstream(sb.c() / "APPRAISE" / "SKETCH.EXE") << "x";
  e2e::Result r = run({"SMITH.C73", "MENU"}, "<A-d><Enter>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(sb.slot("block", 0),
            "C:\\APPRAISE\\SKETCH.EXE C:\\APPRAISE\\PICTURES\\SMITH.C7P C:\\APPRAISE\\PICTURES\\DEFAULTS.C7P");
  // Slot 126 holds the way back: the form program with the same report and the word DRAW, the
  // argument that starts the import in DrawImportAtStartUp.
  EXPECT_EQ(sb.slot("block", 126), "C:\\APPRAISE\\EDFORM.EXE SMITH.C73 DRAW");
  EXPECT_TRUE(r.last().contains("Loading Draw Program..."));
  EXPECT_TRUE(fs::exists(sb.c() / "APPRAISE" / "DATA" / "SMITH.C73"));  // saved first
}

TEST_F(Probe, DrawMenuStartsTheOutsideProgram) {
  fs::create_directories(sb.c() / "VRTX");
  std::ofstream(sb.c() / "VRTX" / "VRTX.EXE") << "x";
  rtest::Build b;
  // Every record needs an entry, even an empty one, so that the ordinals computed below index the
  // list correctly.
  for (int o = 0; o < kRecordCount; ++o) b.values.push_back("");
  for (auto [code, text] : {std::pair{"A-1-3", "F-17"}, {"A-1-8", "12 ELM ST"}, {"A-1-13", "12345"}}) {
    FieldRef f = find_field(code);
    b.values[static_cast<std::size_t>(table_start(table_of_page(f.page)) + f.index)] = text;
  }
  rtest::write_bytes(sb.c() / "APPRAISE" / "DATA" / "SMITH.C73", rtest::build(b));
  e2e::Result r = run({"SMITH.C73", "MENU"}, "<A-d><Down><Enter>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(sb.slot("block", 0), "\\VRTX\\VRTX.EXE SMITH._C7 -x C:\\APPRAISE NUL SMITH");
  EXPECT_EQ(sb.slot("block", 126), "C:\\APPRAISE\\EDFORM.EXE SMITH.C73 VRTX");
  EXPECT_TRUE(r.last().contains("Loading VRTX II Program..."));
  std::ifstream in(sb.c() / "VRTX" / "SMITH.API", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "F-17\r\n\r\n12 ELM ST\r\n\r\n\r\n\r\n12345\r\n\r\n\r\n");
}

TEST_F(Probe, AltXOnAPage) {
  rtest::Build b;
  for (int o = 0; o < kRecordCount; ++o) b.values.push_back("");
  FieldRef city = find_field("A-1-10");
  b.values[static_cast<std::size_t>(table_start(table_of_page(city.page)) + city.index)] = "SPRINGFIELD";
  rtest::write_bytes(sb.c() / "APPRAISE" / "DATA" / "OTHER.C73", rtest::build(b));
  // SMITH opens on page A, and OTHER is typed at the prompt. The city exists only in OTHER, so
  // seeing it on the second screen proves that the section was brought in.
  e2e::Result r = run({"SMITH.C73", "PAGE", "A"}, "<A-x><dump>OTHER<Enter><dump>");
  ASSERT_GE(r.screens.size(), 2u) << r.err;
  EXPECT_TRUE(r.screens[0].contains("Extract Section From Report"));
  EXPECT_TRUE(r.screens[0].contains("Report Name:"));
  EXPECT_TRUE(r.screens[1].contains("SPRINGFIELD"));
  EXPECT_FALSE(r.screens[1].contains("Report Name:"));
}

}  // namespace
