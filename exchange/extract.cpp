// Alt-X: values of another report of the same form copied into this one, a
// section or comparables at a time, through the same rules as typed values.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "addendum/store.h"
#include "text/engine.h"
#include "exchange/exchange.h"
#include "page_editor/page_editor.h"
#include "form/page_draw.h"
#include "platform/dos.h"
#include "report/report_file.h"
#include "rules/context.h"
#include "rules/dispatch.h"
#include "rules/field_ops.h"
#include "rules/grid_layout.h"
#include "rules/grid_market.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "toolkit/status_line.h"
#include "toolkit/utils.h"

namespace exchange {
namespace {

// The box's own corners, frame included; text is cleared only between kLeft + 1 and kRight - 1 so
// that the frame stays.
constexpr int kTop = 9, kLeft = 11, kBottom = 15, kRight = 67;
constexpr int kQuestionRow = 12, kQuestionCol = 13, kErrorRow = 13;

// One row per question. entry_col leaves a blank after the text, which starts at column 13:
// "Report Name:" has 12 characters, so 13 + 12 + 1 = 26.
struct Question {
  Ask kind;
  const char* text;
  int entry_col;
  int length;
  const char* preset;
  const char* error;
  int error_col;
};
// BadReport has no row because extract_prompt answers it before the search. Any other new kind
// needs one, or the search there ends with a null pointer. Only the adjustments question has a
// preset, so Enter alone means no.
constexpr std::array<Question, 5> kQuestions{{
    {Ask::ReportName, "Report Name:", 26, 40, "", "Error...File not found!", 28},
    {Ask::Comparable, "Comparable Number:", 32, 1, "", "Error...Invalid Comparable Number!", 22},
    {Ask::Adjustments, "Extract Adjustments (y/n):", 40, 1, "N", "Error...Invalid Response!", 22},
    {Ask::Placement, "Insert/Append/Replace (I/A/R):", 44, 1, "", "Error...Invalid Response!", 22},
    {Ask::Addendum, "Extract Addendum with Section (Y/N):", 50, 1, "", "Error...Invalid Response!", 22},
}};
constexpr const char* kBadReport = "Error...Incompatible or Bad Report!";
constexpr const char* kPathTooLong = "Error...Report Path Too Long!";
constexpr int kPathTooLongCol = 24;

constexpr std::string_view kSectionTitle = "Extract Section From Report";
constexpr std::string_view kAllCompsTitle = "Extract All Comps From Report";
constexpr std::string_view kCompTitle = "Extract Comp From Report";

// Where each column of the two grid pages begins, and how many fields it has.
constexpr std::array<std::array<int, 4>, 2> kColumnStart{{{0, 19, 50, 81}, {0, 16, 48, 80}}};
// These must agree with the starts above: on the first page 19 subject fields fill 0 to 18, and
// comparables of 31 fields begin at 19, 50 and 81.
constexpr std::array<int, 2> kSubjectFields{19, 16}, kCompFields{31, 32};
// Subject into a comparable, first grid page: comparable field <- subject field.
constexpr std::array<int, 17> kFromSubjectTo{0, 1, 3, 5, 6, 8, 10, 12, 14, 16, 18, 20, 21, 22, 25, 27, 29};
// Read in step with the list above: comparable field 3 takes subject field 2. Comparable fields
// that are not listed there, such as 2 and 4, are emptied by the copy.
constexpr std::array<int, 17> kFromSubjectFrom{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18};
// The last of a comparable's 31 fields counts as an adjustment whatever its kind.
constexpr int kFirstPageExtraAdjustment = 30;
// Field 24 of each comparable column on the first page: 19 + 24 = 43, 50 + 24 = 74, 81 + 24 = 105.
constexpr std::array<int, 3> kGlaFields{43, 74, 105};

// Invariant: path is empty until a "Report Name:" was answered.
struct ExtractState {
  std::string path;  // the other report, from the last "Report Name:"
} xs;

// One row and one column larger than the box. Saving and restoring must both use this same area.
Rect window_area() {
  return Rect{static_cast<std::uint8_t>(kTop), static_cast<std::uint8_t>(kLeft), static_cast<std::uint8_t>(kBottom + 1),
              static_cast<std::uint8_t>(kRight + 1)};
}

// The extraction window, with the screen under it put back when it goes.
struct Window {
  // The screen is saved before the box is drawn over it; the destructor puts it back on every way
  // out of the scope.
  explicit Window(std::string_view title) {
    save_window(window_area());
    pop_box(kLeft, kTop, kRight, kBottom, title, colour::kBackground);
  }
  ~Window() { restore_window(window_area()); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
};

void clear_rows() { clear_window(colour::kBackground, kQuestionRow, kLeft + 1, kErrorRow, kRight - 1); }

// The typed answer, leading blanks dropped; nullopt on Esc.
std::optional<std::string> typed_answer(const Question& q) {
  clear_rows();
  write_text(kQuestionRow, kQuestionCol, q.text, colour::kActiveLabel);
  write_text(24, 74, " TEXT ", colour::kLabel);
  text::SCREEN_CONVERT(text::one_line(kQuestionRow, q.entry_col, q.length));
  text::INIT_TEXT(q.preset);
  // Any key other than Esc and Enter that ends the edit is passed over, and typing goes on at the
  // same position.
  for (int start = 0;;) {
    char* t = text::edit(start, true);
    Key k = get_key();
    // The entry leaves its INSERT word on the bottom row; the field under
    // the window may be a check box that never writes it again.
    if (k == key::Esc || k == key::Enter) clear_slot(status::kInsertWord);
    if (k == key::Esc) return std::nullopt;
    if (k == key::Enter) {
      // An Enter on blanks gives an empty string, not nullopt; extract_prompt treats both as a
      // cancel.
      std::string s(skip_blanks(t));
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    }
    start = text::text_index();
  }
}

// Shows the question's own error unless a text and column are given, waits for a key, and clears
// the error row so that the question can be asked again.
void show_error(const Question& q, const char* text = nullptr, int col = 0) {
  write_text(kErrorRow, text ? col : q.error_col, text ? text : q.error, colour::kAlert);
  bell();
  get_key();
  clear_window(colour::kBackground, kErrorRow, kLeft + 1, kErrorRow, kRight - 1);
}

// One letter answer: the position of the letter in `letters` (either case).
int letter_answer(const std::string& a, std::string_view letters) {
  // With "NY", "y" gives 1 and "n" gives 0. A wrong answer is -2, apart from the -1 that
  // extract_prompt returns for a cancel.
  if (a.size() != 1) return -2;
  auto at = letters.find(to_upper(a[0]));
  return at == std::string_view::npos ? -2 : static_cast<int>(at);
}

// Draws no box of its own: the caller must have a Window open.
void bad_report() {
  clear_rows();
  write_text(kQuestionRow, 22, kBadReport, colour::kAlert);
  bell();
  get_key();
}

// ---- the form's side ----
struct Place {
  char section;
  int page;
  int field;
  FieldRecord* fields;
  int stop_limit;
};
// The rules work on the place held in rules::editor(), and the extractions move it from field to
// field. A copy taken first lets restore_place bring the user's place back.
Place current_place() {
  const auto& ed = rules::editor();
  return {ed.section, ed.page, ed.field, ed.fields, ed.stop_limit};
}
void restore_place(const Place& p) {
  auto& ed = rules::editor();
  ed.section = p.section;
  ed.page = p.page;
  ed.field = p.field;
  ed.fields = p.fields;
  ed.stop_limit = p.stop_limit;
}

// The head of the choice group a member belongs to (itself otherwise).
int group_head(FieldRecord* fields, int index) {
  if (fields[index].kind() != kMember) return index;
  // Walks back to the nearest head whose span reaches the member: a head at 4 with group 3 covers
  // 5, 6 and 7. A head that ends too early is passed over.
  for (int i = index - 1; i >= 0; --i) {
    int k = fields[i].kind();
    if ((k == kGroup || k == kGroupText || k == kChoice) && i + fields[i].group >= index) return i;
  }
  return index;
}

void store_cut(FieldRecord& f, std::string_view v) {
  // Leading blanks go only when the value is too long: in a field of 5, "  12345" becomes "12345",
  // while " 12" keeps its blank.
  if (static_cast<int>(v.size()) > f.length) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  }
  rules::put_text(f, v);
}

void redraw(const FieldRecord& f, TextWindow* windows) {
  int kind = f.kind();
  if (kind == kHidden || !f.value) return;
  // For a text field, group is the index of its text window; index 0 or one past the table falls
  // through to the plain drawing below.
  if (kind == kText && windows && f.group > 0 && f.group < count_windows(windows)) {
    draw_window(windows[f.group]);
    show_window_text(windows[f.group], f.value, f.colour());
    return;
  }
  // Grid columns can lie beyond the screen's edge: only what is on it is drawn.
  if (f.value_row >= 25 || f.value_col >= 80) return;
  // A field of 15 at column 70 gets room for 10 characters; what the value leaves free is filled
  // with underscores.
  int room = std::min<int>(f.length, 80 - f.value_col);
  int colour = kind == kComputed ? 7 : f.colour();
  int n = std::min<int>(static_cast<int>(std::strlen(f.value)), room);
  if (n > 0) write_text_max(f.value_row, f.value_col, f.value, colour, n);
  if (n < room) {
    set_position(f.value_row, f.value_col + n);
    write_underscores(room - n);
  }
}

int pages_in(char letter) {
  // Counts up to the first page number that is not found, so a section's pages must be numbered
  // from 1 without a gap.
  int n = 0;
  while (find_page(letter, n + 1) >= 0) ++n;
  return n;
}

// ---- comparables ----
struct Column {
  int grid;
  int column;  // 0 subject, 1..3 comparables
};

FieldRecord* grid_page_table(int grid, int page) { return rules::grid::grid_table(grid, page); }

// Copies one column on both grid pages, and returns false as soon as the other report cannot be
// read. Fields stored before that keep their new values.
bool copy_column(const Column& from, const Column& to, bool adjustments, int shown_grid) {
  for (int page = 0; page < 2; ++page) {
    FieldRecord* source = grid_page_table(from.grid, page);
    FieldRecord* target = grid_page_table(to.grid, page);
    auto p = static_cast<std::size_t>(page);
    // A column's fields lie together in the file, but its two pages do not, so each page opens the
    // file at its own ordinal. Comparable 2 on the first page begins 50 values after the table's
    // start.
    int ordinal = table_start(table_of(source)) + kColumnStart[p][static_cast<std::size_t>(from.column)];
    OtherReport other;
    if (!other.open(xs.path, ordinal)) return false;
    int start = kColumnStart[p][static_cast<std::size_t>(to.column)];
    int count = kCompFields[p];
    bool on_screen = to.grid == shown_grid && current_page() >= 0 &&
                     page_entry(current_page()).fields == target;
    TextWindow* windows = on_screen ? page_entry(current_page()).windows : nullptr;
    std::array<std::string, 32> subject{};
    // The file can only be read forwards, and the subject's fields are needed in another order, so
    // they are all read beforehand.
    if (from.column == 0) {
      for (int i = 0; i < kSubjectFields[p]; ++i) {
        auto v = other.read_value();
        if (!v) return false;
        subject[static_cast<std::size_t>(i)] = *v;
      }
    }
    for (int i = 0; i < count; ++i) {
      FieldRecord& f = target[start + i];
      std::string value;
      if (from.column == 0) {
        // Stays -1 for a field without a counterpart in the subject; its value is then empty and
        // replaces what was there.
        int src = -1;
        if (page == 0) {
          for (std::size_t k = 0; k < kFromSubjectTo.size(); ++k)
            if (kFromSubjectTo[k] == i) src = kFromSubjectFrom[k];
        } else if (i % 2 == 0) {
          // Field 6 takes subject field 3; the odd fields between get nothing.
          src = i / 2;  // the description of each pair, as the "=" carry takes it
        }
        if (src >= 0) value = subject[static_cast<std::size_t>(src)];
      } else {
        auto v = other.read_value();
        if (!v) return false;
        value = *v;
      }
      bool adjustment = f.kind() == kAdjust || (page == 0 && i == kFirstPageExtraAdjustment);
      // Without adjustments the fields are emptied, not left alone. The value was still read, so
      // the next read stays in step.
      if (!adjustments && adjustment) value.clear();
      store_cut(f, value);
      if (on_screen) redraw(f, windows);
    }
  }
  return true;
}

}  // namespace

// ---- the other report ----
OtherReport::~OtherReport() { close(); }

void OtherReport::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  inserts_.clear();
}

