// The demo's sample report: the shipped key script, typed into the real
// programs through the demo configuration, leaves DATA\SAMPLE.C73 filled in
// and positioned on A-1.
#include <gtest/gtest.h>

#include <filesystem>

#include "form_e2e.h"
#include "harness.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemo = fs::path(APPRAISE_SOURCE_DIR) / "data" / "demo";

class DemoSample : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy(kDemo, form.box().root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  // dunsk on the demo configuration, as scripts/demo.sh starts it.
  e2e::Result dunsk(const std::string& keys, std::vector<std::string> args = {}) {
    e2e::Options o;
    o.args = std::move(args);
    o.keys = keys;
    o.env["DUNSK_CONFIG"] = (form.box().root() / "dunsk.ini").string();
    o.env["DUNSK_DRIVE_C"] = "";  // the configuration maps the drive
    return form.box().run("dunsk", o);
  }
  fe::Form form;
};

TEST_F(DemoSample, TheKeyScriptTypesTheReportAndEndsInTheSelector) {
  // A look at the selector before the script's last key, Q, quits it.
  std::string keys = e2e::read_text(kDemo / "sample_keys.txt");
  const auto quit = keys.rfind('Q');
  ASSERT_NE(quit, std::string::npos);
  keys.insert(quit, "<dump>");
  const auto r = dunsk(keys, {"SAMPLE.C73"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(fs::exists(form.data("SAMPLE.C73")));
  const e2e::Snapshot* selector = fe::find_screen(r, "Select a report");
  ASSERT_NE(selector, nullptr);
  EXPECT_TRUE(selector->contains("SAMPLE.C73"));

  const std::pair<const char*, const char*> typed[] = {
      {"A-1-3", "DEMO-001"},      {"A-1-4", "JOHN Q. SAMPLE AND MARY SAMPLE"},
      {"A-1-8", "1200 LAKESHORE DRIVE"}, {"A-1-10", "SPRINGFIELD"},
      {"A-1-13", "62704"},        {"A-1-20", "FIRST FEDERAL SAVINGS BANK"},
      {"B-1-28", "PARK"},         {"B-1-32", "SINGLE FAMILY"},
      {"B-3-1", "NONE APPARENT"},
  };
  for (auto [code, text] : typed) EXPECT_EQ(fe::trimmed(form.value(code, "SAMPLE.C73")), text) << code;
  EXPECT_EQ(form.value("A-1-1", "SAMPLE.C73"), "X");  // Condominium
  EXPECT_NE(form.value("B-3-2", "SAMPLE.C73").find("NO ADVERSE CONDITIONS"), std::string::npos);
}

TEST_F(DemoSample, OpensOnItsFirstPage) {
  ASSERT_EQ(dunsk(e2e::read_text(kDemo / "sample_keys.txt"), {"SAMPLE.C73"}).exit_code, 0);
  const auto r = dunsk("<dump>", {"SAMPLE.C73"});
  ASSERT_FALSE(r.screens.empty());
  const e2e::Snapshot& s = r.screens[0];
  EXPECT_EQ(fe::code_shown(s), "A-1-1");
  EXPECT_TRUE(s.contains("Borrower: JOHN Q. SAMPLE AND MARY SAMPLE"));
  EXPECT_TRUE(s.contains("City: SPRINGFIELD"));
}

}  // namespace
