// DOS file services: opening, find first/next with wildcards, rename that
// replaces, delete, attributes, and the exclusive open between two processes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "tests/platform/dos_fixture.h"

namespace {

using dos_test::CwdGuard;
using dos_test::EnvGuard;
using dos_test::read_all;
using dos_test::TempTree;

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each file holds its own name as its text, so its size is the length of the name: 9 for
    // SMITH.C73, 6 for README. The mixed case is there for the case-blind lookups.
    for (const char* f : {"SMITH.C73", "jones.c73", "SMITH.C7K", "README", "notes.txt", "A.TXT", "AB.TXT",
                          "ABC.TXT", ".dotfile"})
      tree.file(std::string("DATA/") + f, f);
    tree.dir("DATA/SUB");
  }
  TempTree tree;
  EnvGuard c{"DUNSK_DRIVE_C", tree.root()};
  // Drive D is unset whatever the host environment says. A test that needs it maps it itself.
  EnvGuard d{"DUNSK_DRIVE_D", std::nullopt};
};

// Keeps the order of the entries, so comparing the result checks the sorting as well as the
// matches.
std::vector<std::string> names(const std::vector<pc::DirEntry>& entries) {
  std::vector<std::string> out;
  for (auto& e : entries) out.push_back(e.name);
  return out;
}

using Names = std::vector<std::string>;

TEST_F(DosFilesTest, FindMatchesDosWildcards) {
  struct Case {
    const char* pattern;
    Names want;
  };
  // The wanted lists are in case-blind order, which puts jones.c73 before SMITH.C73. A missing
  // folder, a path without a pattern and an unmapped drive all give an empty list.
  const Case cases[] = {
      {"C:\\DATA\\*.C73", {"jones.c73", "SMITH.C73"}},
      {"C:\\data\\smith.*", {"SMITH.C73", "SMITH.C7K"}},
      {"C:\\DATA\\SMITH.C7?", {"SMITH.C73", "SMITH.C7K"}},
      {"C:\\DATA\\A?.TXT", {"A.TXT", "AB.TXT"}},  // '?' takes a character or none at the end
      {"C:\\DATA\\A*.TXT", {"A.TXT", "AB.TXT", "ABC.TXT"}},
      {"C:\\DATA\\A*Z.TXT", {"A.TXT", "AB.TXT", "ABC.TXT"}},  // after '*' the field is not looked at
      {"C:\\DATA\\*", {"README", "SUB"}},                     // no dot: names without an extension
      {"C:\\DATA\\*.", {"README", "SUB"}},
      {"C:\\DATA\\*.*", {".dotfile", "A.TXT", "AB.TXT", "ABC.TXT", "jones.c73", "notes.txt", "README",
                         "SMITH.C73", "SMITH.C7K", "SUB"}},
      {"C:\\DATA\\readme", {"README"}},
      {"C:\\DATA\\NOPE.*", {}},
      {"C:\\NODIR\\*.*", {}},
      {"C:\\DATA\\", {}},
      {"E:\\*.*", {}},
  };
  for (auto& c : cases) EXPECT_EQ(names(pc::dos_find(c.pattern)), c.want) << c.pattern;
  // A pattern without a folder uses the current one, and so does "C:" with no backslash after it.
  // The current folder has to lie inside the tree mapped as C for the second case.
  CwdGuard here(tree.path("DATA"));
  EXPECT_EQ(names(pc::dos_find("*.C7K")), Names{"SMITH.C7K"});
  EXPECT_EQ(names(pc::dos_find("C:*.C7K")), Names{"SMITH.C7K"});
}

TEST_F(DosFilesTest, FindReportsWhatItFound) {
  auto all = pc::dos_find("C:\\DATA\\*.*");
  // Nine files and SUB. The "." and ".." entries are not reported.
  ASSERT_EQ(all.size(), 10u);
  // Returns a copy of the entry, or a default one when the name is not listed, so a missing name
  // shows up in the checks below.
  auto find = [&](const std::string& n) {
    for (auto& e : all)
      if (e.name == n) return e;
    return pc::DirEntry{};
  };
  EXPECT_EQ(find("SMITH.C73").size, 9);
  EXPECT_FALSE(find("SMITH.C73").directory);
  EXPECT_GT(find("SMITH.C73").mtime, 0);
  EXPECT_TRUE(find("SUB").directory);
  EXPECT_FALSE(find("README").hidden);
  EXPECT_FALSE(find("README").read_only);
  pc::dos_find("C:\\DATA\\NOPE.*");
  // Both searches return an empty list, so the error code alone tells them apart: 18 when nothing
  // matched in an existing folder, 3 when the folder itself is missing.
  EXPECT_EQ(pc::dos_error(), 18);
  pc::dos_find("C:\\NODIR\\*.*");
  EXPECT_EQ(pc::dos_error(), 3);
}