// Tells whether the file's version lacks the value at ordinal_, in which case an empty one stands
// for it and nothing is read. An insertion at position 10 with count 2 answers true for 10 and 11;
// 12 comes from the file again. Each true answer uses up one of the run, so ask once per ordinal.
bool OtherReport::inserted_here() {
  if (next_ >= inserts_.size() || inserts_[next_].position > ordinal_) return false;
  if (--left_in_next_ <= 0) {
    ++next_;
    left_in_next_ = next_ < inserts_.size() ? inserts_[next_].count : 0;
  }
  return true;
}

bool OtherReport::skip_value() {
  for (;;) {
    int c = std::getc(file_);
    if (c == EOF) return false;
    if (c == 0) return true;
  }
}

bool OtherReport::open(std::string_view path, int ordinal) {
  close();
  file_ = pc::dos_fopen(path, "rb");
  if (!file_) return false;
  std::array<std::uint8_t, kHeaderBytes> head{};
  auto conversions = std::optional<std::vector<Insertion>>{};
  // The order matters: the version byte is used only after a full header with the right tag, and
  // the marker is the byte right after the header.
  bool ok = std::fread(head.data(), 1, head.size(), file_) == head.size() &&
            std::memcmp(head.data(), kReportTag.data(), kReportTag.size()) == 0;
  if (ok) conversions = conversion_list(head[kHdrVersion]);
  ok = ok && conversions && std::getc(file_) == kValuesMarker;
  if (!ok) {
    close();
    return false;
  }
  inserts_ = *conversions;
  next_ = 0;
  left_in_next_ = inserts_.empty() ? 0 : inserts_[0].count;
  // Ordinals count values in the current layout, inserted ones included, so an inserted value
  // advances the count without moving in the file.
  for (ordinal_ = 0; ordinal_ < ordinal; ++ordinal_) {
    if (inserted_here()) continue;
    if (!skip_value()) {
      close();
      return false;
    }
  }
  return true;
}

