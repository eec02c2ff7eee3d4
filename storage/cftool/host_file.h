// Host files as the bottom layer, for the tools at the platform's edge that
// take host paths on their command line (cftool, the benchmark).
#pragma once
#include <cstdio>
#include <string>

#include "storage/file_ops.h"

namespace storage::host {

inline void* open(std::string_view name, const char* mode, const FileOps*) {
  return std::fopen(std::string(name).c_str(), mode);
}
inline int close(void* f) { return std::fclose(static_cast<std::FILE*>(f)) == 0 ? 0 : -1; }
// The unlocked forms keep a byte to a buffer step and a block to a copy
// (these tools are single-threaded).
inline int getByte(void* f) { return getc_unlocked(static_cast<std::FILE*>(f)); }
inline int putByte(int c, void* f) { return putc_unlocked(c, static_cast<std::FILE*>(f)); }
inline int eof(void* f) { return std::feof(static_cast<std::FILE*>(f)); }
inline int error(void* f) { return std::ferror(static_cast<std::FILE*>(f)); }
inline std::size_t read(void* buffer, std::size_t n, void* f) {
  return fread_unlocked(buffer, 1, n, static_cast<std::FILE*>(f));
}
inline std::size_t write(const void* buffer, std::size_t n, void* f) {
  return fwrite_unlocked(buffer, 1, n, static_cast<std::FILE*>(f));
}

inline constexpr FileOps kFileOps{open, close, getByte, putByte, eof, error, nullptr, read, write};

}  // namespace storage::host
