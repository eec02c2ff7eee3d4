// The pdf: printer: a job becomes one PDF when it ends, written under a
// temporary name and renamed; a folder target names the file after the
// document; control strings are never drawn; a form feed starts a sheet;
// an output closed and opened again within a job goes on in the same file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/pdf_job.h"
#include "platform/printer.h"
#include "platform/printer_pdf.h"
#include "tests/pdf_tools.h"
#include "tests/platform/dos_fixture.h"

namespace fs = std::filesystem;

namespace {

using dos_test::EnvGuard;
using dos_test::TempTree;

using pdf_tools::page_count;

void send(const char* device, const std::string& bytes) {
  std::FILE* f = pc::dos_fopen(device, "ab");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  ASSERT_EQ(std::fclose(f), 0);
}

std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The typesetters this process runs: its children named pdfset.
std::vector<pid_t> typesetters() {
  std::vector<pid_t> pids;
  for (auto& e : fs::directory_iterator("/proc")) {
    std::ifstream in(e.path() / "stat");
    std::string pid, comm, state;
    long ppid = 0;
    if (in >> pid >> comm >> state >> ppid && ppid == getpid() && comm == "(pdfset)")
      pids.push_back(std::stoi(pid));
  }
  return pids;
}

// Our descriptors that are sockets, each with its close-on-exec flag.
std::vector<bool> sockets_close_on_exec() {
  std::vector<bool> flags;
  for (auto& e : fs::directory_iterator("/proc/self/fd")) {
    int fd = std::stoi(e.path().filename().string());
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) flags.push_back(fcntl(fd, F_GETFD) & FD_CLOEXEC);
  }
  return flags;
}

class PdfDevice : public ::testing::Test {
 protected:
  TempTree tree;
  dos_test::NoDeviceMaps no_maps;
  EnvGuard c{"DUNSK_DRIVE_C", tree.root()};
  EnvGuard typesetter{"DUNSK_PDFSET", APPRAISE_BIN_DIR "/pdfset"};
};

TEST_F(PdfDevice, AJobBecomesOnePdfWhenItEnds) {
  EnvGuard lpt3("DUNSK_DEV_LPT3", "pdf:" + tree.path("out.pdf"));
  pc::printer_document("SMITH.C73", true);
  // PCL and ESC/P control strings around the text are obeyed or dropped.
  send("LPT3", "\x1B" "E\x1B&l8D\x1B(s0p16.67h8.5v0s0b0T" "FIRST PAGE\r\n\x1B@\x1B" "C\x58" "line two\r\n\f");
  EXPECT_FALSE(fs::exists(tree.path("out.pdf")));  // the job goes on
  send("LPT3", "SECOND PAGE\r\n\f");                // opened again: the same document
  ASSERT_TRUE(pc::printer_job_end());
  ASSERT_EQ(page_count(tree.path("out.pdf")), 2);
  EXPECT_EQ(files_in(tree.root()), std::vector<std::string>{"out.pdf"});  // no temporary file left
  std::string text = pdf_tools::output("pdftotext -layout '" + tree.path("out.pdf") + "' -");
  EXPECT_NE(text.find("FIRST PAGE"), std::string::npos);
  EXPECT_NE(text.find("line two"), std::string::npos);
  EXPECT_NE(text.find("SECOND PAGE"), std::string::npos);
  EXPECT_NE(text.find("Page 2 of 2"), std::string::npos);
  for (const char* control : {"&l8D", "16.67h", "s0p", "(s"}) EXPECT_EQ(text.find(control), std::string::npos) << control;
  pc::Delivery d = pc::take_delivery();
  EXPECT_EQ(d.where, tree.path("out.pdf"));
  EXPECT_EQ(d.sheets, 2);
}

TEST_F(PdfDevice, AFolderGetsAFilePerDocumentAndANewJobReplacesIt) {
  tree.dir("pdfs");
  EnvGuard lpt3("DUNSK_DEV_LPT3", "pdf:" + tree.path("pdfs") + "/");
  pc::printer_document("", true);
  EXPECT_EQ(pc::device_destination("LPT3"), tree.path("pdfs/PRINTOUT.pdf"));  // no document named
  for (const char* name : {"SMITH.C73", "JONES.C73", "SMITH.C73"}) {
    pc::printer_document(name, true);
    EXPECT_EQ(pc::device_destination("LPT3"), tree.path("pdfs/") + fs::path(name).stem().string() + ".pdf");
    send("LPT3", std::string(name) + "\r\n");
    ASSERT_TRUE(pc::printer_job_end());
  }
  EXPECT_EQ(files_in(tree.path("pdfs")), (std::vector<std::string>{"JONES.pdf", "SMITH.pdf"}));
  EXPECT_EQ(page_count(tree.path("pdfs/SMITH.pdf")), 1);
}

