// The two sketch programs: starting them through the launcher, and taking
// their measured areas into the dimension list N-1 when the form program
// comes back with DRAW or VRTX.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "addendum/store.h"
#include "exchange/exchange.h"
#include "page_editor/page_editor.h"
#include "page_editor/menu.h"
#include "form/page_draw.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "rules/context.h"
#include "rules/dispatch.h"
#include "rules/dimensions.h"
#include "rules/field_ops.h"
#include "session/session.h"
#include "storage/cf.h"
#include "storage/fatal.h"
#include "toolkit/keys.h"
#include "toolkit/numbers.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen.h"
#include "toolkit/status_line.h"
#include "toolkit/utils.h"

namespace exchange {
namespace {

// ---- the sketch file's layout ----
constexpr std::size_t kHeaderBytes = 4, kAreaEntries = 11, kAreaEntryBytes = 37;
// The table takes 11 * 37 = 407 bytes. After the 4 header bytes and the 128 skipped ones, the
// records begin at byte 539.
constexpr std::size_t kAreaTableBytes = kAreaEntries * kAreaEntryBytes, kSkippedBytes = 128;
constexpr std::size_t kRecordBytes = 90;
constexpr int kMostRecords = 100;
// The first offset counts from the start of an area entry, the others from the start of a record.
// Shares are 4 bytes each, so share 10 lies at 34 + 40 = 74 and ends before the triangle mark at
// 82.
constexpr std::size_t kPrintControlAt = 27, kFirstAt = 26, kSecondAt = 30, kSharesAt = 34, kTriangleAt = 82;

// ---- the dimension list ----
constexpr int kLines = 30, kLineFields = 90;
constexpr Key kFullRecalcFeed = static_cast<Key>(-4);

// Print flag field (index on N-1) for a category letter.
struct PrintFlag {
  char letter;
  int index;
};
constexpr std::array<PrintFlag, 5> kPrintFlags{{{'F', 90}, {'S', 91}, {'B', 93}, {'G', 94}, {'L', 100}}};
// Takes the letter of every area whose category is not in kPrintFlags.
constexpr int kOtherPrintFlag = 92;
constexpr std::string_view kPrintLetters = "ISLD";  // controls 1, 2, 3, anything else

// The outside program's areas: line of the returning file (from 1) and letter.
struct ReturnedArea {
  int line;
  char letter;
};
constexpr std::array<ReturnedArea, 5> kReturnedAreas{{{2, 'F'}, {3, 'S'}, {4, 'O'}, {6, 'B'}, {8, 'G'}}};
// Must reach the highest line number in kReturnedAreas, as it also sets the size of the array
// those numbers index.
constexpr int kReturnedLines = 8;
constexpr int kReturnedLineBytes = 1000;

// Fields written into the outgoing exchange file, one per line.
constexpr std::array<const char*, 8> kOutgoingFields{"A-1-3", "P-1-26", "A-1-8", "A-1-10",
                                                     "A-1-11", "A-1-12", "A-1-13", "A-1-20"};

// Each item begins with its hot key.
constexpr std::array<const char*, 2> kDrawMenu{"11. Inkwell Draw", "22. Vrtx II"};
constexpr int kMenuLeft = 30, kMenuTop = 9, kMenuRight = 50;

// Puts the value together byte by byte, lowest first, so neither alignment nor the machine's byte
// order matters. E8 03 00 00 gives 1000. The bytes are widened to unsigned before shifting to keep
// the top one out of the sign bit.
std::int32_t get32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}
// The last cast brings the sign back: FE FF becomes -2, one of the record types the import looks
// for.
std::int16_t get16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

using sess::entry_location;

// Cuts at the first dot; a name without one is returned whole.
std::string base_name(std::string_view report) { return std::string(report.substr(0, report.find('.'))); }

// "BASE.C7P": the report's file name with the form code's last character replaced.
std::string file_with_last(std::string_view base, char last) {
  std::string name = std::string(base) + "." + std::string(sess::form_code());
  // An empty form code leaves the name ending in its dot, and that dot must not be overwritten.
  if (!sess::form_code().empty()) name.back() = last;
  return name;
}

bool is_defaults(std::string_view report) { return sess::report_location(report) == sess::DEFPATH; }

// Builds the command that brings the user back to the form program. Its last word is the one
// import_dimensions later tells the two sketch programs apart by.
std::string return_command(std::string_view report, std::string_view word) {
  return sess::entry_program(sess::kFormEntry) + " " +
         std::string(report) + " " + std::string(word);
}

std::string current_directory_path() {
  char drive = pc::current_drive();
  std::string dir = pc::current_directory(drive);
  return std::string(1, drive) + ":" + dir;
}

// The text after `tag` in VRTX3, up to ';' or the end; nullopt when absent.
std::optional<std::string> vrtx_setting(std::string_view tag) {
  auto env = pc::get_env("VRTX3");
  if (!env) return std::nullopt;
  std::string upper = *env;
  // Upper-casing makes the search ignore case, provided callers give the tag in capitals. The
  // value comes back in capitals too: "dir:c:\vrtx;ex:d:\x" yields "C:\VRTX" for "DIR:". A tag
  // with nothing behind it gives an empty text, not nullopt.
  for (char& c : upper) c = to_upper(c);
  auto at = upper.find(tag);
  if (at == std::string::npos) return std::nullopt;
  std::string rest = upper.substr(at + tag.size());
  return rest.substr(0, rest.find(';'));
}

// ---- boxes ----
Rect box_area(int top, int left, int bottom, int right) {
  return Rect{static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(bottom + 1),
              static_cast<std::uint8_t>(right + 1)};
}

// Holds a message box on the screen for as long as the object lives. Leaving the scope by any
// return puts the old screen back; copying is barred because a copy would restore the area a
// second time.
struct Box {
  Rect area;
  Box(int top, int left, int bottom, int right) : area(box_area(top, left, bottom, right)) {
    // The screen has to be saved before the box is drawn over it.
    save_window(area);
    pop_box(left, top, right, bottom, "", colour::kMessage);
  }
  ~Box() { restore_window(area); }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
};

// Shows one or two lines and waits for a key. The second may be a long path, so it is limited: in
// a box from column 20 to 59 it gets 36 columns, 22 to 57, and stays off the right edge.
void error_box(int top, int left, int bottom, int right, std::string_view text, std::string_view second) {
  Box box(top, left, bottom, right);
  write_text(top + 2, left + 2, text, colour::kMessage);
  if (!second.empty()) write_text_max(top + 3, left + 2, second, colour::kMessage, right - left - 3);
  bell();
  get_key();
}

void import_failed() {
  Box box(9, 23, 14, 56);
  write_text(11, 26, "Unable to Import Dimensions", colour::kMessage);
  write_text(12, 26, "Press Any Key to Continue", colour::kMessage);
  bell();
  get_key();
}

// ---- the dimension list ----
FieldRecord* dimension_list() { return page_entry(find_page('N', 1)).fields; }

// A dimension line takes three fields, so callers pass 3 * n to empty what follows n filled lines;
// with 30 lines nothing is left to empty. The print flags start at index 90 and are not touched.
void empty_from(FieldRecord* n1, int first) {
  for (int i = first; i < kLineFields; ++i) rules::put_text(n1[i], "");
}

// The recalculation that follows an import: the dimension rules as if the
// list had been edited, with nothing drawn.
void recalculate_list(FieldRecord* n1) {
  auto& ed = rules::editor();
  // The rules work on the shared editor context, so all of it is copied here and put back after
  // the run.
  rules::EditorContext saved = ed;
  ed.section = 'N';
  ed.page = 0;
  ed.field = 0;
  ed.fields = n1;
  ed.stop_limit = count_fields(n1);
  ed.draw = false;
  std::strcpy(ed.old_text.data(), "a");
  rules::run_leave_rules(-1, kFullRecalcFeed);
  ed = saved;
  // Drawing is switched on whatever the saved context held.
  ed.draw = true;
}

// The share text after a category letter: 2 decimals, not widened with blanks.
std::string share_text(std::int32_t share) {
  // Shares are stored in hundredths, so 50 is formatted as one half.
  char buf[32] = {};
  clear_reader_flags();
  reader_flags().invalid = true;
  format_number(share / 100.0, buf, 18, 0x20, 0);
  return std::string(skip_blanks(buf));
}

constexpr std::size_t kFactorsChars = 14;  // N-1's factors fields

// The letters, shares and "/T" of a record as the sketch gives them.
std::string raw_factors(const std::uint8_t* record, const std::uint8_t* areas) {
  std::string factors;
  bool triangle = get16(record + kTriangleAt) == 1;
  // Entry 0 of the area table has no share in a record, so the count starts at 1. Share j belongs
  // to the letter that opens table entry j.
  for (std::size_t j = 1; j <= 10; ++j) {
    std::int32_t share = get32(record + kSharesAt + 4 * j);
    if (share == 0) continue;
    factors += static_cast<char>(areas[j * kAreaEntryBytes]);
    // A stored 100 is a full share and is shown by the letter alone; a share of 0 adds nothing at
    // all.
    if (share != 100) factors += share_text(share);
    if (triangle) factors += "/T";
  }
  return factors;
}

// The factors as the sketch gives them when they fit the field; else in the
// dimension list's normal form, its shares rounded to fewer decimals as
// needed. A text that still does not fit is not stored at all (empty): a cut
// one could read as other shares.
std::string factors_of(const std::uint8_t* record, const std::uint8_t* areas) {
  std::string raw = raw_factors(record, areas);
  // Five full shares of a triangle come to 5 * 3 = 15 characters and miss the field by one, while
  // four take 12 and are kept as they are.
  if (raw.size() <= kFactorsChars) return raw;
  rules::Factors f = rules::read_factors(raw);
  for (double unit : {0.01, 0.1, 1.0}) {
    // Every pass rounds the unrounded shares again, so rounding errors do not add up. A share of
    // 1.26 is tried as 1.26, then 1.3, then 1, and the first text that fits is taken.
    rules::Factors rounded = f;
    for (double& share : rounded.shares) share = std::round(share / unit) * unit;
    std::string text = rules::factors_text(rounded);
    if (text.size() <= kFactorsChars) return text;
  }
  return {};
}

// Asks a question that one key answers. True means the key was yes1 or yes2 in either case; any
// other key declines. The capital form of the key goes to *answer even then, so callers should use
// it only after true.
bool ask(int top, int left, int bottom, int right, int title_col, std::string_view title, int question_col,
         std::string_view question, int cursor_col, char yes1, char yes2, char* answer) {
  Box box(top, left, bottom, right);
  write_text(top + 1, title_col, title, colour::kMessage);
  write_text(top + 3, question_col, question, colour::kMessage);
  set_cursor(top + 3, cursor_col);
  bell();
  Key k = get_key();
  char c = static_cast<char>(k & 0xFF);
  *answer = to_upper(c);
  // A key with anything in its high byte is refused, even when its low byte happens to match an
  // answer.
  return (k & 0xFF00) == 0 && (c == yes1 || c == yes2 || to_upper(c) == yes1 || to_upper(c) == yes2);
}

// ---- DRAW ----
enum class Imported { Done, Declined, Failed };

// Brings the areas of a DRAW sketch into the dimension list. A sketch that is not on disk counts
// as failed before the user is asked anything; any answer but D or P declines and leaves the list
// alone.
Imported import_first(std::string_view report) {
  std::string path = sketch_file(report);
  // The sketch of a defaults report may lie in either directory. The defaults directory is tried
  // first, in the same order as default_sketch_file.
  if (is_defaults(report) && !pc::dos_exists(path))
    path = compose_path(sess::PIMPATH, file_with_last(base_name(report), 'P'));
  if (!pc::dos_exists(path)) return Imported::Failed;
  char answer = 0;
  if (!ask(9, 6, 14, 72, 34, "INKWELL DRAW", 8, "Import: D=Dimensions Only    P=Print Controls+Dimensions    <N>",
           69, 'D', 'P', &answer))
    return Imported::Declined;
  bool print_controls = answer == 'P';

  storage::set_fatal_exit(sess::exit_with_message);
  storage::cfInit();
  storage::CfFile* cf = storage::cfOpen(path, "rb");
  if (!cf) return Imported::Failed;
  std::array<std::uint8_t, kHeaderBytes> header{};
  std::array<std::uint8_t, kAreaTableBytes> areas{};
  std::array<std::uint8_t, kSkippedBytes> skipped{};
  // The three reads must stay in this order, since each one starts where the last stopped. The 128
  // bytes are read only to get past them to the first record.
  if (storage::cfRead(header.data(), 1, header.size(), cf) != header.size() ||
      storage::cfRead(areas.data(), 1, areas.size(), cf) != areas.size() ||
      storage::cfRead(skipped.data(), 1, skipped.size(), cf) != skipped.size()) {
    storage::cfClose(cf);
    return Imported::Failed;
  }
  FieldRecord* n1 = dimension_list();
  int n = 0;
  std::array<std::uint8_t, kRecordBytes> rec{};
  // Two limits apply: at most 100 records are read and at most 30 lines filled. A record of
  // another type uses up a read but no line.
  for (int read = 0; read < kMostRecords && n < kLines; ++read) {
    std::size_t got = storage::cfRead(rec.data(), 1, rec.size(), cf);
    // The drawing's records simply end; only a record cut short is damage.
    if (got == 0 && storage::cfEof(cf) && !storage::cfError(cf)) break;
    if (got != rec.size()) {
      storage::cfClose(cf);
      return Imported::Failed;
    }
    std::int16_t type = get16(rec.data());
    if (type != 3 && type != -2) continue;
    // Line n has its two dimensions and its factors in fields 3n to 3n + 2, so the second line
    // starts at field 3.
    FieldRecord* line = n1 + 3 * n;
    rules::put_text(line[2], "");
    // Dimensions are stored in hundredths: 1250 becomes 12.5.
    rules::put_number(line[0], get32(rec.data() + kFirstAt) / 100.0);
    rules::put_number(line[1], get32(rec.data() + kSecondAt) / 100.0);
    rules::put_text(line[2], factors_of(rec.data(), areas.data()));
    ++n;
  }
  storage::cfClose(cf);
  if (print_controls) {
    for (std::size_t e = 0; e < kAreaEntries; ++e) {
      const std::uint8_t* entry = areas.data() + e * kAreaEntryBytes;
      int control = get16(entry + kPrintControlAt);
      // Controls 1, 2 and 3 pick I, S and L; 0, 4 or a negative value gives D.
      char letter = kPrintLetters[control >= 1 && control <= 3 ? static_cast<std::size_t>(control - 1) : 3];
      int index = kOtherPrintFlag;
      for (const PrintFlag& p : kPrintFlags)
        if (p.letter == static_cast<char>(entry[0])) index = p.index;
      rules::put_text(n1[index], std::string_view(&letter, 1));
    }
  }
  // Lines left from an earlier, longer list would otherwise still be counted. The recalculation
  // comes after this so that it sees only the imported lines.
  empty_from(n1, 3 * n);
  recalculate_list(n1);
  storage::cfTerm();
  return Imported::Done;
}

// ---- VRTX ----
// After a full buffer: true when the line ends there (its line end or the file's).
bool line_ends_here(std::FILE* f) {
  // Used when a line has filled the whole buffer. The line end is consumed, so that the next read
  // begins with the next line and not with an empty rest.
  const int c = std::getc(f);
  if (c == EOF || c == '\n') return true;
  if (c == '\r') {
    const int next = std::getc(f);
    // A carriage return on its own also ends a line; the character after it belongs to the next
    // line and is put back.
    if (next != '\n' && next != EOF) std::ungetc(next, f);
    return true;
  }
  return false;
}

// Takes the areas from the file the VRTX program left behind. Declining keeps that file; once it
// has been read it is deleted, whether or not it was complete.
Imported import_outside() {
  std::string path = returning_exchange_file();
  if (path.empty() || !pc::dos_exists(path)) return Imported::Failed;
  char answer = 0;
  if (!ask(9, 23, 14, 56, 36, "VRTX II", 25, "Import VRTX II Dimensions? <N>", 53, 'Y', 'Y', &answer))
    return Imported::Declined;
  std::FILE* f = pc::dos_fopen(path, "r");
  if (!f) {
    pc::dos_remove(path);
    return Imported::Declined;
  }
  // Indexed by line number from 1, so element 0 stays unused.
  std::array<double, kReturnedLines + 1> value{};
  // The extra byte is for the terminator: fgets can then store 1000 characters of a line.
  std::array<char, kReturnedLineBytes + 1> buf{};
  bool whole = true;
  for (int line = 1; line <= kReturnedLines; ++line) {
    if (!std::fgets(buf.data(), static_cast<int>(buf.size()), f)) {
      whole = false;
      break;
    }
    std::size_t len = std::strcspn(buf.data(), "\r\n");
    // A line longer than the buffer would be read as two: no line after it is where it should be.
    if (buf[len] == 0 && len == kReturnedLineBytes && !line_ends_here(f)) {
      whole = false;
      break;
    }
    buf[len] = 0;
    value[static_cast<std::size_t>(line)] = read_number(buf.data(), static_cast<int>(len));
    // Keeps what the number reader noted about this line from carrying over to later reads.
    clear_reader_flags();
  }
  std::fclose(f);
  pc::dos_remove(path);
  // A file that ends early is not trusted for any of its areas.
  if (!whole) return Imported::Done;
  FieldRecord* n1 = dimension_list();
  int n = 0;
  for (const ReturnedArea& a : kReturnedAreas) {
    double area = value[static_cast<std::size_t>(a.line)];
    // A skipped area does not advance n, so the list has no gaps. With 1200 for F, 0 for S and 300
    // for O, F goes to the first line and O to the second.
    if (area <= 0) continue;
    FieldRecord* line = n1 + 3 * n;
    rules::put_number(line[0], area);
    // The file gives finished areas, not sides, so the second dimension is 1.
    rules::put_number(line[1], 1);
    rules::put_text(line[2], std::string_view(&a.letter, 1));
    ++n;
  }
  // No area at all leaves the list as it was rather than emptying it.
  if (n == 0) return Imported::Done;
  empty_from(n1, 3 * n);
  recalculate_list(n1);
  return Imported::Done;
}

// Writes eight field lines and a closing blank one. True means that every write and the close
// succeeded.
bool write_outgoing(const std::string& path) {
  // Binary mode, because the line ends are written out in full below.
  std::FILE* f = pc::dos_fopen(path, "wb");
  if (!f) return false;
  bool ok = true;
  for (const char* code : kOutgoingFields) {
    FieldRef r = find_field(code);
    // A field that is not found or has no value still gets its empty line, so the fields after it
    // keep their line numbers.
    const char* v = r && r.record->value ? r.record->value : "";
    // The old result is tested last, so the remaining lines are written even after one has failed.
    ok = std::fputs(v, f) >= 0 && std::fputs("\r\n", f) >= 0 && ok;
  }
  ok = std::fputs("\r\n", f) >= 0 && ok;
  // The close comes first in the test so that it is carried out after a failed write as well.
  // Buffered text may only reach the disk here, so its result counts.
  return std::fclose(f) == 0 && ok;
}

// False when the report or its addendum could not be saved (the user chose
// Abort): the sketch program is then not started, as it would draw for a
// report that is not on disk.
bool save_before_leaving() {
  const bool saved = form::save_now(form::SaveMode::WithRetry);
  clear_slot(status::kPrompt);
  return saved;
}

constexpr std::string_view kNotSaved = "Error...Report not saved";
constexpr std::string_view kNoExchangeFile = "Error...Cannot write exchange file";

bool fits_path(std::string_view path) { return !path.empty() && path.size() <= kMaxPathChars; }

// Leaves the form program for good. Both commands have to be set before the exit; the sketch
// program follows, and the return command starts the form program again.
[[noreturn]] void hand_over(const Launch& l, std::string_view message) {
  sess::set_next_command(l.next);
  sess::set_return_command(l.ret);
  sess::exit_with_message(0, message);
}

// Only checks the two lengths; hand_over is what stores the commands.
bool set_both(const Launch& l) {
  // Both slots or neither: a next command without its way back strands the user.
  if (l.next.size() > static_cast<std::size_t>(sess::kMaxCommand) ||
      l.ret.size() > static_cast<std::size_t>(sess::kMaxCommand))
    return false;
  return true;
}

std::string_view current_report() { return ::report_name(); }

}  // namespace