TEST(DosWildcard, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "X", true},        {"*.*", "X.Y", true},      {"*", "X.Y", false},
      {"*", "X", true},          {"?", "", false},          {"??", "A", true},
      {"?B", "AB", true},        {"?B", "B", false},        {"A?C", "AC", false},
      {"*.C7?", "R.C73", true},  {"*.C7?", "R.C7", true},   {"*.C7?", "R.C734", false},
      {"x.c73", "X.C73", true},  {"*.C73", "my.report.c73", true}, {"*.*", ".", false},
      {"*.*", "..", false},      {"LONGNAME*.*", "LONGNAMES.TXT", true},
  };
  for (auto& c : cases) EXPECT_EQ(pc::matches_dos_wildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(DosFilesTest, OpensCreatesAndSeeks) {
  std::FILE* f = pc::dos_fopen("C:\\data\\New.C73", "w+b");
  ASSERT_NE(f, nullptr);
  std::fputs("0123456789", f);
  std::fseek(f, 0, SEEK_END);
  EXPECT_EQ(std::ftell(f), 10);
  std::fseek(f, 4, SEEK_SET);
  EXPECT_EQ(std::fgetc(f), '4');
  EXPECT_TRUE(pc::dos_flush_file(f));
  std::fclose(f);
  EXPECT_EQ(read_all(tree.path("DATA/New.C73")), "0123456789");  // the program's case, in the existing folder

  f = pc::dos_fopen("C:\\DATA\\NEW.C73", "ab");  // case-blind: the same file
  ASSERT_NE(f, nullptr);
  std::fputs("AB", f);
  // The position counts from the start of the file: 10 bytes already there plus the 2 appended.
  EXPECT_EQ(std::ftell(f), 12);
  std::fclose(f);
  f = pc::dos_fopen("C:\\DATA\\NEW.C73", "rb");
  ASSERT_NE(f, nullptr);
  char buf[32] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 12u);
  std::fclose(f);
  f = pc::dos_fopen("C:\\DATA\\NEW.C73", "wb");  // truncates
  std::fclose(f);
  EXPECT_EQ(pc::dos_file_size("C:\\DATA\\NEW.C73"), 0);
}

TEST_F(DosFilesTest, OpenFailuresSetTheDosError) {
  // The code depends on which part is wrong: 2 for a missing file, 3 for a missing folder, 5 for a
  // folder opened as a file, and 1 for a mode string that is not known, even though README exists.
  EXPECT_EQ(pc::dos_fopen("C:\\DATA\\MISSING.C73", "rb"), nullptr);
  EXPECT_EQ(pc::dos_error(), 2);
  EXPECT_EQ(pc::dos_fopen("C:\\NODIR\\MISSING.C73", "rb"), nullptr);
  EXPECT_EQ(pc::dos_error(), 3);
  EXPECT_EQ(pc::dos_fopen("C:\\DATA\\SUB", "rb"), nullptr);
  EXPECT_EQ(pc::dos_error(), 5);
  EXPECT_EQ(pc::dos_fopen("C:\\DATA\\README", "q"), nullptr);
  EXPECT_EQ(pc::dos_error(), 1);
}

TEST_F(DosFilesTest, RenameReplacesTheTarget) {
  tree.file("DATA/OLD.C73", "old");
  tree.file("DATA/new.tmp", "new");
  ASSERT_EQ(pc::dos_rename("C:\\DATA\\NEW.TMP", "C:\\DATA\\old.c73"), 0);
  EXPECT_EQ(read_all(tree.path("DATA/OLD.C73")), "new");  // the existing name, case-blind
  EXPECT_FALSE(pc::dos_exists("C:\\DATA\\NEW.TMP"));
  // The first rename has used up the source, so the same source name now fails with "file not
  // found".
  EXPECT_EQ(pc::dos_rename("C:\\DATA\\NEW.TMP", "C:\\DATA\\X"), -1);
  EXPECT_EQ(pc::dos_error(), 2);
  // No such name exists in SUB, so the moved file takes the case asked for, unlike the replaced
  // target above.
  ASSERT_EQ(pc::dos_rename("C:\\DATA\\OLD.C73", "C:\\DATA\\SUB\\Moved.C73"), 0);
  EXPECT_EQ(read_all(tree.path("DATA/SUB/Moved.C73")), "new");
}

