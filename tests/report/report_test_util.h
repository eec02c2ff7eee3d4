// Test helpers for the report file: a scratch data drive, the form's values,
// and a small stand-alone reader and builder of report files that shares no
// code with the writer under test.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rtest {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr int kRecords = 1372;

// ---- files ----
Bytes read_bytes(const fs::path& p);
void write_bytes(const fs::path& p, const Bytes& b);

// ---- the stand-alone reader ----
struct Parsed {
  std::array<std::uint8_t, 128> header{};
  bool marker = false;                // byte 128 is 0x1A
  std::vector<std::string> values;    // every NUL-terminated value after the marker
  bool ends_on_nul = false;           // no bytes after the last NUL
  std::uint8_t checksum = 0;          // computed over the value bytes, stored form
  int ff_bytes = 0;                   // bytes 0xFF among the values
};
std::optional<Parsed> parse(const Bytes& file);
std::uint16_t word_at(const Parsed& p, int offset);

// ---- the builder ----
struct Build {
  std::string tag = std::string("1073:", 5);
  std::uint8_t version = 5;
  std::vector<std::string> values;
  std::optional<std::uint8_t> checksum;  // nullopt: the right one
  std::array<std::uint8_t, 128> header{};  // the rest of the header; tag, version, checksum set over it
};
Bytes build(const Build& b);
std::uint8_t checksum_of(const std::vector<std::string>& values);

// ---- the form's values ----
// A distinct text per ordinal, fitted to the record's length.
std::string pattern_value(int ordinal);
void fill_pattern();
std::vector<std::string> memory_values();
void set_memory_values(const std::vector<std::string>& values);

}  // namespace rtest
