// Runs a full-screen program in an 80 x 25 pseudo-terminal, as a user's
// terminal would, and measures what a user feels:
//   - start to first frame: from the fork to the last byte of the first
//     burst of output, and that burst's bytes (median of ROUNDS starts);
//   - per typed character, Down and PgDn: from writing the key's bytes to
//     the last byte of the answer, and the answer's bytes (each followed by
//     the key that undoes it: Backspace, Up, PgUp, which are not counted);
//   - idle: system calls in 2 s of waiting for a key (strace -c -f), when
//     strace is there.
// Prints one line per measure: LABEL MEASURE MEDIAN_MS P99_MS BYTES.
// DOWNS Down keys go first, to reach a field that takes typed text.
//   pty_bench LABEL ROUNDS SAMPLES DOWNS -- PROGRAM [ARG ...]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kQuietMs = 40;         // no output for this long: the answer is complete
constexpr int kFirstQuietMs = 300;   // the same for the first frame (the program may start a child)
constexpr int kStartLimitMs = 5000;

struct Child {
  int fd = -1;
  pid_t pid = -1;
  Clock::time_point started;
};

Child start(char** argv) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  Child c;
  c.started = Clock::now();
  c.pid = forkpty(&c.fd, nullptr, nullptr, &ws);
  if (c.pid == 0) {
    execvp(argv[0], argv);
    _exit(127);
  }
  return c;
}

void stop(Child& c) {
  if (c.pid > 0) {
    kill(-c.pid, SIGKILL);
    kill(c.pid, SIGKILL);
    int status = 0;
    waitpid(c.pid, &status, 0);
  }
  if (c.fd >= 0) close(c.fd);
  c = Child{};
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Burst {
  double last_ms = -1;  // after `from`, of the burst's last byte; -1 none
  std::size_t bytes = 0;
};

// Reads until `quiet_ms` pass without output (or `limit_ms` in all).
Burst read_burst(int fd, Clock::time_point from, int quiet_ms, int limit_ms) {
  Burst b;
  char buf[65536];
  for (;;) {
    const double now = ms(Clock::now() - from);
    if (now > limit_ms) break;
    int wait = b.last_ms < 0 ? limit_ms - static_cast<int>(now) : quiet_ms;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, std::max(wait, 1)) <= 0) {
      if (b.last_ms >= 0) break;
      continue;
    }
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    b.bytes += static_cast<std::size_t>(n);
    b.last_ms = ms(Clock::now() - from);
  }
  return b;
}

struct Figures {
  std::vector<double> times;
  std::vector<std::size_t> bytes;
};

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

std::size_t median_bytes(std::vector<std::size_t> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void print(const char* label, const char* measure, const Figures& f) {
  std::printf("%s %s %.3f %.3f %zu\n", label, measure, quantile(f.times, 0.5), quantile(f.times, 0.99),
              median_bytes(f.bytes));
}

// The key's bytes in, the time to the end of the answer out.
void key(int fd, const std::string& bytes, Figures* into) {
  const auto t0 = Clock::now();
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return;
  const Burst b = read_burst(fd, t0, kQuietMs, 2000);
  if (into && b.last_ms >= 0) {
    into->times.push_back(b.last_ms);
    into->bytes.push_back(b.bytes);
  }
}

// The process and every process below it (the launcher's module).
std::vector<pid_t> family(pid_t root) {
  std::vector<pid_t> out{root};
  for (std::size_t k = 0; k < out.size(); ++k) {
    std::ifstream children("/proc/" + std::to_string(out[k]) + "/task/" + std::to_string(out[k]) + "/children");
    for (pid_t p; children >> p;) out.push_back(p);
  }
  return out;
}

// System calls of the process and its children in 2 s of waiting; -1 without strace.
long idle_calls(pid_t pid) {
  char out[] = "/tmp/pty-bench-strace-XXXXXX";
  const int fd = mkstemp(out);
  if (fd < 0) return -1;
  close(fd);
  std::string cmd = "timeout -s INT 2 strace -qq -c -f";
  for (pid_t p : family(pid)) cmd += " -p " + std::to_string(p);
  cmd += std::string(" -o ") + out + " >/dev/null 2>&1";
  if (std::system("command -v strace >/dev/null 2>&1") != 0) return -1;
  [[maybe_unused]] int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  std::string line;
  long total = 0;
  while (std::getline(in, line)) {
    if (line.find("total") == std::string::npos) continue;
    // "100.00    0.000000           0        12         1 total"
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') ++i;
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ') ++j;
      if (j > i) words.push_back(line.substr(i, j - i));
      i = j;
    }
    if (words.size() >= 4) total = std::atol(words[3].c_str());
  }
  unlink(out);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || std::string(argv[5]) != "--") {
    std::fprintf(stderr, "usage: pty_bench LABEL ROUNDS SAMPLES DOWNS -- PROGRAM [ARG ...]\n");
    return 2;
  }
  const char* label = argv[1];
  const int rounds = std::max(1, std::atoi(argv[2]));
  const int samples = std::max(1, std::atoi(argv[3]));
  const int downs = std::max(0, std::atoi(argv[4]));
  char** program = argv + 6;
  signal(SIGPIPE, SIG_IGN);

  Figures first;
  for (int r = 0; r < rounds; ++r) {
    Child c = start(program);
    const Burst b = read_burst(c.fd, c.started, kFirstQuietMs, kStartLimitMs);
    if (b.last_ms >= 0) {
      first.times.push_back(b.last_ms);
      first.bytes.push_back(b.bytes);
    }
    stop(c);
  }
  print(label, "first_frame", first);

  Child c = start(program);
  read_burst(c.fd, c.started, kFirstQuietMs, kStartLimitMs);
  for (int i = 0; i < downs; ++i) key(c.fd, "\x1b[B", nullptr);
  struct Kind {
    const char* name;
    std::string key, undo;
  };
  const Kind kinds[] = {{"typed_char", "x", "\x7f"}, {"down", "\x1b[B", "\x1b[A"}, {"pgdn", "\x1b[6~", "\x1b[5~"}};
  for (const Kind& k : kinds) {
    Figures f;
    for (int i = 0; i < samples; ++i) {
      key(c.fd, k.key, &f);
      key(c.fd, k.undo, nullptr);
    }
    print(label, k.name, f);
  }
  std::printf("%s idle_syscalls_2s %ld\n", label, idle_calls(c.pid));
  stop(c);
  return 0;
}
