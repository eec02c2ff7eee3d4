// The terminal back end: /dev/tty in raw mode, the writer's bytes out, key
// bytes in. The terminal is put back as it was on every way out: exit,
// terminate, fatal signals, and while a child program has it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/console_backend.h"
#include "platform/console_writer.h"

namespace pc::detail {
namespace {
// Invariants: active exactly while the terminal is in raw mode with saved
// to restore; fd and wake are open while set; tried once a start was
// attempted. No reset: it owns the terminal; terminal_restore() gives it back.
struct TerminalState {
  bool caps_loaded = false;
  bool caps_finished = false;  // the drawing part of caps too
  term::Caps caps;
  bool tried = false;  // opening was attempted (and is not tried again)
  bool active = false;
  bool suspended = false;
  int fd = -1;
  termios saved{};
  std::optional<term::Writer> writer;
  std::string out;
  std::string restore;  // bytes that leave the screen as found
  std::string problem;  // why TERM cannot show the screen
  int wake[2] = {-1, -1};
  volatile sig_atomic_t resized = 0, continued = 0;
};
TerminalState ts;

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void write_all(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Box lines as UTF-8 only where the locale's character set is UTF-8.
// The locale the environment names, by its name alone (one not installed
// cannot be loaded, yet the terminal still shows UTF-8).
bool named_utf8() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string name(v);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
  }
  return false;
}

bool locale_is_utf8() {
  // A locale named UTF-8 is one; loading it only to read that back costs
  // the locale files at every start.
  if (named_utf8()) return true;
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  if (!std::setlocale(LC_CTYPE, "")) return named_utf8();
  const std::string set = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, before.c_str());  // the programs keep working in their own locale
  return set == "UTF-8" || set == "utf8";
}

// The description a launcher hands to the programs it starts.
constexpr const char* kHandedCaps = "DUNSK_TERMCAPS";

void load_caps() {
  if (ts.caps_loaded) return;
  ts.caps_loaded = true;
  const char* name = std::getenv("TERM");
  std::optional<term::Caps> caps;
  if (!name || !*name) {
    ts.problem = "TERM is not set, so the terminal's abilities are not known; set it (e.g. TERM=xterm-256color)";
  } else if (const char* handed = std::getenv(kHandedCaps); handed && (caps = term::decode_caps(handed, name))) {
    // the launcher read this TERM's description already
  } else {
    std::string why;
    caps = term::terminfo_caps(name, ts.fd >= 0 ? ts.fd : STDOUT_FILENO, why);
    if (!caps) ts.problem = "TERM=" + std::string(name) + " " + why + "; use a terminal like xterm";
  }
  ts.caps = caps ? *caps : term::ansi_caps();
}

// What only drawing needs (the character set, the attribute sequences
// taken apart): not asked by a program that never draws, such as the
// launcher on its way to the form program.
void finish_caps_for_drawing() {
  load_caps();
  if (ts.caps_finished) return;
  ts.caps_finished = true;
  ts.caps.utf8 = locale_is_utf8();
  term::finish_caps(ts.caps);
}

void raw_mode() {
  termios t = ts.saved;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(ts.fd, TCSAFLUSH, &t);
}

