// The whole chain under the launcher, headless: the form program hands the
// report over with Alt-P, the print program prints it from its menu and the
// launcher brings the user back to the form program on the same report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "form_e2e.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;

TEST(PrintChain, AltPPrintsTheReportAndComesBackToTheFormProgram) {
  e2e::Sandbox box;
  std::ofstream(box.root() / "dunsk.ini") << "[drives]\nC = c\n[form]\ncode = C73\n";
  fs::path appraise = box.c() / "APPRAISE";
  for (const char* d : {"pak", "printers"})
    for (auto& e : fs::directory_iterator(fs::path(APPRAISE_SOURCE_DIR) / "data" / d))
      fs::copy_file(e.path(), appraise / "PAK" / e.path().filename());
  std::vector<std::string> values(kRecordCount);
  values[fe::ordinal("A-1-3")] = "DEMO-001";
  values[fe::ordinal("A-1-4")] = "JOHN Q. SAMPLE";
  values[fe::ordinal("A-1-8")] = "1200 LAKESHORE DRIVE";
  values[fe::ordinal("I-1-20")] = "12 OAK STREET";
  fe::write_file(appraise / "DATA" / "SMITH.C73", fe::report_bytes(5, values));

  e2e::Options o;
  o.args = {"SMITH.C73"};
  // Form program: main menu, Alt-P. Print program: RETURN prints PAK A, F3 and Y leave.
  o.keys = "<F1><A-p><dump><Enter><dump><F3><dump>Y<dump>";
  o.env["DUNSK_CONFIG"] = (box.root() / "dunsk.ini").string();
  o.env["DUNSK_DRIVE_C"] = "";
  auto r = box.run("dunsk", o);
  EXPECT_EQ(r.exit_code, 99) << r.err;  // the script ran out back in the form program
  EXPECT_EQ(r.err.find("not installed"), std::string::npos) << r.err;

  auto menu = std::find_if(r.screens.begin(), r.screens.end(),
                           [](const e2e::Snapshot& s) { return s.contains("*** MAIN PRINT-MENU [1073 Form] ***"); });
  ASSERT_NE(menu, r.screens.end());
  EXPECT_TRUE(menu->contains("SMITH"));
  ASSERT_FALSE(r.screens.empty());
  EXPECT_FALSE(r.screens.back().contains("PRINT-MENU"));
  // Back in the form program, at its main menu (where Alt-P was pressed).
  EXPECT_TRUE(r.screens.back().contains("<Alt> P - PRINT")) << r.screens.back().text();

  std::string printed = e2e::read_text(appraise / "PRINTOUT.TXT");
  for (const char* v : {"DEMO-001", "JOHN Q. SAMPLE", "1200 LAKESHORE DRIVE", "12 OAK STREET"})
    EXPECT_NE(printed.find(v), std::string::npos) << v;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 2);
  EXPECT_FALSE(fs::exists(appraise / "DATA" / "SMITH.C7S"));
}

}  // namespace
