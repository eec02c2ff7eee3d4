// The demo in a real terminal: tmux runs scripts/demo.sh (as `make run` does)
// on a fresh demo installation; keys go in with send-keys, the screen comes
// back with capture-pane. The tmux server has a socket of its own in the
// test's folder, so parallel runs never meet. Skipped without tmux.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(5);  // per step; a step normally takes milliseconds

struct Ran {
  int code = -1;
  std::string out;
};

// Runs a program (no shell) and collects its standard output.
Ran run(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    if (std::FILE* null = std::freopen("/dev/null", "w", stderr)) (void)null;
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  Ran r;
  char buf[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return r;
}

bool have_tmux() { return run({"tmux", "-V"}).code == 0; }

// A tmux server of our own (its own socket), ended with everything in it.
class Tmux {
 public:
  explicit Tmux(fs::path socket) : socket_(std::move(socket)) {}
  ~Tmux() { tmux({"kill-server"}); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  Ran tmux(std::vector<std::string> args) const {
    args.insert(args.begin(), {"tmux", "-S", socket_.string(), "-f", "/dev/null"});
    return run(args);
  }
  // One session of 100 x 30 running `command`; the pane stays after it ends.
  bool start(const std::string& command) const {
    return tmux({"new-session", "-d", "-s", "demo", "-x", "100", "-y", "30", command, ";", "set-option", "-w",
                 "-t", "demo", "remain-on-exit", "on"})
               .code == 0;
  }
  void keys(const std::vector<std::string>& names) const {
    std::vector<std::string> args{"send-keys", "-t", "demo"};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
  }
  void text(const std::string& literal) const { tmux({"send-keys", "-t", "demo", "-l", literal}); }
  std::string screen() const { return tmux({"capture-pane", "-p", "-t", "demo"}).out; }
  std::string pane(const std::string& format) const {
    return tmux({"display-message", "-p", "-t", "demo", format}).out;
  }
  // Waits until the screen shows `what`; the screen as last seen is kept for messages.
  bool shows(const std::string& what) {
    return until([&] { return (last_ = screen()).find(what) != std::string::npos; });
  }
  bool gone(const std::string& what) {
    return until([&] { return (last_ = screen()).find(what) == std::string::npos; });
  }
  template <class Test>
  static bool until(Test test) {
    for (auto end = Clock::now() + kPatience;; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
      if (test()) return true;
      if (Clock::now() > end) return false;
    }
  }
  const std::string& last() const { return last_; }

 private:
  fs::path socket_;
  std::string last_;
};

// A build folder as demo.sh expects it: bin/ and the help file of this build.
class DemoBuild {
 public:
  DemoBuild() {
    char templ[] = "/tmp/appraise-tmux-XXXXXX";
    root_ = mkdtemp(templ);
    fs::create_directory_symlink(APPRAISE_BIN_DIR, root_ / "bin");
    const fs::path help = fs::path(APPRAISE_BIN_DIR).parent_path() / "FORM.HLP";
    if (fs::exists(help)) fs::copy_file(help, root_ / "FORM.HLP");
  }
  ~DemoBuild() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  DemoBuild(const DemoBuild&) = delete;
  DemoBuild& operator=(const DemoBuild&) = delete;
  const fs::path& root() const { return root_; }
  fs::path demo() const { return root_ / "demo"; }

 private:
  fs::path root_;
};

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(Terminal, TheDemoRunsInARealTerminal) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  DemoBuild build;
  Tmux t(build.root() / "tmux.sock");  // inside the folder, so it goes with it
  const fs::path script = fs::path(APPRAISE_SOURCE_DIR) / "scripts" / "demo.sh";
  // Variables of a headless run or of another installation must not leak in.
  // The exit status goes to a file: tmux does not always reap the pane's
  // process in time to report it.
  const fs::path status = build.root() / "exit-status";
  const std::string command = "env -u DUNSK_KEYS -u DUNSK_SCREEN -u DUNSK_BLOCK -u DUNSK_CONFIG -u DUNSK_DRIVE_C " +
                              quoted(script) + " " + quoted(build.root()) + "; echo $? >" + quoted(status);
  ASSERT_TRUE(t.start(command));

  // The file selector, with the sample report that the first run typed in.
  ASSERT_TRUE(t.shows("Select a report")) << t.last();
  ASSERT_TRUE(t.shows("SAMPLE.C73")) << t.last();

  // A new report opens at A-1; typing shows up.
  t.text("N");
  ASSERT_TRUE(t.shows("New report name:")) << t.last();
  t.text("TMUXTEST");
  t.keys({"Enter"});
  ASSERT_TRUE(t.shows("**** LENDER INFORMATION ****")) << t.last();
  // 100 x 30: the 80 x 25 screen stands centred, 2 rows down and 10 columns in.
  const std::string third = t.last().substr(t.last().find('\n', t.last().find('\n') + 1) + 1);
  EXPECT_EQ(third.substr(0, 15), std::string(10, ' ') + "A-1-1");
  t.text("1");  // Condominium, then on to File No.
  ASSERT_TRUE(t.shows("A-1-3")) << t.last();
  t.text("TMUX-0042");
  ASSERT_TRUE(t.shows("File No.: TMUX-0042")) << t.last();

  // Alt-H: the help file's first page; Esc returns to the field.
  t.keys({"M-h"});
  ASSERT_TRUE(t.shows("Field Editing Keys")) << t.last();
  t.keys({"Escape"});
  ASSERT_TRUE(t.shows("File No.: TMUX-0042")) << t.last();

  // Print Screen (F12): the screen goes to PRN, a file beside dunsk.ini.
  t.keys({"F12"});
  const fs::path printed = build.demo() / "printer-prn.txt";
  EXPECT_TRUE(Tmux::until([&] { return e2e::read_text(printed).find("File No.: TMUX-0042") != std::string::npos; }))
      << e2e::read_text(printed);

  // F1: the main menu; Alt-T the information screen; a key back to the menu.
  t.keys({"F1"});
  ASSERT_TRUE(t.shows("Please Make a Selection < >")) << t.last();
  t.keys({"M-t"});
  ASSERT_TRUE(t.shows("Compile version: 060392")) << t.last();
  EXPECT_NE(t.last().find("Form: Condominium Appraisal Report-FNMA 1073"), std::string::npos);
  t.keys({"Enter"});
  ASSERT_TRUE(t.shows("Please Make a Selection < >")) << t.last();

  // Esc and Y leave without saving: back in the selector, no new report.
  t.keys({"Escape"});
  ASSERT_TRUE(t.shows("Exit Without Saving? (Y/N)")) << t.last();
  t.text("Y");
  ASSERT_TRUE(t.shows("Select a report")) << t.last();
  EXPECT_EQ(t.last().find("TMUXTEST"), std::string::npos);
  EXPECT_FALSE(fs::exists(build.demo() / "c" / "APPRAISE" / "DATA" / "TMUXTEST.C73"));

  // Q quits: the launcher ends with status 0, and with it the pane's command.
  t.text("Q");
  EXPECT_TRUE(Tmux::until([&] { return e2e::read_text(status) == "0\n"; })) << e2e::read_text(status);
  EXPECT_TRUE(Tmux::until([&] { return t.pane("#{pane_dead}") == "1\n"; })) << t.screen();
}

}  // namespace
