#include "report/report_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "form/fields.h"
#include "platform/dos.h"
#include "session/session.h"
#include "toolkit/key_prompts.h"
#include "toolkit/keys.h"
#include "toolkit/numbers.h"
#include "toolkit/screen.h"
#include "toolkit/utils.h"

namespace {

// Version steps: (version, position, count), positions counted in the layout
// of that version; a version of 0 ends the table.
struct ConversionRow {
  int version;
  int position;
  int count;
};
constexpr ConversionRow kConversions[] = {
    {3, 758, 1},
    {3, 759, 1},
    {3, 1196, 154},
    {4, 1352, 20},
    {0, 0, 0},
};

constexpr int kTableI1 = 14, kTableR1 = 22;
constexpr int kSubjectBaths = 14;  // I-1-15
constexpr int kLastTableToClear = kTableCount - 1;
constexpr std::string_view kDefaultsPrefix = "DEFAULTS";
constexpr std::string_view kOpenSections = "ABCDEFGHIJKLMO";
constexpr char kTempLast = '$';     // SMITH.C7$ beside SMITH.C73 while saving
constexpr char kCopyTempLast = '~';  // a copy being made (backup, damaged file)
constexpr char kBackupLast = 'K';
constexpr std::string_view kDamagedExt = "BAD";
constexpr int kMessageCol = 22;     // row 24 right of "Saving...", left of the field word
constexpr int kMessageEnd = 73;
constexpr int kCopyChunk = 4096;

// Invariants: header holds header_read bytes of the last load; documents
// are the header's slots 1..5; reopen is set only while the report is
// closed for a child program; damaged_path is empty unless the file did not
// load cleanly; the hooks are null unless a program installed them.
struct ReportState {
  std::array<std::uint8_t, kHeaderBytes> header{};
  int header_read = 0;  // bytes of the header the last load got
  bool checksum_ok = false;
  std::array<std::uint16_t, 5> documents{};  // slots 1..5
  ReportPlace place;
  std::optional<ReportPlace> reopen;
  bool created = false;
  std::string state_text;
  // A file that did not load cleanly: kept as .BAD before the first save over it.
  std::string damaged_path;
  bool abandoned = false;
  ReportSaveHook hook = nullptr;
  FreeSpaceProbe free_space = nullptr;
};
ReportState rs;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void step(ReportSaveStep s) {
  if (rs.hook != nullptr) rs.hook(s);
}

bool same_path(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return to_upper(x) == to_upper(y); });
}

char drive_of(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return to_upper(path[0]);
  return pc::current_drive();
}

// Directory part (with its backslash) and base name (cut at its first '.').
std::string_view directory_part(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\:");
  return cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut + 1);
}
std::string_view base_part(std::string_view path) {
  std::string_view name = path.substr(directory_part(path).size());
  return name.substr(0, name.find('.'));
}

int doc_offset(int slot) {
  constexpr int offsets[5] = {kHdrDocSlot1, kHdrDocSlot2, kHdrDocSlot3, kHdrDocSlot4, kHdrDocSlot5};
  return offsets[std::clamp(slot, 1, 5) - 1];
}
std::uint16_t get_word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void put_word(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void new_header() {
  rs.header.fill(0);
  std::memcpy(rs.header.data(), kReportTag.data(), kReportTag.size());
  rs.header[kHdrVersion] = kReportVersion;
}

// ---- reading ---------------------------------------------------------------------------

enum class ReadResult { Ok, EndOfFile };

// The file's bytes, taken one at a time (read whole first: a stream's
// getc costs a lock per byte).
struct Bytes {
  std::string_view rest;
  int get() {
    if (rest.empty()) return EOF;
    const auto c = static_cast<unsigned char>(rest.front());
    rest.remove_prefix(1);
    return c;
  }
};

// One stored value: bytes up to and including a NUL; 0xFF or the end of the
// file ends it early. Keeps at most 999 characters, then the record's length.
ReadResult read_value(Bytes& in, FieldRecord& r, std::uint8_t& sum) {
  std::array<char, kValueLineBytes> line;  // only the first n are read
  std::size_t n = 0;
  for (;;) {
    const int c = in.get();
    if (c == EOF || c == 0xFF) return ReadResult::EndOfFile;
    sum = checksum_add(sum, static_cast<std::uint8_t>(c));
    if (c == 0) break;
    if (n < line.size() - 1) line[n++] = static_cast<char>(c);
  }
  const std::size_t keep = std::min(n, static_cast<std::size_t>(std::max<int>(r.length, 0)));
  if (r.value != nullptr) {
    std::memcpy(r.value, line.data(), keep);
    r.value[keep] = '\0';
  }
  return ReadResult::Ok;
}

void set_empty(FieldRecord& r) {
  if (r.value != nullptr) r.value[0] = '\0';
}

void set_formatted_zero(FieldRecord& r) {
  if (r.value != nullptr) format_number(0, r.value, r.length, r.format, r.type);
}

enum class LoadResult { Ok, Failed, Partial };  // Partial: R-1 onward cleared

// The whole file; a read error ends it where it stopped, as a short file.
std::string read_all(std::FILE* f) {
  std::string data;
  std::array<char, 65536> buf;
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;) data.append(buf.data(), n);
  return data;
}

