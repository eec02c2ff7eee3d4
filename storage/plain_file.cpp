// The platform's buffered streams as the layer under a coder or a run-length
// stream. Mode letters that only mean something to the layer above (the
// run-length 'a' for hexadecimal counts) are not passed to the file.
#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "storage/file_ops.h"

namespace storage {
namespace {

std::string fileMode(const char* mode) {
  std::string m(1, mode[0]);
  for (const char* p = mode + 1; *p; ++p)
    if (*p == 'b' || *p == '+') m += *p;
  return m;
}

void* openOp(std::string_view name, const char* mode, const FileOps*) {
  if (!mode || !*mode) return nullptr;
  return pc::dos_fopen(name, fileMode(mode).c_str());
}
int closeOp(void* f) { return std::fclose(static_cast<std::FILE*>(f)) == 0 ? 0 : -1; }
int getcOp(void* f) { return std::fgetc(static_cast<std::FILE*>(f)); }
int putcOp(int c, void* f) { return std::fputc(c, static_cast<std::FILE*>(f)); }
int eofOp(void* f) { return std::feof(static_cast<std::FILE*>(f)); }
int errorOp(void* f) { return std::ferror(static_cast<std::FILE*>(f)); }
std::size_t readOp(void* buffer, std::size_t n, void* f) { return std::fread(buffer, 1, n, static_cast<std::FILE*>(f)); }
std::size_t writeOp(const void* buffer, std::size_t n, void* f) {
  return std::fwrite(buffer, 1, n, static_cast<std::FILE*>(f));
}

constexpr FileOps kPlainFileOps{openOp, closeOp, getcOp, putcOp, eofOp, errorOp, nullptr, readOp, writeOp};

}  // namespace

const FileOps& plainFileOps() { return kPlainFileOps; }

}  // namespace storage
