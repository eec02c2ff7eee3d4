/*
 * Gives the print tests a private world: a temporary folder stands in for drive C:, and messages
 * and fatal errors are caught in memory. The folder is made at program start, and the environment
 * variables set with it point the program there. Each test then calls reset(), which installs the
 * message sink and exit hook and clears the shared state. A fatal error reaches the test as a
 * Fatal exception whose text is the last error the sink recorded, so the message must be shown
 * before the exit hook runs.
 */
#include "tests/print/print_env.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "print/pak.h"
#include "print/pconfig.h"
#include "print/state.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace fs = std::filesystem;

namespace ptest {
namespace {

std::vector<std::pair<prt::MsgKind, std::string>> the_messages;

void sink(prt::MsgKind kind, std::string_view text) { the_messages.emplace_back(kind, text); }

// Throwing keeps the promise not to return while the test run goes on. The hook's own text is
// ignored in favour of the recorded message.
[[noreturn]] void throw_fatal(int code, std::string_view) {
  throw Fatal{code, last(prt::MsgKind::kError)};
}

void set_location(int offset, const char* drive, const char* dir) {
  std::uint8_t* s = sess::session();
  // Clearing the whole entry first leaves nothing behind from a longer earlier path.
  std::memset(s + offset, 0, sess::kLocationBytes);
  std::strcpy(reinterpret_cast<char*>(s + offset), drive);
  // "C:" and its zero byte fill bytes 0 to 2, so the directory starts at byte 3.
  std::strcpy(reinterpret_cast<char*>(s + offset + 3), dir);
}

// Made once per test run; a death test's child finds the parent's folder in
// the environment and works in the same one.
struct Environment {
  std::string root;
  // Set just in the process that made the folder; a child sharing it must not delete it on exit.
  // It also stays false for the /tmp fallback, so /tmp itself is never removed.
  bool owner = false;
  Environment() {
    if (const char* r = std::getenv("PRINT_TEST_ROOT"); r && *r) {
      root = r;
    } else {
      // mkdtemp() writes the final name over the X's, so this must be a writable array.
      char templ[] = "/tmp/print-test-XXXXXX";
      const char* made = mkdtemp(templ);
      root = made ? made : "/tmp";
      owner = made != nullptr;
      setenv("PRINT_TEST_ROOT", root.c_str(), 1);
      std::ofstream(root + "/empty.keys").flush();
      setenv("DUNSK_KEYS", (root + "/empty.keys").c_str(), 1);
      setenv("DUNSK_SCREEN", "/dev/null", 1);
    }
    setenv("DUNSK_DRIVE_C", root.c_str(), 1);
    for (const char* d : {"PAK", "DATA", "DEFAULTS", "DOCS", "PICTURES", "TEXT", "COMPS", "COPY",
                          "ARCHIVE", "OUT"})
      fs::create_directories(root + "/" + d);
  }
  ~Environment() {
    if (!owner) return;
    // Taking an error code keeps remove_all() from throwing out of the destructor, which would end
    // the program.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};
Environment& env() {
  static Environment e;
  return e;
}
// Its initialiser builds the environment at program start, before a test can look up the
// variables.
const bool kReady = [] {
  env();
  return true;
}();

}  // namespace

const std::string& root() { return env().root; }
std::string host(const std::string& rel) { return root() + "/" + rel; }

void write_file(const std::string& rel, const std::string& content) {
  fs::create_directories(fs::path(host(rel)).parent_path());
  std::ofstream(host(rel), std::ios::binary) << content;
}

// A missing file reads as "", just like an empty one; use exists() to tell them apart.
std::string read_file(const std::string& rel) {
  std::ifstream in(host(rel), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool exists(const std::string& rel) { return fs::exists(host(rel)); }
// Removing a file that is not there is no error. For a symbolic link the link goes, not its
// target.
void remove_file(const std::string& rel) {
  std::error_code ec;
  fs::remove(host(rel), ec);
}

std::vector<std::pair<prt::MsgKind, std::string>>& messages() { return the_messages; }

std::string last(prt::MsgKind kind) {
  for (auto it = the_messages.rbegin(); it != the_messages.rend(); ++it)
    if (it->first == kind) return it->second;
  return {};
}

int count(prt::MsgKind kind) {
  int n = 0;
  for (auto& m : the_messages) n += m.first == kind;
  return n;
}

void reset() {
  (void)kReady;
  the_messages.clear();
  prt::set_message_sink(sink);
  prt::set_exit_hook(throw_fatal);
  prt::reset_state();
  prt::release_pak();
  prt::release_config();
  prt::set_line_counter(0);
  clear_pushed();
  set_location(sess::MASPATH, "C:", "\\");
  set_location(sess::DATPATH, "C:", "\\DATA\\");
  set_location(sess::DEFPATH, "C:", "\\DEFAULTS\\");
  set_location(sess::DOCPATH, "C:", "\\DOCS\\");
  set_location(sess::PIMPATH, "C:", "\\PICTURES\\");
  // Shares the DATA folder with DATPATH.
  set_location(sess::ADDPATH, "C:", "\\DATA\\");
  set_location(sess::TEXTPATH, "C:", "\\TEXT\\");
  set_location(sess::PAKPATH, "C:", "\\PAK\\");
  set_location(sess::COMPATH, "C:", "\\COMPS\\");
  set_location(sess::COPYPATH, "C:", "\\COPY\\");
  set_location(sess::ARCPATH, "C:", "\\ARCHIVE\\");
  // Four bytes, so the closing zero is copied too.
  std::memcpy(sess::session() + sess::kFormCode, "C73", 4);
}

std::string row(int r) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += static_cast<char>(cell_char(r, c));
  return s;
}

}  // namespace ptest
