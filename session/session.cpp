#include "session/session.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/process.h"
#include "platform/video.h"

namespace sess {
namespace {

constexpr std::string_view kBuiltInRelease = "1.63.??";
constexpr std::size_t kReleaseMax = 15;
constexpr int kMapLineBytes = 256;  // fgets size: lines of at most 255 characters
constexpr int kReleaseLine = 8;

// Readable on a colour and a monochrome screen alike, so that the handshake
// failures and early messages show before the launcher's colours are known.
constexpr std::array<std::uint8_t, 16> kBuiltInColours = {
    0x0F, 0x07, 0x0F, 0x07, 0x07, 0x70, 0x07, 0x0F,
    0x07, 0x0F, 0x07, 0x07, 0x07, 0x07, 0x07, 0x70};

// Invariants: block is built_in.data() until the handshake, then the shared
// block (attached); releases run once, on the first exit only (exiting).
// The exit hooks are wired once before main and outlive a reset.
struct SessionState {
  std::array<std::uint8_t, pc::kBlockBytes> built_in{};
  std::uint8_t* block = nullptr;  // the shared block, or built_in before the handshake
  bool attached = false;
  std::string release{kBuiltInRelease};
  std::vector<ReleaseFn> releases;
  ReleaseFn remove_hooks = nullptr;
  ExitScreenFn exit_screen = nullptr;
  bool exiting = false;

  SessionState() {
    std::copy(kBuiltInColours.begin(), kBuiltInColours.end(),
              built_in.begin() + kSessionStart + kColours);
    built_in[kSessionStart + kCursorStart] = 6;
    built_in[kSessionStart + kCursorEnd] = 7;
    block = built_in.data();
  }
};

SessionState& state() {
  static SessionState s;
  return s;
}

// The shared block when the PSP names one as the launcher leaves it, else null.
std::uint8_t* psp_block() {
  if (pc::psp_block_segment() == 0 || pc::psp_block_offset() != 0) return nullptr;
  auto block = pc::shared_block();
  if (block.size() < static_cast<std::size_t>(pc::kBlockBytes)) return nullptr;
  return block.data();
}

std::string read_release_version(std::string_view code) {
  std::string name{code};
  name += "_MAP.FMI";
  std::FILE* f = pc::dos_fopen(name, "rb");
  if (!f) return std::string{kBuiltInRelease};
  std::string result{kBuiltInRelease};
  int c;
  while ((c = std::fgetc(f)) != EOF && c != 0x1A) {
  }
  if (std::fgetc(f) == '1') {
    std::array<char, kMapLineBytes> line{};
    bool complete = true;
    for (int i = 0; i < kReleaseLine && complete; ++i)
      complete = std::fgets(line.data(), kMapLineBytes, f) != nullptr;
    if (complete) {
      std::string_view text{line.data()};
      while (!text.empty() && std::strchr(" \t\r\n", text.back())) text.remove_suffix(1);
      if (!text.empty()) result = std::string{text.substr(0, kReleaseMax)};
    }
  }
  std::fclose(f);
  return result;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool set_command(int slot, std::string_view text) {
  std::uint8_t* block = psp_block();
  if (!block) return false;
  if (text.size() > static_cast<std::size_t>(kMaxCommand)) return false;
  std::uint8_t* dest = block + slot;
  std::memcpy(dest, text.data(), text.size());
  dest[text.size()] = 0;
  dest[text.size() + 1] = 0;
  return true;
}

}  // namespace

std::uint8_t* session() { return state().block + kSessionStart; }

std::string_view form_code() {
  const char* code = text(kFormCode);
  return {code, static_cast<std::size_t>(std::find(code, code + 4, '\0') - code)};
}

std::uint8_t attribute(int colour) { return byte(kColours + (colour & 15)); }

bool attached() { return state().attached; }

std::string field_text(int off, std::size_t room) {
  const char* p = text(off);
  std::size_t n = 0;
  while (n < room && p[n]) ++n;
  return std::string(p, n);
}

std::string entry_location(int entry) {
  std::string drive = field_text(entry, 3), dir = field_text(entry + kEntryDir, 64);
  if (drive == "0:") drive = field_text(MASPATH, 3);
  if (dir == "0:") dir = field_text(MASPATH + 3, 64);
  return drive + dir;
}

std::string entry_program(int entry) { return entry_location(entry) + field_text(entry + kEntryFile, 34); }

int report_location(std::string_view report_name) {
  constexpr std::string_view kDefaults = "DEFAULTS";
  if (report_name.size() < kDefaults.size()) return DATPATH;
  for (std::size_t i = 0; i < kDefaults.size(); ++i)
    if (upper(report_name[i]) != kDefaults[i]) return DATPATH;
  return DEFPATH;
}

void attach_session(std::uint8_t module_id) {
  std::uint8_t* block = psp_block();
  if (!block || block[kMarker] != kMarkerValid) {
    // The screen's message is gone once the program ends: say it where it stays.
    std::fputs("This program is started by the launcher: run dunsk (see dunsk --help).\n", stderr);
    exit_with_message(1, "MUST RUN WITH DUNSK");
  }
  if (block[kModuleId] != module_id) exit_with_message(1, "Improper Logon");
  SessionState& s = state();
  s.block = block;
  s.attached = true;
  s.release = read_release_version(form_code());
}

std::string_view release_version() { return state().release; }

bool set_next_command(std::string_view text) { return set_command(kNextCommand, text); }
bool set_return_command(std::string_view text) { return set_command(kReturnCommand, text); }

void on_exit_release(ReleaseFn fn) {
  if (fn) state().releases.push_back(fn);
}

void on_exit_remove_hooks(ReleaseFn fn) { state().remove_hooks = fn; }

void on_exit_screen(ExitScreenFn fn) { state().exit_screen = fn; }

void exit_with_message(int code, std::string_view text) {
  SessionState& s = state();
  // A release callback that fails on memory must not run the routine again.
  if (!s.exiting) {
    s.exiting = true;
    std::vector<ReleaseFn> releases;
    releases.swap(s.releases);
    for (ReleaseFn fn : releases) fn();
  }
  if (s.exit_screen) s.exit_screen(code, text);
  if (ReleaseFn fn = s.remove_hooks) {
    s.remove_hooks = nullptr;
    fn();
  }
  pc::bios_set_cursor_type(6, 7);
  pc::terminate(code);
}

void reset_session() {
  SessionState& s = state();
  SessionState fresh;
  s.built_in = fresh.built_in;
  s.block = s.built_in.data();
  s.attached = false;
  s.release = fresh.release;
  s.releases.clear();
  s.exiting = false;
}

}  // namespace sess
