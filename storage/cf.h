// Compressed file container: a run-length stream with its header, LZW coded
// into the file. The sketch file is one; the form program only reads them.
#pragma once
#include <cstddef>
#include <string_view>

#include "storage/file_ops.h"
#include "storage/rle.h"

namespace storage {

constexpr int kCfFiles = 3;

// The container's calls on the stream it owns: the run-length layer's.
struct StreamOps {
  RleStream* (*open)(std::string_view name, const char* mode, const FileOps& below);
  int (*close)(RleStream* s);
  int (*getc)(RleStream* s);
  int (*putc)(int c, RleStream* s);
  std::size_t (*read)(void* buffer, std::size_t size, std::size_t count, RleStream* s);
  std::size_t (*write)(const void* buffer, std::size_t size, std::size_t count, RleStream* s);
  int (*eof)(RleStream* s);
  int (*error)(RleStream* s);
};

struct CfFile;

void cfInit();
// Mode as for the coder ("rb", "wb"). The file opens through plainFileOps(),
// or through the given operations, which must outlive the container.
CfFile* cfOpen(std::string_view name, const char* mode);
CfFile* cfOpen(std::string_view name, const char* mode, const FileOps& file);
int cfClose(CfFile* f);
int cfGetc(CfFile* f);
int cfPutc(int c, CfFile* f);
std::size_t cfRead(void* buffer, std::size_t size, std::size_t count, CfFile* f);
std::size_t cfWrite(const void* buffer, std::size_t size, std::size_t count, CfFile* f);
int cfEof(CfFile* f);
int cfError(CfFile* f);
void cfTerm();

}  // namespace storage
