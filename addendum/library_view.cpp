/*
 * Shows a library page by page in a box placed clear of the field it belongs to, and carries out
 * the keys pressed there. layout_for derives the size of an entry from the field or its group,
 * view_box turns that into a box, and view_library then draws, reads a key and calls the action
 * that kViewKeys gives for it; other keys go to the number list. The actions share the View
 * through ViewRun. Renumbering and sorting rewrite the file under the library's lock, after which
 * the count has to be read again.
 */
#include "addendum/library_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "addendum/docfile.h"
#include "addendum/store.h"
#include "text/engine.h"
#include "form/fields.h"
#include "platform/dos.h"
#include "toolkit/colours.h"
#include "toolkit/key_intents.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"

namespace addendum {
namespace {

constexpr int kBoxColour = colour::kBackground, kNumberColour = colour::kLabel,
              kFoundColour = colour::kHighlight, kTextColour = colour::kValue,
              kPromptColour = colour::kActiveLabel;
constexpr int kWarnColour = colour::kWarning, kQuestionColour = colour::kAlert;
constexpr int kMinWidth = 40, kMaxWidth = 79, kFindLength = 40;

bool has_text(const DocList& d) {
  return std::any_of(d.begin(), d.end(), [](const std::string& s) { return !s.empty(); });
}

// One row and one column more than the box are saved, but no further than row 24 and column 79,
// the last of the screen.
Rect saved_rect(int left, int top, int right, int bottom) {
  return Rect{static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(left),
              static_cast<std::uint8_t>(std::min(bottom + 1, 24)), static_cast<std::uint8_t>(std::min(right + 1, 79))};
}

// A five-row box in the middle of the view with a question; true for yes.
bool ask(const ViewBox& v, std::string_view question, int col, int cursor_col) {
  const int top = v.top + (v.height - 5) / 2;
  const Rect r = saved_rect(19, top, 59, top + 4);
  save_window(r);
  pop_box(19, top, 59, top + 4, "", kQuestionColour);
  write_text(top + 2, col, question, kQuestionColour);
  set_cursor(top + 2, cursor_col);
  bell();
  bool yes = false;
  for (;;) {
    const Key k = get_key();
    if (k == 'Y' || k == 'y') {
      yes = true;
      break;
    }
    // Enter counts as no, so renumbering and sorting need a plain Y.
    if (k == 'N' || k == 'n' || k == key::Enter) break;
    bell();
  }
  restore_window(r);
  return yes;
}

inline constexpr std::string_view kAddressGroup = "A-1-10";
struct Heading {
  int offset;
  const char* title;
  const char* rule;
};
// The offsets match the columns draw_view prints from offset 6 on: 20 characters and a blank put
// County at 27, 17 and a blank put State at 45, 7 and a blank put Zip at 53.
constexpr Heading kAddressHeadings[] = {
    {6, "City", "----"}, {27, "County", "------"}, {45, "State", "-----"}, {53, "Zip", "---"}};

// How one string of a document is laid out: its first line, the lines after
// it and the rows it may take.
struct Lines {
  int first = 0, rest = 0, rows = 1;
};

struct Layout {
  int width, rows, heading;
  std::vector<Lines> strings;  // by string; the last one serves the rest
};

constexpr int kWideLine = 65, kMaxNeed = 70, kLongOneLine = 65;

bool multi_line(const FieldRecord& f) { return f.kind() == kText && f.group != 0; }

const TextWindow* window_of(const FieldRef& r) {
  if (!r || !multi_line(*r.record)) return nullptr;
  return &page_entry(r.page).windows[r.record->group];
}

// A field of a group of several: what it needs across and the rows it takes.
// `need` is the largest need so far.
Lines group_field(const FieldRef& r, int& need) {
  const int length = r.record->length;
  const TextWindow* w = window_of(r);
  if (w == nullptr) {
    if (length <= kMaxNeed) {
      need = std::max(need, length);
      return {length, length, 1};
    }
    // Too long for one line: split in halves, so a length of 100 asks for 55 columns and two lines
    // of 50.
    need = std::max(need, length / 2 + 5);
    return {length / 2, length / 2, 2};
  }
  const int line = std::max<int>(w->cont_width, 1);
  need = std::max(need, line + 5);
  // Lines too wide for the box are cut anew at 65 columns; a length of 200 then takes 200 / 65 + 1
  // = 4 rows.
  if (need > kMaxNeed) {
    need = kMaxNeed;
    return {kWideLine, kWideLine, length / kWideLine + 1};
  }
  return {w->visible, line, std::max(length / line, 1)};
}

Layout group_layout(const std::string& code, int size) {
  const FieldRef head = find_field(code);
  if (!head) return {kMaxWidth, size, 2, {}};
  // rows starts at 1 to leave a blank row behind each document: three one-line fields make 4 rows.
  Layout l{0, 1, 2, {}};
  int need = 0;
  for (int i = 0; i < size; ++i) {
    const FieldRef r{head.page, head.index + i, head.record + i};
    if (r.record->is_end()) break;
    const Lines lines = group_field(r, need);
    l.strings.push_back(lines);
    l.rows += lines.rows;
  }
  l.width = need + 9;
  return l;
}

Layout single_layout(const std::string& code) {
  const FieldRef r = find_field(code);
  const FieldContext* c = current_field_context();
  // The field itself gives the length, failing that the record being edited when it has the same
  // code, and 60 when neither is there.
  const int length = r ? r.record->length
                       : c != nullptr && c->code == code && c->record != nullptr ? c->record->length : 60;
  if (const TextWindow* w = window_of(r)) {
    const int line = std::max<int>(w->cont_width, 1);
    const int width = std::max<int>(w->visible, line) + 14;
    if (width > kMaxWidth) return {kMaxWidth, length / kWideLine + 1, 2, {{kWideLine, kWideLine, length / kWideLine + 1}}};
    const int rows = length / line + 1;
    return {width, rows, 2, {{w->visible, line, rows}}};
  }
  if (length <= kLongOneLine) return {length + 9, 1, 2, {{length, length, 1}}};
  // A long field without a window is halved: a length of 100 gives two lines of 50 and a third,
  // spare row, in a box 64 wide.
  const int half = std::max(length / 2, 1);
  const int rows = length / half + 1;
  return {half + 14, rows, 2, {{half, half, rows}}};
}

Layout layout_for(bool scraps, const std::string& code) {
  // A scrap takes two lines of 48 characters and a third row that draw_view keeps blank between
  // entries.
  if (scraps) return {62, 3, 2, {{48, 48, 2}}};
  if (code == kAddressGroup) return {68, 1, 4, {}};
  const int size = group_size(code);
  return size > 1 ? group_layout(code, size) : single_layout(code);
}

struct View {
  std::string file;
  std::string code;
  bool scraps = false;
  ViewBox box;
  std::vector<Lines> strings;
  int count = 0;
  int page = 0;
  // Number of the last document found, where the next search goes on; 0 starts at the first.
  int last_match = 0;
  int highlight = 0;
  std::string find;
};

std::string view_title(bool scraps, const std::string& code, int count) {
  char title[120];
  if (scraps) {
    std::snprintf(title, sizeof title, kViewScrapsTitle, count);
  } else {
    std::snprintf(title, sizeof title, kViewDocumentsTitle, code.c_str(), count);
  }
  return title;
}

// Rounds up, and an empty library still has one page: 11 documents at 5 a page make 3.
int page_count(const View& v) { return std::max(1, (v.count + v.box.per_page - 1) / v.box.per_page); }

// The rows one document shows: each string from its own row on, cut into its
// lines; an empty string keeps its rows.
std::vector<std::string> doc_rows(const DocList& d, const std::vector<Lines>& strings, int width, int rows) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < d.size() && static_cast<int>(out.size()) < rows; ++k) {
    // Strings past the layout's last entry use that last entry. Without a layout a string gets the
    // full width and only as many rows as it fills.
    const Lines l = strings.empty() ? Lines{width, width, rows} : strings[std::min(k, strings.size() - 1)];
    const std::string& s = d[k];
    std::size_t at = 0;
    for (int row = 0; row < l.rows; ++row) {
      const std::size_t n = static_cast<std::size_t>(std::max(row == 0 ? l.first : l.rest, 1));
      // What passes a string's rows is not shown: a scrap of 100 characters gives 48 and 48, and
      // the last 4 are left out.
      out.push_back(at < s.size() ? s.substr(at, n) : std::string());
      at += n;
      if (at >= s.size() && strings.empty()) break;
    }
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  out.resize(std::min<std::size_t>(out.size(), static_cast<std::size_t>(rows)));
  return out;
}

void draw_view(View& v, const NumberList& list) {
  const ViewBox& b = v.box;
  pop_box(b.left, b.top, b.left + b.width, b.top + b.height, view_title(v.scraps, v.code, v.count), kBoxColour);
  const bool address = !v.scraps && v.code == kAddressGroup;
  if (address) {
    for (const Heading& h : kAddressHeadings) {
      write_text(b.top + 2, b.left + h.offset, h.title, kNumberColour);
      write_text(b.top + 3, b.left + h.offset, h.rule, kNumberColour);
    }
  }
  const int text_width = b.width - 7;
  const int rows = v.scraps ? b.rows_per_doc - 1 : b.rows_per_doc;
  for (int k = 0; k < b.per_page; ++k) {
    const int number = v.page * b.per_page + k + 1;
    if (number > v.count) break;
    const std::optional<DocList> d = read_doc(v.file, number);
    if (!d) break;
    const int row = b.top + b.heading + k * b.rows_per_doc;
    char label[16];
    std::snprintf(label, sizeof label, "%3d:", number);
    write_text(row, b.left + 1, label, number == v.highlight ? kFoundColour : kNumberColour);
    if (address) {
      const auto part = [&](std::size_t k) { return k < d->size() ? (*d)[k].c_str() : ""; };
      char line[96];
      std::snprintf(line, sizeof line, "%-20.20s %-17.17s %-7.7s %-14.14s", part(0), part(1), part(2), part(3));
      write_text(row, b.left + 6, line, kTextColour);
      continue;
    }
    const std::vector<std::string> lines = doc_rows(*d, v.strings, text_width, std::max(rows, 1));
    for (std::size_t i = 0; i < lines.size(); ++i)
      write_text(row + static_cast<int>(i), b.left + 6, lines[i], kTextColour);
  }
  v.highlight = 0;
  const int bottom = b.top + b.height - 1;
  write_text(bottom, b.left + 2, kEnterNumber, kPromptColour);
  write_text_max(bottom, b.left + 25, list.text(), kTextColour, b.width - 25);
  set_cursor(bottom, b.left + 25 + std::min<int>(static_cast<int>(list.text().size()), b.width - 25));
}

bool matches(const DocList& d, const std::string& wanted) {
  // wanted must be in capitals already, as ask_find leaves it; only the document's side is
  // converted here.
  return std::any_of(d.begin(), d.end(), [&](const std::string& s) { return upper(s).find(wanted) != std::string::npos; });
}

// Goes on from last_match to the end without starting over. A hit turns to its page and empties
// the typed list; without one the view stays as it is.
void search(View& v, NumberList& list) {
  if (v.find.empty()) return;
  for (int n = v.last_match + 1; n <= v.count; ++n) {
    const std::optional<DocList> d = read_doc(v.file, n);
    if (!d || !matches(*d, v.find)) continue;
    v.last_match = n;
    v.page = (n - 1) / v.box.per_page;
    v.highlight = n;
    list.clear();
    return;
  }
}

void ask_find(View& v) {
  const int top = v.box.top + (v.box.height - 5) / 2;
  const Rect r = saved_rect(10, top, 70, top + 4);
  save_window(r);
  pop_box(10, top, 70, top + 4, "", kBoxColour);
  write_text(top + 2, 12, kFindPrompt, kPromptColour);
  text::SCREEN_CONVERT(text::one_line(top + 2, 29, kFindLength));
  text::INIT_TEXT(v.find.c_str());
  for (;;) {
    text::edit(text::text_index(), true);
    const Key k = get_key();
    if (k == key::Enter) {
      v.find = upper(text::edit_buffer());
      break;
    }
    if (k == key::Esc) {
      // An empty text makes search return at once, and so also leaves a later N without effect.
      v.find.clear();
      break;
    }
  }
  if (!v.find.empty()) {
    pop_box(10, top, 70, top + 4, "", kBoxColour);
    write_text(top + 2, 31, kSearching, kWarnColour);
  }
  restore_window(r);
  v.last_match = 0;
}

constexpr int kProgressTop = 10, kProgressLeft = 19, kProgressBottom = 14, kProgressRight = 59;
constexpr int kProgressRow = 12, kProgressTextCol = 23;

void show_count(int col, int count) {
  char text[16];
  // The clamp keeps the counter at four characters, so each count covers the one before.
  std::snprintf(text, sizeof text, "%4d", std::clamp(count, 0, 9999));
  write_text(kProgressRow, col, text, kWarnColour);
}
void renumber_count(int count) { show_count(51, count); }
void alphabetize_count(int count) { show_count(53, count); }

// Runs a library upkeep with its progress box; a failure stays on screen
// until a key is pressed.
template <class F>
void with_progress(const char* text, const char* error_text, F run) {
  const Rect r = saved_rect(kProgressLeft, kProgressTop, kProgressRight, kProgressBottom);
  save_window(r);
  pop_box(kProgressLeft, kProgressTop, kProgressRight, kProgressBottom, "", kWarnColour);
  write_text(kProgressRow, kProgressTextCol, text, kWarnColour);
  // run returns 0 for success; another code is put into error_text, a format with one place for
  // it.
  const int error = run();
  if (error != 0) {
    char message[48];
    std::snprintf(message, sizeof message, error_text, error);
    write_text(kProgressRow, kProgressTextCol, message, kWarnColour);
    bell();
    get_key();
  }
  restore_window(r);
}

// Overwrites each listed document with empty strings instead of removing it, so the others keep
// their numbers until a renumbering drops the blanks. Numbers outside the library are skipped, and
// the first failed write ends the loop.
void blank_listed(const View& v, NumberList& list) {
  for (int n : list.numbers())
    if (n >= 1 && n <= v.count && write_doc(v.file, DocList(kBlankDocStrings), n) < 0) {
      report_doc_failure();
      break;
    }
  list.clear();
}

// One look at a library: what its keys act on.
struct ViewRun {
  View& v;
  NumberList& list;
  const FieldContext* context;
  int pages = 0;
  int answer = 0;
  bool done = false;
};
using ViewAct = void (*)(ViewRun&);

void page_back(ViewRun& r) {
  View& v = r.v;
  if (v.page == 0) {
    bell();
  } else {
    --v.page;
    // Lets the next search find documents on the page now shown: with 5 a page and page 1 shown, a
    // match beyond 10 is set back to 5, so the search goes on at 6.
    if (v.last_match > (v.page + 1) * v.box.per_page) v.last_match = v.page * v.box.per_page;
  }
}

void page_on(ViewRun& r) {
  if (r.v.page + 1 >= r.pages) bell();
  else ++r.v.page;
}

void first_page(ViewRun& r) {
  if (r.v.page == 0) bell();
  r.v.page = 0;
}

void last_page(ViewRun& r) {
  if (r.v.page == r.pages - 1) bell();
  r.v.page = r.pages - 1;
}

void take_choice(ViewRun& r) {
  r.answer = r.list.choice();
  r.done = true;
}

void leave_view(ViewRun& r) { r.done = true; }
void drop_digit(ViewRun& r) { r.list.backspace(); }
void blank_chosen(ViewRun& r) { blank_listed(r.v, r.list); }

void go_to_choice(ViewRun& r) {
  // Pages count from 0: document 12 at 5 a page is on (12 - 1) / 5 = 2. A number past the library
  // ends on the last page.
  if (r.list.choice() > 0) r.v.page = std::min(r.pages - 1, (r.list.choice() - 1) / r.v.box.per_page);
  r.list.clear();
}

void find_first(ViewRun& r) {
  ask_find(r.v);
  search(r.v, r.list);
}

void find_next(ViewRun& r) { search(r.v, r.list); }

void renumber(ViewRun& r) {
  View& v = r.v;
  if (!ask(v.box, kRenumberQuestion, 25, 51)) return;
  with_progress(kRenumbering, kRenumberError, [&] { return renumber_library(v.file, renumber_count); });
  // Blank documents are gone from the file, so the old count and page may no longer fit it.
  v.count = count_docs(v.file);
  v.page = 0;
}

void alphabetize(ViewRun& r) {
  View& v = r.v;
  if (!ask(v.box, kAlphabetizeQuestion, 25, 54)) return;
  const FieldContext* c = r.context;
  const int length = c != nullptr && c->record != nullptr ? c->record->length : 80;
  with_progress(kAlphabetizing, kAlphabetizeError,
                [&] { return alphabetize_library(v.file, length, alphabetize_count); });
  v.count = count_docs(v.file);
  v.page = 0;
}

void print_file(ViewRun& r) { print_library_file(r.v.file); }
void help(ViewRun&) { view_screen_file(text::kHelpFile, kViewHelpPage); }

// Letters stand for both their cases; the arrows for their aliases.
struct ViewKeyRow {
  Key key;
  ViewAct act;
};
constexpr ViewKeyRow kViewKeys[] = {
    // key                 act
    {key::Up, page_back},    {key::PgUp, page_back},
    {key::Down, page_on},    {key::PgDn, page_on},
    {key::Home, first_page}, {key::End, last_page},
    {key::Enter, take_choice},
    {key::Esc, leave_view},
    {key::BS, drop_digit},
    {key::Del, blank_chosen}, {key::ctrl('g'), blank_chosen},
    {'V', go_to_choice},
    {'F', find_first},
    {'N', find_next},
    {'R', renumber},
    {'A', alphabetize},
    {key::AltP, print_file},
    {key::alt_letter('h'), help},
};

ViewAct view_act(Key k) {
  const Key arrow = as_arrow(k);
  const Key letter = k >= 'a' && k <= 'z' ? static_cast<Key>(k - 'a' + 'A') : k;
  for (const ViewKeyRow& row : kViewKeys)
    if (row.key == arrow || row.key == letter) return row.act;
  return nullptr;
}

}  // namespace

