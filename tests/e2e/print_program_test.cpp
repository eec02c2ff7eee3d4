// The print program on its own, headless under a session block: start-up,
// the menus, printing a report and the end through the saved return command.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "form_e2e.h"
#include "harness.h"

using namespace fe;

namespace {

// Put in the block as the return command before each run. A test that finds it in next()
// afterwards knows the print program ended by naming it as the next command.
const std::string kBack = "C:\\APPRAISE\\EDFORM.EXE SMITH.C73";

// A sandbox with the demo's printer configuration and PAK files, a report
// and the form program's return command in the block.
class Print {
 public:
  Print() {
    // The first slot starts empty and the second holds kBack, so a later next() equal to kBack is
    // the work of the run and not of the set-up.
    f_.set_slots("", kBack);
    for (const char* d : {"pak", "printers"})
      for (auto& e : fs::directory_iterator(fs::path(APPRAISE_SOURCE_DIR) / "data" / d))
        fs::copy_file(e.path(), pak() / e.path().filename(), fs::copy_options::overwrite_existing);
  }
  fs::path pak() { return f_.box().c() / "APPRAISE" / "PAK"; }
  fs::path appraise() { return f_.box().c() / "APPRAISE"; }
  Form& form() { return f_; }
  // Format 5 is the one the print program accepts here; ReportOfAnOlderFormatIsNotPrinted writes 9
  // to get a refusal.
  void report(const std::vector<std::string>& values, const std::string& name = kReport) {
    write_file(f_.data(name), report_bytes(5, values));
  }
  e2e::Result run(const std::string& keys, std::vector<std::string> args = {kReport},
                  std::map<std::string, std::string> env = {}) {
    e2e::Options o;
    o.args = std::move(args);
    o.keys = keys;
    o.env = std::move(env);
    // Set after the caller's env is moved in, so each run started here uses this sandbox's block
    // whatever a test passes.
    o.env["DUNSK_BLOCK"] = (f_.box().root() / "block").string();
    return f_.box().run("prform", o);
  }

 private:
  // Holds the sandbox for the life of the Print, so two runs on one object share the block, the
  // reports and PRINTOUT.TXT. The hand-over tests depend on that.
  Form f_;
};

// A report with a few values the pages show.
std::vector<std::string> sample_values() {
  // One entry per record, found by ordinal(); those not set below stay empty, which is why the
  // tests expect no page 3.
  std::vector<std::string> v(kRecordCount);
  v[ordinal("A-1-3")] = "DEMO-001";
  v[ordinal("A-1-4")] = "JOHN Q. SAMPLE";
  v[ordinal("A-1-1")] = "X";
  v[ordinal("I-1-20")] = "12 OAK STREET";
  v[ordinal("I-1-23")] = "125000";
  return v;
}

// The printer file of the demo's plain-text printer.
std::string printout(Print& p) { return e2e::read_text(p.appraise() / "PRINTOUT.TXT"); }

// Splits at line feeds and drops carriage returns, while form feeds stay in their line. The rest
// after the last line feed is kept even when empty: "a\r\nb" gives "a" and "b", "a\n" gives "a"
// and "".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  out.push_back(line);
  return out;
}

TEST(PrintStart, NoReportGoesBackAtOnce) {
  Print p;
  auto r = p.run("", {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(p.form().next(), kBack);
  EXPECT_EQ(p.form().box().read_block()[253], 171);
  // The text is 27 characters long, so the rest of the row is left out of the comparison.
  EXPECT_EQ(r.last().rows[23].substr(0, 27), "Loading Previous Program...");
}

TEST(PrintStart, ReportOpensTheMainMenuAndLeavingNamesTheReturnCommand) {
  Print p;
  p.report(patterns(kRecordCount));
  auto r = p.run("<dump><F3><dump>Y");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The keys ask for two dumps; the third screen is the one the harness adds when the program
  // ends.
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
  // The one screen is the final one. A menu would have read the <dump> key and added another.
  EXPECT_EQ(r.screens.size(), 1u);  // no menu waited for a key
  EXPECT_EQ(p.form().next(), kBack);
}

TEST(PrintStart, WithoutTheLauncherItSaysSo) {
  Print p;
  e2e::Options o;
  o.args = {kReport};
  o.keys = "<Enter>";
  // Goes round Print::run, which would set DUNSK_BLOCK; without a block the program has no session
  // to join and must stop with exit code 1.
  auto r = p.form().box().run("prform", o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.last().contains("MUST RUN WITH DUNSK"));
}

TEST(PrintMenu, ReturnPrintsPakAOnTheTextPrinter) {
  Print p;
  p.report(sample_values());
  auto r = p.run("<dump><Enter><dump><F3><dump>Y");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto& menu = r.screens[0];
  EXPECT_TRUE(menu.contains("A Complete report (form pages 1 to 3)"));
  EXPECT_TRUE(menu.contains("B Single page menu for above item A."));
  EXPECT_TRUE(menu.contains("When file media ready, press RETURN to process selected PAK."));
  EXPECT_TRUE(menu.contains("C:\\APPRAISE\\PRINTOUT.TXT"));
  std::string out = printout(p);
  // Pages 1 and 2, each ended by a form feed; no comparables 4 to 6: no page 3.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), 2);
  auto lines = lines_of(out);
  ASSERT_GT(lines.size(), 10u);
  // Row 1: the condominium box at column 46 (the check character), the file number at 85.
  EXPECT_EQ(lines[0].substr(45), "X" + std::string(38, ' ') + "DEMO-001");
  EXPECT_EQ(lines[2].substr(6, 14), "JOHN Q. SAMPLE");
  EXPECT_NE(out.find("12 OAK STREET"), std::string::npos);
  // The stored 125000 comes out with a comma and padded on the left to 12 characters, five spaces
  // and seven of text.
  EXPECT_NE(out.find("     125,000"), std::string::npos);
  EXPECT_NE(out.find("DEMO APPRAISAL SERVICES"), std::string::npos);
  EXPECT_EQ(p.form().next(), kBack);
}

TEST(PrintMenu, SinglePageMenuPrintsTheSelectedPage) {
  Print p;
  p.report(sample_values());
  // B and RETURN open the single page menu, B1 there prints page 2, and Esc goes back to the main
  // menu, where F3 and Y leave.
  auto r = p.run("B<Enter><dump>B1<dump><Esc><F3><dump>Y");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_TRUE(r.screens[0].contains("*** SINGLE PAGE PRINT-MENU [1073 Form] ***"));
  EXPECT_TRUE(r.screens[0].contains("B Page 2: budget, cost approach, market data, reconciliation"));
  std::string out = printout(p);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), 1);
  EXPECT_EQ(out.find("JOHN Q. SAMPLE"), std::string::npos);  // page 1 was not asked for
  EXPECT_NE(out.find("12 OAK STREET"), std::string::npos);
}

