// bench_comps [ROWS...]: for each row count (default 25000 50000 100000) makes
// an MLS export of that many sales, starts gridxf headless on a report with
// an empty key script (it draws the first list screen and ends with 99), and
// prints the wall time and the peak memory of the run. The goal for 100,000
// rows is under 0.5 s, with memory growing linearly.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// No bounds check and no terminating NUL: the caller keeps off plus the length inside the buffer,
// and the zero fill already there ends the string.
void put(std::vector<std::uint8_t>& b, int off, const std::string& s) { std::memcpy(b.data() + off, s.data(), s.size()); }

void write_block(const fs::path& p) {
  std::vector<std::uint8_t> b(2048, 0);
  b[252] = 0xAA;
  b[253] = 171;
  const int s = 254;
  // The drive goes at off and the directory at off + 3, so the zero byte between them ends the
  // drive string: loc(1, ...) puts "C:" at bytes 255 and 256 and the directory from 258.
  auto loc = [&](int off, const std::string& dir) {
    put(b, s + off, "C:");
    put(b, s + off + 3, dir);
  };
  loc(1, "\\APPRAISE\\");
  loc(68, "\\APPRAISE\\DATA\\");
  loc(537, "\\APPRAISE\\COMPS\\");
  // Must match the extension of the report that main writes and passes to gridxf.
  put(b, s + 819, "C73");
  const std::uint8_t colours[16] = {0x1E, 0x17, 0x3F, 0x13, 0x1B, 0x2F, 0x18, 0x1F,
                                    0x1A, 0x1E, 0x4F, 0x17, 0x71, 0x30, 0x5F, 0x0F};
  std::memcpy(b.data() + s + 1227, colours, 16);
  put(b, s + 1431, "0");
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), 2048);
}

// An empty report: header, marker and 1,372 empty values (checksum 0).
void write_report(const fs::path& p) {
  std::vector<char> b(128, 0);
  std::memcpy(b.data(), "1073:", 5);
  b[6] = 5;
  b.push_back(0x1A);
  b.insert(b.end(), 1372, 0);
  std::ofstream(p, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
}

// Each sale covers two physical lines, since its quoted remark holds a newline, and price and area
// are quoted for their commas. Returns the file's size in bytes.
std::uintmax_t write_sales(const fs::path& p, int rows) {
  std::ofstream out(p, std::ios::binary);
  out << "\xEF\xBB\xBF" "MLS #,Street Address,Complex,Sold Price,Sold Date,Living Area,Beds,Baths,Total Rooms,"
         "Year Built,HOA Fee,View,Parking,Remarks\r\n";
  char line[512];
  // The fixed seed restarts on each call, so a given row count gives the same file every time, and
  // a shorter export is the beginning of a longer one.
  std::uint32_t x = 12345;
  auto next = [&] { return x = x * 1103515245u + 12345u; };
  for (int i = 0; i < rows; ++i) {
    unsigned r = next();
    // Fields take different shifts of one number. For row 0, r is 3554416254: r % 900 is 354,
    // giving street number 1354, and the price is "$195,031". Days stop at 28, so every month is
    // valid.
    std::snprintf(line, sizeof line,
                  "MLS %07d,%u LAKESHORE DR #%u%c,HARBOR POINTE,\"$%u,%03u\",%02u/%02u/20%02u,\"1,%03u\",%u,%u,%u,%u,$%u,"
                  "LAKE,1 CAR GAR,\"updated kitchen, new \"\"quartz\"\" counters\nnear park\"\r\n",
                  i, 1000 + r % 900, 1 + (r >> 8) % 12, static_cast<char>('A' + (r >> 12) % 6), 60 + (r >> 4) % 140,
                  (r >> 3) % 1000, 1 + (r >> 5) % 12, 1 + (r >> 9) % 28, 10 + (r >> 13) % 16, (r >> 7) % 1000,
                  1 + (r >> 11) % 3, 1 + (r >> 14) % 2, 3 + (r >> 15) % 4, 1960 + (r >> 16) % 60, 100 + (r >> 17) % 200);
    out << line;
  }
  // Buffered rows must reach the disk before the size is read.
  out.close();
  return fs::file_size(p);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {25000, 50000, 100000};
  // A writable array, because mkdtemp fills in the X characters in place.
  char templ[] = "/tmp/bench-comps-XXXXXX";
  if (!mkdtemp(templ)) return 1;
  fs::path root = templ;
  fs::path appraise = root / "c" / "APPRAISE";
  fs::create_directories(appraise / "DATA");
  fs::create_directories(appraise / "COMPS");
  write_block(root / "block");
  write_report(appraise / "DATA" / "BENCH.C73");
  std::ofstream(root / "keys.txt");
  std::printf("%8s %10s %10s %10s\n", "rows", "file MB", "seconds", "peak MB");
  for (int rows : counts) {
    std::uintmax_t bytes = write_sales(appraise / "COMPS" / "MLS.CSV", rows);
    // Starts after the export is written, so the time covers process start and the run, not the
    // making of the data.
    auto started = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      // _exit keeps the child from flushing stdio output inherited from the parent.
      if (chdir(appraise.c_str()) != 0) _exit(127);
      setenv("DUNSK_BLOCK", (root / "block").c_str(), 1);
      setenv("DUNSK_DRIVE_C", (root / "c").c_str(), 1);
      setenv("DUNSK_KEYS", (root / "keys.txt").c_str(), 1);
      setenv("DUNSK_SCREEN", (root / "screen.txt").c_str(), 1);
      execl(GRIDXF_PROGRAM, "gridxf", "BENCH.C73", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports this child alone; RUSAGE_CHILDREN would carry the largest earlier peak into
    // later rows.
    wait4(pid, &status, 0, &usage);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::printf("%8d %10.1f %10.3f %10.1f%s\n", rows, static_cast<double>(bytes) / 1e6, seconds,
                static_cast<double>(usage.ru_maxrss) / 1024.0, code == 99 ? "" : "  (gridxf did not reach its list)");
  }
  std::string screen;
  {
    std::ifstream in(root / "screen.txt");
    // The first line is read and then overwritten by the second, the one printed.
    std::getline(in, screen);
    std::getline(in, screen);
  }
  std::printf("first row of the last list: %s\n", screen.c_str());
  fs::remove_all(root);
  return 0;
}