ViewBox view_box(int width, int rows_per_doc, int heading, int field_row) {
  ViewBox b;
  b.width = std::clamp(width, kMinWidth, kMaxWidth);
  b.left = (80 - b.width) / 2;
  b.heading = heading;
  // The box goes under a field in the upper half and over one in the lower: row 5 gives top 6 and
  // height 17, row 20 gives top 0 and height 18.
  const bool below = field_row <= 12;
  b.top = below ? field_row + 1 : 0;
  b.height = below ? 22 - field_row : field_row - 2;
  b.rows_per_doc = std::clamp(rows_per_doc, 1, std::max(1, b.height - heading - 1));
  b.per_page = std::max(1, (b.height - heading - 1) / b.rows_per_doc);
  // needed counts the document rows, the heading and 3 more. A box with height to spare shrinks to
  // it, and one above the field also moves down to stay near it: field row 20 with 4 rows a
  // document and heading 2 gives 3 a page and needed 17, so top becomes 1.
  const int needed = b.per_page * b.rows_per_doc + heading + 3;
  if (needed < b.height) {
    if (!below) b.top += b.height - needed;
    b.height = needed;
  }
  // Half of the rows still free go above the first document; in that example 1, so heading becomes
  // 3.
  b.heading += (b.height - b.per_page * b.rows_per_doc - heading) / 2;
  return b;
}