void wake_up() {
  const int saved = errno;
  if (ts.wake[1] >= 0) [[maybe_unused]] auto n = ::write(ts.wake[1], "x", 1);
  errno = saved;
}
void on_resize(int) {
  ts.resized = 1;
  wake_up();
}
void on_continue(int) {
  ts.continued = 1;
  wake_up();
}
void on_fatal(int sig) {
  if (ts.active && !ts.suspended) {
    [[maybe_unused]] auto n = ::write(ts.fd, ts.restore.data(), ts.restore.size());
    tcsetattr(ts.fd, TCSANOW, &ts.saved);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void install_signals() {
  signal(SIGINT, SIG_IGN);  // Ctrl-C is a key like any other
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_resize;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = on_continue;
  sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = on_fatal;
  for (int sig : kFatalSignals) {
    struct sigaction old{};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // left ignored by whoever started us
    sigaction(sig, &sa, nullptr);
  }
}

void read_size() {
  winsize ws{};
  if (ioctl(ts.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) ts.writer->resize(ws.ws_row, ws.ws_col);
}

void enter() {
  raw_mode();
  ts.out.clear();
  ts.writer->start(ts.out);
  write_all(ts.fd, ts.out);
  ts.out.clear();
  read_size();
}

void leave() {
  ts.out.clear();
  ts.writer->finish(ts.out);
  write_all(ts.fd, ts.out);
  ts.out.clear();
  tcsetattr(ts.fd, TCSAFLUSH, &ts.saved);
}

// Resizes and a continue after a stop, noted by the signal handlers.
void handle_wakeups() {
  char buf[64];
  while (::read(ts.wake[0], buf, sizeof buf) > 0) {
  }
  if (ts.continued) {
    ts.continued = 0;
    enter();
  }
  if (ts.resized) {
    ts.resized = 0;
    read_size();
    ts.writer->invalidate();
  }
  terminal_refresh();
}
// The wait for the next key: one blocking read, woken by the key itself or
// by a resize or continue signal (the handlers do not restart it).
bool wait_and_read(std::string& bytes) {
  if (ts.resized || ts.continued) {
    handle_wakeups();
    return false;
  }
  char buf[4096];
  const ssize_t got = ::read(ts.fd, buf, sizeof buf);
  if (got > 0) {
    bytes.append(buf, static_cast<std::size_t>(got));
    return true;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
    if (ts.resized || ts.continued) handle_wakeups();
    return false;
  }
  terminal_restore();  // the terminal has gone away: nobody is left to type
  std::_Exit(1);
}
}  // namespace

bool terminal_has_colour() {
  load_caps();
  return ts.caps.colors >= 8;
}

std::string terminal_problem() {
  load_caps();
  return ts.problem;
}

void hand_over_terminal() {
  load_caps();
  const char* name = std::getenv("TERM");
  if (ts.problem.empty() && name) setenv(kHandedCaps, term::encode_caps(ts.caps, name).c_str(), 1);
}

bool terminal_active() { return ts.active; }

bool terminal_start() {
  if (ts.active) return true;
  if (ts.tried) return false;
  ts.tried = true;
  ts.fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (ts.fd < 0) return false;
  if (tcgetattr(ts.fd, &ts.saved) != 0) {
    ::close(ts.fd);
    ts.fd = -1;
    return false;
  }
  load_caps();
  if (!ts.problem.empty()) {
    // A screen drawn with guessed sequences would be garbage: say why instead.
    tcsetattr(ts.fd, TCSANOW, &ts.saved);
    std::fprintf(stderr, "%s\n", ts.problem.c_str());
    std::exit(1);
  }
  if (pipe2(ts.wake, O_CLOEXEC | O_NONBLOCK) != 0) ts.wake[0] = ts.wake[1] = -1;
  finish_caps_for_drawing();
  ts.writer.emplace(ts.caps);
  ts.restore = ts.caps.sgr0 + (ts.caps.cursor_shape.ends_with(" q") ? "\x1b[0 q" : ts.caps.cursor_normal_shape) +
               ts.caps.cnorm + ts.caps.rmcup;
  ts.active = true;
  install_signals();
  std::atexit(terminal_restore);
  enter();
  return true;
}

void terminal_refresh() {
  if (!ts.active || ts.suspended) return;
  const Screen& s = screen();
  const term::Frame frame{s.cells, s.row, s.col, s.cursor_start, s.cursor_end, bios_video_mode() == 7};
  ts.out.clear();
  ts.writer->paint(frame, ts.out);
  write_all(ts.fd, ts.out);
  ts.out.clear();
}

void terminal_bell() {
  if (!ts.active || ts.suspended) return;
  write_all(ts.fd, ts.caps.bel.empty() ? std::string("\a") : ts.caps.bel);
}

bool terminal_read(std::string& bytes, int timeout_ms) {
  if (!ts.active) return false;
  if (timeout_ms < 0) return wait_and_read(bytes);
  pollfd p[2] = {{ts.fd, POLLIN, 0}, {ts.wake[0], POLLIN, 0}};
  const int n = poll(p, ts.wake[0] >= 0 ? 2 : 1, timeout_ms);
  if (n < 0 && errno == EINTR) {
    if (ts.resized || ts.continued) handle_wakeups();
    return false;
  }
  if (n <= 0) return false;
  if (ts.wake[0] >= 0 && (p[1].revents & POLLIN)) handle_wakeups();
  if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[4096];
    const ssize_t got = ::read(ts.fd, buf, sizeof buf);
    if (got > 0) {
      bytes.append(buf, static_cast<std::size_t>(got));
      return true;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal has gone away: nobody is left to type.
      terminal_restore();
      std::_Exit(1);
    }
  }
  return false;
}

void terminal_suspend() {
  if (!ts.active || ts.suspended) return;
  leave();
  ts.suspended = true;
}

void terminal_resume() {
  if (!ts.active || !ts.suspended) return;
  ts.suspended = false;
  ts.continued = 0;
  enter();
}

void terminal_restore() {
  if (!ts.active) return;
  if (!ts.suspended) leave();
  ts.active = false;
}
}  // namespace pc::detail

namespace pc {
namespace {
int grown_from = 0;  // rows the window had before it was asked for 25
}
// An xterm window one row short (they open at 80 x 24) is asked to grow to
// 25 rows for the session, and given its size back at the end. Where the
// request is not honoured the writer's 24-row view does. Multiplexers ignore
// it: not sent there.
void terminal_grow_window() {
  const char* term = std::getenv("TERM");
  if (detail::headless_enabled() || !term || !std::string_view(term).starts_with("xterm") || std::getenv("TMUX") ||
      std::getenv("STY"))
    return;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row == kRows - 1 && ws.ws_col >= kCols) {
    grown_from = ws.ws_row;
    detail::write_all(fd, "\x1b[8;" + std::to_string(kRows) + ";" + std::to_string(ws.ws_col) + "t");
  }
  ::close(fd);
}

void terminal_restore_window() {
  if (grown_from == 0) return;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row == kRows)
    detail::write_all(fd, "\x1b[8;" + std::to_string(grown_from) + ";" + std::to_string(ws.ws_col) + "t");
  grown_from = 0;
  ::close(fd);
}
}  // namespace pc