TEST_F(PdfDevice, AMissingFolderIsADeviceNotReady) {
  EnvGuard lpt3("DUNSK_DEV_LPT3", "pdf:" + tree.path("nowhere/x.pdf"));
  static int code = -1;
  code = -1;
  pc::CriticalHandler before = pc::set_critical_handler([](const pc::CriticalError& e) {
    code = e.code;
    return pc::kFail;
  });
  EXPECT_EQ(pc::dos_fopen("LPT3", "ab"), nullptr);
  pc::set_critical_handler(before);
  EXPECT_EQ(code, 2);
  EXPECT_FALSE(fs::exists(tree.path("nowhere")));
}

TEST_F(PdfDevice, AMissingTypesetterIsNamedAndNothingIsMade) {
  EnvGuard lpt3("DUNSK_DEV_LPT3", "pdf:" + tree.path("out.pdf"));
  EnvGuard none("DUNSK_PDFSET", tree.path("no-such-pdfset"));
  pc::printer_document("SMITH.C73", true);
  EXPECT_EQ(pc::dos_fopen("LPT3", "ab"), nullptr);
  EXPECT_NE(pc::printer_problem().find("pdfset"), std::string::npos) << pc::printer_problem();
  EXPECT_TRUE(files_in(tree.root()).empty());
}

// One typesetter serves every job of the program; one that is killed fails
// the job it was asked for, and the next job starts a new one.
TEST_F(PdfDevice, OneTypesetterServesTheJobsAndAKilledOneFailsOnlyItsJob) {
  tree.dir("pdfs");
  EnvGuard lpt3("DUNSK_DEV_LPT3", "pdf:" + tree.path("pdfs") + "/");
  auto print = [](const char* name) {
    pc::printer_document(name, true);
    send("LPT3", std::string(name) + "\r\n");
    return pc::printer_job_end();
  };
  ASSERT_TRUE(print("FIRST.C73"));
  const std::vector<pid_t> first = typesetters();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_TRUE(print("SECOND.C73"));
  EXPECT_EQ(typesetters(), first);
  for (bool cloexec : sockets_close_on_exec()) EXPECT_TRUE(cloexec);  // no child program inherits it

  ASSERT_EQ(kill(first[0], SIGKILL), 0);
  static int code = -1;
  code = -1;
  pc::CriticalHandler before = pc::set_critical_handler([](const pc::CriticalError& e) {
    code = e.code;
    return pc::kFail;
  });
  EXPECT_FALSE(print("THIRD.C73"));
  pc::set_critical_handler(before);
  EXPECT_NE(code, -1);
  EXPECT_EQ(pc::printer_problem(), "the PDF typesetter pdfset ended abnormally (signal 9)");
  EXPECT_TRUE(typesetters().empty());  // waited for

  ASSERT_TRUE(print("FOURTH.C73"));
  EXPECT_EQ(typesetters().size(), 1u);
  EXPECT_NE(typesetters(), first);
  EXPECT_EQ(files_in(tree.path("pdfs")), (std::vector<std::string>{"FIRST.pdf", "FOURTH.pdf", "SECOND.pdf"}));
  EXPECT_EQ(page_count(tree.path("pdfs/FOURTH.pdf")), 1);
}

TEST_F(PdfDevice, EmptyJobStillMakesAValidPdf) {
  EnvGuard lpt3("DUNSK_DEV_LPT3", "pdf:" + tree.path("empty.pdf"));
  pc::printer_document("EMPTY.C73", true);
  send("LPT3", "");
  ASSERT_TRUE(pc::printer_job_end());
  EXPECT_EQ(page_count(tree.path("empty.pdf")), 1);
}

// The typesetter still runs on its own: a job file to a PDF on standard
// output, the sheet count the one line on standard error; and its font check.
TEST_F(PdfDevice, TheTypesetterAlsoTypesetsAJobFileByHand) {
  std::ofstream(tree.path("job"), std::ios::binary) << pc::pdf::encode_job("ONE\r\n\fTWO\r\n", {});
  const std::string pdfset = APPRAISE_BIN_DIR "/pdfset";
  EXPECT_EQ(pdf_tools::output("('" + pdfset + "' '" + tree.path("job") + "' HAND.pdf 2>&1 >'" + tree.path("hand.pdf") + "')"), "2\n");
  EXPECT_EQ(page_count(tree.path("hand.pdf")), 2);
  EXPECT_EQ(std::system(("'" + pdfset + "' --check-font").c_str()), 0);
  std::ofstream(tree.path("bad"), std::ios::binary) << "PDFJOB1\n\x05";
  EXPECT_EQ(pdf_tools::output("('" + pdfset + "' '" + tree.path("bad") + "' BAD.pdf 2>&1 >/dev/null)"),
            "pdfset: the job file is damaged\n");
}

TEST_F(PdfDevice, OtherDevicesNameWhereTheyWrite) {
  EnvGuard lpt1("DUNSK_DEV_LPT1", "file:" + tree.path("p.txt"));
  EnvGuard lpt2("DUNSK_DEV_LPT2", "pipe:lp -d office");
  EXPECT_EQ(pc::device_destination("LPT1"), tree.path("p.txt"));
  EXPECT_EQ(pc::device_destination("LPT2"), "the command lp -d office");
  EXPECT_EQ(pc::device_destination("SMITH.TXT"), "");
}

}  // namespace