std::optional<std::string> OtherReport::read_value() {
  if (!file_) return std::nullopt;
  if (inserted_here()) {
    ++ordinal_;
    return std::string();
  }
  std::string v;
  for (;;) {
    int c = std::getc(file_);
    // A value cut off before its closing NUL is dropped, not returned in part.
    if (c == EOF) {
      close();
      return std::nullopt;
    }
    if (c == 0) break;
    v += static_cast<char>(c);
  }
  ++ordinal_;
  return v;
}

// ---- the other report's addendum ----
std::string other_addendum_home(std::string_view report_path) {
  // Only the name after the last backslash or colon counts: "D:\JOBS\ONE" is looked up as "ONE".
  const std::size_t dir = report_path.find_last_of("\\:");
  return addendum::addendum_path(dir == std::string_view::npos ? report_path : report_path.substr(dir + 1));
}

std::string other_addendum_file(std::string_view report_path) {
  std::string home = other_addendum_home(report_path);
  if (pc::dos_exists(home)) return home;
  std::string beside{report_path};
  // The companion differs in the last character only: "ONE.123" has its addendum in "ONE.12A".
  if (!beside.empty()) beside.back() = 'A';
  if (!beside.empty() && pc::dos_exists(beside)) return beside;
  return {};
}

// ---- the dialogue ----
std::string other_report_path(std::string_view typed) {
  // Whatever extension was typed gives way to the form code, so only reports of this form can be
  // named.
  std::string name(typed.substr(0, typed.find('.')));
  name += ".";
  name += sess::form_code();
  // A name with a backslash is taken as a path as it stands and does not go to the data directory.
  if (name.find('\\') != std::string::npos) return name;
  // A drive without a backslash keeps the data path and changes its first character: "b:ONE" is
  // composed like "ONE", then gets B as its drive.
  if (name.size() >= 2 && name[1] == ':' && is_letter(name[0])) {
    std::string p = compose_path(sess::DATPATH, name.substr(2));
    if (!p.empty()) p[0] = to_upper(name[0]);
    return p;
  }
  return compose_path(sess::DATPATH, name);
}