// ---- names ----
bool safe_word(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    // Without the unsigned cast, characters above 0x7F could be negative and fail the test against
    // the blank. That test also has to precede strchr, which would find a zero character at the
    // end of its list.
    auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7F || std::strchr("\"'`<>|&;*?$()[]{}^=,+%!", c)) return false;
  }
  return true;
}

// Accepts an optional drive and then only the characters listed. "C:\VRTX\" and a bare "C:" pass;
// a blank, a forward slash or a second colon does not.
bool directory_path(std::string_view text) {
  if (text.empty()) return false;
  std::size_t i = 0;
  if (text.size() >= 2 && text[1] == ':') {
    if (!is_letter(text[0])) return false;
    i = 2;
  }
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (!(is_letter(c) || is_digit(c) || c == '\\' || c == '_' || c == '-' || c == '.' || c == '~')) return false;
  }
  return true;
}

// Gives the name only, without looking whether the file exists.
std::string sketch_file(std::string_view report) {
  return compose_path(is_defaults(report) ? sess::DEFPATH : sess::PIMPATH, file_with_last(base_name(report), 'P'));
}

std::string default_sketch_file() {
  std::string name = file_with_last("DEFAULTS", 'P');
  std::string in_defaults = compose_path(sess::DEFPATH, name);
  if (pc::dos_exists(in_defaults)) return in_defaults;
  // Returned even when no such file exists, so callers always have a name to pass on.
  return compose_path(sess::PIMPATH, name);
}