int view_library(std::string_view file, std::string_view code, bool scraps, NumberList& list) {
  View v;
  v.file = file;
  v.code = code;
  v.scraps = scraps;
  v.count = count_docs(file);
  const Layout l = layout_for(scraps, v.code);
  const FieldContext* c = current_field_context();
  // When the view is not for the field being edited, row 12 is assumed, which places the box from
  // row 13 on.
  const int field_row = c != nullptr && c->code == v.code ? c->window.row : 12;
  v.box = view_box(l.width, l.rows, l.heading, field_row);
  v.strings = l.strings;
  const ViewBox& b = v.box;
  const Rect saved = saved_rect(b.left, b.top, b.left + b.width, b.top + b.height);
  save_window(saved);
  if (!read_doc(file, 1)) {
    pop_box(b.left, b.top, b.left + b.width, b.top + b.height, view_title(scraps, v.code, v.count), kBoxColour);
    write_text(b.top + b.heading, b.left + 2, kNoDocsInView, kWarnColour);
    write_text(b.top + b.heading + 3, b.left + 2, kPressToExit, kWarnColour);
    get_key();
    restore_window(saved);
    return 0;
  }
  ViewRun run{v, list, c};
  while (!run.done) {
    draw_view(v, list);
    const Key k = get_key();
    // Taken anew for every key, since renumbering and sorting can change the count.
    run.pages = page_count(v);
    if (ViewAct act = view_act(k)) act(run);
    else if (k > 0xFF || !list.add(static_cast<char>(k))) bell();
  }
  restore_window(saved);
  return run.answer;
}

