// The addendum file: loading (with the version conversion and the default
// texts of the DEFAULTS report), saving, and the zap of a section.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "addendum/docfile_io.h"
#include "addendum/store.h"
#include "platform/dos.h"
#include "report/report_file.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/utils.h"

namespace addendum {
namespace {

constexpr char kAddendumLast = 'A';
constexpr char kTempLast = '#';
constexpr std::string_view kDefaultsName = "DEFAULTS";
constexpr std::string_view kDamagedExt = "BDA";
constexpr int kMinRecord = 7;  // links, the NUL, flags and reserved byte
constexpr int kMaxRecord = 255;
constexpr int kMaxText = kLineTextBytes - 1;
// A record holds no more than a line does: links, text with its NUL, flags
// and the reserved byte (86 bytes).
constexpr int kMaxLineRecord = 4 + kLineTextBytes + 2;

// Sections absent from files of older versions: (version, first section,
// how many); a version of 0 ends the table.
struct AbsentSections {
  int version;
  int section;
  int count;
};
constexpr AbsentSections kConversions[] = {
    {1, 0, 2},
    {1, 12, 1},
    {2, 1, 1},
    {0, 0, 0},
};

bool absent_in_version(int version, int section) {
  for (const AbsentSections* r = kConversions; r->version != 0; ++r)
    if (r->version == version && section >= r->section && section < r->section + r->count) return true;
  return false;
}

struct Record {
  std::array<char, kLineTextBytes> text{};
  std::uint8_t flags = 0;
  std::uint8_t reserved = 0;
};

enum class SectionState : std::uint8_t {
  Read,    // its records were read (possibly none)
  Absent,  // a file of an older version has no such section
  Unread,  // the file ended before it
};

struct Parsed {
  std::array<SectionState, kSectionCount> state{};
  std::array<std::vector<Record>, kSectionCount> records;
  bool damaged = false;  // something in the file could not be taken over
};

// Invariants: report is the report whose addendum file the store reads and
// writes; damaged_path is empty unless that file did not load whole.
struct StoreFileState {
  std::string report;
  std::string damaged_path;  // the report's addendum file did not load whole
};
StoreFileState fs;

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return to_upper(x) == to_upper(y); });
}