LoadResult read_report(std::FILE* f) {
  const std::string data = read_all(f);
  Bytes in{data};
  std::uint8_t sum = 0;
  std::array<std::uint8_t, kHeaderBytes> head{};
  rs.header_read = static_cast<int>(std::min<std::size_t>(data.size(), head.size()));
  std::memcpy(head.data(), data.data(), static_cast<std::size_t>(rs.header_read));
  in.rest.remove_prefix(static_cast<std::size_t>(rs.header_read));
  std::memcpy(rs.header.data(), head.data(), static_cast<std::size_t>(rs.header_read));
  if (rs.header_read < kHeaderBytes) return LoadResult::Failed;
  if (std::memcmp(head.data(), kReportTag.data(), kReportTag.size()) != 0) return LoadResult::Failed;
  auto inserts = conversion_list(head[kHdrVersion]);
  if (!inserts) return LoadResult::Failed;
  if (in.get() != kValuesMarker) return LoadResult::Failed;

  std::size_t next = 0;  // first insertion not yet used up
  int ordinal = 0;
  for (int t = 0; t < kTableCount; ++t) {
    FieldRecord* table = field_table(t);
    const int size = table_size(t);
    for (int i = 0; i < size; ++i, ++ordinal) {
      FieldRecord& r = table[i];
      if (next < inserts->size() && (*inserts)[next].position <= ordinal) {
        set_empty(r);
        if (--(*inserts)[next].count == 0) ++next;
        continue;
      }
      if (read_value(in, r, sum) == ReadResult::Ok) continue;
      // Files that end before or inside R-1 are older reports without the
      // second grid: the rest is cleared by the caller once the file is closed.
      if (t != kTableR1) return LoadResult::Failed;
      rs.checksum_ok = checksum_stored(sum) == head[kHdrChecksum];
      return LoadResult::Partial;
    }
  }
  rs.checksum_ok = checksum_stored(sum) == head[kHdrChecksum];
  return LoadResult::Ok;
}

// ---- writing -----------------------------------------------------------------------------

bool put_bytes(std::FILE* f, const void* p, std::size_t n) { return std::fwrite(p, 1, n, f) == n; }

void build_header(std::array<std::uint8_t, kHeaderBytes>& h) {
  h.fill(0);
  std::memcpy(h.data(), kReportTag.data(), kReportTag.size());
  h[kHdrVersion] = kReportVersion;
  for (int slot = 1; slot <= 5; ++slot)
    put_word(h.data() + doc_offset(slot), rs.documents[static_cast<std::size_t>(slot - 1)]);
  h[kHdrSection] = static_cast<std::uint8_t>(rs.place.section);
  h[kHdrPage] = static_cast<std::uint8_t>(rs.place.page);
  h[kHdrField] = static_cast<std::uint8_t>(rs.place.field);
  h[kHdrStatus] = rs.created ? 'N' : rs.header[kHdrStatus];
  if (rs.state_text.size() < static_cast<std::size_t>(kStateTextBytes))
    std::memcpy(h.data() + kHdrStateText, rs.state_text.data(), rs.state_text.size());
  const auto* kept = rs.header.data() + kHdrKeptText;
  const std::size_t kept_len = std::find(kept, kept + kKeptTextBytes - 1, 0) - kept;
  std::memcpy(h.data() + kHdrKeptText, kept, kept_len);
  h[kHdrKeptWord] = rs.header[kHdrKeptWord];
  h[kHdrKeptWord + 1] = rs.header[kHdrKeptWord + 1];
}