std::string outside_directory() {
  auto dir = vrtx_setting("DIR:");
  if (!dir) return "\\VRTX\\";
  std::string d = *dir;
  // Callers append a file name directly, so the result always ends in a backslash. An empty
  // setting turns into the root.
  if (d.empty() || d.back() != '\\') d += '\\';
  return d;
}

std::string outgoing_exchange_file(std::string_view report) {
  return outside_directory() + base_name(report) + ".API";
}

std::string returning_exchange_file() {
  // A setting that is present but unusable gives an empty path and does not fall back to the
  // current directory; import_outside reports that as a failed import.
  if (auto ex = vrtx_setting("EX:")) return directory_path(*ex) && fits_path(*ex) ? *ex : std::string();
  std::string dir = current_directory_path();
  // Only a root directory ends in a backslash. "C:\" is cut to "C:" so that the path becomes
  // "C:\XCHANGE.API" with a single one.
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  std::string path = dir + "\\XCHANGE.API";
  return fits_path(path) ? path : std::string();
}

// Builds both commands without starting anything. Callers must look at error first: when it is
// set, the commands are not to be used.
Launch first_sketch_launch(std::string_view report) {
  Launch l;
  std::string program = entry_location(sess::kSketchEntry) + "SKETCH.EXE";
  if (!fits_path(program) || !pc::dos_exists(program)) {
    l.error = "Error...Cannot find Draw program";
    return l;
  }
  std::string sketch = sketch_file(report), fallback = default_sketch_file();
  if (!fits_path(sketch) || !fits_path(fallback) || !safe_word(program) || !safe_word(sketch) ||
      !safe_word(fallback) || !safe_word(report)) {
    l.error = "Error...Cannot start Draw program";
    return l;
  }
  // The default sketch is named as well, even if it is not on disk.
  l.next = program + " " + sketch + " " + fallback;
  l.ret = return_command(report, "DRAW");
  if (!set_both(l)) l.error = "Error...Cannot start Draw program";
  return l;
}

