// Run-length stream: a five-character header ("10ffT"), then bytes that stand
// for themselves, or the escape byte with a count and the byte it repeats.
// It sits on any byte stream given by its operations: the LZW coder inside a
// container, or a plain file.
#pragma once
#include <cstddef>
#include <string_view>

#include "storage/file_ops.h"

namespace storage {

constexpr int kRleStreams = 20;
constexpr int kRleVersion = 0x10;     // highest format version read
constexpr int kRleEscape = 0xFF;      // escape byte written

struct RleStream;

void rleInit();
// Mode: 'r', 'w' or 'a'; then optionally 'a' (hexadecimal counts) or 'b'
// (binary counts); then optionally '+'. Append and update give no writes.
RleStream* rleOpen(std::string_view name, const char* mode, const FileOps& below);
int rleClose(RleStream* s);
int rleGetc(RleStream* s);
int rlePutc(int c, RleStream* s);
char* rleGets(char* buffer, int size, RleStream* s);
int rlePuts(const char* text, RleStream* s);
std::size_t rleRead(void* buffer, std::size_t size, std::size_t count, RleStream* s);
std::size_t rleWrite(const void* buffer, std::size_t size, std::size_t count, RleStream* s);
int rleEof(RleStream* s);
int rleError(RleStream* s);
int rleFlush(RleStream* s);
int rleCloseAll();  // streams closed, or -1 when any failed
int rleFlushAll();  // streams flushed, or -1 when any failed

}  // namespace storage
