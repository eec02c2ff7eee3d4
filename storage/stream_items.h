// Line reads shared by the byte streams of the compressed storage: they
// move one byte at a time through the stream's own call.
#pragma once

namespace storage {

// Up to size - 1 bytes or through a newline, then a NUL; null when the
// first read fails.
template <class GetByte>
char* getLine(char* buffer, int size, GetByte getByte) {
  if (!buffer || size <= 0) return nullptr;
  int n = 0;
  while (n < size - 1) {
    const int c = getByte();
    if (c < 0) {
      if (n == 0) return nullptr;
      break;
    }
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return buffer;
}

}  // namespace storage
