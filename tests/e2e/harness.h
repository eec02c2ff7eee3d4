// Runs the real programs headless: a key script in, screen snapshots, exit
// code and files out.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct Snapshot {
  int number = 0;
  int bells = 0;
  int cursor_row = 0, cursor_col = 0;
  bool cursor_on = false;
  std::array<std::string, 25> rows;   // UTF-8
  std::array<std::string, 25> attrs;  // 160 hex digits each
  // Attribute byte of a cell.
  int attr(int row, int col) const;
  bool contains(const std::string& text) const;
  std::string text() const;  // all rows joined by '\n'
};

struct Result {
  int exit_code = -1;
  std::vector<Snapshot> screens;
  std::string err;  // standard error
  const Snapshot& last() const { return screens.back(); }
};

struct Options {
  std::vector<std::string> args;
  std::string keys;                          // the key script
  std::map<std::string, std::string> env;    // added to (or, empty value, removed from) the environment
  std::filesystem::path cwd;                 // default: the sandbox
};

// A temporary folder, drive C: mapped to its c/ folder, removed afterwards.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path c() const { return root_ / "c"; }
  // A session block as the launcher writes it (colours, locations, entries).
  std::filesystem::path write_block(const std::string& name = "block");
  std::vector<std::uint8_t> read_block(const std::string& name = "block") const;
  void patch_block(const std::string& name, int offset, const std::vector<std::uint8_t>& bytes);
  std::string slot(const std::string& block_name, int offset) const;  // a command slot's text
  Result run(const std::string& program, Options opts);

 private:
  std::filesystem::path root_;
};

std::string bin(const std::string& program);
std::vector<Snapshot> parse_snapshots(const std::string& text);
std::string read_text(const std::filesystem::path& p);
}  // namespace e2e
