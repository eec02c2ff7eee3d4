/*
 * Replaces whole files without exposing a half-written one: the caller's writer fills a temporary
 * file beside the target, which is flushed, closed and renamed over it. Byte and word writers
 * serve such callbacks, and copying a file is the same replacement with a block copy as its
 * writer. Failures come back as false.
 */
#include "addendum/docfile_io.h"

#include <array>

#include "platform/dos.h"

namespace addendum {

namespace {
constexpr std::size_t kBlockBytes = 4096;
constexpr char kCopyTempLast = '~';
constexpr std::uint8_t kKeptAttributes = pc::kAttrHidden;
}  // namespace

std::string with_last_char(std::string_view path, char last) {
  std::string out{path};
  if (out.empty()) return out;
  out.back() = last;
  return out;
}

bool put_bytes(std::FILE* f, const void* data, std::size_t n) { return n == 0 || std::fwrite(data, 1, n, f) == n; }

bool put_word(std::FILE* f, int value) {
  const unsigned char b[2] = {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF)};
  return put_bytes(f, b, 2);
}

// With n above zero, reaching the end of the source early is a failure; with n below zero it is
// the normal way out, unless the stream reports a read error.
bool copy_bytes(std::FILE* from, std::FILE* to, long n) {
  std::array<char, kBlockBytes> buf{};
  while (n != 0) {
    const std::size_t want = n < 0 ? buf.size() : std::min(buf.size(), static_cast<std::size_t>(n));
    const std::size_t got = std::fread(buf.data(), 1, want, from);
    if (!put_bytes(to, buf.data(), got)) return false;
    if (n > 0) n -= static_cast<long>(got);
    if (got < want) return n < 0 && !std::ferror(from);
  }
  return true;
}

// A path that is empty or already ends in temp_last is refused, since the temporary name would
// then be the target itself.
bool replace_file(std::string_view path, char temp_last, const FileWriter& write) {
  const std::string temp = with_last_char(path, temp_last);
  if (temp.empty() || temp == path) return false;
  std::FILE* raw = pc::dos_fopen(temp, "wb");
  if (raw == nullptr) return false;
  bool ok = write(raw);
  ok = ok && std::fflush(raw) == 0 && pc::dos_flush_file(raw);
  ok = (std::fclose(raw) == 0) && ok;
  // The attributes go onto the temporary file before the rename, so the new file is already hidden
  // when it takes the old name.
  if (ok) {
    const int attr = pc::dos_exists(path) ? pc::dos_get_attributes(path) : -1;
    if (attr > 0 && (attr & kKeptAttributes) != 0)
      pc::dos_set_attributes(temp, static_cast<std::uint8_t>(attr & kKeptAttributes));
    ok = pc::dos_rename(temp, path) == 0;
  }
  if (!ok) pc::dos_remove(temp);
  return ok;
}

bool copy_file(std::string_view from, std::string_view to) {
  File in{pc::dos_fopen(from, "rb")};
  if (!in) return false;
  return replace_file(to, kCopyTempLast, [&](std::FILE* out) { return copy_bytes(in.get(), out, -1); });
}

}  // namespace addendum