namespace {
// Puts the kept documents in place of the library (the old one stays whole
// when that fails).
int rewrite_from(std::string_view file, const std::vector<DocList>& kept) {
  if (kept.empty()) return pc::dos_remove(file) == 0 ? 0 : 1;
  return write_library(file, kept) == 0 ? 0 : 1;
}
}  // namespace

int renumber_library(std::string_view file, Progress progress) {
  // The lock is taken before counting and kept until the new file is written, so no rewrite under
  // the same lock can come between.
  LibraryLock lock{file};
  if (!lock.held()) return 1;
  const int n = count_docs(file);
  std::vector<DocList> kept;
  for (int i = 1; i <= n; ++i) {
    if (progress != nullptr) progress(i);
    // Documents without text are left out and the later ones move up: with 2 blank, 3 becomes 2.
    if (std::optional<DocList> d = read_doc(file, i); d && has_text(*d)) kept.push_back(*d);
  }
  return rewrite_from(file, kept);
}

// Returns 0 when done, 4 when there is no file, 1 when the lock or the rewriting fails and 3 when
// a document cannot be read.
int alphabetize_library(std::string_view file, int compare_length, Progress progress) {
  if (!pc::dos_exists(file)) return 4;
  LibraryLock lock{file};
  if (!lock.held()) return 1;
  const int n = count_docs(file);
  struct Entry {
    DocList doc;
    char key;
    std::string text;
  };
  std::vector<Entry> entries;
  for (int i = 1; i <= n; ++i) {
    if (progress != nullptr) progress(i);
    std::optional<DocList> d = read_doc(file, i);
    // One document that cannot be read stops the sort before anything is written, since rewriting
    // without it would lose it.
    if (!d) return 3;
    std::string first;
    for (const std::string& s : *d)
      if (!s.empty()) {
        first = s;
        break;
      }
    // kDocEnd only fills the key of a document without text, which is dropped again after the
    // sort.
    const char key = first.empty() ? kDocEnd : to_upper(first[0]);
    // The text compared is cut to compare_length + 1 characters; a negative length still leaves
    // one.
    std::string text = upper(first.substr(0, static_cast<std::size_t>(std::max(compare_length, 0) + 1)));
    entries.push_back({std::move(*d), key, std::move(text)});
  }
  // Stable, so documents with equal texts keep their order. The keys are compared as unsigned so
  // that characters above 127 come after the plain letters.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.key != b.key) return static_cast<unsigned char>(a.key) < static_cast<unsigned char>(b.key);
    return a.text < b.text;
  });
  std::vector<DocList> kept;
  for (Entry& e : entries)
    if (has_text(e.doc)) kept.push_back(std::move(e.doc));
  return rewrite_from(file, kept);
}

}  // namespace addendum
