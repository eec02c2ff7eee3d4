// Command lines to argument vectors, program names to host programs, and
// running children without and with the shell.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host.h"
#include "platform/process.h"
#include "tests/platform/dos_fixture.h"

namespace {

using dos_test::CwdGuard;
using dos_test::EnvGuard;
using dos_test::TempTree;
using Words = std::vector<std::string>;

TEST(SplitCommand, Table) {
  struct Case {
    const char* line;
    Words words;
  };
  // Blanks and tabs part words, and quotes group text without becoming part of it, even inside a
  // word: x"y z"w is the one word xy zw. An empty pair of quotes still makes a word. A backslash
  // escapes nothing, so DOS paths keep theirs.
  const Case cases[] = {
      {"PRFORM.EXE SMITH.C73 create", {"PRFORM.EXE", "SMITH.C73", "create"}},
      {"  a \t b  ", {"a", "b"}},
      {"", {}},
      {"   ", {}},
      {"\"C:\\MY DIR\\X.EXE\" arg", {"C:\\MY DIR\\X.EXE", "arg"}},
      {"x\"y z\"w", {"xy zw"}},
      {"\"\" b", {"", "b"}},
      {"tail\r", {"tail"}},
      {"C:\\DIR\\ \"open", {"C:\\DIR\\", "open"}},  // an open quote runs to the end
      {"a;b|c >d $e", {"a;b|c", ">d", "$e"}},       // nothing a shell would read
  };
  for (auto& c : cases) EXPECT_EQ(pc::split_command(c.line), c.words) << c.line;
}

class ProcessTest : public ::testing::Test {
 protected:
  EnvGuard c{"DUNSK_DRIVE_C", std::nullopt};  // C: is /
};

TEST_F(ProcessTest, ResolvesThroughTheDriveMapWithOrWithoutExtension) {
  std::string sh = pc::host_path("C:\\BIN\\SH");
  // If host_path and resolve_program both returned an empty string, the comparisons below would
  // pass without proving anything.
  ASSERT_FALSE(sh.empty());
  EXPECT_EQ(pc::resolve_program("C:\\BIN\\SH"), sh);
  EXPECT_EQ(pc::resolve_program("c:\\bin\\sh.exe"), sh);
  EXPECT_EQ(pc::resolve_program("C:\\BIN\\SH.COM"), sh);
  EXPECT_EQ(pc::resolve_program("  C:\\BIN\\SH  "), sh);
}

TEST_F(ProcessTest, ResolvesRelativeNamesInTheCurrentDirectory) {
  TempTree tree;
  tree.file("tools/Conv", "#!/bin/sh\n");
  // Needed because a file without execute permission does not resolve as a program.
  chmod(tree.path("tools/Conv").c_str(), 0755);
  CwdGuard here(tree.path("tools"));
  EXPECT_EQ(pc::resolve_program("CONV.EXE"), tree.path("tools/Conv"));
  EXPECT_EQ(pc::resolve_program("..\\TOOLS\\CONV"), tree.path("tools/Conv"));
}

TEST_F(ProcessTest, FallsBackToTheRunningProgramsFolder) {
  // The expected program is this test binary itself, so the test depends on its being built as
  // test_platform. The folder in the request is dropped for the fallback: C:\NOWHERE does not
  // matter, only the last name does.
  std::string self = pc::executable_directory() + "/test_platform";
  EXPECT_EQ(pc::resolve_program("C:\\NOWHERE\\TEST_PLATFORM.EXE"), self);
  EXPECT_EQ(pc::resolve_program("Test_Platform"), self);
  EXPECT_EQ(pc::resolve_program("C:\\NOWHERE\\NOSUCHPROG.EXE"), "");
  EXPECT_EQ(pc::resolve_program("PRN"), "");
  EXPECT_EQ(pc::resolve_program(""), "");
  EXPECT_EQ(pc::resolve_program(".."), "");
}

TEST_F(ProcessTest, OnlyExecutableFilesArePrograms) {
  TempTree tree;
  tree.file("TOOL.EXE", "not a program");
  tree.file("RUN", "#!/bin/sh\nexit 6\n");
  chmod(tree.path("RUN").c_str(), 0755);
  EnvGuard d("DUNSK_DRIVE_D", tree.root());
  // The name matches exactly, but the file was never made executable, so the extension alone does
  // not make it a program. RUN is found below once .exe is taken off.
  EXPECT_EQ(pc::resolve_program("D:\\TOOL.EXE"), "");
  EXPECT_EQ(pc::resolve_program("D:\\run.exe"), tree.path("RUN"));
  EXPECT_EQ(pc::run_program("D:\\RUN.EXE"), 6);
}

TEST_F(ProcessTest, RunsAnArgumentVectorNeverAShell) {
  EXPECT_EQ(pc::run_program("C:\\BIN\\SH -c \"exit 3\""), 3);
  // The rest of the line is arguments: "; exit 9" does not reach a shell as syntax.
  EXPECT_EQ(pc::run_program("C:\\BIN\\SH -c \"exit 4\" ; exit 9"), 4);
  // -1 means that no program was started, which keeps it apart from exit statuses, as those run
  // from 0 to 255.
  EXPECT_EQ(pc::run_program("C:\\NOWHERE\\NOSUCHPROG.EXE"), -1);
  EXPECT_EQ(pc::run_program(""), -1);
}

// The quotes around $0 in the command close and reopen the outer pair with no blank between, so
// split_command keeps one word and drops them. The shell then gets test $0 = 'C:\BIN\SH.EXE' &&
// exit 8, and 8 comes back only if the names are equal.
TEST_F(ProcessTest, TheProgramGetsItsDosNameAsArgumentZero) {
  // sh -c without further words has argv[0] as $0.
  EXPECT_EQ(pc::run_program("C:\\BIN\\SH.EXE -c \"test \"$0\" = 'C:\\BIN\\SH.EXE' && exit 8\""), 8);
}

TEST_F(ProcessTest, ChildrenSeeTheEnvironment) {
  EnvGuard block("DUNSK_BLOCK", "/run/x.blk");
  EnvGuard code("EXIT_WITH", "7");
  // The dollar sign passes through split_command untouched, and the child shell expands it from
  // the environment it inherited.
  EXPECT_EQ(pc::run_program("C:\\BIN\\SH -c \"exit $EXIT_WITH\""), 7);
  EXPECT_EQ(pc::run_shell("test \"$DUNSK_BLOCK\" = /run/x.blk"), 0);
}

TEST_F(ProcessTest, RunShellUsesTheShell) {
  EXPECT_EQ(pc::run_shell("exit 5"), 5);
  EXPECT_EQ(pc::run_shell("true && exit 2"), 2);
  // The shell signals itself. Bit 0x100 marks death by a signal, so SIGTERM gives 0x100 | 15 =
  // 271, which no exit status can equal.
  EXPECT_EQ(pc::run_shell("kill -TERM $$"), 0x100 | 15);  // ended by a signal
}

}  // namespace
