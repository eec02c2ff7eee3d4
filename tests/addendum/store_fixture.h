// A scratch drive for the addendum store and document file tests: drive D:
// in a fresh folder, with the report data, defaults, addendum and document
// locations in folders of their own, the form code "C73", and a few helpers
// that write and read raw bytes and build sections line by line.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "addendum/store.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace store_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline Bytes read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
inline void write_bytes(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
inline void append(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// One addendum file record.
inline void record(Bytes& b, std::string_view text, std::uint8_t flags = 0, int prev = 0, int next = -1,
                   std::uint8_t reserved = 0) {
  b.push_back(static_cast<std::uint8_t>(text.size() + 7));
  b.push_back(static_cast<std::uint8_t>(prev & 0xFF));
  b.push_back(static_cast<std::uint8_t>((prev >> 8) & 0xFF));
  b.push_back(static_cast<std::uint8_t>(next & 0xFF));
  b.push_back(static_cast<std::uint8_t>((next >> 8) & 0xFF));
  append(b, text);
  b.push_back(0);
  b.push_back(flags);
  b.push_back(reserved);
}
inline void end_record(Bytes& b) { b.insert(b.end(), {7, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}); }

// Lines of a section as one file's worth of records (the last one ends it).
struct Text {
  std::string text;
  std::uint8_t flags = 0;
};
inline void section(Bytes& b, const std::vector<Text>& lines) {
  if (lines.empty()) {
    end_record(b);
    return;
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    record(b, lines[i].text, lines[i].flags, static_cast<int>(i) - 1, i + 1 == lines.size() ? -1 : static_cast<int>(i) + 1);
}

// The lines of a section in memory.
inline std::vector<std::string> texts(int s) {
  std::vector<std::string> out;
  for (int i = addendum::section_head(s); i != -1; i = addendum::line(i).next) out.emplace_back(addendum::line(i).text);
  return out;
}
inline std::vector<int> flags(int s) {
  std::vector<int> out;
  for (int i = addendum::section_head(s); i != -1; i = addendum::line(i).next) out.push_back(addendum::line(i).flags);
  return out;
}
// Builds a section from lines (after releasing what it held).
inline void fill(int s, const std::vector<Text>& lines) {
  addendum::release_section(s);
  for (const Text& t : lines) {
    const int i = addendum::allocate_line();
    ASSERT_NE(i, -1);
    addendum::set_line_text(i, t.text);
    addendum::line(i).flags = t.flags;
    addendum::link_after(s, addendum::last_line(s), i);
  }
}

inline void set_location(int offset, const char* drive, const char* dir) {
  std::uint8_t* s = sess::session();
  std::memset(s + offset, 0, sess::kLocationBytes);
  std::memcpy(s + offset, drive, std::strlen(drive));
  std::memcpy(s + offset + 3, dir, std::strlen(dir));
}

inline void push(std::vector<Key> keys) {
  keys.push_back(0);
  push_keys(keys.data());
}

inline std::string row_text(int row, int col, int n) {
  std::string s;
  for (int c = col; c < col + n; ++c) s += static_cast<char>(cell_char(row, c));
  return s;
}

class StoreFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/addstore_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    for (const char* d : {"DATA", "DEFS", "ADD", "DOCS"}) fs::create_directory(root / d);
    setenv("DUNSK_DRIVE_D", root.c_str(), 1);
    std::uint8_t* s = sess::session();
    std::memcpy(s + sess::kFormCode, "C73", 4);
    for (int i = 0; i < 16; ++i) s[sess::kColours + i] = static_cast<std::uint8_t>(0x10 + i);
    s[sess::kUpperCase] = 0;
    s[sess::kImportAddendumYes] = 0;
    set_location(sess::DATPATH, "D:", "\\DATA\\");
    set_location(sess::DEFPATH, "D:", "\\DEFS\\");
    set_location(sess::ADDPATH, "D:", "\\ADD\\");
    set_location(sess::DOCPATH, "D:", "\\DOCS\\");
    clear_pushed();
    addendum::reset_store();
    addendum::set_addendum_report("SMITH.C73");
  }
  void TearDown() override {
    clear_pushed();
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root);
  }

  fs::path host(const std::string& dir, const std::string& name) const { return root / dir / name; }
  fs::path addendum_file() const { return host("ADD", "SMITH.C7A"); }
  fs::path defaults_file() const { return host("DEFS", "DEFAULTS.C7A"); }

  // A version-3 file of 13 sections, each given by its lines.
  static Bytes file_of(const std::vector<std::vector<Text>>& sections, std::uint8_t version = 3) {
    Bytes b{version};
    for (const auto& s : sections) section(b, s);
    return b;
  }
  static std::vector<std::vector<Text>> empty_sections(int n = 13) { return std::vector<std::vector<Text>>(static_cast<std::size_t>(n)); }

  fs::path root;
};

}  // namespace store_test
