// File helpers of the addendum and library files: streams that close
// themselves, and the safe replacement of a whole file (written beside it
// under a temporary name, flushed to disk, then renamed over it), so a
// failure at any point leaves the old file whole.
#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace addendum {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The path with its last character replaced ("SMITH.C7A" -> "SMITH.C7#").
std::string with_last_char(std::string_view path, char last);

// Writes `path` anew through `write` (false: failed). The new file gets the
// attributes the old one had (the hidden mark of a claimed library). False,
// with the old file untouched, on any failure.
using FileWriter = std::function<bool(std::FILE*)>;
bool replace_file(std::string_view path, char temp_last, const FileWriter& write);

// Copies a file (to a temporary name, then renamed into place).
bool copy_file(std::string_view from, std::string_view to);

// Copies `n` bytes (or to the end when n < 0) from one stream to another
// through a 4096-byte block buffer; false on a short write or a read error.
bool copy_bytes(std::FILE* from, std::FILE* to, long n);

bool put_bytes(std::FILE* f, const void* data, std::size_t n);
bool put_word(std::FILE* f, int value);  // 16 bits, little-endian

}  // namespace addendum
