// The launcher's shared block as the PSP words would show it. DUNSK_BLOCK
// names a file of 2048 bytes that every module maps MAP_SHARED, so what a
// module writes there is what the launcher reads after it exits.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/host.h"
#include "platform/process.h"

namespace pc {
namespace {

// Any non-zero segment will do: the block is reached through shared_block().
constexpr std::uint16_t kBlockSegment = 0x9000;
constexpr std::uint16_t kBadOffset = 0xFFFF;

// Invariant: bytes is null or the mapping of the file at path. No reset: the
// mapping is shared with the launcher and the other programs of the session.
struct BlockState {
  std::string path;
  std::uint8_t* bytes = nullptr;
};
BlockState block;

// Maps the block file once per path. A mapping is never undone: spans handed
// out stay valid for the life of the process even if the variable changes.
std::uint8_t* mapped_block() {
  std::string path = get_env("DUNSK_BLOCK").value_or(std::string{});
  if (path.empty()) return nullptr;
  if (block.bytes && path == block.path) return block.bytes;
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* p = MAP_FAILED;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kBlockBytes)
    p = mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) return nullptr;
  block.path = path;
  block.bytes = static_cast<std::uint8_t*>(p);
  return block.bytes;
}

}  // namespace

std::uint16_t psp_block_segment() { return mapped_block() ? kBlockSegment : 0; }

// Unset or empty is 0; text that is not a 16-bit number is an offset that
// can never be valid, so the handshake refuses it.
std::uint16_t psp_block_offset() {
  std::string v = get_env("DUNSK_BLOCK_OFFSET").value_or(std::string{});
  if (v.empty()) return 0;
  char* end = nullptr;
  errno = 0;
  unsigned long n = std::strtoul(v.c_str(), &end, 0);
  if (errno != 0 || end == v.c_str() || *end != '\0' || v[0] == '-' || n > 0xFFFF) return kBadOffset;
  return static_cast<std::uint16_t>(n);
}

std::span<std::uint8_t> shared_block() {
  std::uint8_t* p = mapped_block();
  if (!p) return {};
  return {p, static_cast<std::size_t>(kBlockBytes)};
}

}  // namespace pc
