// Runs a full-screen program in an 80 x 25 pseudo-terminal, as a user's
// terminal would, and measures what a user feels:
//   - start to first frame: from the fork to the last byte of the first
//     burst of output, and that burst's bytes (median of ROUNDS starts);
//   - per typed character, Down and PgDn: from writing the key's bytes to
//     the last byte of the answer, and the answer's bytes (each followed by
//     the key that undoes it: Backspace, Up, PgUp, which are not counted);
//   - idle: system calls in 2 s of waiting for a key (strace -c -f), when
//     strace is there.
// Two programs, ours and the peer, are measured in turn, start by start and
// key by key. Prints one line per program and measure:
// LABEL MEASURE MEDIAN_MS P99_MS BYTES (LABEL ours or peer).
// DOWNS Down keys go first, to reach a field that takes typed text.
//   pty_bench ROUNDS SAMPLES DOWNS -- OURS [ARG ...] --- PEER [ARG ...]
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
  // pty_bench ROUNDS SAMPLES DOWNS -- OURS [ARG ...] --- PEER [ARG ...]
  std::vector<char*> ours, peer;
  int sep = 0;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--") {
      sep = i;
      break;
    }
  if (sep != 4) {
    std::fprintf(stderr, "usage: pty_bench ROUNDS SAMPLES DOWNS -- OURS [ARG ...] --- PEER [ARG ...]\n");
    return 2;
  }
  std::vector<char*>* into = &ours;
  for (int i = sep + 1; i < argc; ++i) {
    if (std::string(argv[i]) == "---") {
      into = &peer;
      continue;
    }
    into->push_back(argv[i]);
  }
  if (ours.empty() || peer.empty()) {
    std::fprintf(stderr, "pty_bench: two programs are needed\n");
    return 2;
  }
  ours.push_back(nullptr);
  peer.push_back(nullptr);
  const int rounds = std::max(1, std::atoi(argv[1]));
  const int samples = std::max(1, std::atoi(argv[2]));
  const int downs = std::max(0, std::atoi(argv[3]));
  signal(SIGPIPE, SIG_IGN);
  struct Side {
    const char* label;
    char** program;
    Figures first;
    Child c;
    Figures kinds[3];
  };
  Side sides[2] = {{"ours", ours.data(), {}, {}, {}}, {"peer", peer.data(), {}, {}, {}}};

  // The two in turn, start by start and key by key, so that a drift of the
  // machine's speed falls on both alike.
  for (int r = 0; r < rounds; ++r)
    for (Side& side : sides) {
      Child c = start(side.program);
      const Burst b = read_burst(c.fd, c.started, kFirstQuietMs, kStartLimitMs);
      if (b.last_ms >= 0) {
        side.first.times.push_back(b.last_ms);
        side.first.bytes.push_back(b.bytes);
      }
      stop(c);
    }
  for (Side& side : sides) {
    side.c = start(side.program);
    read_burst(side.c.fd, side.c.started, kFirstQuietMs, kStartLimitMs);
    for (int i = 0; i < downs; ++i) key(side.c.fd, "\x1b[B", nullptr);
  }
  struct Kind {
    const char* name;
    std::string key, undo;
  };
  const Kind kinds[] = {{"typed_char", "x", "\x7f"}, {"down", "\x1b[B", "\x1b[A"}, {"pgdn", "\x1b[6~", "\x1b[5~"}};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < samples; ++i)
      for (Side& side : sides) {
        key(side.c.fd, kinds[k].key, &side.kinds[k]);
        key(side.c.fd, kinds[k].undo, nullptr);
      }
  for (Side& side : sides) {
    print(side.label, "first_frame", side.first);
    for (int k = 0; k < 3; ++k) print(side.label, kinds[k].name, side.kinds[k]);
    std::printf("%s idle_syscalls_2s %ld\n", side.label, idle_calls(side.c.pid));
    stop(side.c);
  }
  return 0;
}