// The whole report, built in memory and handed to the stream in one write;
// false when that write, the flush or the sync fails.
bool write_report(std::FILE* f) {
  std::setvbuf(f, nullptr, _IONBF, 0);  // the one buffer is ours
  std::vector<std::uint8_t> out;
  out.reserve(report_size());
  std::array<std::uint8_t, kHeaderBytes> h{};
  build_header(h);
  out.insert(out.end(), h.begin(), h.end());
  out.push_back(static_cast<std::uint8_t>(kValuesMarker));
  std::uint8_t sum = 0;
  for (int t = 0; t < kTableCount; ++t) {
    if (t == kTableCount / 2) step(ReportSaveStep::HalfWritten);
    FieldRecord* table = field_table(t);
    const int size = table_size(t);
    for (int i = 0; i < size; ++i) {
      const char* v = table[i].value != nullptr ? table[i].value : "";
      for (;; ++v) {
        // 0xFF would read back as the end of the file and lose every value
        // after it: store it as the blank it shows as.
        std::uint8_t b = static_cast<std::uint8_t>(*v);
        if (b == 0xFF) b = ' ';
        out.push_back(b);
        sum = checksum_add(sum, b);
        if (b == 0) break;
      }
    }
  }
  out[kHdrChecksum] = checksum_stored(sum);
  return put_bytes(f, out.data(), out.size()) && std::fflush(f) == 0 && pc::dos_flush_file(f);
}

// Copies a whole file; the target is written under a temporary name and
// renamed into place, so an older target survives a failed copy.
bool copy_file(std::string_view from, std::string_view to) {
  File in{pc::dos_fopen(from, "rb")};
  if (!in) return false;
  const std::string temp = companion_name(to, kCopyTempLast);
  std::FILE* raw = pc::dos_fopen(temp, "wb");
  if (raw == nullptr) return false;
  bool ok = true;
  {
    File out{raw};
    std::array<char, kCopyChunk> buf{};
    for (;;) {
      const std::size_t n = std::fread(buf.data(), 1, buf.size(), in.get());
      if (n > 0 && std::fwrite(buf.data(), 1, n, out.get()) != n) ok = false;
      if (n < buf.size() || !ok) break;
    }
    if (std::ferror(in.get())) ok = false;
    ok = ok && std::fflush(out.get()) == 0 && pc::dos_flush_file(out.get());
    ok = (std::fclose(out.release()) == 0) && ok;
  }
  if (ok) ok = pc::dos_rename(temp, to) == 0;
  if (!ok) pc::dos_remove(temp);
  return ok;
}

std::string file_name_of(std::string_view path) { return std::string{path.substr(directory_part(path).size())}; }

void row24_message(const std::string& text) {
  write_text_max(24, kMessageCol, text, colour::kMessage, kMessageEnd - kMessageCol + 1);
  bell();
}

void blank_row(int row, int col, int n) {
  set_position(row, col);
  write_repeat(n, ' ', colour::kBackground);
}

// "Disk Full!" until there is room; false when the user abandons.
bool room_for_report(std::string_view path) {
  for (;;) {
    const std::int64_t free = rs.free_space != nullptr ? rs.free_space(drive_of(path)) : disk_free(drive_of(path));
    // As 32-bit unsigned: -1 (an invalid drive) counts as ample, and so does
    // anything beyond 4 GB, which a 32-bit count would wrap.
    const std::uint32_t room = (free < 0 || free > 0xFFFFFFFFLL) ? 0xFFFFFFFFu : static_cast<std::uint32_t>(free);
    if (room >= report_size()) return true;
    write_text(24, 0, "Disk Full!: A=Abort/R=Retry ", colour::kMessage);
    set_cursor(24, 27);
    bell();
    const Key k = get_key_in("AR\r", 1);
    blank_row(24, 0, 80);
    if (k == 'A') return false;
  }
}

// Keeps a file that did not load cleanly before it is first written over.
bool keep_damaged(std::string_view path) {
  if (rs.damaged_path.empty() || !same_path(rs.damaged_path, path)) return true;
  if (pc::dos_file_size(path) > 0) {
    const std::string bad = name_with_extension(path, kDamagedExt);
    if (!copy_file(path, bad)) return false;
    row24_message("Damaged file kept as " + file_name_of(bad));
  }
  rs.damaged_path.clear();
  return true;
}

bool keeps_backup() { return sess::byte(sess::kKeepBackup) != 0; }

