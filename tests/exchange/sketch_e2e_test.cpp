// The sketch programs with the real form program: factors that do not fit
// the field come in rounded, never cut; a hand-over whose report or exchange
// file could not be written does not go ahead.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "exchange_fixture.h"
#include "storage/cf.h"
#include "tests/e2e/harness.h"
#include "tests/report/report_test_util.h"

namespace {

using namespace extest;

class SketchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    block = sb.write_block();
    setenv("DUNSK_DRIVE_C", sb.c().c_str(), 1);  // the test writes the sketch on drive C: too
    std::vector<std::uint8_t> entry(67, 0);
    const std::string drive = "C:", dir = "\\APPRAISE\\";
    std::copy(drive.begin(), drive.end(), entry.begin());
    std::copy(dir.begin(), dir.end(), entry.begin() + 3);
    sb.patch_block("block", 254 + sess::kSketchEntry, entry);
  }
  e2e::Result run(std::vector<std::string> args, std::string keys, std::map<std::string, std::string> env = {}) {
    e2e::Options o;
    o.args = std::move(args);
    o.keys = std::move(keys);
    o.env = std::move(env);
    o.env["DUNSK_BLOCK"] = block.string();
    return sb.run("edform", std::move(o));
  }
  std::string saved_value(const std::string& code) {
    auto parsed = rtest::parse(rtest::read_bytes(sb.c() / "APPRAISE" / "DATA" / "SMITH.C73"));
    EXPECT_TRUE(parsed);
    if (!parsed) return {};
    FieldRef r = find_field(code);
    return parsed->values.at(static_cast<std::size_t>(table_start(table_of_page(r.page)) + r.index));
  }
  e2e::Sandbox sb;
  fs::path block;
};

TEST_F(SketchRun, FactorsTooLongForTheFieldComeInRoundedNeverCut) {
  SketchLine l;
  l.first = 1000;
  l.second = 1000;
  l.shares[1] = 33;  // F
  l.shares[2] = 33;  // S
  l.shares[3] = 17;  // B
  l.shares[4] = 17;  // G
  auto bytes = sketch_bytes("?FSBG", {}, {l});
  storage::cfInit();
  storage::CfFile* f = storage::cfOpen("C:\\APPRAISE\\PICTURES\\SMITH.C7P", "wb");
  ASSERT_NE(f, nullptr);
  storage::cfWrite(bytes.data(), 1, bytes.size(), f);
  ASSERT_EQ(storage::cfClose(f), 0);
  storage::cfTerm();
  auto r = run({"SMITH.C73", "DRAW"}, "<dump>d<F1><A-p>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // F.33S.33B.17G.17 is 16 characters; cut to 14 it would read G.1.
  EXPECT_EQ(saved_value("N-1-3"), "F.3S.3B.2G.2");
  EXPECT_EQ(std::stod(saved_value("N-1-103")), 30);
  EXPECT_EQ(std::stod(saved_value("N-1-111")), 20);
}

struct HandOverCase {
  const char* name;
  const char* pick;      // the draw menu's hot key
  const char* blocked;   // a folder where a file is to be written
  const char* message;
};

class StoppedHandOver : public SketchRun, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(StoppedHandOver, WhenAFileCouldNotBeWritten) {
  const HandOverCase& c = GetParam();
  std::ofstream(sb.c() / "APPRAISE" / "SKETCH.EXE") << "x";
  fs::create_directories(sb.c() / "VRTX");
  std::ofstream(sb.c() / "VRTX" / "VRTX.EXE") << "x";
  fs::create_directories(sb.c() / c.blocked);
  auto r = run({"SMITH.C73"}, std::string("<F1><A-d>") + c.pick + "<Enter><dump>A<dump><Enter><dump>",
               {{"VRTX3", "DIR:C:\\VRTX\\"}});
  EXPECT_EQ(r.exit_code, 99);  // still running: nothing handed over
  const e2e::Snapshot* shown = nullptr;
  for (const auto& s : r.screens)
    if (s.contains(c.message)) shown = &s;
  EXPECT_NE(shown, nullptr) << c.message;
  EXPECT_EQ(sb.slot("block", 0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sketch, StoppedHandOver,
    ::testing::Values(HandOverCase{"DrawReportNotSaved", "1", "APPRAISE/DATA/SMITH.C7$", "Error...Report not saved"},
                      HandOverCase{"VrtxReportNotSaved", "2", "APPRAISE/DATA/SMITH.C7$", "Error...Report not saved"},
                      HandOverCase{"VrtxNoExchangeFile", "2", "VRTX/SMITH.API", "Error...Cannot write exchange file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
