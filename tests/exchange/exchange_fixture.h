// A drive E: in a temporary folder with the report locations of a small
// installation, the form's value buffers, and helpers to make the files the
// exchange reads: reports, sketch containers and exchange files.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "form/fields.h"
#include "form/page_draw.h"
#include "report/report_file.h"
#include "rules/context.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace extest {

namespace fs = std::filesystem;

// Clears the full kLocationBytes first, so a longer path set earlier leaves no tail. The directory
// starts at offset + 3, so a two-character drive such as "E:" keeps a zero byte behind it.
inline void set_location(int offset, const char* drive, const char* dir) {
  std::uint8_t* s = sess::session();
  std::memset(s + offset, 0, sess::kLocationBytes);
  std::memcpy(s + offset, drive, std::strlen(drive));
  std::memcpy(s + offset + 3, dir, std::strlen(dir));
}

// A null file leaves the entry's file name empty, because the 34 bytes are zeroed either way.
inline void set_entry(int entry, const char* drive, const char* dir, const char* file) {
  set_location(entry, drive, dir);
  std::uint8_t* s = sess::session();
  std::memset(s + entry + sess::kEntryFile, 0, 34);
  if (file) std::memcpy(s + entry + sess::kEntryFile, file, std::strlen(file));
}

// The code must exist on the form: EXPECT_TRUE reports a failed look-up but does not stop, and the
// record is dereferenced next.
inline FieldRecord& rec(const std::string& code) {
  FieldRef r = find_field(code);
  EXPECT_TRUE(r) << code;
  return *r.record;
}
inline void put(const std::string& code, const std::string& text) {
  FieldRecord& f = rec(code);
  // Cuts longer text to the field's length and pads shorter text with zeros. The terminator goes
  // to value[length], so "ABCDEFG" in a field of 5 becomes "ABCDE".
  std::strncpy(f.value, text.c_str(), static_cast<std::size_t>(f.length));
  f.value[f.length] = 0;
}
inline std::string get(const std::string& code) { return rec(code).value; }
inline std::string n1(int index) { return page_entry(find_page('N', 1)).fields[index].value; }

inline std::string row_text(int row, int col, int n) {
  std::string s;
  for (int c = col; c < col + n; ++c) s += static_cast<char>(cell_char(row, c));
  return s;
}

// Keys for the pushed-key stack, in the order they are read.
inline void keys(std::vector<Key> k) {
  // push_keys gets a bare pointer without a count, so a zero key marks the end of the list.
  k.push_back(0);
  push_keys(k.data());
}
// A given tail replaces the default Enter, so it must bring its own Enter where the entry needs
// one.
inline std::vector<Key> typed(std::string_view text, std::vector<Key> tail = {key::Enter}) {
  std::vector<Key> k(text.begin(), text.end());
  k.insert(k.end(), tail.begin(), tail.end());
  return k;
}

// A sketch record of 90 bytes.
struct SketchLine {
  std::int16_t type = 3;
  std::int32_t first = 0, second = 0;  // hundredths
  // sketch_bytes starts at index 1, so a value put in index 0 is not written.
  std::array<std::int32_t, 11> shares{};  // index 1..10
  std::int16_t triangle = 0;
};

inline void put16(std::vector<std::uint8_t>& b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
inline void put32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
  // Shifting the unsigned copy gives the two's complement bytes of a negative value, low byte
  // first: -2 becomes FE FF FF FF.
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}

// The decoded sketch: header, area table (letters and print controls), 128
// bytes, records.
inline std::vector<std::uint8_t> sketch_bytes(const std::string& letters, const std::vector<int>& controls,
                                              const std::vector<SketchLine>& lines) {
  // 4 header bytes, 11 table entries of 37 bytes and 128 bytes more: 4 + 407 + 128 = 539, where
  // the first record starts.
  std::vector<std::uint8_t> b(539, 0);
  // Letters past the eleventh are dropped, and a letter without a control keeps 0. The second
  // entry has its letter at byte 41 and its control at 68.
  for (std::size_t e = 0; e < letters.size() && e < 11; ++e) {
    b[4 + e * 37] = static_cast<std::uint8_t>(letters[e]);
    if (e < controls.size()) put16(b, 4 + e * 37 + 27, controls[e]);
  }
  for (const SketchLine& l : lines) {
    // The old size is the new record's start; it is an index, so it stays valid when resize moves
    // the buffer.
    std::size_t at = b.size();
    b.resize(at + 90, 0);
    put16(b, at, l.type);
    put32(b, at + 26, l.first);
    put32(b, at + 30, l.second);
    for (std::size_t j = 1; j <= 10; ++j) put32(b, at + 34 + 4 * j, l.shares[j]);
    put16(b, at + 82, l.triangle);
  }
  return b;
}

// Session block, form values, editor state and pushed keys are shared by the whole process, so
// SetUp puts them back to a known state for each test. A derived SetUp must call this one first
// and change locations afterwards.
class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it has to be writable.
    char tmpl[] = "/tmp/exchange_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    for (const char* d : {"DATA", "DEFAULTS", "PICTURES", "SKETCH", "VRTX", "WORK", "ADD"}) fs::create_directories(root / d);
    setenv("DUNSK_DRIVE_E", root.c_str(), 1);
    // A value inherited from the shell would otherwise reach the tests.
    unsetenv("VRTX3");
    std::uint8_t* s = sess::session();
    std::memcpy(s + sess::kFormCode, "C73", 4);
    for (int i = 0; i < 16; ++i) s[sess::kColours + i] = static_cast<std::uint8_t>(0x20 + i);
    std::memset(s + sess::kZeroTexts, 0, 2 * sess::kZeroTextBytes);
    std::strcpy(reinterpret_cast<char*>(s + sess::kZeroTexts), "0");
    s[sess::kUpperCase] = 0;
    set_location(sess::MASPATH, "E:", "\\");
    set_location(sess::DATPATH, "E:", "\\DATA\\");
    set_location(sess::DEFPATH, "E:", "\\DEFAULTS\\");
    set_location(sess::PIMPATH, "E:", "\\PICTURES\\");
    set_location(sess::ADDPATH, "E:", "\\ADD\\");
    set_entry(sess::kSketchEntry, "E:", "\\SKETCH\\", nullptr);
    set_entry(sess::kFormEntry, "E:", "\\", "EDFORM.EXE");
    // Buffers of an earlier test are freed before new ones are allocated.
    if (values_allocated()) free_values();
    allocate_values();
    clear_values();
    clear_screen(11);
    clear_pushed();
    auto& ed = rules::editor();
    ed = {};
    ed.draw = true;
    set_report_name("SMITH");
  }
  void TearDown() override {
    clear_pushed();
    // SetUp does not reset the grid slot, so a test that sets it relies on this line.
    set_grid_slot(0);
    fs::remove_all(root);
  }
  void touch(const fs::path& p, const std::string& text = "x") {
    std::ofstream(root / p, std::ios::binary) << text;
  }
  bool exists(const fs::path& p) const { return fs::exists(root / p); }
  fs::path root;
};

}  // namespace extest
