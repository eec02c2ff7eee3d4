// The headless back end as a module sees it: keys from the script, snapshots
// on <dump>, at the end of the script (exit 99) and when the module ends.
// Each case runs in a child process, since the back end is chosen once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/video.h"

namespace {
struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/headless_test_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};
// The directory is made on first use and shared by the runs of this process, then removed when its
// statics are destroyed.
std::string temp_dir() {
  static TempDir dir;
  return dir.path;
}
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Outcome {
  int exit_code = -1;
  std::string screen, err;
};

// The modules below run in a fresh process: this test program again, told
// by HEADLESS_TEST_MODULE to run only HeadlessChild.Run with that module.
using Module = void (*)();
// A static inside a function exists from the first call on, so the Register objects can fill the
// map during static initialization.
std::map<std::string, Module>& modules() {
  static std::map<std::string, Module> m;
  return m;
}
struct Register {
  Register(const char* name, Module m) { modules()[name] = m; }
};
// MODULE(m1) declares m1, files it under "m1" before main starts, and ends in the head of its
// definition, so the braces that follow are the body.
#define MODULE(name)                          \
  void name();                                \
  const Register register_##name(#name, name); \
  void name()

// Runs one module on a key script in a fresh process and collects its exit code, snapshots and
// error output. The script goes through a file whose name the child finds in its environment.
Outcome run_headless(const std::string& script, const std::string& module, bool keep_screen = false) {
  const std::string keys = temp_dir() + "/keys", screen = temp_dir() + "/screen", err = temp_dir() + "/err";
  write_file(keys, script);
  // The path is the same for each run, so snapshots left by an earlier test would otherwise pass
  // for this one's.
  if (!keep_screen) std::remove(screen.c_str());
  // Text still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DUNSK_KEYS", keys.c_str(), 1);
    setenv("DUNSK_SCREEN", screen.c_str(), 1);
    setenv("HEADLESS_TEST_MODULE", module.c_str(), 1);
    // Cleared so that values from the environment the tests were started in don't reach the child.
    unsetenv("DUNSK_KEYS_FD");
    unsetenv("DUNSK_SCREEN_FD");
    if (!freopen(err.c_str(), "w", stderr)) _exit(120);
    if (!freopen("/dev/null", "w", stdout)) _exit(120);
    execl("/proc/self/exe", "headless_child", "--gtest_filter=HeadlessChild.Run", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit skips static destructors, which in this forked copy would
    // delete the parent's temporary directory.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome r;
  // Death by a signal gives a negative number, so an abort (signal 6) shows as -6 and can't be
  // taken for an exit code.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  r.screen = read_file(screen);
  r.err = read_file(err);
  return r;
}

void put_text(int row, int col, std::string_view s) {
  // A cell is a character byte and then an attribute byte, 80 cells to a row: row 1, column 0 is
  // at offset 160. Only character bytes are written, so colours stay as they were.
  auto v = pc::video_memory();
  for (char c : s) v[static_cast<std::size_t>((row * 80 + col++) * 2)] = static_cast<std::uint8_t>(c);
}

// Echoes every key's low byte along row 0.
MODULE(echo_module) {
  // The loop has no exit of its own: the process ends inside bios_read_key once the script is used
  // up. Moving the cursor after each key lets the snapshot header show how many were read.
  for (int col = 0;; ++col) {
    const std::uint16_t k = pc::bios_read_key();
    put_text(0, col, std::string(1, static_cast<char>(k & 0xFF)));
    pc::bios_set_cursor(0, col + 1);
  }
}

int prints = 0;
void count_print() {
  ++prints;
  put_text(2, 0, "printed " + std::to_string(prints));
}

// With the script "<dump>x" this builds "nxn": no key is ready before the dump, the read gets past
// it to x, and nothing is left after that.
MODULE(m1) {
  std::string seen;
  seen += pc::bios_key_ready() ? 'Y' : 'n';  // a dump is next
  seen += static_cast<char>(pc::bios_read_key());
  seen += pc::bios_key_ready() ? 'Y' : 'n';  // the end is next
  put_text(1, 0, seen);
  pc::terminate(5);
}

// The bell call and the \a in the text each count, giving two. Printing moves the cursor, so it is
// placed afterwards. A start line of 15 above an end line of 0 turns it off.
MODULE(m2) {
  pc::console_bell();
  pc::tty_write("\a!");
  pc::bios_set_cursor(7, 9);
  pc::bios_set_cursor_type(15, 0);
  pc::terminate(0);
}

MODULE(m3) {
  pc::console_bell();
  pc::bios_read_key();
  pc::console_bell();
  pc::bios_read_key();  // snapshot 1: two bells
  pc::console_bell();
  // Set after the first snapshot, so only the final one reports the cursor as off.
  pc::bios_set_cursor_type(0x20, 7);
  pc::terminate(1);
}

// With "<PrtSc>a<PrtSc><PrtSc>b" the first read runs the handler once and returns a. The ready
// check then runs it twice more and finds b, so the row reads "a1Y3b".
MODULE(m4) {
  pc::set_print_screen_handler(count_print);
  std::string seen;
  seen += static_cast<char>(pc::bios_read_key());
  seen += std::to_string(prints);
  seen += pc::bios_key_ready() ? 'Y' : 'n';  // runs the two handlers, then b waits
  seen += std::to_string(prints);
  seen += static_cast<char>(pc::bios_read_key());
  put_text(1, 0, seen);
  pc::terminate(0);
}

MODULE(m5) {
  auto v = pc::video_memory();
  // Only character bytes are set here. The 0x00 in the fifth cell is expected to come out as a
  // space.
  v[0] = 0xDA, v[2] = 0xC4, v[4] = 0xB0, v[6] = 0xFA, v[8] = 0x00;
  v[1] = 0x1F;
  pc::terminate(0);
}

std::vector<std::string> headers(const std::string& screen) {
  std::vector<std::string> out;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("=== ")) out.push_back(line);
  return out;
}
std::string first_row(const std::string& screen, int n) {
  // Row 0 of snapshot n (1-based).
  std::size_t at = 0;
  // Adding 1 moves the next search past the header just found. Snapshot n must exist, as the
  // result of find is used unchecked.
  for (int i = 0; i < n; ++i) at = screen.find("=== screen", at) + 1;
  at = screen.find('\n', at) + 1;
  return screen.substr(at, screen.find('\n', at) - at);
}

