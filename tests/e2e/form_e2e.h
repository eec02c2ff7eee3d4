// Helpers for the form program's end-to-end tests: a sandbox with a session
// block, fields picked by code from the form's own tables, report files read
// and built with the stand-alone reader, and keys that walk to a field.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "form/fields.h"
#include "harness.h"

namespace fe {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kReport = "SMITH.C73";

// A sandbox with the launcher's block; `run` starts edform headless on it.
class Form {
 public:
  Form();
  e2e::Sandbox& box() { return box_; }
  // Session block bytes at an offset from the session pointer (block + 254).
  void session(int offset, const std::vector<std::uint8_t>& bytes);
  void session_text(int offset, const std::string& text);  // with its NUL
  e2e::Result run(const std::string& keys, std::vector<std::string> args = {kReport});
  e2e::Result run_env(const std::string& keys, std::vector<std::string> args,
                      std::map<std::string, std::string> env);
  fs::path data(const std::string& name = kReport) const;
  std::string next() const { return box_.slot("block", 0); }
  std::string ret() const { return box_.slot("block", 126); }
  void set_slots(const std::string& next, const std::string& ret);
  // The values of a report file on disk, in ordinal order; empty when unreadable.
  std::vector<std::string> values(const std::string& name = kReport) const;
  std::string value(const std::string& code, const std::string& name = kReport) const;
  Bytes header(const std::string& name = kReport) const;

 private:
  e2e::Sandbox box_;
};

// ---- the form's tables ----
const FieldRecord& rec(const std::string& code);
int ordinal(const std::string& code);
// Keys that walk with Down from the first stop of the code's page to the
// field (every field of a new report is empty, so Down never stays inside).
std::string downs_to(const std::string& code);
// The same with Enter, which leaves a filled text field too (number fields
// left with Enter are formatted).
std::string enters_to(const std::string& code);
// From any field of the code's page: F10, then Up at the end-of-page question
// (the last stop), then Up to the field. Forward skips of the rules never
// act on the way back, so this reaches fields a walk with Down may jump.
std::string ups_to(const std::string& code);
// Downs from the first stop to the end-of-page question.
std::string downs_to_end(const std::string& page_code);

// ---- report files ----
// A report of `version` holding `values` (checksum right unless given).
Bytes report_bytes(int version, const std::vector<std::string>& values, int checksum = -1,
                   char section = 0, int page = 0, int field = 0);
void write_file(const fs::path& p, const Bytes& b);
Bytes read_file(const fs::path& p);

// Holds the report whose hold file is `hold` (SMITH.C7@) as another station
// named `station` would, until the object goes; ok() is false when it could not.
class OtherStationHold {
 public:
  OtherStationHold(const fs::path& hold, const std::string& station);
  ~OtherStationHold();
  OtherStationHold(const OtherStationHold&) = delete;
  OtherStationHold& operator=(const OtherStationHold&) = delete;
  bool ok() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};
// A distinct value per ordinal that fits the record.
std::string pattern(int ordinal);
std::vector<std::string> patterns(int count);
// Index of the first byte of value `ordinal` in a file made by report_bytes.
std::size_t value_offset(const Bytes& file, int ordinal);

// ---- snapshots ----
// `n` cells of a row from column `col`, as UTF-8.
std::string cells(const e2e::Snapshot& s, int row, int col, int n);
// The field code the editor shows at row 0.
std::string code_shown(const e2e::Snapshot& s);
std::string trimmed(std::string s);
// The last snapshot whose text contains `text`; nullptr when none.
const e2e::Snapshot* find_screen(const e2e::Result& r, const std::string& text);

}  // namespace fe
