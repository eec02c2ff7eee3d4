/*
 * Hands out scratch memory from one fixed block by advancing an offset, and takes it back in stack
 * order: release_to() lowers the offset to a given pointer, so whatever was handed out after it
 * goes too. Heap allocation shares only the failure path, which runs the installed save and then
 * ends the program with exit code 8.
 */
#include "toolkit/arena.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "session/session.h"

namespace {

// Invariant: used <= kArenaBytes; the arena's bytes below `used` are handed
// out. reset_arena() hands all back; the emergency save stays installed.
struct ArenaState {
  // Only the start of the block is aligned: get_buf() does not round sizes, so after get_buf(3)
  // the next pointer is at offset 3.
  alignas(std::max_align_t) std::array<char, kArenaBytes> arena{};
  std::size_t used = 0;
  EmergencySave emergency_save = nullptr;
};
ArenaState as;

std::string format_message(const char* format, unsigned left, long long size) {
  std::array<char, 160> buf{};
  std::snprintf(buf.data(), buf.size(), format, left, static_cast<int>(size));
  return buf.data();
}

}  // namespace

char* get_buf(std::size_t size) {
  const std::size_t left = kArenaBytes - as.used;
  if (size > left) {
    memory_failure(format_message("\a\r\nBuffer allocation error.\r\nget_buf()=%u, size=%d\n",
                                  static_cast<unsigned>(left), static_cast<long long>(size)));
  }
  char* p = as.arena.data() + as.used;
  // With size 0 and a full arena, p is one past the end, so nothing may be written.
  if (size > 0) *p = '\0';
  as.used += size;
  return p;
}

void release_to(char* p) {
  const auto base = reinterpret_cast<std::uintptr_t>(as.arena.data());
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  // A pointer below the block empties the arena; one 300 bytes in leaves used at 300.
  as.used = at < base ? 0 : std::min<std::uintptr_t>(at - base, kArenaBytes);
}

void reset_arena() { as.used = 0; }

char* arena_base() { return as.arena.data(); }

void* alloc_or_die(std::size_t size) {
  // malloc(0) may return null without having failed, so one byte is requested instead.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  const auto free_bytes = std::clamp<std::int64_t>(pc::free_memory_bytes(), 0, 0xFFFF);
  memory_failure(format_message("\a\r\nMemory allocation error.\r\nmalloc()=%u, size=%d\n",
                                static_cast<unsigned>(free_bytes),
                                static_cast<long long>(size)));
}

void free_and_clear(void*& p) {
  if (p) std::free(p);
  p = nullptr;
}

void set_emergency_save(EmergencySave fn) { as.emergency_save = fn; }

void memory_failure(std::string_view message) {
  // The save itself may run out of memory: it runs once.
  if (EmergencySave save = as.emergency_save) {
    as.emergency_save = nullptr;
    save();
  }
  sess::exit_with_message(8, message);
}
