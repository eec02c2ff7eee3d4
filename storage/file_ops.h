// The byte-stream interface every layer of the compressed storage sits on:
// the six calls a stream needs from the layer below it. A layer that is
// itself stacked on another names that layer's table in `below`.
#pragma once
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
};

// The platform's buffered file streams, opened through the DOS path map.
const FileOps& plainFileOps();

}  // namespace storage
