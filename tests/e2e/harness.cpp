/*
 * Runs a compiled program from a test and collects what it leaves behind. A Sandbox makes a
 * temporary tree; run() writes the key script there, forks, points the child at its files through
 * DUNSK_ variables and execs the program, then waits and turns exit status, screen file and stderr
 * file into a Result. The session block is a separate 2048-byte file in the same tree: write_block
 * has to come before read_block, patch_block or slot can use it. run() does not pass the block on
 * by itself; a test names it in Options::env.
 */
#include "harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace e2e {
namespace fs = std::filesystem;

int Snapshot::attr(int row, int col) const {
  // Two hex digits per cell: column 43 reads characters 86 and 87, and "1E" gives 0x1E. An empty
  // attribute row makes stoi throw.
  return std::stoi(attrs[static_cast<std::size_t>(row)].substr(static_cast<std::size_t>(col) * 2, 2), nullptr, 16);
}

bool Snapshot::contains(const std::string& t) const { return text().find(t) != std::string::npos; }

std::string Snapshot::text() const {
  std::string out;
  for (auto& r : rows) out += r + "\n";
  return out;
}

std::string bin(const std::string& program) { return std::string(APPRAISE_BIN_DIR) + "/" + program; }

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<Snapshot> parse_snapshots(const std::string& text) {
  std::vector<Snapshot> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("=== screen ", 0) != 0) continue;
    Snapshot s;
    char state[8] = {};
    // %7s leaves room for the terminator in state; fields that do not parse keep their zeros.
    std::sscanf(line.c_str(), "=== screen %d bells %d cursor %d,%d %7s", &s.number, &s.bells, &s.cursor_row,
                &s.cursor_col, state);
    s.cursor_on = std::strcmp(state, "on") == 0;
    // Rows are taken by count, not by content: 25 of text, one separator, 25 of attributes. A file
    // cut short leaves the remaining strings empty.
    for (auto& r : s.rows) std::getline(in, r);
    std::getline(in, line);  // --- attributes
    for (auto& a : s.attrs) std::getline(in, a);
    out.push_back(std::move(s));
  }
  return out;
}

Sandbox::Sandbox() {
  char templ[] = "/tmp/appraise-e2e-XXXXXX";
  root_ = mkdtemp(templ);
  for (auto d : {"DATA", "DEFAULTS", "DOCS", "PICTURES", "PAK", "TEXT"}) fs::create_directories(c() / "APPRAISE" / d);
}

Sandbox::~Sandbox() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

namespace {
// Writes no terminator: the block starts zero-filled, so the byte after the text ends it. The
// caller keeps the text inside the block.
void put(std::vector<std::uint8_t>& b, int off, const std::string& s) {
  std::memcpy(b.data() + off, s.data(), s.size());
}
}  // namespace

fs::path Sandbox::write_block(const std::string& name) {
  std::vector<std::uint8_t> b(2048, 0);
  b[252] = 0xAA;
  b[253] = 171;
  // Base of the offsets below: loc(1, ...) puts the drive at byte 255 and the folder at 258.
  const int s = 254;
  auto loc = [&](int off, const std::string& drive, const std::string& dir) {
    put(b, s + off, drive);
    put(b, s + off + 3, dir);
  };
  loc(1, "C:", "\\APPRAISE\\");
  // Locations lie 67 bytes apart, 3 for the drive and 64 for the folder: 1, 68, 135 and on to 470.
  const std::pair<int, const char*> dirs[] = {{68, "DATA"},      {135, "DEFAULTS"}, {202, "DOCS"},
                                              {269, "PICTURES"}, {336, "DATA"},     {403, "TEXT"},
                                              {470, "PAK"}};
  for (auto& [off, d] : dirs) loc(off, "0:", std::string("\\APPRAISE\\") + d + "\\");
  b[s + 818] = 1;
  put(b, s + 819, "C73");
  loc(924, "C:", "\\APPRAISE\\");
  put(b, s + 924 + 67, "EDFORM.EXE");
  loc(1025, "C:", "\\APPRAISE\\");
  put(b, s + 1025 + 67, "PRFORM.EXE");
  const std::uint8_t colours[16] = {0x1E, 0x17, 0x3F, 0x13, 0x1B, 0x2F, 0x18, 0x1F,
                                    0x1A, 0x1E, 0x4F, 0x17, 0x71, 0x30, 0x5F, 0x0F};
  std::memcpy(b.data() + s + 1227, colours, 16);
  put(b, s + 1431, "0");
  put(b, s + 1431 + 16, "N/A");
  b[s + 1495] = 1;
  b[s + 1496] = 5;
  b[s + 1497] = 6;
  b[s + 1512] = 7;
  fs::path p = root_ / name;
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), 2048);
  return p;
}

std::vector<std::uint8_t> Sandbox::read_block(const std::string& name) const {
  std::string t = read_text(root_ / name);
  return {t.begin(), t.end()};
}

void Sandbox::patch_block(const std::string& name, int offset, const std::vector<std::uint8_t>& bytes) {
  auto b = read_block(name);
  std::copy(bytes.begin(), bytes.end(), b.begin() + offset);
  std::ofstream(root_ / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                      static_cast<std::streamsize>(b.size()));
}

std::string Sandbox::slot(const std::string& block_name, int offset) const {
  auto b = read_block(block_name);
  const char* p = reinterpret_cast<const char*>(b.data() + offset);
  return std::string(p, strnlen(p, 126));
}

Result Sandbox::run(const std::string& program, Options opts) {
  // Numbers the files of each run, so a later run cannot pick up an earlier one's screens.
  static int counter = 0;
  ++counter;
  fs::path keys = root_ / ("keys" + std::to_string(counter) + ".txt");
  fs::path screen = root_ / ("screen" + std::to_string(counter) + ".txt");
  fs::path err = root_ / ("stderr" + std::to_string(counter) + ".txt");
  std::ofstream(keys, std::ios::binary) << opts.keys;
  fs::path cwd = opts.cwd.empty() ? c() / "APPRAISE" : opts.cwd;

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    setenv("DUNSK_KEYS", keys.c_str(), 1);
    setenv("DUNSK_SCREEN", screen.c_str(), 1);
    setenv("DUNSK_DRIVE_C", c().c_str(), 1);
    setenv("DUNSK_SPOOL", (root_ / "spool").c_str(), 1);
    unsetenv("DUNSK_BLOCK");
    unsetenv("DUNSK_BLOCK_OFFSET");
    unsetenv("DUNSK_VIDEO");
    // Applied last, so a test can override the defaults above or, with an empty value, remove
    // them.
    for (auto& [k, v] : opts.env) {
      if (v.empty()) unsetenv(k.c_str());
      else setenv(k.c_str(), v.c_str(), 1);
    }
    std::FILE* e = std::freopen(err.c_str(), "w", stderr);
    (void)e;
    std::vector<std::string> words{bin(program)};
    words.insert(words.end(), opts.args.begin(), opts.args.end());
    std::vector<char*> argv;
    // Points into words, which must not grow from here on.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // _exit skips the exit handlers and stream buffers copied from the test process.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Result r;
  // Death by a signal is reported as in a shell: signal 11 gives 139.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.screens = parse_snapshots(read_text(screen));
  r.err = read_text(err);
  return r;
}

}  // namespace e2e