const std::string& extract_path() { return xs.path; }

// Asks until the answer is valid or the user cancels. A cancel is 0 for the report name and the
// addendum, and -1 for the others, where 0 is a real answer.
int extract_prompt(Ask kind) {
  if (kind == Ask::BadReport) {
    bad_report();
    return 0;
  }
  const Question* q = nullptr;
  for (const Question& row : kQuestions)
    if (row.kind == kind) q = &row;
  for (;;) {
    auto a = typed_answer(*q);
    switch (kind) {
      case Ask::ReportName:
        if (!a || a->empty()) return 0;
        xs.path = other_report_path(*a);
        // 79 characters pass and 80 are refused; the path is cleared so that no later step opens
        // it.
        if (xs.path.size() > kMaxPathChars) {
          xs.path.clear();
          show_error(*q, kPathTooLong, kPathTooLongCol);
          continue;
        }
        if (pc::dos_exists(xs.path)) return 1;
        break;
      case Ask::Comparable:
        if (!a || a->empty()) return -1;
        // "S" and "0" both mean the subject; "1" to "6" are the comparables of the two grids.
        if (a->size() == 1 && to_upper((*a)[0]) == 'S') return 0;
        if (a->size() == 1 && (*a)[0] >= '0' && (*a)[0] <= '6') return (*a)[0] - '0';
        break;
      case Ask::Adjustments: {
        if (!a || a->empty()) return -1;
        int n = letter_answer(*a, "NY");
        if (n >= 0) return n;
        break;
      }
      case Ask::Placement: {
        if (!a || a->empty()) return -1;
        int n = letter_answer(*a, "IAR");
        if (n >= 0) return n;
        break;
      }
      case Ask::Addendum: {
        if (!a || a->empty()) return 0;
        int n = letter_answer(*a, "NY");
        if (n >= 0) return n;
        break;
      }
      case Ask::BadReport:
        return 0;
    }
    show_error(*q);
  }
}

