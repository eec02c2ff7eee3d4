// The demo in a real terminal: tmux runs scripts/demo.sh (as `make run` does)
// on a fresh demo installation; keys go in with send-keys, the screen comes
// back with capture-pane. The tmux server has a socket of its own in the
// test's folder, so parallel runs never meet. Without tmux they fail: it is
// one of the packages the build installs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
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
  // One session of cols x rows running `command`; the pane stays after it ends.
  bool start(const std::string& command, int cols = 100, int rows = 30) const {
    return tmux({"new-session", "-d", "-s", "demo", "-x", std::to_string(cols), "-y", std::to_string(rows), command,
                 ";", "set-option", "-w", "-t", "demo", "remain-on-exit", "on"})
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
  ASSERT_TRUE(have_tmux()) << "tmux is not installed (scripts/deps.sh installs it)";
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

// ---- the same key script headless and in tmux, over terminals and sizes ----

// A step of the script: its keys as the key script writes them and as tmux
// sends them (literal text, then key names).
struct Step {
  std::string script, literal;
  std::vector<std::string> names;
  bool hands_over = false;  // a module ends: its own final screen comes first
};
const std::vector<Step> kSteps = {
    {"", "", {}},                         // the file selector
    {"N", "N", {}},                       // the new report's name asked on the bottom line
    {"TT<Enter>", "TT", {"Enter"}, true}, // the selector hands over, A-1 opens
    {"1", "1", {}},                       // a choice box, on to the next field
    {"<PgDn>", "", {"PgDn"}},             // the end-of-page question
    {"<Enter>", "", {"Enter"}},           // answered: on to the next page
    {"<F2>", "", {"F2"}},                 // saved, and said so
    {"<F1>", "", {"F1"}},                 // the main menu
};

std::string rstrip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
  if (at < text.size()) out.push_back(text.substr(at));
  return out;
}

// The headless screens of the script, one per step; the same for every terminal.
const std::vector<e2e::Snapshot>& headless_screens() {
  static const std::vector<e2e::Snapshot> screens = [] {
    e2e::Sandbox box;
    std::ofstream(box.root() / "dunsk.ini") << "[drives]\nC = c\n";
    e2e::Options o;
    for (const Step& s : kSteps) o.keys += s.script + "<dump>";
    o.env["DUNSK_CONFIG"] = (box.root() / "dunsk.ini").string();
    const auto all = box.run("dunsk", o).screens;
    std::vector<e2e::Snapshot> per_step;
    std::size_t at = 0;
    for (const Step& s : kSteps) {
      at += s.hands_over ? 1 : 0;
      if (at < all.size()) per_step.push_back(all[at++]);
    }
    return per_step;
  }();
  return screens;
}

// Where a terminal shows the screen: the 80 x 25 centred on a larger one; a
// 24-row one shows rows top..top+23.
struct View {
  int row_offset = 0, col_offset = 0, top = 0;
};

// Empty when the pane shows the snapshot in that view, else the first difference.
std::string difference(const e2e::Snapshot& want, const std::vector<std::string>& pane, int rows, const View& v,
                       int cursor_x, int cursor_y) {
  const int shown = std::min(rows, 25);
  for (int r = 0; r < rows; ++r) {
    const std::string got = r < static_cast<int>(pane.size()) ? rstrip(pane[static_cast<std::size_t>(r)]) : "";
    const int screen_row = r - v.row_offset + v.top;
    if (r < v.row_offset || r >= v.row_offset + shown) {
      if (!got.empty()) return "row " + std::to_string(r) + " outside the screen is not blank: " + got;
      continue;
    }
    const std::string expect = rstrip(std::string(static_cast<std::size_t>(v.col_offset), ' ') +
                                      want.rows[static_cast<std::size_t>(screen_row)]);
    if (got != expect)
      return "terminal row " + std::to_string(r) + " (screen row " + std::to_string(screen_row) + ")\n  want: " + expect +
             "\n  got:  " + got;
  }
  if (want.cursor_on && (cursor_y != want.cursor_row - v.top + v.row_offset || cursor_x != want.cursor_col + v.col_offset))
    return "cursor at " + std::to_string(cursor_y) + "," + std::to_string(cursor_x);
  return {};
}