TEST(PrintMenu, HandOverRestartsAndResumesAfterTheCommand) {
  Print p;
  p.report(sample_values());
  // Replaces the demo's PAK in slot E with one that prints a text, hands over to another program
  // and prints a second text. The output then shows how far each run got.
  std::ofstream(p.pak() / "1073-E.PAK") << "V 071387\nT Hand over\nT Step\nN 1 1 0 0 0\n"
                                           "C \"before \"\nO C:\\APPRAISE\\OTHER.EXE &FILE&\nC \"after\"\n*\n";
  auto first = p.run("E1");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(p.form().next(), "C:\\APPRAISE\\OTHER.EXE \"SMITH\"");
  std::string ret = p.form().ret();
  ASSERT_EQ(ret.rfind("prform.exe SMITH.C73 J~E1~", 0), 0u) << ret;
  // The form program's usual return command travels in its short form.
  EXPECT_EQ(ret.substr(ret.size() - 2), " =");
  EXPECT_EQ(printout(p), "before ");
  // The launcher runs the return command: the words after the program.
  std::vector<std::string> args;
  // "prform.exe " is 11 characters, so this leaves just the arguments.
  std::istringstream words(ret.substr(11));
  for (std::string w; words >> w;) args.push_back(w);
  // The report name, the job state and the "=". The state must hold no blank, or the split would
  // tear it apart.
  ASSERT_EQ(args.size(), 3u);
  auto second = p.run("<dump><F3><dump>Y", args);
  ASSERT_EQ(second.exit_code, 0) << second.err;
  // The second run adds to the printer file and starts behind the O line: "before " is neither
  // lost nor printed twice.
  EXPECT_EQ(printout(p), "before after");
  EXPECT_EQ(p.form().next(), kBack);
  // The "=" has been turned back into the full command.
  EXPECT_EQ(p.form().ret(), kBack);
}

TEST(PrintStart, StateLineArgumentRunsTheJobAndLeaves) {
  Print p;
  p.report(sample_values());
  const std::string line = "C~A2~0101NF1F01TN0000FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4";
  // No keys are given, so the job must run and end without waiting at a menu.
  auto r = p.run("", {kReport, line});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string out = printout(p);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), 4);  // two copies of pages 1 and 2
  EXPECT_EQ(p.form().next(), kBack);
}

