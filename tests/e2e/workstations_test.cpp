// Two workstations on one installation: a report open in one form program is
// held against the other, and libraries are written under a lock and claimed
// only while their field is in use.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "form_e2e.h"
#include "harness.h"

using namespace fe;

namespace {

// True once some process holds byte `slot` of the lock file.
bool lock_taken(const fs::path& p, int slot) {
  int fd = open(p.c_str(), O_RDWR);
  if (fd < 0) return false;
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = slot;
  l.l_len = 1;
  bool taken = fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
  close(fd);
  return taken;
}

// Waits (a bounded number of short pauses) until the condition holds.
template <class F>
bool eventually(F ready) {
  for (int i = 0; i < 2000; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Documents of a library file: their first strings.
std::vector<std::string> documents(const fs::path& p) {
  Bytes b = read_file(p);
  std::vector<std::string> out;
  if (b.size() < 4) return out;
  std::string cur;
  bool first = true;
  std::string first_string;
  for (std::size_t i = 4; i < b.size(); ++i) {
    if (b[i] == 0x1A) {
      out.push_back(first_string);
      first = true;
      first_string.clear();
      cur.clear();
    } else if (b[i] == 0) {
      if (first) first_string = cur;
      first = false;
      cur.clear();
    } else {
      cur += static_cast<char>(b[i]);
    }
  }
  return out;
}

TEST(Workstations, ASecondFormProgramIsToldAndTheFirstsEditSurvives) {
  Form f;
  const fs::path fifo = f.box().root() / "first.keys";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  e2e::Result first;
  std::thread one([&] {
    first = f.run_env("", {kReport}, {{"DUNSK_KEYS", fifo.string()}, {"DUNSK_STATION", "OFFICE-1"}});
  });
  // The first program holds the report while it waits for its keys.
  const fs::path hold = f.data("SMITH.C7@");
  bool held = eventually([&] { return lock_taken(hold, 0); });
  e2e::Result second;
  if (held)
    second = f.run_env("<dump>L" + downs_to("A-1-4") + "BOB<F2><dump>", {kReport}, {{"DUNSK_STATION", "OFFICE-2"}});
  {
    std::ofstream keys(fifo);
    keys << downs_to("A-1-4") << "ALICE<F2><dump>";
  }
  one.join();
  ASSERT_TRUE(held);
  ASSERT_GE(second.screens.size(), 2u);
  EXPECT_TRUE(second.screens[0].contains("SMITH.C73 is in use at OFFICE-1:  L=Look only/Q=Quit"))
      << second.screens[0].text();
  EXPECT_TRUE(second.screens[1].contains("In use at OFFICE-1: not saved")) << second.screens[1].text();
  EXPECT_EQ(first.exit_code, 99) << first.err;
  EXPECT_EQ(trimmed(f.value("A-1-4")), "ALICE");

  // Once the first has ended, the report is free again; Q leaves at once.
  auto again = f.run("<dump>", {kReport});
  ASSERT_FALSE(again.screens.empty());
  EXPECT_FALSE(again.screens[0].contains("is in use"));
}

TEST(Workstations, QuitLeavesTheHeldReportAlone) {
  Form f;
  // Another station holds it (this test process, as the other station would).
  fe::OtherStationHold other(f.data("SMITH.C7@"), "FRONT-DESK");
  ASSERT_TRUE(other.ok());
  auto r = f.run("<dump>Q");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.screens[0].contains("is in use at FRONT-DESK")) << r.screens[0].text();
  EXPECT_FALSE(fs::exists(f.data()));
}

TEST(Workstations, ASaveAsksBeforeWritingOverAFileChangedOnDisk) {
  Form f;
  write_file(f.data(), report_bytes(5, patterns(kRecordCount)));
  const fs::path fifo = f.box().root() / "keys.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  e2e::Result r;
  std::thread one([&] { r = f.run_env("", {kReport}, {{"DUNSK_KEYS", fifo.string()}}); });
  bool held = eventually([&] { return lock_taken(f.data("SMITH.C7@"), 0); });
  // The program asks for its first key (it opens the key script) only once
  // it has read the report: from then on a write is behind its back.
  int keys = -1;
  bool waiting = eventually([&] { return (keys = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; });
  // Someone writes the file behind the holder's back.
  std::vector<std::string> other = patterns(kRecordCount);
  other[static_cast<std::size_t>(ordinal("A-1-4"))] = "CHANGED";
  write_file(f.data(), report_bytes(5, other));
  const std::string script = "<F2><dump>N<dump><F2><dump>";
  if (keys >= 0) {
    EXPECT_EQ(write(keys, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(keys);
  }
  one.join();
  ASSERT_TRUE(held);
  ASSERT_TRUE(waiting);
  ASSERT_GE(r.screens.size(), 3u);
  EXPECT_TRUE(r.screens[0].contains("SMITH.C73 was changed elsewhere.  Save over it? Y/N")) << r.screens[0].text();
  EXPECT_FALSE(r.screens[1].contains("changed elsewhere"));
  EXPECT_TRUE(r.screens[2].contains("changed elsewhere"));  // asked again at the next save
  EXPECT_EQ(f.value("A-1-4"), "CHANGED");
}

TEST(Workstations, TwoStationsStoringIntoOneLibraryKeepEveryDocument) {
  Form a, b;
  // Both stations share one documents folder: b's drive C: is a's.
  auto keys = [](const std::string& who) {
    std::string k = downs_to("A-1-4");
    for (int i = 1; i <= 10; ++i) k += "<C-y>" + who + std::to_string(i) + "<F6><F6><Enter>";
    return k + "<dump>";
  };
  e2e::Result ra, rb;
  std::thread one([&] { ra = a.run(keys("ALPHA")); });
  std::thread two([&] { rb = a.run_env(keys("BETA"), {"JONES.C73"}, {}); });
  one.join();
  two.join();
  (void)b;
  EXPECT_EQ(ra.exit_code, 99) << ra.err;
  EXPECT_EQ(rb.exit_code, 99) << rb.err;
  const std::vector<std::string> docs = documents(a.box().c() / "APPRAISE" / "DOCS" / "A-1-4.C7D");
  EXPECT_EQ(docs.size(), 20u);
  std::set<std::string> distinct(docs.begin(), docs.end());
  EXPECT_EQ(distinct.size(), 20u);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_TRUE(distinct.count("ALPHA" + std::to_string(i))) << i;
    EXPECT_TRUE(distinct.count("BETA" + std::to_string(i))) << i;
  }
}

TEST(Workstations, AClaimedLibraryIsGivenBackWhenTheFieldIsLeft) {
  Form f;
  const std::map<std::string, std::string> network{{"DUNSK_REMOTE_C", "1"}};
  // Store, leave the field, come back and store again; then a second run.
  auto r = f.run_env(downs_to("A-1-4") + "JONES<F6><F6><Enter><dump><Down><Up><C-y>SMITH<F6><F6><Enter><dump><Down>",
                     {kReport}, network);
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_TRUE(r.screens[0].contains("<Doc saved as 1>")) << r.screens[0].text();
  EXPECT_TRUE(r.screens[1].contains("<Doc saved as 2>")) << r.screens[1].text();
  auto again = f.run_env(downs_to("A-1-4") + "BROWN<F6><F6><Enter><dump>", {kReport}, network);
  ASSERT_FALSE(again.screens.empty());
  EXPECT_TRUE(again.screens[0].contains("<Doc saved as 3>")) << again.screens[0].text();
  EXPECT_FALSE(again.screens[0].contains("Claim of a stopped station"));
}

TEST(Workstations, AClaimLeftByAStoppedStationIsTakenOverAndSaidOnce) {
  Form f;
  const std::map<std::string, std::string> network{{"DUNSK_REMOTE_C", "1"}};
  auto r = f.run_env(downs_to("A-1-4") + "JONES<F6><F6><Enter>", {kReport}, network);
  const fs::path lib = f.box().c() / "APPRAISE" / "DOCS" / "A-1-4.C7D";
  ASSERT_TRUE(fs::exists(lib));
  // The hidden mark a station killed while holding the library leaves.
  ASSERT_EQ(setxattr(lib.c_str(), "user.dos.attrib", "0x02", 4, 0), 0);
  auto taken = f.run_env(downs_to("A-1-4") + "SMITH<F6><F6><Enter><dump><Down><Up><F6><F6><Enter><dump>",
                         {kReport}, network);
  ASSERT_GE(taken.screens.size(), 2u);
  EXPECT_TRUE(taken.screens[0].contains("Claim of a stopped station released")) << taken.screens[0].text();
  EXPECT_TRUE(taken.screens[0].contains("<Doc saved as 2>")) << taken.screens[0].text();
  EXPECT_FALSE(taken.screens[1].contains("Claim of a stopped station released")) << taken.screens[1].text();
  EXPECT_TRUE(taken.screens[1].contains("<Doc saved as 3>")) << taken.screens[1].text();
}

}  // namespace

namespace {

// The library's temporary names taken by folders: every rewrite fails.
void block_temporaries(const fs::path& lib) {
  for (const char* ext : {".C7~", ".C7$"}) fs::create_directories(fs::path(lib).replace_extension(ext));
}

TEST(LibraryFailures, AStoreThatCannotBeWrittenIsToldAndTheLibraryStays) {
  Form f;
  f.run(downs_to("A-1-4") + "JONES<F6><F6><Enter>");
  const fs::path lib = f.box().c() / "APPRAISE" / "DOCS" / "A-1-4.C7D";
  const Bytes before = read_file(lib);
  ASSERT_FALSE(before.empty());
  block_temporaries(lib);
  // Append, then replace document 1.
  auto r = f.run(downs_to("A-1-4") + "<C-y>SMITH<F6><F6><Enter><dump> <C-y>BROWN<F6><F6>1<dump><Enter><dump> ");
  ASSERT_GE(r.screens.size(), 3u);
  for (int i : {0, 2}) {
    EXPECT_TRUE(r.screens[i].contains("write_doc - ERROR #")) << r.screens[i].text();
    EXPECT_FALSE(r.screens[i].contains("<Doc saved as")) << r.screens[i].text();
  }
  EXPECT_EQ(read_file(lib), before);
}

TEST(LibraryFailures, ARenumberingThatFailsIsToldAndTheLibraryStays) {
  Form f;
  f.run(downs_to("A-1-4") + "JONES<F6><F6><Enter><C-y>SMITH<F6><F6><Enter>");
  const fs::path lib = f.box().c() / "APPRAISE" / "DOCS" / "A-1-4.C7D";
  const Bytes before = read_file(lib);
  ASSERT_FALSE(before.empty());
  block_temporaries(lib);
  auto r = f.run(downs_to("A-1-4") + "<F6><Enter>RY<dump>");
  ASSERT_FALSE(r.screens.empty());
  EXPECT_TRUE(r.last().contains("Renumbering, Error")) << r.last().text();
  EXPECT_EQ(read_file(lib), before);
}

}  // namespace