std::int16_t word(const unsigned char* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

// One section's records, up to the first whose next link is -1 or an end
// record. False when the file cannot be read on (ended, or a record that
// cannot be whole).
bool read_section(std::FILE* f, std::vector<Record>& out, bool& damaged) {
  std::array<unsigned char, kMaxRecord> body{};
  for (;;) {
    const int length = std::getc(f);
    if (length == EOF || length < kMinRecord) {
      damaged = true;
      return false;
    }
    if (std::fread(body.data(), 1, static_cast<std::size_t>(length), f) != static_cast<std::size_t>(length)) {
      damaged = true;
      return false;
    }
    const std::int16_t previous = word(body.data()), next = word(body.data() + 2);
    if (length == kMinRecord && previous == kNone && next == kNone) return true;  // end record
    if (length > kMaxLineRecord) {
      damaged = true;  // longer than any line: not taken, the next record is read
      if (next == kNone) return true;
      continue;
    }
    Record r;
    const int text_bytes = length - kMinRecord;
    const auto* text = reinterpret_cast<const char*>(body.data() + 4);
    const int n = static_cast<int>(std::find(text, text + text_bytes, '\0') - text);
    std::memcpy(r.text.data(), text, static_cast<std::size_t>(n));
    r.flags = body[static_cast<std::size_t>(length - 2)];
    r.reserved = body[static_cast<std::size_t>(length - 1)];
    if (out.size() < static_cast<std::size_t>(kPoolLines)) {
      out.push_back(r);
    } else {
      damaged = true;  // more than the pool can ever hold
    }
    if (next == kNone) return true;
  }
}

// nullopt: missing, empty, or not an addendum file of a known version.
std::optional<Parsed> parse_file(std::string_view path, bool& damaged) {
  damaged = false;
  File f{pc::dos_fopen(path, "rb")};
  if (!f) {
    damaged = pc::dos_exists(path);  // there but unreadable
    return std::nullopt;
  }
  const int version = std::getc(f.get());
  if (version == EOF) return std::nullopt;  // an empty file holds nothing to keep
  if (version < 1 || version > kAddendumVersion) {
    damaged = true;
    return std::nullopt;
  }
  Parsed p;
  bool readable = true;
  for (int s = 0; s < kSectionCount; ++s) {
    const auto i = static_cast<std::size_t>(s);
    if (absent_in_version(version, s)) {
      p.state[i] = SectionState::Absent;
    } else if (!readable) {
      p.state[i] = SectionState::Unread;
    } else {
      p.state[i] = SectionState::Read;
      readable = read_section(f.get(), p.records[i], p.damaged);
    }
  }
  if (readable && std::getc(f.get()) != EOF) p.damaged = true;  // bytes this format does not hold
  damaged = p.damaged;
  return p;
}

// ---- building sections ---------------------------------------------------------------

// Lines that must stay free so that every other section still empty can get
// its one line.
int reserve_for(int section) {
  int n = 0;
  for (int t = 0; t < kSectionCount; ++t)
    if (t != section && section_head(t) == kNone) ++n;
  return n;
}

// A new line after the section's last; -1 when the pool (less the reserve) is full.
int append_line(int section) {
  if (free_lines() <= reserve_for(section)) return kNone;
  const int i = allocate_line();
  if (i != kNone) link_after(section, last_line(section), i);
  return i;
}

int append_record(int section, const Record& r) {
  const int i = append_line(section);
  if (i == kNone) return kNone;
  Line& l = line(i);
  std::memcpy(l.text, r.text.data(), sizeof l.text);
  l.text[kMaxText] = '\0';
  l.flags = r.flags;
  l.reserved = r.reserved;
  return i;
}

bool record_is_dot(const Record& r) { return r.text[0] == '.'; }

// A report's own records; false when some were dropped for want of room.
bool add_report_records(int section, const std::vector<Record>& records) {
  for (const Record& r : records)
    if (append_record(section, r) == kNone) return false;
  return true;
}

// The default texts of a section after its last line: the first paragraph
// marked as default text (rulers and dot lines excepted), and without
// `keep_all` only that paragraph, less its dot lines.
void add_default_records(int section, const std::vector<Record>& records, bool keep_all) {
  bool first_paragraph = true;
  int last = kNone;
  for (const Record& rec : records) {
    if (!first_paragraph && !keep_all) break;
    Record r = rec;
    const bool ends = (r.flags & kParagraphEnd) != 0;
    bool take = true;
    if (first_paragraph) {
      if ((r.flags & kRuler) == 0 && !record_is_dot(r)) {
        r.flags |= kMarkM | kDefaultText;
      } else if (record_is_dot(r) && !keep_all) {
        take = false;
      }
    }
    if (ends) first_paragraph = false;
    if (!take) continue;
    const int i = append_record(section, r);
    if (i == kNone) break;
    last = i;
  }
  if (last != kNone) line(last).flags |= kParagraphEnd;
}

// Room to type after the text: two empty lines after default text, one
// after an empty line that follows default text when all of it was taken,
// one in a section without lines.
void add_typing_room(int section, bool keep_all) {
  const int last = last_line(section);
  int lines = 0;
  if (last == kNone) {
    lines = 1;
  } else if (line(last).flags & kDefaultText) {
    lines = 2;
  } else if (keep_all && is_empty(last) && line(last).previous != kNone &&
             (line(line(last).previous).flags & kDefaultText)) {
    lines = 1;
  }
  for (int k = 0; k < lines; ++k) {
    const int before = last_line(section);
    if (before != kNone) line(before).flags |= kParagraphEnd;
    if (append_line(section) == kNone) return;
  }
}

bool holds_only_dot_lines(int section) {
  for (int i = section_head(section), n = 0; i != kNone && n < kPoolLines; i = line(i).next, ++n)
    if (!is_empty(i) && !is_dot_line(i)) return false;
  return true;
}

void give_every_section_a_line() {
  for (int s = 0; s < kSectionCount; ++s) {
    if (section_head(s) != kNone) continue;
    const int i = allocate_line();
    if (i != kNone) link_after(s, kNone, i);
  }
}

// The default texts, read once per operation.
class Defaults {
 public:
  const std::vector<Record>* section(int s) {
    if (!read_) {
      bool damaged = false;
      parsed_ = parse_file(defaults_path(), damaged);
      read_ = true;
    }
    if (!parsed_ || parsed_->state[static_cast<std::size_t>(s)] != SectionState::Read) return nullptr;
    return &parsed_->records[static_cast<std::size_t>(s)];
  }

 private:
  bool read_ = false;
  std::optional<Parsed> parsed_;
};

void add_defaults(int section, Defaults& defaults, bool keep_all) {
  if (const auto* records = defaults.section(section)) add_default_records(section, *records, keep_all);
}

bool in_load(int which, int section) { return which == kAllSections || which == section; }

bool current_is_defaults() { return is_defaults_report(fs.report); }

// A section's default text once its own lines are gone (or added to them).
void load_defaults_into(int which, bool release, bool keep_all) {
  Defaults defaults;
  for (int s = 0; s < kSectionCount; ++s) {
    if (!in_load(which, s)) continue;
    if (release) release_section(s);
    add_defaults(s, defaults, keep_all);
    add_typing_room(s, keep_all);
  }
}

// The report's own sections from a parsed file; the default texts go where
// a section brings no text of its own.
bool load_report_sections(const Parsed& p, int which, bool keep_all) {
  Defaults defaults;
  bool whole = true;
  const bool own_defaults = current_is_defaults();
  for (int s = 0; s < kSectionCount; ++s) {
    if (!in_load(which, s)) continue;
    const auto i = static_cast<std::size_t>(s);
    release_section(s);
    switch (p.state[i]) {
      case SectionState::Absent:
        if (!own_defaults) add_defaults(s, defaults, keep_all);
        break;
      case SectionState::Read:
        whole = add_report_records(s, p.records[i]) && whole;
        if (!own_defaults && holds_only_dot_lines(s)) add_defaults(s, defaults, keep_all);
        break;
      case SectionState::Unread:
        continue;  // one empty line below
    }
    add_typing_room(s, keep_all);
  }
  return whole;
}

// Records a file that did not load whole, so that its first overwrite keeps a copy.
void note_damage(std::string_view path, bool damaged) {
  if (!same_name(path, addendum_path(fs.report))) return;
  if (damaged) {
    fs.damaged_path = std::string{path};
  } else if (same_name(fs.damaged_path, path)) {
    fs.damaged_path.clear();
  }
}

// Before a file that did not load whole is first written over or deleted.
bool keep_damaged(std::string_view path) {
  if (fs.damaged_path.empty() || !same_name(fs.damaged_path, path)) return true;
  if (pc::dos_file_size(path) > 0 && !copy_file(path, damaged_copy_path(path))) return false;
  fs.damaged_path.clear();
  return true;
}

// ---- saving ------------------------------------------------------------------------------

// The lines of a section that go into the file: none (the end record) for a
// section without content of its own; the default paragraph further down is
// left out, as it comes back from DEFAULTS.
std::vector<int> lines_to_store(int section) {
  std::vector<int> out;
  const int head = section_head(section);
  const int user = first_user_line(section);
  const int dflt = default_text_line(section);
  if (user == kNone && (dflt == kNone || dflt == head)) return out;
  const int stop = user == kNone ? dflt : kNone;
  for (int i = head, n = 0; i != kNone && i != stop && n < kPoolLines; i = line(i).next, ++n) out.push_back(i);
  return out;
}

bool write_record(std::FILE* f, int previous, int next, const Line& l) {
  const std::size_t n = std::strlen(l.text);
  const unsigned char length = static_cast<unsigned char>(n + kMinRecord);
  const unsigned char tail[3] = {0, l.flags, l.reserved};
  return put_bytes(f, &length, 1) && put_word(f, previous) && put_word(f, next) && put_bytes(f, l.text, n) &&
         put_bytes(f, tail, 3);
}

bool write_end_record(std::FILE* f) {
  static constexpr unsigned char kEnd[8] = {7, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};
  return put_bytes(f, kEnd, sizeof kEnd);
}

bool write_sections(std::FILE* f, const std::array<std::vector<int>, kSectionCount>& stored) {
  const unsigned char version = kAddendumVersion;
  if (!put_bytes(f, &version, 1)) return false;
  for (const std::vector<int>& lines : stored) {
    if (lines.empty()) {
      if (!write_end_record(f)) return false;
      continue;
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const Line& l = line(lines[k]);
      const int next = k + 1 == lines.size() ? kNone : l.next;
      if (!write_record(f, l.previous, next, l)) return false;
    }
  }
  return true;
}

}  // namespace

