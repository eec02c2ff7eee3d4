// The launcher runs the modules one after another, headless: the key script
// carries on from one module to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "harness.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

void write_config(Sandbox& box, const std::string& extra = "") {
  std::ofstream(box.root() / "dunsk.ini") << "[drives]\nC = c\n[form]\ncode = C73\n" << extra;
}

Options launcher_options(Sandbox& box, std::string keys) {
  Options o;
  o.keys = std::move(keys);
  o.env["DUNSK_CONFIG"] = (box.root() / "dunsk.ini").string();
  o.env["DUNSK_DRIVE_C"] = "";  // the configuration maps the drive
  return o;
}

TEST(Dunsk, WithoutAConfigurationSaysWhereItLooked) {
  Sandbox box;
  Options o;
  o.env["DUNSK_CONFIG"] = (box.root() / "missing.ini").string();
  auto r = box.run("dunsk", o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("no configuration file"), std::string::npos);
  EXPECT_NE(r.err.find("missing.ini"), std::string::npos);
}

TEST(Dunsk, SelectorCreatesAReportTheFormProgramOpensAndQuitting) {
  Sandbox box;
  write_config(box);
  // Selector: N, name, Enter -> form program on a new report; Esc, Y -> back to
  // the selector, which now lists the report (nothing was saved: still none); Q quits.
  auto r = box.run("dunsk", launcher_options(box, "<dump>NSMITH<Enter><dump><Esc>Y<dump>Q"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Each module that ends by itself adds its final screen, so look screens up by what they show.
  ASSERT_GE(r.screens.size(), 4u);
  EXPECT_TRUE(r.screens[0].contains("Select a report"));
  EXPECT_TRUE(r.screens[0].contains("(no reports yet)"));
  auto form = std::find_if(r.screens.begin(), r.screens.end(),
                           [](const Snapshot& s) { return s.contains("**** LENDER INFORMATION ****"); });
  ASSERT_NE(form, r.screens.end());
  EXPECT_EQ(form->rows[0].substr(0, 5), "A-1-1");
  EXPECT_TRUE(std::any_of(form + 1, r.screens.end(), [](const Snapshot& s) { return s.contains("Select a report"); }));
  EXPECT_FALSE(fs::exists(box.c() / "APPRAISE" / "DATA" / "SMITH.C73"));
}

TEST(Dunsk, AMissingSiblingIsReportedAndTheReturnCommandBringsTheUserBack) {
  Sandbox box;
  write_config(box, "[programs]\nprint = C:\\APPRAISE\\NOPRINT.EXE\n");
  // F1: the main menu; Alt-P saves and names the print program, which is not
  // installed under that name: the launcher says so and runs the return command.
  auto r = box.run("dunsk", Options{{"SMITH.C73"}, "<F1><A-p><dump>", launcher_options(box, "").env, {}});
  EXPECT_EQ(r.exit_code, 99);  // the script ran out in the form program, back on the report
  EXPECT_NE(r.err.find("NOPRINT.EXE is not installed"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(box.c() / "APPRAISE" / "DATA" / "SMITH.C73"));
  ASSERT_FALSE(r.screens.empty());
  EXPECT_TRUE(r.screens.back().contains("SMITH"));
}

}  // namespace
