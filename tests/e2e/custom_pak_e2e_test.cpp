// The custom PAK builder in the real print program: a PAK built from the
// single-page menu loads again and prints the same bytes as its source.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "form_e2e.h"
#include "harness.h"

using namespace fe;

namespace {

const std::string kBack = "C:\\APPRAISE\\EDFORM.EXE SMITH.C73";
// The quotes in the string matter: a PAK string writes each as two, so the builder has to double
// them again when it writes its own file.
const std::string kForty = "ABCDEFGHIJ KLMNOPQRS \"TUVWXYZ\" 0123456789";  // 40 characters

// One sandbox for several runs of the print program. A PAK built by one run is still there for the
// next to load, and so is the printout, which a test must remove when it needs a fresh one.
class CustomPakRun {
 public:
  CustomPakRun() {
    f_.set_slots("", kBack);
    for (auto& e : fs::directory_iterator(fs::path(APPRAISE_SOURCE_DIR) / "data" / "printers"))
      fs::copy_file(e.path(), pak() / e.path().filename(), fs::copy_options::overwrite_existing);
    std::string forty = kForty;
    std::string quoted;
    // Only a quote is doubled; other characters go in as they are.
    for (char c : forty) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    // The stream is a temporary, so the file is closed at the end of this statement, before a run
    // can read it.
    std::ofstream(pak() / "1073-A.PAK") << "V 071387\nT Strings\nT The page\nN 1 1 0 0 0\nC \"" << quoted
                                        << "\"\nC 27 'E' 13 10\nC \"end\" 12\n*\n";
    // Every field of the report is empty.
    write_file(f_.data(), report_bytes(5, std::vector<std::string>(kRecordCount)));
  }
  fs::path pak() { return f_.box().c() / "APPRAISE" / "PAK"; }
  fs::path printout() { return f_.box().c() / "APPRAISE" / "PRINTOUT.TXT"; }
  // Starts `prform` through the sandbox, so the report's name and the path of the block file have
  // to be given here.
  e2e::Result run(const std::string& keys) {
    e2e::Options o;
    o.args = {kReport};
    o.keys = keys;
    o.env["DUNSK_BLOCK"] = (f_.box().root() / "block").string();
    return f_.box().run("prform", o);
  }

 private:
  Form f_;
};

std::string today_mark() {
  std::time_t now = std::time(nullptr);
  std::tm tm = *std::localtime(&now);
  char buf[32];
  // tm_mon counts from 0 and tm_year from 1900. For 5 March 2026 the mark is [CUSTOM 3-5-26]:
  // month and day without a leading zero, the year in two digits.
  std::snprintf(buf, sizeof buf, "[CUSTOM %d-%d-%02d]", tm.tm_mon + 1, tm.tm_mday, (tm.tm_year + 1900) % 100);
  return buf;
}

// Three runs: print the source PAK, build a custom PAK from it and print that, then start again
// and print from the custom PAK found on disk.
TEST(CustomPakE2e, BuiltFromAFortyCharacterStringItLoadsAndPrintsTheSameBytes) {
  CustomPakRun p;
  auto first = p.run("<Enter><dump><F3><dump>Y");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const std::string original = e2e::read_text(p.printout());
  ASSERT_NE(original.find(kForty), std::string::npos);
  // Without this, the comparison at the end could be met by the first run's printout.
  fs::remove(p.printout());

  auto build = p.run("B<Enter>A<A-b>YMine<Enter><Esc><F3><dump>Y");
  ASSERT_EQ(build.exit_code, 0) << build.err;
  const std::string text = e2e::read_text(p.pak() / "1073-C.PAK");
  EXPECT_NE(text.find("T " + today_mark() + " Mine\n"), std::string::npos) << text;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end + 1 - start, 120u) << text.substr(start, end - start);
  // The temporary name must be gone once the PAK is in place.
  EXPECT_FALSE(fs::exists(p.pak() / "1073-C.PA$"));

  auto again = p.run("<dump>C<Enter><dump><F3><dump>Y");
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_TRUE(again.screens[0].contains(today_mark() + " Mine"));
  EXPECT_EQ(e2e::read_text(p.printout()), original);
}

TEST(CustomPakE2e, ATemporaryNameThatCannotBeMadeKeepsTheOldFile) {
  CustomPakRun p;
  const std::string old = "V 071387\nT Old custom\nT Old page\nN 1 1 0 0 0\nC 65\n*\n";
  std::ofstream(p.pak() / "1073-C.PAK") << old;
  // A directory under the temporary name makes opening the file fail, after the user has already
  // agreed to replace the old PAK.
  fs::create_directory(p.pak() / "1073-C.PA$");
  auto r = p.run("B<Enter>A<A-b>YMine<Enter><dump>Y<dump><Enter>");
  EXPECT_NE(r.exit_code, 99);  // the error ends the program
  EXPECT_NE(find_screen(r, "ERROR: build_a_pak() file open error"), nullptr);
  EXPECT_EQ(e2e::read_text(p.pak() / "1073-C.PAK"), old);
}

}  // namespace