// One save attempt: 0 saved or abandoned, 1 failed. The report at `path` is
// replaced only after the new file is complete on disk.
int save_once(std::string_view path, bool backup) {
  blank_row(24, 0, 22);
  write_text(24, 1, "Saving...", colour::kActiveLabel);
  if (!room_for_report(path)) {
    rs.abandoned = true;
    return 0;
  }
  const bool exists = pc::dos_exists(path);
  // A read-only report stays as it is, as an in-place write to it would fail.
  if (exists) {
    const int attr = pc::dos_get_attributes(path);
    if (attr >= 0 && (attr & pc::kAttrReadOnly) != 0) return 1;
  }
  const std::string temp = companion_name(path, kTempLast);
  std::FILE* raw = pc::dos_fopen(temp, "wb");
  if (raw == nullptr) return 1;
  bool ok = write_report(raw);
  ok = (std::fclose(raw) == 0) && ok;
  if (ok) step(ReportSaveStep::TempClosed);
  if (ok && exists) ok = keep_damaged(path);
  if (ok && exists && backup && keeps_backup()) ok = backup_report(path) == 0;
  if (ok) ok = pc::dos_rename(temp, path) == 0;
  if (!ok) {
    pc::dos_remove(temp);
    return 1;
  }
  step(ReportSaveStep::Replaced);
  if (same_path(rs.damaged_path, path)) rs.damaged_path.clear();  // a new file, nothing to keep
  return 0;
}

// The path as it fits the prompt line: its end, behind "...", when too long.
std::string fitted_path(std::string_view path, std::size_t room) {
  if (path.size() <= room) return std::string{path};
  return "..." + std::string{path.substr(path.size() - (room - 3))};
}

}  // namespace

bool ask_write_retry(std::string_view path) {
  constexpr std::string_view kHead = "Error writing ", kTail = ":  A=Abort/R=Retry ";
  constexpr int kRow = 23, kCol = 4;
  const std::string text = std::string{kHead} + fitted_path(path, 80 - kCol - kHead.size() - kTail.size()) +
                           std::string{kTail};
  write_text(kRow, kCol, text, colour::kMessage);
  set_cursor(kRow, kCol + static_cast<int>(text.size()) - 1);  // the "\b": on the last blank
  const Key k = get_key_in("AR\r", 1);
  blank_row(kRow, 0, 80);
  return k != 'A';
}

// ---- public ------------------------------------------------------------------------------------

std::uint8_t checksum_add(std::uint8_t sum, std::uint8_t byte) {
  const int signed_byte = static_cast<std::int8_t>(byte);
  return static_cast<std::uint8_t>(sum + signed_byte % 8);
}

std::optional<std::vector<Insertion>> conversion_list(int version) {
  std::vector<Insertion> list;
  if (version == kReportVersion) return list;
  const ConversionRow* first = kConversions;
  while (first->version != 0 && first->version < version) ++first;
  if (first->version != version) return std::nullopt;
  for (const ConversionRow* k = first; k->version != 0 && k->version < kReportVersion; ++k) {
    const ConversionRow* step_start = k;
    while (step_start != kConversions && step_start[-1].version == k->version) --step_start;
    int p = k->position;
    int before = 0;
    for (const ConversionRow* r = step_start; r->version == k->version; ++r)
      if (r->position < k->position) before += r->count;
    p += before;
    const auto at = std::find_if(list.begin(), list.end(), [p](const Insertion& n) { return n.position >= p; });
    list.insert(at, Insertion{p, k->count});
  }
  return list;
}

int load_report(std::string_view path) {
  rs.checksum_ok = false;
  rs.header_read = 0;
  File f{pc::dos_fopen(path, "rb")};
  if (!f) {
    // A report that exists but cannot be read must not be written over blindly.
    if (pc::dos_exists(path)) rs.damaged_path = std::string{path};
    return 1;
  }
  const LoadResult result = read_report(f.get());
  f.reset();
  if (result == LoadResult::Partial)
    for (int t = kTableR1; t <= kLastTableToClear; ++t) clear_table_values(t);
  if (result != LoadResult::Failed) {
    // Written back by the next save unless the program says where the user is.
    rs.place = ReportPlace{static_cast<char>(rs.header[kHdrSection]), rs.header[kHdrPage], rs.header[kHdrField]};
  }
  if (result == LoadResult::Ok) {
    if (same_path(rs.damaged_path, path)) rs.damaged_path.clear();
    return 0;
  }
  if (pc::dos_file_size(path) > 0) rs.damaged_path = std::string{path};
  return result == LoadResult::Partial ? 0 : 1;
}