// ---- section ----
void extract_section() {
  {
    // The block closes the window before any field is redrawn; restoring the screen later would
    // put old values back over the new ones.
    Window w(kSectionTitle);
    if (extract_prompt(Ask::ReportName) != 1) return;
  }
  auto& ed = rules::editor();
  const Place home = current_place();
  const char letter = home.section;
  const int first_page = find_page(letter);
  if (first_page < 0) return;
  OtherReport other;
  // Opened once and then read through all the section's pages, so their tables must follow one
  // another in the file.
  if (!other.open(xs.path, table_start(table_of_page(first_page)))) {
    Window w(kSectionTitle);
    extract_prompt(Ask::BadReport);
    return;
  }
  // Without an addendum file of the other report, ours stays as it is.
  const std::string other_addendum = other_addendum_file(xs.path);
  // The question comes up at the first field that has an addendum section, and the answer holds
  // for the rest of the extraction.
  enum class Tied { NotAsked, Yes, No } tied = Tied::NotAsked;
  const int shown = current_page();
  bool failed = false;
  for (int n = 1; n <= pages_in(letter) && !failed; ++n) {
    int page = find_page(letter, n);
    const PageEntry& pe = page_entry(page);
    FieldRecord* fields = pe.fields;
    bool on_screen = page == shown;
    int count = count_fields(fields);
    for (int i = 0; i < count; ++i) {
      auto v = other.read_value();
      if (!v) {
        failed = true;
        break;
      }
      FieldRecord& f = fields[i];
      // The value goes into the member itself, but the rules run on the head of its choice group.
      int head = group_head(fields, i);
      ed.section = letter;
      ed.page = page_in_section(page);
      ed.fields = fields;
      ed.field = head;
      ed.stop_limit = count;
      // Must come before put_text, or the old values would already be the new ones.
      rules::remember_old_values(fields, head);
      rules::put_text(f, *v);
      // Pages of the section that are not on the screen are filled without drawing.
      ed.draw = on_screen;
      rules::run_leave_rules(-1, key::Enter);
      if (on_screen) redraw(f, pe.windows);
      int section = addendum::find_section(field_code(letter, ed.page, i));
      if (section < 0 || tied == Tied::No) continue;
      if (tied == Tied::NotAsked) {
        Window w(kSectionTitle);
        tied = extract_prompt(Ask::Addendum) == 1 ? Tied::Yes : Tied::No;
      }
      if (tied == Tied::Yes && !other_addendum.empty())
        addendum::load_addendum(addendum::Source::Report, section, other_addendum, false);
    }
  }
  other.close();
  if (failed) {
    Window w(kSectionTitle);
    extract_prompt(Ask::BadReport);
  }
  restore_place(home);
  ed.draw = true;
  // Runs after restore_place because it takes the user's own page and section from the editor
  // state, and only when all values were read.
  if (!failed) rules::run_page_rules(ed.page, ed.section);
}

