/*
 * Checks the toolkit's helpers for DOS paths, the scratch arena, memory failure, disk space and
 * hidden files. The path tests write location records straight into the session and compare the
 * composed string. Failures that end the program run in a child process, with an Enter queued
 * beforehand, and are judged by exit code. The hide tests steer the drive mapping through
 * environment variables and unset them afterwards. Session and arena outlive a single test, so
 * tests set up the state they read.
 */
#include "toolkit/utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "session/session.h"
#include "toolkit/keys.h"

namespace {

// Lays out one location record: drive text at offset 0, directory at offset 3, which leaves the
// drive room for a letter, a colon and the NUL. Clearing the record first makes an empty argument
// read as an empty part.
void set_location(int location, const char* drive, const char* directory) {
  char* base = reinterpret_cast<char*>(sess::session() + location);
  std::memset(base, 0, sess::kLocationBytes);
  std::strcpy(base, drive);
  std::strcpy(base + 3, directory);
}

std::string current_dir_with_slash(char drive) {
  std::string dir = pc::current_directory(drive);
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

TEST(ComposePath, LocationAsGiven) {
  set_location(sess::DATPATH, "C:", "\\APPRAISE\\DATA\\");
  EXPECT_EQ(compose_path(sess::DATPATH, "SMITH.C73"), "C:\\APPRAISE\\DATA\\SMITH.C73");
}

TEST(ComposePath, ZeroTakesTheDefaultLocation) {
  set_location(sess::MASPATH, "D:", "\\MAS\\");
  // "0:" in either part takes that part alone from MASPATH, so drive and directory can come from
  // different records: the last case joins the default D: with the record's own \DOCS\.
  set_location(sess::DOCPATH, "0:", "0:");
  EXPECT_EQ(compose_path(sess::DOCPATH, "X.DOC"), "D:\\MAS\\X.DOC");
  set_location(sess::DOCPATH, "E:", "0:");
  EXPECT_EQ(compose_path(sess::DOCPATH, "X.DOC"), "E:\\MAS\\X.DOC");
  set_location(sess::DOCPATH, "0:", "\\DOCS\\");
  EXPECT_EQ(compose_path(sess::DOCPATH, "X.DOC"), "D:\\DOCS\\X.DOC");
}

TEST(ComposePath, EmptyTakesTheCurrentDriveAndDirectory) {
  set_location(sess::PIMPATH, "", "");
  const char drive = pc::current_drive();
  const std::string expected = (std::string(1, drive) + ":") + current_dir_with_slash(drive) + "A.PIC";
  EXPECT_EQ(compose_path(sess::PIMPATH, "A.PIC"), expected);
  set_location(sess::PIMPATH, "C:", "");
  // With a drive given and no directory, the directory is the current one of that drive, C, and
  // not of the current drive.
  EXPECT_EQ(compose_path(sess::PIMPATH, ""), "C:" + current_dir_with_slash('C'));
  set_location(sess::PIMPATH, "", "\\PICS\\");
  EXPECT_EQ(compose_path(sess::PIMPATH, "A"), (std::string(1, drive) + ":") + "\\PICS\\A");
}

// The fallback has two steps: "0:" leads to the default location, and its empty parts then lead to
// the current drive and directory.
TEST(ComposePath, DefaultLocationLeftEmptyFallsToCurrent) {
  set_location(sess::MASPATH, "", "");
  set_location(sess::ADDPATH, "0:", "0:");
  const char drive = pc::current_drive();
  EXPECT_EQ(compose_path(sess::ADDPATH, "F"),
            (std::string(1, drive) + ":") + current_dir_with_slash(drive) + "F");
}

TEST(FormExtension, BaseDotFormCode) {
  std::memcpy(sess::session() + sess::kFormCode, "C73\0", 4);
  EXPECT_STREQ(file_name_with_form_ext("SMITH"), "SMITH.C73");
  // Four characters fill the field, so its width has to end the extension in place of a NUL.
  std::memcpy(sess::session() + sess::kFormCode, "ABCD", 4);  // no NUL in the field
  EXPECT_STREQ(file_name_with_form_ext("X"), "X.ABCD");
}

TEST(Arena, BumpReleaseReset) {
  reset_arena();
  char* a = get_buf(100);
  EXPECT_EQ(a, arena_base());
  EXPECT_EQ(a[0], '\0');
  char* b = get_buf(10);
  EXPECT_EQ(b, a + 100);
  // Releasing to a pointer gives back that block and what was handed out after it, so the next
  // request gets b again.
  release_to(b);
  EXPECT_EQ(get_buf(1), b);
  release_to(nullptr);  // clamped to the start
  EXPECT_EQ(get_buf(1), arena_base());
  release_to(arena_base() + 5000);  // clamped to the end: nothing left
  // A request for 0 bytes returns the current top, which shows where the clamp put it.
  EXPECT_EQ(get_buf(0), arena_base() + kArenaBytes);
  reset_arena();
  EXPECT_EQ(get_buf(kArenaBytes), arena_base());
  reset_arena();
}

// The requests add up to 4000 + 97 = 4097 bytes, and the program has to end with 8.
TEST(Arena, OverflowIsAMemoryFailure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        reset_arena();
        get_buf(4000);
        push_key(key::Enter);
        get_buf(97);
      },
      testing::ExitedWithCode(8), "");
}

