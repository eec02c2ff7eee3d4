// The print program's queue run as a whole process: N reports queued
// (1, 10, 100, 1000), each printed by the demo's first printer, set to the
// printer port LPT1 (a file here). Prints, per
// N, the median reports per second of ROUNDS runs with the user and kernel
// time of that run, and (with strace) the system calls of the whole run
// and per report.
//   print_bench [ROUNDS] [--bin DIR]
// Prints rows "print MEASURE VALUE - -" for bench/run_all.sh's table.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "form_e2e.h"
#include "harness.h"

namespace {
using namespace fe;
using Clock = std::chrono::steady_clock;

const std::string kBack = "C:\\APPRAISE\\EDFORM.EXE SMITH.C73";

struct Run {
  double wall = 0, user = 0, sys = 0;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// One queue run of prform, optionally under a wrapper (strace).
Run run_queue(Form& f, const std::string& prform, const std::vector<std::string>& wrapper) {
  const fs::path appraise = f.box().c() / "APPRAISE";
  fs::remove(f.box().root() / "lpt1.txt");
  const fs::path keys = f.box().root() / "keys.txt";
  std::ofstream(keys).flush();
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(appraise.c_str()) != 0) _exit(127);
    setenv("DUNSK_KEYS", keys.c_str(), 1);
    setenv("DUNSK_SCREEN", (f.box().root() / "screen.txt").c_str(), 1);
    setenv("DUNSK_DRIVE_C", f.box().c().c_str(), 1);
    setenv("DUNSK_SPOOL", (f.box().root() / "spool").c_str(), 1);
    setenv("DUNSK_BLOCK", (f.box().root() / "block").c_str(), 1);
    setenv("DUNSK_DEV_LPT1", ("file:" + (f.box().root() / "lpt1.txt").string()).c_str(), 1);
    unsetenv("DUNSK_BLOCK_OFFSET");
    unsetenv("DUNSK_VIDEO");
    if (std::FILE* e = std::freopen("/dev/null", "w", stderr)) (void)e;
    std::vector<std::string> words = wrapper;
    words.push_back(prform);
    words.push_back("JOBS.Q");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  Run r;
  r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
  r.user = seconds(ru.ru_utime);
  r.sys = seconds(ru.ru_stime);
  return r;
}

long strace_total(const fs::path& out) {
  std::ifstream in(out);
  std::string line;
  long total = -1;
  while (std::getline(in, line)) {
    if (line.find(" total") == std::string::npos) continue;
    std::vector<std::string> w;
    for (std::size_t i = 0; i < line.size();) {
      while (i < line.size() && line[i] == ' ') ++i;
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ') ++j;
      if (j > i) w.push_back(line.substr(i, j - i));
      i = j;
    }
    if (w.size() >= 4) total = std::atol(w[3].c_str());
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::string bindir = APPRAISE_BIN_DIR;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--bin" && i + 1 < argc) bindir = argv[++i];
    else rounds = std::max(1, std::atoi(argv[i]));
  }
  const std::string prform = bindir + "/prform";
  const bool have_strace = std::system("command -v strace >/dev/null 2>&1") == 0;
  if (!have_strace) std::fprintf(stderr, "print bench: strace is missing, system calls not counted\n");

  // Every field filled: all pages of the complete report print.
  const std::vector<std::string> values = patterns(kRecordCount);
  for (int n : {1, 10, 100, 1000}) {
    Form f;
    f.set_slots("", kBack);
    const fs::path pak = f.box().c() / "APPRAISE" / "PAK";
    for (const char* d : {"pak", "printers"})
      for (auto& e : fs::directory_iterator(fs::path(APPRAISE_SOURCE_DIR) / "data" / d))
        fs::copy_file(e.path(), pak / e.path().filename(), fs::copy_options::overwrite_existing);
    // The first printer prints to the printer port, as an office's would.
    std::string config = e2e::read_text(pak / "torb.pcd");
    const std::string file_output = "T C:\\APPRAISE\\PRINTOUT.TXT";
    if (auto at = config.find(file_output); at != std::string::npos) config.replace(at, file_output.size(), "T LPT1:");
    std::ofstream(pak / "torb.pcd", std::ios::binary) << config;
    const Bytes report = report_bytes(5, values);
    std::string queue;
    for (int i = 0; i < n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "R%04d.C73", i);
      write_file(f.data(name), report);
      queue += std::string(name) + "\n";
    }
    std::ofstream(f.data("JOBS.Q"), std::ios::binary) << queue;

    const int times = n >= 1000 ? std::min(rounds, 3) : rounds;
    run_queue(f, prform, {});  // warm-up
    std::vector<Run> runs;
    for (int r = 0; r < times; ++r) runs.push_back(run_queue(f, prform, {}));
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.wall < b.wall; });
    const Run& mid = runs[runs.size() / 2];
    const std::string out = e2e::read_text(f.box().root() / "lpt1.txt");
    const long pages = std::count(out.begin(), out.end(), '\f');
    std::printf("print reports_per_s_%d %.1f - -\n", n, n / mid.wall);
    std::printf("print user_s_%d %.3f - -\n", n, mid.user);
    std::printf("print kernel_s_%d %.3f - -\n", n, mid.sys);
    if (n == 1) {
      std::printf("print pages_per_job %ld - -\n", pages);
      std::printf("print bytes_per_job %zu - -\n", out.size());
    }
    if (have_strace) {
      const fs::path counts = f.box().root() / "strace.txt";
      run_queue(f, prform, {"strace", "-f", "-c", "-o", counts.string()});
      const long total = strace_total(counts);
      // PRINT_BENCH_TRACE=FILE keeps the full trace of each size's run in FILE.N.
      if (const char* keep = std::getenv("PRINT_BENCH_TRACE"))
        run_queue(f, prform, {"strace", "-f", "-o", std::string(keep) + "." + std::to_string(n)});
      std::printf("print syscalls_run_%d %ld - -\n", n, total);
      if (n == 1) std::printf("print syscalls_per_job %ld - -\n", total);
      if (const char* keep = std::getenv("PRINT_BENCH_COUNTS"))
        fs::copy_file(counts, std::string(keep) + "." + std::to_string(n), fs::copy_options::overwrite_existing);
    }
    std::fflush(stdout);
  }
  return 0;
}