// ---- comparables ----
void extract_comps() {
  auto& ed = rules::editor();
  const int slot = grid_slot();
  const Place home = current_place();
  const int shown_grid = rules::grid::grid_of(home.section);
  std::array<std::pair<Column, Column>, 6> copies{};
  std::size_t count = 0;
  bool adjustments = false;
  {
    Window w(slot == rules::grid::kSubjectSlot ? kAllCompsTitle : kCompTitle);
    if (extract_prompt(Ask::ReportName) != 1) return;
    // From the subject column, all six comparables are copied, each to the same place; from a
    // comparable, just that column is filled.
    if (slot == rules::grid::kSubjectSlot) {
      for (int g : {rules::grid::kFirstGrid, rules::grid::kSecondGrid})
        for (int c = 1; c <= 3; ++c) copies[count++] = {{g, c}, {g, c}};
    } else {
      int n = extract_prompt(Ask::Comparable);
      if (n < 0) return;
      // 0 is the subject and 1 to 3 are the first grid's columns; 5 is column 5 - 3 = 2 of the
      // second grid.
      Column from = n == 0 ? Column{rules::grid::kFirstGrid, 0}
                           : n <= 3 ? Column{rules::grid::kFirstGrid, n} : Column{rules::grid::kSecondGrid, n - 3};
      // The target is the column the cursor is in: slot 3 is column 2.
      copies[count++] = {from, {home.section <= 'Q' ? rules::grid::kFirstGrid : rules::grid::kSecondGrid, slot - 1}};
    }
    // The last question: a cancel up to here leaves the report unchanged.
    int a = extract_prompt(Ask::Adjustments);
    if (a < 0) return;
    adjustments = a == 1;
  }
  bool ok = true;
  for (std::size_t i = 0; i < count && ok; ++i) ok = copy_column(copies[i].first, copies[i].second, adjustments, shown_grid);
  if (!ok) {
    Window w(slot == rules::grid::kSubjectSlot ? kAllCompsTitle : kCompTitle);
    extract_prompt(Ask::BadReport);
    return;
  }
  // The living area adjustments of the filled columns, then the grids' sums.
  for (std::size_t i = 0; i < count; ++i) {
    const Column& to = copies[i].second;
    if (slot != rules::grid::kSubjectSlot && to.grid != shown_grid) continue;
    // The adjustment rule finds its column through the editor state, so section, table and field
    // are set for each filled column first.
    ed.section = rules::grid::comparable_letter(to.grid, to.column - 1);
    ed.fields = grid_page_table(to.grid, 0);
    ed.field = kGlaFields[static_cast<std::size_t>(to.column - 1)];
    ed.draw = to.grid == shown_grid;
    rules::gla_adjustment(-1, rules::grid::kRecalcKey);
  }
  restore_place(home);
  ed.draw = true;
  rules::recalc_grid(rules::grid::kFirstGrid);
  rules::recalc_grid(rules::grid::kSecondGrid);
}

void install_extract() {
  form::editor_hooks().extract = [](FieldRecord*, int) {
    // On a grid page with the cursor in a column, comparables are extracted; anywhere else the
    // whole section is.
    if (grid_slot() > 0 && is_grid_page(current_page())) extract_comps();
    else extract_section();
  };
}

void reset_extract() { xs = ExtractState{}; }
}  // namespace exchange