// A cell's colours as tmux holds them (-1: the terminal's default).
struct Colours {
  int fg = -1, bg = -1;
  bool operator==(const Colours&) const = default;
};

// capture-pane -e: each row's cells with the colours in force; SGR state
// carries over from row to row, as tmux writes it.
std::vector<std::vector<std::pair<char32_t, Colours>>> coloured_cells(const std::string& text) {
  std::vector<std::vector<std::pair<char32_t, Colours>>> rows(1);
  Colours pen;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\n') {
      rows.emplace_back();
      ++i;
    } else if (b == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() && !std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
      if (end < text.size() && text[end] == 'm') {
        std::vector<int> p;
        std::string num;
        for (std::size_t k = i + 2; k <= end; ++k) {
          if (std::isdigit(static_cast<unsigned char>(text[k]))) num += text[k];
          else p.push_back(num.empty() ? 0 : std::stoi(num)), num.clear();
        }
        for (std::size_t k = 0; k < p.size(); ++k) {
          const int v = p[k];
          if (v == 0) pen = {};
          else if (v >= 30 && v <= 37) pen.fg = v - 30;
          else if (v == 39) pen.fg = -1;
          else if (v >= 40 && v <= 47) pen.bg = v - 40;
          else if (v == 49) pen.bg = -1;
          else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
          else if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
          else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) (v == 38 ? pen.fg : pen.bg) = p[k + 2], k += 2;
        }
      }
      i = end + 1;
    } else if (b < 0x20) {
      ++i;  // SO, SI
    } else {
      const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      std::string_view seq(text.data() + i, std::min(len, text.size() - i));
      char32_t u = b < 0x80 ? b : 0;
      for (char ch : seq) u = u * 64 + (static_cast<unsigned char>(ch) & 0x3F);  // only compared for blanks
      rows.back().push_back({b == ' ' ? U' ' : u, pen});
      i += len;
    }
  }
  return rows;
}

// Empty when every cell tmux holds has the colours of the snapshot's attribute
// (terminals of 16 colours or more; blanks show no foreground).
std::string colour_difference(const e2e::Snapshot& want, const std::string& pane, int top, int row_offset, int col_offset,
                              int rows) {
  static constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const auto cells = coloured_cells(pane);
  for (int r = row_offset; r < row_offset + std::min(rows, 25) && r < static_cast<int>(cells.size()); ++r) {
    const int screen_row = r - row_offset + top;
    const auto& line = cells[static_cast<std::size_t>(r)];
    for (int c = 0; c < 80 && col_offset + c < static_cast<int>(line.size()); ++c) {
      const int attr = want.attr(screen_row, c);
      const Colours expect{kAnsiOf[attr & 7] + (attr & 8 ? 8 : 0), kAnsiOf[(attr >> 4) & 7] + (attr & 0x80 ? 8 : 0)};
      const auto& [glyph, got] = line[static_cast<std::size_t>(col_offset + c)];
      if (got.bg != expect.bg || (glyph != U' ' && got.fg != expect.fg))
        return "colours at screen " + std::to_string(screen_row) + "," + std::to_string(c) + ": want " +
               std::to_string(expect.fg) + "/" + std::to_string(expect.bg) + ", got " + std::to_string(got.fg) + "/" +
               std::to_string(got.bg);
    }
  }
  return {};
}

struct TermCase {
  const char* term;
  int cols, rows;
  const char* extra_env = "";  // e.g. "LC_ALL=C"
};
void PrintTo(const TermCase& c, std::ostream* os) { *os << c.term << " " << c.cols << "x" << c.rows << " " << c.extra_env; }

class TerminalTable : public testing::TestWithParam<TermCase> {};

