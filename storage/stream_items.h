// Line and item transfers shared by the byte streams of the compressed
// storage: all of them move one byte at a time through the stream's own call.
#pragma once
#include <cstddef>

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

// Whole items read; a read stops at the first byte that fails.
template <class GetByte>
std::size_t readItems(void* buffer, std::size_t size, std::size_t count, GetByte getByte) {
  if (!buffer || size == 0) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t items = 0;
  for (; items < count; ++items)
    for (std::size_t i = 0; i < size; ++i) {
      const int c = getByte();
      if (c < 0) return items;
      *out++ = static_cast<unsigned char>(c);
    }
  return items;
}

// Whole items written; a write stops at the first byte that fails.
template <class PutByte>
std::size_t writeItems(const void* buffer, std::size_t size, std::size_t count, PutByte putByte) {
  if (!buffer || size == 0) return 0;
  const auto* in = static_cast<const unsigned char*>(buffer);
  std::size_t items = 0;
  for (; items < count; ++items)
    for (std::size_t i = 0; i < size; ++i)
      if (putByte(*in++) < 0) return items;
  return items;
}

// The bytes of a NUL-terminated text until the first failure: 0 or -1.
template <class PutByte>
int putText(const char* text, PutByte putByte) {
  if (!text) return -1;
  for (; *text; ++text)
    if (putByte(static_cast<unsigned char>(*text)) < 0) return -1;
  return 0;
}

}  // namespace storage
