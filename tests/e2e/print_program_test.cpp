// The print program on its own, headless under a session block: start-up,
// the menus, printing a report and the end through the saved return command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "form_e2e.h"
#include "harness.h"

using namespace fe;

namespace {

const std::string kBack = "C:\\APPRAISE\\EDFORM.EXE SMITH.C73";

// A sandbox with the demo's printer configuration and PAK files, a report
// and the form program's return command in the block.
class Print {
 public:
  Print() {
    f_.set_slots("", kBack);
    for (const char* d : {"pak", "printers"})
      for (auto& e : fs::directory_iterator(fs::path(APPRAISE_SOURCE_DIR) / "data" / d))
        fs::copy_file(e.path(), pak() / e.path().filename(), fs::copy_options::overwrite_existing);
  }
  fs::path pak() { return f_.box().c() / "APPRAISE" / "PAK"; }
  fs::path appraise() { return f_.box().c() / "APPRAISE"; }
  Form& form() { return f_; }
  void report(const std::vector<std::string>& values, const std::string& name = kReport) {
    write_file(f_.data(name), report_bytes(5, values));
  }
  e2e::Result run(const std::string& keys, std::vector<std::string> args = {kReport},
                  std::map<std::string, std::string> env = {}) {
    e2e::Options o;
    o.args = std::move(args);
    o.keys = keys;
    o.env = std::move(env);
    o.env["DUNSK_BLOCK"] = (f_.box().root() / "block").string();
    return f_.box().run("prform", o);
  }

 private:
  Form f_;
};

TEST(PrintStart, NoReportGoesBackAtOnce) {
  Print p;
  auto r = p.run("", {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(p.form().next(), kBack);
  EXPECT_EQ(p.form().box().read_block()[253], 171);
  EXPECT_EQ(r.last().rows[23].substr(0, 27), "Loading Previous Program...");
}

TEST(PrintStart, ReportOpensTheMainMenuAndLeavingNamesTheReturnCommand) {
  Print p;
  p.report(patterns(kRecordCount));
  auto r = p.run("<dump><F3><dump>Y");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_TRUE(r.screens[0].contains("*** MAIN PRINT-MENU [1073 Form] ***"));
  EXPECT_TRUE(r.screens[1].contains("Do you want to stop. Y/N <Y> _"));
  EXPECT_EQ(r.last().rows[23].substr(0, 27), "Loading Previous Program...");
  EXPECT_EQ(p.form().next(), kBack);
  EXPECT_EQ(p.form().ret(), kBack);
  // The print data file lives while the report is printed.
  EXPECT_FALSE(fs::exists(p.form().data("SMITH.C7S")));
}

TEST(PrintStart, MissingReportIsNotPrinted) {
  Print p;
  auto r = p.run("<dump>", {"NOSUCH.C73"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.screens.size(), 1u);  // no menu waited for a key
  EXPECT_EQ(p.form().next(), kBack);
}

TEST(PrintStart, WithoutTheLauncherItSaysSo) {
  Print p;
  e2e::Options o;
  o.args = {kReport};
  o.keys = "<Enter>";
  auto r = p.form().box().run("prform", o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.last().contains("MUST RUN WITH DUNSK"));
}

}  // namespace
