/*
 * Reads and writes raw report files for the tests and fills or collects the form's values in
 * memory. build() turns a description into file bytes and parse() takes such bytes apart, both
 * using the same long-hand checksum step. The value helpers go through the record table and expect
 * its storage to be allocated already.
 */
#include "tests/report/report_test_util.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "form/fields.h"

namespace rtest {

// A file that cannot be opened yields an empty result, the same as an empty file.
Bytes read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

namespace {
// The checksum as the file format defines it, written out long-hand: each
// value byte as a signed char, its remainder by 8 (C truncation), summed
// modulo 256; the stored byte is that sum modulo 255.
std::uint8_t add(std::uint8_t sum, std::uint8_t byte) {
  // For 0xE9 this gives -23, the remainder is -7, and a sum of 0 becomes 249. Adding 256 keeps the
  // total from going negative.
  int v = byte >= 128 ? byte - 256 : byte;
  int r = v % 8;
  return static_cast<std::uint8_t>((sum + r + 256) % 256);
}
}  // namespace

std::optional<Parsed> parse(const Bytes& file) {
  // 128 header bytes plus the marker are the least that can be taken apart. Tag, version and
  // marker value are left for the caller to judge.
  if (file.size() < 129) return std::nullopt;
  Parsed p;
  std::copy(file.begin(), file.begin() + 128, p.header.begin());
  p.marker = file[128] == 0x1A;
  std::uint8_t sum = 0;
  std::string cur;
  bool open = false;
  for (std::size_t i = 129; i < file.size(); ++i) {
    const std::uint8_t b = file[i];
    if (b == 0xFF) ++p.ff_bytes;
    // The NUL goes through the sum as well but adds 0.
    sum = add(sum, b);
    if (b == 0) {
      p.values.push_back(cur);
      cur.clear();
      open = false;
    } else {
      cur += static_cast<char>(b);
      open = true;
    }
  }
  // Text after the last NUL is not added to the values; it shows only here and in the checksum.
  p.ends_on_nul = !open;
  p.checksum = static_cast<std::uint8_t>(sum % 255);
  return p;
}

std::uint16_t word_at(const Parsed& p, int offset) {
  return static_cast<std::uint16_t>(p.header[static_cast<std::size_t>(offset)] |
                                    p.header[static_cast<std::size_t>(offset) + 1] << 8);
}

std::uint8_t checksum_of(const std::vector<std::string>& values) {
  std::uint8_t sum = 0;
  for (const std::string& v : values) {
    for (char c : v) sum = add(sum, static_cast<std::uint8_t>(c));
    sum = add(sum, 0);
  }
  return static_cast<std::uint8_t>(sum % 255);
}

Bytes build(const Build& b) {
  Bytes out(b.header.begin(), b.header.end());
  // Clears six bytes first, so a 5-character tag ends in a NUL.
  std::fill(out.begin(), out.begin() + 6, 0);
  std::memcpy(out.data(), b.tag.data(), std::min<std::size_t>(b.tag.size(), 6));
  out[6] = b.version;
  out[127] = b.checksum ? *b.checksum : checksum_of(b.values);
  out.push_back(0x1A);
  for (const std::string& v : b.values) {
    out.insert(out.end(), v.begin(), v.end());
    out.push_back(0);
  }
  return out;
}

std::string pattern_value(int ordinal) {
  const FieldRecord& r = record_at(ordinal);
  // Ordinal 8 gives "v8 i" and ordinal 22 an empty text, before the cut to the field's length.
  std::string v = "v" + std::to_string(ordinal) + " " + std::string(static_cast<std::size_t>(ordinal % 7), 'a' + ordinal % 26);
  if (ordinal % 11 == 0) v.clear();  // some empty values too
  return v.substr(0, static_cast<std::size_t>(std::max<int>(r.length, 0)));
}

void fill_pattern() {
  for (int k = 0; k < kRecords; ++k) std::strcpy(record_at(k).value, pattern_value(k).c_str());
}

std::vector<std::string> memory_values() {
  std::vector<std::string> v;
  for (int k = 0; k < kRecords; ++k) v.emplace_back(record_at(k).value);
  return v;
}

void set_memory_values(const std::vector<std::string>& values) {
  for (int k = 0; k < kRecords; ++k) {
    FieldRecord& r = record_at(k);
    // Cut to the field's length so that the strcpy stays within the record.
    const std::string v = values[static_cast<std::size_t>(k)].substr(0, static_cast<std::size_t>(std::max<int>(r.length, 0)));
    std::strcpy(r.value, v.c_str());
  }
}

}  // namespace rtest