// ---- names ------------------------------------------------------------------------------

void set_addendum_report(std::string_view report_name) { fs.report = std::string{report_name}; }
const std::string& addendum_report() { return fs.report; }

bool is_defaults_report(std::string_view report_name) {
  return report_name.size() >= kDefaultsName.size() && same_name(report_name.substr(0, kDefaultsName.size()), kDefaultsName);
}

namespace {
std::string addendum_file_name(std::string_view report_name) {
  const std::size_t dir = report_name.find_last_of("\\:");
  // The report file's own companion rule, on the name without its directory.
  return companion_name(dir == std::string_view::npos ? report_name : report_name.substr(dir + 1), kAddendumLast);
}
}  // namespace

std::string addendum_path(std::string_view report_name) {
  return compose_path(is_defaults_report(report_name) ? sess::DEFPATH : sess::ADDPATH, addendum_file_name(report_name));
}

std::string defaults_path() {
  const std::string name = addendum_file_name(kDefaultsName);
  std::string in_defaults = compose_path(sess::DEFPATH, name);
  if (pc::dos_exists(in_defaults)) return in_defaults;
  std::string in_addenda = compose_path(sess::ADDPATH, name);
  return pc::dos_exists(in_addenda) ? in_addenda : in_defaults;
}

std::string damaged_copy_path(std::string_view addendum_file) { return name_with_extension(addendum_file, kDamagedExt); }