Launch outside_sketch_launch(std::string_view report) {
  Launch l;
  std::string dir = outside_directory();
  std::string program = dir + "VRTX.EXE";
  if (!directory_path(dir) || !fits_path(program) || !pc::dos_exists(program)) {
    // For every failure here error holds the program's path, which start_outside_sketch shows
    // below its own message.
    l.error = program;
    return l;
  }
  std::string base = base_name(report), code(sess::form_code());
  // The current directory goes into the command, so this must run before start_outside_sketch
  // changes directory.
  std::string cwd = current_directory_path();
  if (!safe_word(base) || !safe_word(cwd) || !safe_word(report)) {
    l.error = program;
    return l;
  }
  char tail[16];
  // For base SMITH, form code C7 and directory C:\WORK the arguments read "SMITH._C7 -x C:\WORK
  // NUL SMITH". A form code that is too short is filled with blanks.
  std::snprintf(tail, sizeof tail, "._%c%c -x ", code.size() > 0 ? code[0] : ' ', code.size() > 1 ? code[1] : ' ');
  l.next = program + " " + base + tail + cwd + " NUL " + base;
  l.ret = return_command(report, "VRTX");
  if (!set_both(l)) l.error = program;
  return l;
}

// Saves, builds the commands and leaves, in that order. Each failure shows a box and returns to
// the editor; success does not return.
void start_first_sketch() {
  std::string report(current_report());
  if (!save_before_leaving()) {
    error_box(10, 22, 14, 58, kNotSaved, "");
    return;
  }
  Launch l = first_sketch_launch(report);
  if (!l.error.empty()) {
    error_box(10, 22, 14, 58, l.error, "");
    return;
  }
  hand_over(l, "Loading Draw Program...");
}

