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
// One byte at a time is the coder's whole traffic: the unlocked forms keep
// it to a buffer step (these tools are single-threaded).
inline int getByte(void* f) { return getc_unlocked(static_cast<std::FILE*>(f)); }
inline int putByte(int c, void* f) { return putc_unlocked(c, static_cast<std::FILE*>(f)); }
inline int eof(void* f) { return std::feof(static_cast<std::FILE*>(f)); }
inline int error(void* f) { return std::ferror(static_cast<std::FILE*>(f)); }

inline constexpr FileOps kFileOps{open, close, getByte, putByte, eof, error, nullptr};

}  // namespace storage::host
