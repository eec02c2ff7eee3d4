// Runs term_bench_screen in an 80 x 25 pseudo-terminal and reports the bytes
// of its first frame, of one typed character and of one cursor move, and
// the time from exec to the end of the first frame.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

struct Child {
  int fd = -1;
  pid_t pid = -1;
  Clock::time_point started;
};

Child start(const char* term) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  Child c;
  c.started = Clock::now();
  c.pid = forkpty(&c.fd, nullptr, nullptr, &ws);
  if (c.pid == 0) {
    setenv("TERM", term, 1);
    unsetenv("DUNSK_KEYS");
    execl(SCREEN_PROGRAM, SCREEN_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  return c;
}

// Reads until the program has been quiet for quiet_ms; returns the bytes and
// when the last of them came.
std::string drain(int fd, int quiet_ms, Clock::time_point& last) {
  std::string got;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0) return got;
    char buf[8192];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return got;
    last = Clock::now();
    got.append(buf, static_cast<std::size_t>(n));
  }
}

void finish(Child& c) {
  [[maybe_unused]] auto n = write(c.fd, "q", 1);
  Clock::time_point t;
  drain(c.fd, 200, t);
  int status = 0;
  waitpid(c.pid, &status, 0);
  close(c.fd);
}

std::string printable(const std::string& s) {
  std::string out;
  for (unsigned char ch : s) {
    if (ch == 27) out += "\\e";
    else if (ch < 32 || ch == 127) out += "^" + std::string(1, static_cast<char>(ch ^ 64));
    else out += static_cast<char>(ch);
  }
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  const char* term = argc > 1 ? argv[1] : "xterm-256color";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
  Child c = start(term);
  Clock::time_point last;
  const std::string first = drain(c.fd, 300, last);
  [[maybe_unused]] auto n = write(c.fd, "a", 1);
  const std::string typed = drain(c.fd, 100, last);
  n = write(c.fd, "\t", 1);
  const std::string moved = drain(c.fd, 100, last);
  finish(c);
  std::printf("TERM=%s\n", term);
  std::printf("first frame: %zu bytes\n", first.size());
  std::printf("typed char:  %zu bytes  %s\n", typed.size(), printable(typed).c_str());
  std::printf("cursor move: %zu bytes  %s\n", moved.size(), printable(moved).c_str());

  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    Child r = start(term);
    Clock::time_point end = r.started;
    drain(r.fd, 150, end);
    ms.push_back(std::chrono::duration<double, std::milli>(end - r.started).count());
    finish(r);
  }
  std::sort(ms.begin(), ms.end());
  if (!ms.empty())
    std::printf("exec to first frame: median %.2f ms, best %.2f ms (%d runs)\n", ms[ms.size() / 2], ms.front(), runs);
  if (argc > 3) std::printf("first frame bytes:\n%s\n", printable(first).c_str());
  return 0;
}