TEST(PrintStart, BadStateLineArgumentWarnsAndTheMenuStaysInteractive) {
  Print p;
  p.report(sample_values());
  // The first RETURN answers the warning and does not start a print, so no PRINTOUT.TXT is
  // expected below.
  auto r = p.run("<dump><Enter><dump><F3><dump>Y", {kReport, "XYZ"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_TRUE(r.screens[0].contains("WARNING: Bad argv[2] <XYZ>."));
  EXPECT_TRUE(r.screens[1].contains("*** MAIN PRINT-MENU [1073 Form] ***"));
  EXPECT_FALSE(fs::exists(p.appraise() / "PRINTOUT.TXT"));
}

TEST(PrintStart, ReportOfAnOlderFormatIsNotPrinted) {
  Print p;
  write_file(p.form().data(), report_bytes(9, std::vector<std::string>(kRecordCount)));
  auto r = p.run("<dump>x");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.screens[0].rows[23].substr(0, 50), "First Run Maint to Convert Old C73 File (SMITH.C73");
  EXPECT_EQ(r.last().rows[23].substr(0, 27), "Loading Previous Program...");
  EXPECT_FALSE(fs::exists(p.form().data("SMITH.C7S")));
}

TEST(PrintQueue, PrintsEveryReportThatLoadsAndClearsTheMarks) {
  Print p;
  auto values = sample_values();
  p.report(values, "ONE.C73");
  values[ordinal("A-1-3")] = "THIRD-03";
  p.report(values, "THREE.C73");
  const std::string queue = "ONE.C73\nMISSING.C73\nTHREE.C73\n";
  std::ofstream(p.form().data("JOBS.Q"), std::ios::binary) << queue;
  auto r = p.run("", {"JOBS.Q"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string out = printout(p);
  // Two pages for each of the two reports that load; MISSING.C73 is passed over without stopping
  // the queue.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), 4);
  EXPECT_LT(out.find("DEMO-001"), out.find("THIRD-03"));
  // The file must match what was written byte for byte, so no mark may stay on a name after the
  // run.
  EXPECT_EQ(e2e::read_text(p.form().data("JOBS.Q")), queue);
  EXPECT_FALSE(fs::exists(p.form().data("ONE.C7S")));
  EXPECT_EQ(p.form().next(), kBack);
}

TEST(PrintQueue, AllMarkedPrintsNothing) {
  Print p;
  p.report(sample_values(), "ONE.C73");
  std::string queue = "ONE.C73\n";
  // A mark is the high bit of the name's first character: 'O' is 0x4F and becomes 0xCF. With its
  // only entry marked, the queue has nothing left to print, yet the mark is still cleared at the
  // end.
  queue[0] = static_cast<char>(queue[0] | 0x80);
  std::ofstream(p.form().data("JOBSQ"), std::ios::binary) << queue;
  auto r = p.run("", {"JOBSQ"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(fs::exists(p.appraise() / "PRINTOUT.TXT"));
  EXPECT_EQ(e2e::read_text(p.form().data("JOBSQ")), "ONE.C73\n");
}

// A hand-over's restart command begins with the print program's file name and
// always fits the launcher's slot: with a 12-character report name, with a
// queue file, and with a form program entry in a long folder, the restarted
// program hands back the very same return command at its end.
TEST(PrintMenu, HandOverFitsTheSlotForEveryReportName) {
  struct Case {
    const char* name;
    std::string first;  // the report or queue name the print program gets
    std::string keys;
    std::string drive, dir, file;  // the form program's entry
  };
  const Case cases[] = {
      {"long report name", "JOHNSON1.C73", "E1", "C:", "\\APPRAISE\\", "EDFORM.EXE"},
      {"queue file", "PRINTJOB.JBQ", "", "C:", "\\APPRAISE\\", "EDFORM.EXE"},
      {"other form entry", "JOHNSON1.C73", "E1", "D:", "\\APPRAISAL\\FORMS1073\\PROGRAMS\\", "EDFORM73.EXE"},
  };
  const std::string pak = "V 071387\nT Hand over\nT Step\nN 1 1 0 0 0\n"
                          "C \"before \"\nO C:\\APPRAISE\\OTHER.EXE &FILE&\nC \"after\"\n*\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Print p;
    const std::string back = c.drive + c.dir + c.file + " JOHNSON1.C73";
    p.form().set_slots("", back);
    // These three texts are the parts that back was built from, so the session's form program
    // entry and the return command agree. In the third case back is 57 characters long.
    p.form().session_text(924, c.drive);
    p.form().session_text(927, c.dir);
    p.form().session_text(991, c.file);
    p.report(sample_values(), "JOHNSON1.C73");
    const bool queue = c.first != "JOHNSON1.C73";
    if (queue) std::ofstream(p.form().data(c.first), std::ios::binary) << "JOHNSON1.C73\n";
    // A queue runs the PAK in slot A without asking; the menu cases choose slot E through their
    // keys.
    std::ofstream(p.pak() / (queue ? "1073-A.PAK" : "1073-E.PAK")) << pak;

    auto first = p.run(c.keys, {c.first});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(p.form().next(), "C:\\APPRAISE\\OTHER.EXE \"JOHNSON1\"");
    const std::string ret = p.form().ret();
    // For a queue the command names the queue file and not the report being printed, so the
    // restarted program can go on with the queue.
    ASSERT_EQ(ret.rfind("prform.exe " + c.first + " J~", 0), 0u) << ret;
    EXPECT_LE(ret.size(), 124u) << ret;
    EXPECT_EQ(printout(p), "before ");

    std::vector<std::string> args;
    std::istringstream words(ret.substr(11));
    for (std::string w; words >> w;) args.push_back(w);
    // A resumed queue ends by itself, while a job begun from the menu returns there and needs F3
    // and Y.
    auto second = p.run(queue ? "" : "<dump><F3><dump>Y", args);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(printout(p), "before after");
    EXPECT_EQ(p.form().next(), back);
  }
}

}  // namespace
