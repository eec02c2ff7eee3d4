/*
 * Writes a block to a layer, counting the bytes taken before any failure.
 */
#include "storage/file_ops.h"

namespace storage {

std::size_t writeBytes(const FileOps& ops, void* f, const unsigned char* bytes, std::size_t n) {
  if (ops.write) return ops.write(bytes, n, f);
  std::size_t i = 0;
  while (i < n && ops.putc(bytes[i], f) >= 0) ++i;
  return i;
}

}  // namespace storage