TEST(HeadlessRun, ScriptUsedUpGivesFinalSnapshotAndExit99) {
  const Outcome r = run_headless("ab<dump>\nc", "echo_module");
  EXPECT_EQ(r.exit_code, 99);
  EXPECT_EQ(headers(r.screen), (std::vector<std::string>{"=== screen 1 bells 0 cursor 0,2 on",
                                                         "=== screen 2 bells 0 cursor 0,3 on"}));
  EXPECT_EQ(first_row(r.screen, 1).substr(0, 3), "ab ");
  EXPECT_EQ(first_row(r.screen, 2).substr(0, 4), "abc ");
  // Per snapshot: a header of 34 characters and a newline, 25 rows of 80 characters and a newline,
  // the 15 bytes of the attributes line, and 25 rows of 160 hex digits and a newline.
  EXPECT_EQ(r.screen.size(), 2u * (35 + 25 * 81 + 15 + 25 * 161));  // all ASCII
}

TEST(HeadlessRun, KeyWaitingOnlyWhenAKeyIsNext) {
  const Outcome r = run_headless("<dump>x", "m1");
  EXPECT_EQ(r.exit_code, 5);
  ASSERT_EQ(headers(r.screen).size(), 2u);
  EXPECT_NE(r.screen.find("\nnxn "), std::string::npos);
}

TEST(HeadlessRun, TerminateWritesOneFinalSnapshotWithBellsAndCursor) {
  const Outcome r = run_headless("", "m2");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(headers(r.screen), (std::vector<std::string>{"=== screen 1 bells 2 cursor 7,9 off"}));
}