std::string marker_path() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/toolkit_emergency_save.mark";
}

TEST(MemoryFailure, SavesFirstThenEndsWithEight) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Static, so the captureless lambda below can use it. The child process shares no memory with
  // this one, so a file on disk carries the proof that the save ran.
  static std::string marker;
  marker = marker_path();
  std::remove(marker.c_str());
  EXPECT_EXIT(
      {
        set_emergency_save([] {
          if (std::FILE* f = std::fopen(marker.c_str(), "w")) std::fclose(f);
        });
        push_key(key::Enter);
        memory_failure("\a\r\nMemory allocation error.\r\n");
      },
      testing::ExitedWithCode(8), "");
  std::FILE* f = std::fopen(marker.c_str(), "r");
  EXPECT_NE(f, nullptr) << "the emergency save did not run";
  if (f) std::fclose(f);
  std::remove(marker.c_str());
}

TEST(AllocOrDie, AllocatesAndFrees) {
  void* p = alloc_or_die(64);
  ASSERT_NE(p, nullptr);
  std::memset(p, 1, 64);
  free_and_clear(p);
  EXPECT_EQ(p, nullptr);
  free_and_clear(p);  // null: nothing
}

TEST(DiskFree, LettersOutsideAToZ) {
  EXPECT_EQ(disk_free('a'), -1);
  EXPECT_EQ(disk_free('@'), -1);
  EXPECT_EQ(disk_free('['), -1);
  EXPECT_GT(disk_free('C'), 0);
}

TEST(HideFile, LocalDriveOnlyReadsAttributes) {
  const std::string dos = "C:" + [] {
    std::string host = testing::TempDir() + "toolkit_hide_test.doc";
    if (std::FILE* f = std::fopen(host.c_str(), "w")) std::fclose(f);
    std::string path = host;
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }();
  setenv("DUNSK_REMOTE_C", "0", 1);
  // On a local drive both calls report success for an existing file and leave its attributes
  // alone, so the test first makes sure that C counts as local.
  ASSERT_FALSE(pc::drive_is_remote('C'));
  const int before = pc::dos_get_attributes(dos);
  ASSERT_GE(before, 0) << dos;
  EXPECT_EQ(hide_file(dos), 1);
  EXPECT_EQ(unhide_file(dos), 1);
  EXPECT_EQ(pc::dos_get_attributes(dos), before);  // untouched on a local drive
  EXPECT_EQ(hide_file("C:\\no\\such\\dir\\nofile.doc"), 0);
  EXPECT_EQ(unhide_file("C:\\no\\such\\dir\\nofile.doc"), 0);
  unsetenv("DUNSK_REMOTE_C");
}

// Drive N: as a network drive over a folder of its own.
class NetworkDrive : public testing::Test {
 protected:
  void SetUp() override {
    // One folder per test: ctest runs the cases of this fixture in parallel.
    root_ = testing::TempDir() + "toolkit_netdrive_" +
            testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    setenv("DUNSK_DRIVE_N", root_.c_str(), 1);
    setenv("DUNSK_REMOTE_N", "1", 1);
    std::ofstream(root_ + "/SCRAPS.DOC") << "text";
  }
  void TearDown() override {
    unsetenv("DUNSK_DRIVE_N");
    unsetenv("DUNSK_REMOTE_N");
    std::filesystem::remove_all(root_);
  }
  static bool hidden(const char* dos) { return (pc::dos_get_attributes(dos) & pc::kAttrHidden) != 0; }
  std::string root_;
};

TEST_F(NetworkDrive, HideAndUnhide) {
  ASSERT_TRUE(pc::drive_is_remote('N'));
  const char* file = "N:\\SCRAPS.DOC";
  ASSERT_FALSE(hidden(file));
  EXPECT_EQ(hide_file(file), 1);
  EXPECT_TRUE(hidden(file));
  // Hiding cannot be repeated but unhiding can: a second hide returns 0 and the file stays hidden,
  // while unhiding a visible file still returns 1.
  EXPECT_EQ(hide_file(file), 0) << "hiding a hidden file must fail";
  EXPECT_TRUE(hidden(file));
  EXPECT_EQ(unhide_file(file), 1);
  EXPECT_FALSE(hidden(file));
  EXPECT_EQ(unhide_file(file), 1);
}

TEST_F(NetworkDrive, MissingFileFails) {
  EXPECT_EQ(hide_file("N:\\NONE.DOC"), 0);
  EXPECT_EQ(unhide_file("N:\\NONE.DOC"), 0);
}

TEST_F(NetworkDrive, FileInUseElsewhereSucceedsUntouched) {
  const char* file = "N:\\SCRAPS.DOC";
  const int other = pc::dos_open_exclusive(file);
  ASSERT_GE(other, 0);
  // While another handle holds the file exclusively, hide_file reports 1 all the same and the
  // attribute stays clear.
  EXPECT_EQ(hide_file(file), 1);
  EXPECT_FALSE(hidden(file));
  pc::dos_close(other);
}

}  // namespace