// ---- load, save, zap ---------------------------------------------------------------------------

void load_addendum(Source which, int section, std::string_view file, bool keep_all) {
  if (section != kAllSections && (section < 0 || section >= kSectionCount)) return;
  if (which == Source::Defaults) {
    // Defaults for all sections replace them; for one section they are added.
    if (file.empty()) {
      load_defaults_into(section, section == kAllSections, keep_all);
    } else {
      bool damaged = false;
      if (auto p = parse_file(file, damaged)) {
        for (int s = 0; s < kSectionCount; ++s) {
          if (!in_load(section, s)) continue;
          if (section == kAllSections) release_section(s);
          if (p->state[static_cast<std::size_t>(s)] == SectionState::Read)
            add_default_records(s, p->records[static_cast<std::size_t>(s)], keep_all);
          add_typing_room(s, keep_all);
        }
      }
    }
    give_every_section_a_line();
    return;
  }
  std::string path = file.empty() ? addendum_path(fs.report) : std::string{file};
  bool damaged = false;
  std::optional<Parsed> parsed = parse_file(path, damaged);
  // The DEFAULTS report is its own default text: a copy of it in ADDPATH is
  // read as it stands, never marked as default text (which is not saved).
  if (!parsed && file.empty() && current_is_defaults() && !damaged) {
    path = defaults_path();
    parsed = parse_file(path, damaged);
  }
  if (!parsed) {
    note_damage(path, damaged);
    if (!current_is_defaults() || !file.empty()) {
      load_defaults_into(section, true, keep_all);
    } else {
      for (int s = 0; s < kSectionCount; ++s)
        if (in_load(section, s)) release_section(s);
    }
    give_every_section_a_line();
    return;
  }
  const bool whole = load_report_sections(*parsed, section, keep_all);
  note_damage(path, damaged || !whole);
  give_every_section_a_line();
}

void open_addendum(std::string_view report_name, bool create) {
  set_addendum_report(report_name);
  fs.damaged_path.clear();
  reset_store();
  load_addendum(Source::Report, kAllSections, {}, create);
}

int save_addendum() {
  if (fs.report.empty()) return 1;  // no report opened: nothing to name the file after
  const std::string path = addendum_path(fs.report);
  std::array<std::vector<int>, kSectionCount> stored;
  bool any = false;
  for (int s = 0; s < kSectionCount; ++s) {
    stored[static_cast<std::size_t>(s)] = lines_to_store(s);
    any = any || !stored[static_cast<std::size_t>(s)].empty();
  }
  if (!keep_damaged(path)) return 1;
  if (!any) {
    if (pc::dos_exists(path) && pc::dos_remove(path) != 0) return 1;
    return 0;
  }
  return replace_file(path, kTempLast, [&](std::FILE* f) { return write_sections(f, stored); }) ? 0 : 1;
}

void zap_section(int section) {
  if (section < 0 || section >= kSectionCount) return;
  release_section(section);
  if (!current_is_defaults()) {
    Defaults defaults;
    add_defaults(section, defaults, false);
    add_typing_room(section, false);
  }
  give_every_section_a_line();
}

void reset_store_file() { fs = StoreFileState{}; }
}  // namespace addendum