// Every step's screen in tmux, row by row, is the headless screen of the same moment.
TEST_P(TerminalTable, ShowsWhatHeadlessShows) {
  ASSERT_TRUE(have_tmux()) << "tmux is not installed (scripts/deps.sh installs it)";
  const TermCase& c = GetParam();
  const auto& screens = headless_screens();
  ASSERT_EQ(screens.size(), kSteps.size()) << "the headless run ended early";

  e2e::Sandbox box;
  std::ofstream(box.root() / "dunsk.ini") << "[drives]\nC = c\n";
  Tmux t(box.root() / "tmux.sock");
  const fs::path status = box.root() / "exit-status";
  const std::string command = "cd " + quoted(box.c() / "APPRAISE") + " && printf 'BEFORE-DUNSK\\n' && " +
                              "env -u DUNSK_KEYS -u DUNSK_SCREEN -u DUNSK_BLOCK -u DUNSK_DRIVE_C -u NO_COLOR "
                              "LC_ALL=C.UTF-8 TERM=" + std::string(c.term) + " " + c.extra_env +
                              " DUNSK_CONFIG=" + quoted(box.root() / "dunsk.ini") + " " + quoted(fs::path(e2e::bin("dunsk"))) +
                              "; echo $? >" + quoted(status) + "; sleep 60";  // a dead pane's screen is not kept
  ASSERT_TRUE(t.start(command, c.cols, c.rows));

  const std::string_view term = c.term;
  const bool full_colour = term.ends_with("256color");  // 16 colours and more: compared cell by cell
  View v;
  if (c.rows > 25) v.row_offset = (c.rows - 25) / 2;
  if (c.cols > 80) v.col_offset = (c.cols - 80) / 2;
  for (std::size_t i = 0; i < kSteps.size(); ++i) {
    if (!kSteps[i].literal.empty()) t.text(kSteps[i].literal);
    if (!kSteps[i].names.empty()) t.keys(kSteps[i].names);
    std::string why;
    const bool same = Tmux::until([&] {
      const std::vector<std::string> pane = lines_of(t.screen());
      const auto cursor = lines_of(t.pane("#{cursor_x} #{cursor_y}"));
      int x = -1, y = -1;
      if (!cursor.empty()) std::sscanf(cursor[0].c_str(), "%d %d", &x, &y);
      int top = 0;
      why = difference(screens[i], pane, c.rows, v, x, y);
      if (!why.empty() && c.rows == 24) {  // the other position of the 24-row view
        View other = v;
        other.top = 1;
        if (difference(screens[i], pane, c.rows, other, x, y).empty()) why.clear(), top = 1;
      }
      if (why.empty() && full_colour)
        why = colour_difference(screens[i], t.tmux({"capture-pane", "-p", "-e", "-t", "demo"}).out, top, v.row_offset,
                                v.col_offset, c.rows);
      return why.empty();
    });
    ASSERT_TRUE(same) << "step " << i << " (" << kSteps[i].script << "): " << why << "\n" << t.screen();
  }

  // Esc, Y: back in the selector; Q quits, and the shell's screen is back.
  t.keys({"Escape"});
  ASSERT_TRUE(t.shows("Exit Without Saving? (Y/N)")) << t.last();
  t.text("Y");
  ASSERT_TRUE(t.shows("Select a report")) << t.last();
  EXPECT_TRUE(fs::exists(box.c() / "APPRAISE" / "DATA" / "TT.C73"));
  t.text("Q");
  EXPECT_TRUE(Tmux::until([&] { return e2e::read_text(status) == "0\n"; })) << e2e::read_text(status) << t.screen();
  // Where the terminal has an alternate screen (all but the VT100 and VT220
  // here; TERM=linux's description names none, the mode is sent anyway).
  if (!std::string_view(c.term).starts_with("vt")) {
    EXPECT_TRUE(t.shows("BEFORE-DUNSK")) << t.last();
    EXPECT_TRUE(t.gone("Select a report")) << t.last();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terms, TerminalTable,
    testing::ValuesIn([] {
      std::vector<TermCase> cases;
      for (const char* term : {"xterm-256color", "tmux-256color", "screen", "screen-256color", "vt100", "vt220",
                               "linux", "rxvt-unicode-256color"})
        for (auto [cols, rows] : {std::pair{80, 25}, std::pair{80, 24}, std::pair{100, 30}})
          cases.push_back({term, cols, rows});
      return cases;
    }()),
    [](const testing::TestParamInfo<TermCase>& i) {
      std::string name = std::string(i.param.term) + "_" + std::to_string(i.param.cols) + "x" +
                         std::to_string(i.param.rows) + (*i.param.extra_env ? "_" + std::to_string(i.index) : "");
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// ---- locale, colour and terminals that cannot show the screen --------------

struct LookCase {
  const char* name;
  const char* env;       // before dunsk
  const char* expect;    // in capture-pane -e of the file selector
  const char* unwanted;  // must not be there
};

class TerminalLook : public testing::TestWithParam<LookCase> {};

TEST_P(TerminalLook, OfTheFileSelector) {
  ASSERT_TRUE(have_tmux()) << "tmux is not installed (scripts/deps.sh installs it)";
  const LookCase& c = GetParam();
  e2e::Sandbox box;
  std::ofstream(box.root() / "dunsk.ini") << "[drives]\nC = c\n";
  Tmux t(box.root() / "tmux.sock");
  const std::string command = "cd " + quoted(box.c() / "APPRAISE") +
                              " && env -u DUNSK_KEYS -u DUNSK_SCREEN -u DUNSK_BLOCK -u DUNSK_DRIVE_C -u NO_COLOR " +
                              c.env + " DUNSK_CONFIG=" + quoted(box.root() / "dunsk.ini") + " " +
                              quoted(fs::path(e2e::bin("dunsk"))) + " 2>&1; echo \"exit $?\"; sleep 60";
  ASSERT_TRUE(t.start(command, 80, 25));
  std::string pane;
  EXPECT_TRUE(Tmux::until([&] {
    pane = t.tmux({"capture-pane", "-p", "-e", "-t", "demo"}).out;
    return pane.find(c.expect) != std::string::npos;
  })) << pane;
  if (*c.unwanted) {
    const std::regex unwanted(c.unwanted);
    EXPECT_FALSE(std::regex_search(pane, unwanted)) << pane;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalLook,
    testing::Values(
        // C locale: the box from the terminal's line drawing set (SO marks it in tmux), no UTF-8.
        LookCase{"CLocaleLineSet", "LC_ALL=C TERM=xterm-256color", "\x0elqqqqqqqqqqqqqq\x0f", "[\x80-\xff]"},
        // No line drawing set at all: ASCII.
        LookCase{"CLocaleNoLineSet", "LC_ALL=C TERM=sun", "+-------------- Reports", "[\x80-\xff]"},
        // NO_COLOR: the monochrome scheme, no colour at all.
        LookCase{"NoColor", "LC_ALL=C.UTF-8 TERM=xterm-256color NO_COLOR=1", "Select a report",
                 "\x1b\\[([0-9;]*;)?(3[0-8]|4[0-8]|9[0-7]|10[0-7])[;m]"},
        // Terminals that cannot address the cursor: one line, exit status 1.
        LookCase{"Dumb", "TERM=dumb", "TERM=dumb cannot address the cursor", ""},
        LookCase{"Unknown", "TERM=no-such-terminal", "TERM=no-such-terminal is not known to terminfo", ""},
        LookCase{"Unset", "-u TERM", "TERM is not set", ""}),
    [](const testing::TestParamInfo<LookCase>& i) { return std::string(i.param.name); });

TEST(TerminalLook, DumbExitsWithOne) {
  ASSERT_TRUE(have_tmux()) << "tmux is not installed (scripts/deps.sh installs it)";
  e2e::Sandbox box;
  std::ofstream(box.root() / "dunsk.ini") << "[drives]\nC = c\n";
  Tmux t(box.root() / "tmux.sock");
  ASSERT_TRUE(t.start("cd " + quoted(box.c() / "APPRAISE") + " && env -u DUNSK_KEYS -u DUNSK_DRIVE_C TERM=dumb DUNSK_CONFIG=" +
                          quoted(box.root() / "dunsk.ini") + " " + quoted(fs::path(e2e::bin("dunsk"))) +
                          "; echo \"exit $?\"; sleep 60",
                      80, 25));
  ASSERT_TRUE(t.shows("exit 1")) << t.last();
  std::size_t written = 0;
  for (const std::string& line : lines_of(t.last())) written += rstrip(line).empty() ? 0 : 1;
  EXPECT_EQ(written, 2u) << t.last();  // the message and the status
}

}  // namespace
