// The byte-stream interface every layer of the compressed storage sits on:
// the six calls a stream needs from the layer below it. A layer that is
// itself stacked on another names that layer's table in `below`.
#pragma once
#include <cstddef>
#include <string_view>

namespace storage {

struct FileOps {
  void* (*open)(std::string_view name, const char* mode, const FileOps* below);
  int (*close)(void* f);          // 0 or -1
  int (*getc)(void* f);           // 0..255 or -1
  int (*putc)(int c, void* f);    // c or -1
  int (*eof)(void* f);            // nonzero at end of input
  int (*error)(void* f);          // nonzero after a failure
  const FileOps* below = nullptr;
  // Span calls, so that a layer above moves blocks instead of single bytes;
  // null where a layer has none. read and write return the bytes moved,
  // fewer only at the end of the input or on a failure, exactly as the same
  // bytes through getc or putc would have stopped.
  std::size_t (*read)(void* buffer, std::size_t n, void* f) = nullptr;
  std::size_t (*write)(const void* buffer, std::size_t n, void* f) = nullptr;
  // The bytes the stream has ready without taking anything more from below
  // than getc would; none (n = 0) only when getc would give -1. They stay
  // there until consume takes some of them.
  const unsigned char* (*peek)(void* f, std::size_t* n) = nullptr;
  void (*consume)(void* f, std::size_t n) = nullptr;
};

// The platform's buffered file streams, opened through the DOS path map.
const FileOps& plainFileOps();

// n bytes through the stream's span call, or byte by byte where it has none.
std::size_t writeBytes(const FileOps& ops, void* f, const unsigned char* bytes, std::size_t n);

}  // namespace storage