void start_outside_sketch() {
  std::string report(current_report());
  if (!save_before_leaving()) {
    error_box(10, 20, 15, 59, kNotSaved, "");
    return;
  }
  Launch l = outside_sketch_launch(report);
  if (!l.error.empty()) {
    error_box(10, 20, 15, 59, "Error...Cannot find VRTX II program", l.error);
    return;
  }
  const std::string outgoing = outgoing_exchange_file(report);
  // Written only once the launch has been found possible, and after the save, so an earlier
  // failure leaves no exchange file behind.
  if (!fits_path(outgoing) || !write_outgoing(outgoing)) {
    error_box(10, 20, 15, 59, kNoExchangeFile, outgoing);
    return;
  }
  // The outside program starts in its own directory.
  std::string dir = outside_directory();
  // The closing backslash is dropped except for a root: "\" and "C:\" stay whole, since "C:" alone
  // would mean the drive's current directory.
  if (dir.size() > 1 && dir.back() == '\\' && !(dir.size() == 3 && dir[1] == ':')) dir.pop_back();
  pc::dos_chdir(dir);
  hand_over(l, "Loading VRTX II Program...");
}

void draw_menu() {
  // The box grows with the menu: two items put its bottom at row 9 + 2 + 3 = 14. Any result other
  // than 0 or 1 starts nothing.
  int pick = pick_list(kMenuLeft, kMenuTop, kMenuRight, kMenuTop + static_cast<int>(kDrawMenu.size()) + 3, "DRAW MENU", kDrawMenu, 0);
  if (pick == 0) start_first_sketch();
  else if (pick == 1) start_outside_sketch();
}

// Run when the form program comes back with its return word. Only a failed import shows a message
// and gives false; declining, or a word that is neither DRAW nor VRTX, counts as true.
bool import_dimensions(std::string_view word) {
  std::string w(word);
  for (char& c : w) c = to_upper(c);
  Imported r = Imported::Declined;
  if (w == "DRAW") r = import_first(current_report());
  else if (w == "VRTX") r = import_outside();
  rules::editor().draw = true;
  if (r == Imported::Failed) import_failed();
  return r != Imported::Failed;
}

// For callers with no use for the result; a failure has already been shown to the user.
void offer_sketch_import(std::string_view word) { import_dimensions(word); }

void install_draw_menu() { form::set_draw_menu(draw_menu); }

}  // namespace exchange
