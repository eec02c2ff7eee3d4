/*
 * Provides path building, a stack-like arena, checked heap allocation and the hiding of files on
 * network drives. get_buf() hands out consecutive pieces of one fixed block, and release_to()
 * gives back a piece together with those handed out after it, so releases run in reverse order.
 * Both allocators end in memory_failure(), which runs a registered save before the program exits.
 * Path and file name results live in shared strings, so a pointer lasts until the next call of the
 * same function.
 */
#include "toolkit/utils.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "session/session.h"
#include "toolkit/keys.h"

namespace {

constexpr int kOpenAttempts = 10;
constexpr int kDosAccessDenied = 13, kDosFileNotFound = 2;
constexpr std::string_view kDefaultFromMaster = "0:";

struct UtilsState {
  std::string path;       // the program's path buffer
  std::string form_name;  // file_name_with_form_ext's result
  alignas(std::max_align_t) std::array<char, kArenaBytes> arena{};
  std::size_t used = 0;
  EmergencySave emergency_save = nullptr;
};
UtilsState us;

std::string_view field(int off, std::size_t bytes) {
  const char* text = sess::text(off);
  return {text, static_cast<std::size_t>(std::find(text, text + bytes, '\0') - text)};
}

std::string_view drive_text(int location) { return field(location, 3); }
std::string_view directory_text(int location) {
  return field(location + 3, sess::kLocationBytes - 3);
}

// The format must take one unsigned and one int, in that order. Text beyond 159 characters is cut.
std::string format_message(const char* format, unsigned left, long long size) {
  std::array<char, 160> buf{};
  std::snprintf(buf.data(), buf.size(), format, left, static_cast<int>(size));
  return buf.data();
}

char drive_of_path(std::string_view dos_path) {
  if (dos_path.size() >= 2 && dos_path[1] == ':') return to_upper(dos_path[0]);
  return pc::current_drive();
}

// The network dance of unhide_file/hide_file; `hide` selects which.
int set_hidden(std::string_view dos_path, bool hide) {
  // On a local drive no attribute is changed; the answer only tells whether the file's attributes
  // can be read.
  if (!pc::drive_is_remote(drive_of_path(dos_path)))
    return pc::dos_get_attributes(dos_path) >= 0 ? 1 : 0;
  int handle = -1;
  for (int attempt = 0; attempt < kOpenAttempts && handle < 0; ++attempt) {
    // Cleared before each try, so that a nonzero value afterwards belongs to this open.
    clear_critical_error();
    handle = pc::dos_open_exclusive(dos_path);
    if (handle >= 0) break;
    if (last_critical_error() != 0) return 0;
    if (pc::dos_error() == kDosAccessDenied) return 1;  // in use elsewhere
    if (pc::dos_error() == kDosFileNotFound) return 0;
  }
  if (handle < 0) return 0;
  const int attr = pc::dos_get_attributes(dos_path);
  pc::dos_close(handle);
  if (attr < 0) return 0;
  // Hiding a file that is already hidden answers 0, while unhiding a visible one goes ahead.
  if (hide && (attr & pc::kAttrHidden)) return 0;
  // DOS does not accept the directory bit in a change of attributes, so it is masked out. The
  // other bits survive: 0x21 becomes 0x23 when hiding.
  const int kept = attr & ~(pc::kAttrHidden | pc::kAttrDirectory);
  const int wanted = hide ? (kept | pc::kAttrHidden) : kept;
  return pc::dos_set_attributes(dos_path, static_cast<std::uint8_t>(wanted)) == 0 ? 1 : 0;
}

}  // namespace

const char* compose_path(int location, std::string_view file_name) {
  std::string drive{drive_text(location)};
  if (drive == kDefaultFromMaster) drive = drive_text(sess::MASPATH);
  // MASPATH can itself say "0:" or be empty, and then the current drive is the last resort.
  if (drive.empty() || drive == kDefaultFromMaster) drive = {pc::current_drive(), ':'};

  std::string directory{directory_text(location)};
  if (directory == kDefaultFromMaster) directory = directory_text(sess::MASPATH);
  if (directory.empty() || directory == kDefaultFromMaster) {
    const char letter = is_letter(drive[0]) ? to_upper(drive[0]) : pc::current_drive();
    directory = pc::current_directory(letter);
    if (directory.empty() || directory.back() != '\\') directory += '\\';
  }
  // The buffer is reassigned before the name is appended, so file_name must not point into an
  // earlier result.
  us.path = drive + directory;
  us.path += file_name;
  return us.path.c_str();
}

char* get_buf(std::size_t size) {
  // This cannot wrap below zero, because get_buf() and release_to() both keep used within
  // kArenaBytes.
  const std::size_t left = kArenaBytes - us.used;
  if (size > left) {
    memory_failure(format_message("\a\r\nBuffer allocation error.\r\nget_buf()=%u, size=%d\n",
                                  static_cast<unsigned>(left), static_cast<long long>(size)));
  }
  // Sizes are not rounded up, so only the first piece is sure of the block's alignment.
  char* p = us.arena.data() + us.used;
  // The piece starts as an empty string, but its other bytes keep older contents. A zero-size
  // piece may lie at the very end of the block, where there is no byte to write.
  if (size > 0) *p = '\0';
  us.used += size;
  return p;
}

// The addresses are compared as integers because p may lie outside the arena: below it everything
// is released, beyond it the arena counts as full. A pointer 40 bytes in leaves used at 40.
void release_to(char* p) {
  const auto base = reinterpret_cast<std::uintptr_t>(us.arena.data());
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  us.used = at < base ? 0 : std::min<std::uintptr_t>(at - base, kArenaBytes);
}

void reset_arena() { us.used = 0; }

char* arena_base() { return us.arena.data(); }

void* alloc_or_die(std::size_t size) {
  // malloc(0) may return null, which would look like a failure, so at least one byte is asked for.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  const auto free_bytes = std::clamp<std::int64_t>(pc::free_memory_bytes(), 0, 0xFFFF);
  memory_failure(format_message("\a\r\nMemory allocation error.\r\nmalloc()=%u, size=%d\n",
                                static_cast<unsigned>(free_bytes),
                                static_cast<long long>(size)));
}

// Takes the pointer by reference, so the caller's own copy becomes null and a second call frees
// nothing.
void free_and_clear(void*& p) {
  if (p) std::free(p);
  p = nullptr;
}

void set_emergency_save(EmergencySave fn) { us.emergency_save = fn; }

void memory_failure(std::string_view message) {
  // The save itself may run out of memory: it runs once.
  if (EmergencySave save = us.emergency_save) {
    // Cleared before the call, so a failure inside save() finds no hook and goes straight to the
    // exit.
    us.emergency_save = nullptr;
    save();
  }
  sess::exit_with_message(8, message);
}

const char* file_name_with_form_ext(std::string_view base) {
  us.form_name = std::string{base} + "." + std::string{sess::form_code()};
  return us.form_name.c_str();
}

std::int64_t disk_free(char drive_letter) {
  // Letters must already be upper case: 'c' gives -1.
  if (drive_letter < 'A' || drive_letter > 'Z') return -1;
  return pc::dos_disk_free(drive_letter);
}

// For both functions a 1 can also mean that a remote file is in use elsewhere and was left as it
// was.
int unhide_file(std::string_view dos_path) { return set_hidden(dos_path, false); }
int hide_file(std::string_view dos_path) { return set_hidden(dos_path, true); }