// Asks the host for the exact spelling, past the case-blind DOS lookup, so that on a
// case-sensitive file system Made.TXT and made.txt count as two names.
bool host_has(const TempTree& tree, const std::string& rel) {
  struct stat st {};
  return lstat(tree.path(rel).c_str(), &st) == 0;
}

// Sets the folder's change time as a change elsewhere, in another tick, would.
void changed_elsewhere(const TempTree& tree, const std::string& rel, time_t when) {
  // The first entry is the access time and the second the modification time. A set time makes the
  // change visible even when everything happens within one clock tick.
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree.path(rel).c_str(), times, 0), 0);
}

// Listings are kept between lookups: this process's own changes show in them
// at once, a change made elsewhere once the folder's change time has moved.
TEST_F(DosFilesTest, KeptListingsFollowOwnChangesAndOthers) {
  // Writes the DOS path as the file's text. A failed ASSERT_NE leaves only this lambda, and the
  // test goes on after it.
  auto make = [](const char* dos) {
    std::FILE* f = pc::dos_fopen(dos, "wb");
    ASSERT_NE(f, nullptr) << dos;
    std::fputs(dos, f);
    std::fclose(f);
  };
  EXPECT_TRUE(pc::dos_exists("C:\\DATA\\smith.c73"));
  make("C:\\DATA\\Made.TXT");
  EXPECT_TRUE(pc::dos_exists("C:\\DATA\\MADE.txt"));  // the listing is kept from here on
  make("C:\\DATA\\Second.txt");
  // The other spelling can be opened only if the lookup already knows about the file just created.
  std::FILE* f = pc::dos_fopen("C:\\DATA\\SECOND.TXT", "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);

  // Removed and renamed: the old name is gone at once, a new file takes the case asked for.
  ASSERT_EQ(pc::dos_remove("C:\\DATA\\MADE.TXT"), 0);
  EXPECT_FALSE(pc::dos_exists("C:\\DATA\\made.txt"));
  make("C:\\DATA\\made.txt");
  // If the removed name were still in the kept listing, the new file would be given the old
  // spelling Made.TXT. The pair of host checks rules that out.
  EXPECT_TRUE(host_has(tree, "DATA/made.txt"));
  EXPECT_FALSE(host_has(tree, "DATA/Made.TXT"));
  ASSERT_EQ(pc::dos_rename("C:\\DATA\\SECOND.TXT", "C:\\DATA\\Third.Txt"), 0);
  EXPECT_TRUE(pc::dos_exists("C:\\DATA\\THIRD.TXT"));
  make("C:\\DATA\\second.TXT");
  EXPECT_TRUE(host_has(tree, "DATA/second.TXT"));
  // The same check after a rename: the old spelling must have left the listing along with the
  // file.
  EXPECT_FALSE(host_has(tree, "DATA/Second.txt"));
  ASSERT_EQ(pc::dos_mkdir("C:\\DATA\\Box"), 0);
  make("C:\\DATA\\BOX\\IN.TXT");
  EXPECT_TRUE(host_has(tree, "DATA/Box/IN.TXT"));

  // Written past the DOS layer, as another program would.
  tree.file("DATA/Outside.txt", "x");
  // The three times used here are 100 seconds apart, so each one differs from the time set before
  // it.
  changed_elsewhere(tree, "DATA", 1'000'000'000);
  EXPECT_TRUE(pc::dos_exists("C:\\DATA\\OUTSIDE.TXT"));
  // ... and again, with an own change before the next look.
  tree.file("DATA/Sneaked.txt", "x");
  changed_elsewhere(tree, "DATA", 1'000'000'100);
  // Making a file also moves the folder's change time. That must not be taken to account for the
  // earlier change too, or Sneaked.txt would stay unseen.
  make("C:\\DATA\\Own.txt");
  EXPECT_TRUE(pc::dos_exists("C:\\DATA\\SNEAKED.TXT"));
  EXPECT_TRUE(pc::dos_exists("C:\\DATA\\OWN.TXT"));
  // Removed elsewhere: a new file takes the case asked for.
  ASSERT_EQ(std::remove(tree.path("DATA/Outside.txt").c_str()), 0);
  changed_elsewhere(tree, "DATA", 1'000'000'200);
  make("C:\\DATA\\OUTSIDE.TXT");
  // A listing that still held Outside.txt would have made the new file reuse that spelling.
  EXPECT_TRUE(host_has(tree, "DATA/OUTSIDE.TXT"));
}

TEST_F(DosFilesTest, RenameAcrossDrivesIsRefused) {
  tree.dir("other");
  // D is a folder inside the tree mapped as C, so the host could do this move. The refusal, with
  // code 17, has to come from comparing the drives.
  EnvGuard d2("DUNSK_DRIVE_D", tree.path("other"));
  EXPECT_EQ(pc::dos_rename("C:\\DATA\\README", "D:\\README"), -1);
  EXPECT_EQ(pc::dos_error(), 17);
}

TEST_F(DosFilesTest, RemoveExistsAndSize) {
  EXPECT_TRUE(pc::dos_exists("c:\\data\\readme"));
  EXPECT_TRUE(pc::dos_exists("C:\\DATA\\SUB"));
  EXPECT_TRUE(pc::dos_exists("C:\\DATA\\PRN"));  // devices exist everywhere
  EXPECT_EQ(pc::dos_file_size("C:\\DATA\\README"), 6);
  EXPECT_EQ(pc::dos_file_size("C:\\DATA\\NOPE"), -1);
  // A folder gives -1 just like a missing name, although dos_exists answers true for it.
  EXPECT_EQ(pc::dos_file_size("C:\\DATA\\SUB"), -1);
  EXPECT_EQ(pc::dos_remove("C:\\DATA\\README"), 0);
  EXPECT_FALSE(pc::dos_exists("C:\\DATA\\README"));
  EXPECT_EQ(pc::dos_remove("C:\\DATA\\README"), -1);
  EXPECT_EQ(pc::dos_error(), 2);
  EXPECT_EQ(pc::dos_remove("C:\\DATA\\SUB"), -1);
  EXPECT_EQ(pc::dos_error(), 5);
  EXPECT_EQ(pc::dos_remove("LPT1"), -1);
  // On POSIX, deleting a file depends on the permissions of its folder, not on those of the file.
  // The DOS layer therefore has to look at the write bits itself and refuse.
  chmod(tree.path("DATA/A.TXT").c_str(), 0444);
  EXPECT_EQ(pc::dos_remove("C:\\DATA\\A.TXT"), -1);  // DOS keeps read-only files
  EXPECT_EQ(pc::dos_error(), 5);
  EXPECT_EQ(pc::dos_fopen("C:\\DATA\\A.TXT", "ab"), nullptr);  // and does not write them
  EXPECT_EQ(pc::dos_error(), 5);
  EXPECT_EQ(pc::dos_open_exclusive("C:\\DATA\\A.TXT"), -1);
  EXPECT_EQ(pc::dos_error(), 5);
  // Read-only stops writing, deleting and the exclusive open, but plain reading must still work.
  std::FILE* f = pc::dos_fopen("C:\\DATA\\A.TXT", "rb");
  EXPECT_NE(f, nullptr);
  if (f) std::fclose(f);
}

TEST_F(DosFilesTest, Attributes) {
  // A plain file has no attribute bits and gives 0, while a missing one gives -1, so 0 must not be
  // taken as a failure.
  EXPECT_EQ(pc::dos_get_attributes("C:\\DATA\\README"), 0);
  EXPECT_EQ(pc::dos_get_attributes("C:\\DATA\\SUB"), pc::kAttrDirectory);
  EXPECT_EQ(pc::dos_get_attributes("C:\\DATA\\NOPE"), -1);
  ASSERT_EQ(pc::dos_set_attributes("C:\\DATA\\README", pc::kAttrHidden), 0);
  EXPECT_EQ(pc::dos_get_attributes("C:\\DATA\\README"), pc::kAttrHidden);
  // A hidden file is still listed, with its flag set. The index needs the exact name to have
  // matched.
  EXPECT_TRUE(pc::dos_find("C:\\DATA\\README")[0].hidden);
  ASSERT_EQ(pc::dos_rename("C:\\DATA\\README", "C:\\DATA\\README.OLD"), 0);  // the bit moves with the file
  EXPECT_EQ(pc::dos_get_attributes("C:\\DATA\\README.OLD"), pc::kAttrHidden);
  ASSERT_EQ(pc::dos_set_attributes("C:\\DATA\\README.OLD", pc::kAttrReadOnly), 0);
  // Setting attributes replaces the whole set: the hidden bit carried over by the rename is gone
  // once only read-only is given.
  EXPECT_EQ(pc::dos_get_attributes("C:\\DATA\\README.OLD"), pc::kAttrReadOnly);
  struct stat st {};
  stat(tree.path("DATA/README.OLD").c_str(), &st);
  // 0222 covers the write bits of owner, group and others, and read-only must clear all three.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_TRUE(pc::dos_find("C:\\DATA\\README.OLD")[0].read_only);
  ASSERT_EQ(pc::dos_set_attributes("C:\\DATA\\README.OLD", 0), 0);
  EXPECT_EQ(pc::dos_get_attributes("C:\\DATA\\README.OLD"), 0);
}

// ---- the exclusive open between two processes ---------------------------------------

// Runs fn in a child process and returns its exit code.
template <class Fn>
int in_child(Fn fn) {
  // The child inherits the environment, and with it the drive mapping, as well as the files that
  // are open in the parent.
  pid_t pid = fork();
  // _exit skips the destructors and the stdio flush, so the child neither cleans up the parent's
  // temporary tree nor prints buffered test output twice.
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit code holds only 0 to 255, which is enough for the largest value expected here, 132. A
  // child ended by a signal gives 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// Gives 0 when the open works and the DOS error code when it does not. The handle is closed at
// once.
int try_exclusive() {
  int h = pc::dos_open_exclusive("C:\\DATA\\SMITH.C73");
  if (h >= 0) {
    pc::dos_close(h);
    return 0;
  }
  return pc::dos_error();
}

// Adds 100 to the error so that a failed open can never be mistaken for the 0 of a successful one;
// error 32 comes back as 132.
int try_shared_open() {
  std::FILE* f = pc::dos_fopen("C:\\DATA\\SMITH.C73", "rb");
  if (!f) return 100 + pc::dos_error();
  std::fclose(f);
  return 0;
}

TEST_F(DosFilesTest, ExclusiveOpenLocksOutOtherProcesses) {
  int h = pc::dos_open_exclusive("C:\\DATA\\smith.c73");
  ASSERT_GE(h, 0);
  // The child uses another spelling of the name and must still meet the lock. The exclusive open
  // is refused with 13, the ordinary one below with 32.
  EXPECT_EQ(in_child(try_exclusive), 13);
  EXPECT_EQ(in_child(try_shared_open), 100 + 32);  // deny-all keeps ordinary opens out too
  pc::dos_close(h);
  // The parent is still running here, so it is dos_close that must give the file free, not the end
  // of the process.
  EXPECT_EQ(in_child(try_exclusive), 0);
  EXPECT_EQ(in_child(try_shared_open), 0);
}

TEST_F(DosFilesTest, ExclusiveOpenFailsWhileTheFileIsOpenElsewhere) {
  std::FILE* f = pc::dos_fopen("C:\\DATA\\SMITH.C73", "rb");
  ASSERT_NE(f, nullptr);
  // An ordinary open for reading is enough to keep an exclusive one out, until fclose ends it.
  EXPECT_EQ(in_child(try_exclusive), 13);
  std::fclose(f);
  EXPECT_EQ(in_child(try_exclusive), 0);
}

TEST_F(DosFilesTest, ExclusiveOpenOfAMissingFile) {
  // The exclusive open does not create the file. A missing name gives 2, and a drive that is not
  // mapped gives 3.
  EXPECT_EQ(pc::dos_open_exclusive("C:\\DATA\\NOPE"), -1);
  EXPECT_EQ(pc::dos_error(), 2);
  EXPECT_EQ(pc::dos_open_exclusive("E:\\NOPE"), -1);
  EXPECT_EQ(pc::dos_error(), 3);
}

TEST_F(DosFilesTest, DiskFreeRemoteAndMemory) {
  EXPECT_GT(pc::dos_disk_free('C'), 0);
  EXPECT_EQ(pc::dos_disk_free('E'), -1);
  // A character that is not a drive letter gets the same -1 as an unmapped drive.
  EXPECT_EQ(pc::dos_disk_free('!'), -1);
  EXPECT_FALSE(pc::drive_is_remote('E'));
  {
    // The variable decides the answer in both directions, "1" for remote and "0" for local, so
    // neither check depends on where the temporary folder lies.
    EnvGuard forced("DUNSK_REMOTE_C", "1");
    EXPECT_TRUE(pc::drive_is_remote('C'));
  }
  {
    EnvGuard forced("DUNSK_REMOTE_C", "0");
    EXPECT_FALSE(pc::drive_is_remote('C'));
  }
  EXPECT_GT(pc::free_memory_bytes(), 0);
}

}  // namespace
