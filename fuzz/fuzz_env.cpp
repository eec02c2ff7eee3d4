/*
 * Builds a scratch directory that stands for drive C:, points the environment and the session
 * block at it, and gives the targets helpers for files and pushed keys. setup() has to run before
 * host(), write_file() and remove_file(), since all three prefix the root it stores in env.
 * arm_print_stops() makes a fatal stop throw PrintStop, so print calls made after it belong inside
 * catching_print_stops().
 */
#include "fuzz/fuzz_env.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "print/messages.h"
#include "session/session.h"
#include "toolkit/keys.h"

#ifndef APPRAISE_SOURCE_DIR
#define APPRAISE_SOURCE_DIR "."
#endif

namespace fuzz {
namespace {

namespace fs = std::filesystem;

struct Env {
  bool ready = false;
  std::string root;  // drive C:
};
Env env;

void set_location(int offset, const char* dir) {
  std::uint8_t* s = sess::session();
  // The drive and its NUL take bytes 0 to 2, so the directory starts at 3: "\DATA\" fills 3 to 8.
  // strcpy checks no length, so dir and its NUL must fit in kLocationBytes - 3.
  std::memset(s + offset, 0, sess::kLocationBytes);
  std::strcpy(reinterpret_cast<char*>(s + offset), "C:");
  std::strcpy(reinterpret_cast<char*>(s + offset + 3), dir);
}

[[noreturn]] void print_stop(int, std::string_view) { throw PrintStop{}; }
void no_messages(prt::MsgKind, std::string_view) {}

}  // namespace

void setup() {
  // One directory serves the whole process, so a file written for one input stays until it is
  // overwritten or removed.
  if (env.ready) return;
  env.ready = true;
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/appraise-fuzz-XXXXXX";
  // mkdtemp replaces the X's in place, so env.root is copied only afterwards.
  if (!mkdtemp(templ.data())) std::abort();
  env.root = templ;
  for (const char* d : {"DATA", "DEFAULTS", "DOCS", "PAK", "TEXT", "PICTURES", "COMPS"})
    fs::create_directories(fs::path(env.root) / d);
  const std::string keys = env.root + "/empty.keys";
  std::ofstream(keys).flush();
  setenv("DUNSK_DRIVE_C", env.root.c_str(), 1);
  setenv("DUNSK_KEYS", keys.c_str(), 1);
  setenv("DUNSK_SCREEN", "/dev/null", 1);
  setenv("DUNSK_SPOOL", (env.root + "/spool").c_str(), 1);
  set_location(sess::MASPATH, "\\");
  set_location(sess::DATPATH, "\\DATA\\");
  set_location(sess::DEFPATH, "\\DEFAULTS\\");
  set_location(sess::DOCPATH, "\\DOCS\\");
  set_location(sess::PIMPATH, "\\PICTURES\\");
  set_location(sess::ADDPATH, "\\DATA\\");
  set_location(sess::TEXTPATH, "\\TEXT\\");
  set_location(sess::PAKPATH, "\\PAK\\");
  set_location(sess::COMPATH, "\\COMPS\\");
  std::memcpy(sess::session() + sess::kFormCode, "C73", 4);
}

std::string host(std::string_view rel) { return env.root + "/" + std::string(rel); }

void write_file(std::string_view rel, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(host(rel), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void write_file(std::string_view rel, std::string_view text) {
  write_file(rel, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void remove_file(std::string_view rel) { ::unlink(host(rel).c_str()); }

std::string repository_file(std::string_view rel) {
  // A file that cannot be opened yields an empty string, not an error.
  std::ifstream in(std::string(APPRAISE_SOURCE_DIR) + "/" + std::string(rel), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void push_keys(int n) {
  for (int i = 0; i < n; ++i) push_key(key::Esc);
}

void clear_keys() { clear_pushed(); }

void arm_print_stops() {
  prt::set_exit_hook(print_stop);
  prt::set_message_sink(no_messages);
}

}  // namespace fuzz