TEST(HeadlessRun, BellsCountSinceTheLastSnapshot) {
  const Outcome r = run_headless("a<dump>b", "m3");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(headers(r.screen), (std::vector<std::string>{"=== screen 1 bells 2 cursor 0,0 on",
                                                         "=== screen 2 bells 1 cursor 0,0 off"}));
}

TEST(HeadlessRun, PrintScreenRunsTheHandlerInsteadOfAKey) {
  const Outcome r = run_headless("<PrtSc>a<PrtSc><PrtSc>b", "m4");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.screen.find("\na1Y3b "), std::string::npos);
  EXPECT_NE(r.screen.find("\nprinted 3 "), std::string::npos);
}

TEST(HeadlessRun, ScriptErrorsStopBeforeTheModuleRuns) {
  const Outcome r = run_headless("ab<Bogus>", "echo_module");
  EXPECT_EQ(r.exit_code, pc::script::kScriptError);
  // Empty because run_headless removed the old file and this run took no snapshot.
  EXPECT_EQ(r.screen, "");
  EXPECT_NE(r.err.find("line 1: unknown key <Bogus>"), std::string::npos) << r.err;
}

TEST(HeadlessRun, SnapshotTextIsUtf8OfCodePage437) {
  const Outcome r = run_headless("", "m5");
  EXPECT_NE(r.screen.find("\n┌─░· "), std::string::npos);
  EXPECT_NE(r.screen.find("--- attributes\n1F07"), std::string::npos);
}

// A chain: this module reads a key, runs another module as a child, reads again.
MODULE(chain_parent) {
  std::string seen(1, static_cast<char>(pc::bios_read_key()));
  // The console is suspended before the fork and resumed only after the child has been waited for,
  // so the two take turns on one script and one screen file.
  pc::console_suspend();
  const pid_t pid = fork();
  if (pid == 0) {
    // The inherited value still names chain_parent, which would start this module over again.
    setenv("HEADLESS_TEST_MODULE", "chain_child", 1);
    execl("/proc/self/exe", "headless_child", "--gtest_filter=HeadlessChild.Run", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  pc::console_resume();
  seen += std::to_string(WEXITSTATUS(status));
  seen += static_cast<char>(pc::bios_read_key());
  put_text(0, 0, "parent " + seen);
  pc::terminate(0);
}
MODULE(chain_child) {
  std::string seen(1, static_cast<char>(pc::bios_read_key()));
  seen += static_cast<char>(pc::bios_read_key());
  put_text(0, 0, "child " + seen);
  pc::terminate(4);
}

TEST(HeadlessRun, ChildModulesReadOnInTheSameScriptAndScreen) {
  const Outcome r = run_headless("a\nbc<dump>d", "chain_parent");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Numbering runs on across processes: 1 is the child's final snapshot, 2 the dump met when the
  // parent reads d, and 3 the parent's own end.
  EXPECT_EQ(headers(r.screen), (std::vector<std::string>{"=== screen 1 bells 0 cursor 0,0 on",
                                                         "=== screen 2 bells 0 cursor 0,0 on",
                                                         "=== screen 3 bells 0 cursor 0,0 on"}));
  EXPECT_EQ(first_row(r.screen, 1).substr(0, 9), "child bc ");
  // The parent writes its text only after reading d, and what the child wrote is not in the
  // parent's screen.
  EXPECT_EQ(first_row(r.screen, 2).substr(0, 9), "         ");
  EXPECT_EQ(first_row(r.screen, 3).substr(0, 11), "parent a4d ");
}
}  // namespace

TEST(HeadlessChild, Run) {
  const char* name = std::getenv("HEADLESS_TEST_MODULE");
  // In an ordinary run of the test program the variable is unset, and this test has nothing to do.
  if (!name) GTEST_SKIP() << "runs only as a headless module";
  auto it = modules().find(name);
  ASSERT_NE(it, modules().end());
  it->second();
  // Going back to the test runner could end in exit code 0, which would look like terminate(0).
  std::_Exit(121);  // a module never returns
}
