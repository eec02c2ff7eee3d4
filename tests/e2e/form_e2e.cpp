/*
 * Runs the form program in a sandbox and reads back what it left on disk and on screen. The Form
 * constructor writes the block file that the session and slot setters patch and that each run is
 * pointed to, so patches must come before the run they are meant for. Field codes are looked up in
 * the form's tables, which give both a value's place in a report and the number of key presses
 * that reach a field. Report files are built and parsed through rtest, and the snapshot helpers
 * count screen cells rather than bytes.
 */
#include "form_e2e.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/report/report_test_util.h"

namespace fe {

Form::Form() { box_.write_block(); }

// The two 126-byte slots fill bytes 0 to 251 of the block, below the session pointer at 254;
// offset 3, for example, patches byte 257.
void Form::session(int offset, const std::vector<std::uint8_t>& bytes) {
  box_.patch_block("block", 254 + offset, bytes);
}

void Form::session_text(int offset, const std::string& text) {
  std::vector<std::uint8_t> b(text.begin(), text.end());
  b.push_back(0);
  session(offset, b);
}

// Both slots are written at full width, so the zeros wipe what a longer earlier text left behind.
// Each text must be shorter than 126 bytes to fit and keep its closing NUL.
void Form::set_slots(const std::string& next, const std::string& ret) {
  std::vector<std::uint8_t> a(126, 0), b(126, 0);
  std::copy(next.begin(), next.end(), a.begin());
  std::copy(ret.begin(), ret.end(), b.begin());
  box_.patch_block("block", 0, a);
  box_.patch_block("block", 126, b);
}

e2e::Result Form::run(const std::string& keys, std::vector<std::string> args) { return run_env(keys, args, {}); }

e2e::Result Form::run_env(const std::string& keys, std::vector<std::string> args,
                          std::map<std::string, std::string> env) {
  e2e::Options o;
  o.args = std::move(args);
  o.keys = keys;
  o.env = std::move(env);
  // Set after the caller's environment is taken over, so this sandbox's block wins over a
  // DUNSK_BLOCK passed in.
  o.env["DUNSK_BLOCK"] = (box_.root() / "block").string();
  return box_.run("edform", o);
}

fs::path Form::data(const std::string& name) const { return box_.c() / "APPRAISE" / "DATA" / name; }

std::vector<std::string> Form::values(const std::string& name) const {
  auto parsed = rtest::parse(rtest::read_bytes(data(name)));
  if (!parsed) return {};
  return parsed->values;
}

// An unreadable report or one with too few values gives "<missing>", which a test can tell from an
// empty field. An unknown code throws from ordinal instead.
std::string Form::value(const std::string& code, const std::string& name) const {
  auto v = values(name);
  const int k = ordinal(code);
  if (k < 0 || k >= static_cast<int>(v.size())) return "<missing>";
  return v[static_cast<std::size_t>(k)];
}

Bytes Form::header(const std::string& name) const {
  Bytes b = read_file(data(name));
  if (b.size() > 128) b.resize(128);
  return b;
}

// ---- the form's tables ----

namespace {
// Throws on a mistyped code, so the callers can use the record and page without checking.
FieldRef ref(const std::string& code) {
  FieldRef r = find_field(code);
  if (!r) throw std::invalid_argument("no field " + code);
  return r;
}

// Fields of these four kinds are passed over by the cursor, so they must not count as key presses.
bool stops_cursor(const FieldRecord& f) {
  const int k = f.kind();
  return k != kMember && k != kComputed && k != kDisplay && k != kHidden;
}

FieldRecord* page_fields(const FieldRef& r) { return page_entry(r.page).fields; }

// Gives the index of the end mark when the page has no stop.
int first_stop(FieldRecord* fields) {
  int i = 0;
  while (!fields[i].is_end() && !stops_cursor(fields[i])) ++i;
  return i;
}

std::string repeat(int n, const std::string& key) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

// Counts the stops from the first one up to, but not including, the field. With stops at indexes
// 0, 1 and 3, the field at index 3 needs two presses.
int stops_before(const std::string& code) {
  FieldRef r = ref(code);
  FieldRecord* fields = page_entry(r.page).fields;
  int n = 0;
  for (int i = first_stop(fields); i < r.index; ++i)
    if (stops_cursor(fields[i])) ++n;
  return n;
}
}  // namespace

const FieldRecord& rec(const std::string& code) { return *ref(code).record; }

// Adds the field's index in its table to the place where that table starts, giving the index into
// a report's list of values.
int ordinal(const std::string& code) {
  FieldRef r = ref(code);
  return table_start(table_of_page(r.page)) + r.index;
}

std::string downs_to(const std::string& code) { return repeat(stops_before(code), "<Down>"); }

// The first Up goes from the question to the last stop, and one more is needed for each stop after
// the field: with three stops behind it, four in all.
std::string ups_to(const std::string& code) {
  FieldRef r = ref(code);
  FieldRecord* fields = page_entry(r.page).fields;
  int n = 0;
  for (int i = r.index + 1; !fields[i].is_end(); ++i)
    if (stops_cursor(fields[i])) ++n;
  return "<F10><Up>" + repeat(n, "<Up>");
}
std::string enters_to(const std::string& code) { return repeat(stops_before(code), "<Enter>"); }

// With n stops, n - 1 presses reach the last one and the nth brings up the question.
std::string downs_to_end(const std::string& page_code) {
  FieldRef r = ref(page_code);
  FieldRecord* fields = page_fields(r);
  int n = 0;
  for (int i = 0; !fields[i].is_end(); ++i)
    if (stops_cursor(fields[i])) ++n;
  return repeat(n, "<Down>");
}

// ---- report files ----

Bytes report_bytes(int version, const std::vector<std::string>& values, int checksum, char section, int page,
                   int field) {
  rtest::Build b;
  b.version = static_cast<std::uint8_t>(version);
  b.values = values;
  // A negative checksum leaves the field of the build unset, so passing 0 or more is how a test
  // forces a particular value.
  if (checksum >= 0) b.checksum = static_cast<std::uint8_t>(checksum);
  b.header[18] = static_cast<std::uint8_t>(section);
  b.header[19] = static_cast<std::uint8_t>(page);
  b.header[20] = static_cast<std::uint8_t>(field);
  return rtest::build(b);
}

void write_file(const fs::path& p, const Bytes& b) { rtest::write_bytes(p, b); }
Bytes read_file(const fs::path& p) { return rtest::read_bytes(p); }

OtherStationHold::OtherStationHold(const fs::path& hold, const std::string& station) {
  fs::create_directories(hold.parent_path());
  fd_ = open(hold.c_str(), O_RDWR | O_CREAT, 0666);
  if (fd_ < 0) return;
  // Zeroed because open file description locks require l_pid to be 0.
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = 0;
  l.l_len = 1;
  const std::string note = station + '\0';
  // An open file description lock belongs to this descriptor rather than to the process.
  // F_OFD_SETLK does not wait, so a lock already held elsewhere makes ok() false at once. The
  // station's name goes to byte 64 with its NUL, clear of the locked byte 0.
  held_ = fcntl(fd_, F_OFD_SETLK, &l) == 0 &&
          pwrite(fd_, note.data(), note.size(), 64) == static_cast<ssize_t>(note.size());
}

// Closing the descriptor releases the lock; the hold file itself stays on disk.
OtherStationHold::~OtherStationHold() {
  if (fd_ >= 0) close(fd_);
}

std::string pattern(int ordinal) {
  // Computed fields are recalculated by page rules; keep their values plain.
  return rtest::pattern_value(ordinal);
}

std::vector<std::string> patterns(int count) {
  std::vector<std::string> v;
  for (int k = 0; k < count; ++k) v.push_back(pattern(k));
  return v;
}

// Values start at byte 129 and each ends with a NUL. For "AB", "", "C", ordinal 2 skips 129 to
// 131, then the lone NUL at 132, and gives 133. In a file that ends early the result can lie at or
// past its end.
std::size_t value_offset(const Bytes& file, int ordinal) {
  std::size_t at = 129;
  for (int k = 0; k < ordinal && at < file.size(); ++k) {
    while (at < file.size() && file[at] != 0) ++at;
    ++at;
  }
  return at;
}

// ---- snapshots ----

namespace {
std::vector<std::string> code_points(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length of the UTF-8 sequence: 0xE2 falls below 0xF0 and takes three
    // bytes.
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}
}  // namespace

// Splits the row into code points first, since a box-drawing character is one cell but several
// bytes. A row that ends early gives fewer than n cells.
std::string cells(const e2e::Snapshot& s, int row, int col, int n) {
  auto cp = code_points(s.rows[static_cast<std::size_t>(row)]);
  std::string out;
  for (int c = col; c < col + n && c < static_cast<int>(cp.size()); ++c) out += cp[static_cast<std::size_t>(c)];
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string code_shown(const e2e::Snapshot& s) { return trimmed(cells(s, 0, 0, 10)); }

// Searches from the newest snapshot back. The pointer refers into r.screens, so the result must
// outlive it.
const e2e::Snapshot* find_screen(const e2e::Result& r, const std::string& text) {
  for (auto it = r.screens.rbegin(); it != r.screens.rend(); ++it)
    if (it->contains(text)) return &*it;
  return nullptr;
}

}  // namespace fe
