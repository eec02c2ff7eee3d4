// Every way a program ends with a file still open: the streams are flushed
// and closed before anything they use is gone. Under the sanitizer build a
// use after free here is reported on standard error.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "form_e2e.h"
#include "harness.h"

using namespace fe;

namespace {

// Reads the file byte for byte from the source tree; one that cannot be opened gives an empty
// string.
std::string shipped(const std::string& rel) {
  std::ifstream in(fs::path(APPRAISE_SOURCE_DIR) / "data" / rel, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Sanitizer reports go to files of their own and end the program with 86.
void sanitizer_logs(e2e::Options& o, const fs::path& root) {
  // The sanitizer runtime appends the process id to log_path, so the reports land in files such as
  // sanitizer.1234 and have to be found by prefix. Exit code 86 keeps a memory fault distinct from
  // the 99 that the tests below expect.
  const std::string opts = "log_path=" + (root / "sanitizer").string() + ":exitcode=86";
  o.env["ASAN_OPTIONS"] = opts;
  // UBSan by default reports and carries on; halt_on_error makes its first finding end the
  // program, so the exit code shows it too.
  o.env["UBSAN_OPTIONS"] = opts + ":halt_on_error=1:print_stacktrace=1";
}

std::string sanitizer_report(const fs::path& root) {
  std::string all;
  for (auto& e : fs::directory_iterator(root))
    if (e.path().filename().string().rfind("sanitizer", 0) == 0) all += e2e::read_text(e.path());
  return all;
}

// Three independent signs are checked, since a report may reach the log file, the exit code or
// standard error; "runtime error" is the wording of UBSan's messages.
bool clean(const e2e::Result& r, const fs::path& root) {
  return r.exit_code != 86 && sanitizer_report(root).empty() && r.err.find("runtime error") == std::string::npos;
}

// One damaged print file. The damage function takes the shipped bytes and returns the bytes to
// write; being a plain function pointer, it accepts lambdas without captures.
struct Damage {
  const char* name;
  const char* file;  // under APPRAISE\PAK
  const char* from;  // shipped file it starts as
  std::string (*damage)(std::string);
};

// Each marker searched for must occur in the shipped file: insert at npos throws, while substr up
// to npos would hand back the file undamaged.
const Damage kDamages[] = {
    {"PakWithALineTooLong", "1073-A.PAK", "pak/1073-A.PAK",
     [](std::string s) { return s.insert(s.find("P 1 0"), "C " + std::string(300, '1') + "\n"); }},
    {"PakWithAWrongLineType", "1073-A.PAK", "pak/1073-A.PAK",
     [](std::string s) { return s.insert(s.find("P 1 0"), "Q 1\n"); }},
    {"PakCutInsideABlock", "1073-A.PAK", "pak/1073-A.PAK",
     [](std::string s) { return s.substr(0, s.find("P 2 0")); }},
    {"PrinterConfigurationCutShort", "torb.pcd", "printers/torb.pcd",
     [](std::string s) { return s.substr(0, s.find("T F")); }},
    {"PrinterConfigurationWithAWrongLine", "torb.pcd", "printers/torb.pcd",
     [](std::string s) { return s.insert(s.find("N 2 1 0 3"), "Z 9\n"); }},
};

class DamagedPrintFiles : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedPrintFiles, EndTheProgramWithTheFileOpenAndNoMemoryFault) {
  const Damage& d = GetParam();
  Form f;
  f.set_slots("", "C:\\APPRAISE\\EDFORM.EXE SMITH.C73");
  const fs::path pak = f.box().c() / "APPRAISE" / "PAK";
  fs::create_directories(pak);
  for (const char* rel : {"pak/1073-A.PAK", "pak/NAMELINE.TXT", "printers/torb.pcd"}) {
    std::ofstream(pak / fs::path(rel).filename(), std::ios::binary) << shipped(rel);
  }
  // Has to follow the loop, which writes the intact copies: this truncates one of them and puts
  // the damaged text in its place. The temporary stream closes at the end of the statement, so the
  // bytes are on disk before the program starts.
  std::ofstream(pak / d.file, std::ios::binary) << d.damage(shipped(d.from));
  write_file(f.data(), report_bytes(5, patterns(kRecordCount)));
  e2e::Options o;
  o.args = {kReport};
  o.keys = "<dump><Enter><dump><Enter><dump><Enter><Enter>";
  // Form::run would set this, but it starts edform; a direct run of prform has to name the block
  // itself.
  o.env["DUNSK_BLOCK"] = (f.box().root() / "block").string();
  sanitizer_logs(o, f.box().root());
  auto r = f.box().run("prform", o);
  // The exit code is left open apart from 86, because how the program ends may differ with the
  // damage.
  EXPECT_TRUE(clean(r, f.box().root())) << r.err << sanitizer_report(f.box().root());
  ASSERT_FALSE(r.screens.empty());
}

INSTANTIATE_TEST_SUITE_P(Exit, DamagedPrintFiles, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExitStreams, TheKeyScriptRunningOutWithAPrinterStreamOpen) {
  // The print program at its menu holds the printer configuration's output
  // open; the script ends there.
  Form f;
  f.set_slots("", "C:\\APPRAISE\\EDFORM.EXE SMITH.C73");
  const fs::path pak = f.box().c() / "APPRAISE" / "PAK";
  fs::create_directories(pak);
  for (const char* rel : {"pak/1073-A.PAK", "pak/NAMELINE.TXT", "printers/torb.pcd"})
    std::ofstream(pak / fs::path(rel).filename(), std::ios::binary) << shipped(rel);
  write_file(f.data(), report_bytes(5, patterns(kRecordCount)));
  e2e::Options o;
  o.args = {kReport};
  // No key follows the Enter, so the program ends by running out of script, which the exit code 99
  // below confirms.
  o.keys = "<dump><Enter>";
  o.env["DUNSK_BLOCK"] = (f.box().root() / "block").string();
  sanitizer_logs(o, f.box().root());
  auto r = f.box().run("prform", o);
  EXPECT_TRUE(clean(r, f.box().root())) << r.err << sanitizer_report(f.box().root());
  EXPECT_EQ(r.exit_code, 99);
}

TEST(ExitStreams, TheFormProgramEndingAtTheScriptsEndInsideTheAddendumEditor) {
  Form f;
  e2e::Options o;
  o.args = {kReport};
  // Nothing here leaves the editor or saves, so the script runs out while it is still open.
  o.keys = "<F1><A-a><dump>";
  o.env["DUNSK_BLOCK"] = (f.box().root() / "block").string();
  sanitizer_logs(o, f.box().root());
  auto r = f.box().run("edform", o);
  EXPECT_TRUE(clean(r, f.box().root())) << r.err << sanitizer_report(f.box().root());
  EXPECT_EQ(r.exit_code, 99);
}

}  // namespace