bool open_report(std::string_view path) {
  rs.documents.fill(0);
  rs.reopen.reset();
  rs.damaged_path.clear();
  if (load_report(path) != 0) {
    if (rs.header_read > kHdrVersion &&
        std::memcmp(rs.header.data(), kReportTag.data(), kReportTag.size()) == 0 &&
        rs.header[kHdrVersion] != kReportVersion) {
      std::string text = "First Run Maint to Convert Old %Fs File.";
      text.replace(text.find("%Fs"), 3, sess::form_code());
      sess::exit_with_message(1, text);
    }
    new_header();
    rs.place = {};
    clear_values();
    return false;
  }
  if (!rs.checksum_ok) return true;
  restore_document_numbers();
  const char section = static_cast<char>(rs.header[kHdrSection]);
  if (section != 0 && section <= 'O' && kOpenSections.find(section) != std::string_view::npos)
    rs.reopen = ReportPlace{section, rs.header[kHdrPage], rs.header[kHdrField]};
  return true;
}

int save_report(std::string_view path, ReportSaveOptions options) {
  rs.abandoned = false;
  for (;;) {
    if (save_once(path, options.backup) == 0) return 0;
    switch (options.mode) {
      case ReportSaveMode::Plain:
        return 1;
      case ReportSaveMode::Quiet:
        row24_message("Error writing " + file_name_of(path) + ": not saved");
        return 1;
      case ReportSaveMode::Retry:
        if (!ask_write_retry(path)) return 1;
        break;
    }
  }
}

bool save_abandoned() { return rs.abandoned; }

void clear_table_values(int table) {
  FieldRecord* records = field_table(table);
  const int size = table_size(table);
  for (int i = 0; i < size; ++i) {
    if (records[i].kind() == kComputed) {
      set_formatted_zero(records[i]);
    } else {
      set_empty(records[i]);
    }
  }
}

void clear_values() {
  for (int t = 0; t < kTableCount; ++t) clear_table_values(t);
  FieldRecord& baths = field_table(kTableI1)[kSubjectBaths];
  if (baths.value != nullptr && baths.value[0] == '\0') set_formatted_zero(baths);
}

int backup_report(std::string_view path) {
  if (!pc::dos_exists(path)) return 0;
  return copy_file(path, companion_name(path, kBackupLast)) ? 0 : 1;
}

std::uint32_t report_size() {
  std::uint32_t size = kValuesStart;
  for (int t = 0; t < kTableCount; ++t) {
    const FieldRecord* table = field_table(t);
    const int n = table_size(t);
    for (int i = 0; i < n; ++i)
      size += static_cast<std::uint32_t>((table[i].value != nullptr ? std::strlen(table[i].value) : 0) + 1);
  }
  return size;
}

const std::array<std::uint8_t, kHeaderBytes>& report_header() { return rs.header; }

std::string_view report_tag() {
  const char* tag = reinterpret_cast<const char*>(rs.header.data());
  return {tag, static_cast<std::size_t>(std::find(tag, tag + kReportTag.size(), '\0') - tag)};
}

bool report_checksum_ok() { return rs.checksum_ok; }

std::uint16_t document_number(int slot) { return rs.documents[static_cast<std::size_t>(std::clamp(slot, 1, 5) - 1)]; }
void set_document_number(int slot, std::uint16_t number) {
  rs.documents[static_cast<std::size_t>(std::clamp(slot, 1, 5) - 1)] = number;
}
void restore_document_numbers() {
  for (int slot = 1; slot <= 5; ++slot)
    rs.documents[static_cast<std::size_t>(slot - 1)] = get_word(rs.header.data() + doc_offset(slot));
}

void set_report_place(ReportPlace place) { rs.place = place; }
std::optional<ReportPlace> saved_place() { return rs.reopen; }
void forget_saved_place() { rs.reopen.reset(); }
void set_create_run(bool created) { rs.created = created; }
void set_state_text(std::string_view text) { rs.state_text = std::string{text}; }

std::string compose_report_path(std::string_view report_name) {
  const bool defaults = report_name.size() >= kDefaultsPrefix.size() &&
                        same_path(report_name.substr(0, kDefaultsPrefix.size()), kDefaultsPrefix);
  return compose_path(defaults ? sess::DEFPATH : sess::DATPATH, report_name);
}

std::string companion_name(std::string_view report_path, char last) {
  std::string name{directory_part(report_path)};
  name += base_part(report_path);
  name += '.';
  std::string ext{sess::form_code()};
  if (ext.empty()) ext = " ";
  ext.back() = last;
  return name + ext;
}

std::string name_with_extension(std::string_view report_path, std::string_view ext) {
  return std::string{directory_part(report_path)} + std::string{base_part(report_path)} + "." + std::string{ext};
}

void set_report_save_hook(ReportSaveHook hook) { rs.hook = hook; }
void set_free_space_probe(FreeSpaceProbe probe) { rs.free_space = probe; }

void reset_report_file() { rs = ReportState{}; }
