/*
 * Runs a key loop over one ListState, which each key changes and the draw functions show. A digit
 * key puts the highlighted sale into a column through place_sale at once, so the fields in memory
 * change before anything is saved; the ReportWriter callback writes them on F2 or on a Yes at Esc.
 * Sales are known by their index in the borrowed list, so the list must outlive the screen and
 * keep its order. draw_all paints the whole screen at the start and after a failed write, while
 * other keys repaint only the parts they may have changed.
 */
#include "comps/list_screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "comps/grid_column.h"
#include "toolkit/key_prompts.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"

namespace comps {
namespace {

constexpr int kTitleRow = 0, kNoteRow = 1, kHeadRow = 2, kFirstRow = 3, kRows = 16;
constexpr int kColumnsRow = 20, kSearchRow = 22, kMessageRow = 23, kHelpRow = 24;
constexpr int kBack = colour::kBackground, kTitle = colour::kHighlight, kHead = colour::kLabel,
              kBar = colour::kActiveLabel, kWarn = colour::kMessage, kHelp = colour::kFieldLabel;
constexpr std::string_view kHelpLine =
    " 1-3 Comps #1-3 (I)  4-6 Comps #4-6 (R)  Type: search address  F2 Save  Esc Quit";

// Where the cursor is, what the user has done.
struct ListState {
  const SaleList* list = nullptr;
  // top is the index of the sale on the first list row. move_to keeps top <= cursor < top + kRows,
  // which the drawing relies on to show the bar.
  int cursor = 0, top = 0;
  std::string search;
  // Indexed by column number minus 1. -1 means nothing was placed there on this screen, though the
  // report may already hold a comparable in that column.
  std::array<int, kComparables> chosen{-1, -1, -1, -1, -1, -1};  // sale index per column
  bool changed = false;
};

int count(const ListState& s) { return static_cast<int>(s.list->sales.size()); }

// Gives exactly width characters, cut at the tail or padded, so that a new text fully covers the
// longer one it replaces on the screen.
std::string fit(std::string_view t, std::size_t width, bool right = false) {
  std::string s(t.substr(0, width));
  if (s.size() < width) {
    if (right) s.insert(0, width - s.size(), ' ');
    else s.append(width - s.size(), ' ');
  }
  return s;
}

// The columns a sale was put into, as "1" or "1,4".
std::string columns_of(const ListState& s, int sale) {
  std::string out;
  for (int n = 0; n < kComparables; ++n)
    if (s.chosen[static_cast<std::size_t>(n)] == sale) {
      if (!out.empty()) out += ',';
      out += static_cast<char>('1' + n);
    }
  return out;
}

std::string row_text(const ListState& s, int i) {
  const Sale& sale = s.list->sales[static_cast<std::size_t>(i)];
  std::string mark = columns_of(s, i);
  // Column numbers come before the "!" mark. place refuses a sale with a reason, so one sale does
  // not need both.
  if (mark.empty()) mark = sale.reason.empty() ? "" : " !";
  std::string t = fit(mark, 3) + " " + fit(sale.value(kAddress), 28) + " " + fit(sale.value(kPrice), 11, true) + " " +
                  fit(sale.value(kDate), 10) + " " + fit(sale.value(kLivingArea), 6, true) + " " +
                  fit(s.list->files[sale.file], 13);
  return fit(t, 80);
}

void draw_row(const ListState& s, int i) {
  int row = kFirstRow + i - s.top;
  // Rows past the end of the list are blanked, which also covers an empty list.
  if (i >= count(s)) {
    write_text(row, 0, std::string(80, ' '), kBack);
    return;
  }
  const Sale& sale = s.list->sales[static_cast<std::size_t>(i)];
  // The cursor bar hides the warning colour, so draw_status spells out the reason for the sale
  // under the cursor.
  int colour = i == s.cursor ? kBar : sale.reason.empty() ? kBack : kWarn;
  write_text(row, 0, row_text(s, i), colour);
}

void draw_columns(const ListState& s) {
  for (int g = 0; g < 2; ++g) {
    std::string line = g == 0 ? "I " : "R ";
    for (int c = 0; c < 3; ++c) {
      int n = g * 3 + c + 1;
      // Read from the report's fields and not from chosen, so comparables that were there before
      // this screen opened are shown as well.
      std::string address = column_text(n, kAddress);
      line += " " + std::to_string(n) + " " + fit(address.empty() ? "-" : address, 21) + " ";
    }
    write_text(kColumnsRow + g, 0, fit(line, 80), kHead);
  }
  (void)s;
}

void draw_status(const ListState& s) {
  std::string line = "Search: " + s.search;
  std::string reason;
  if (count(s) > 0) {
    const Sale& sale = s.list->sales[static_cast<std::size_t>(s.cursor)];
    if (!sale.reason.empty()) reason = "Cannot be chosen: " + sale.reason;
  }
  write_text(kSearchRow, 0, fit(line, 30), kBack);
  write_text(kSearchRow, 30, fit(reason, 50), kWarn);
  // 8 is the length of "Search: ". The limit of 21 keeps the cursor at column 29 or before, inside
  // the 30 columns of the search part.
  set_cursor(kSearchRow, 8 + static_cast<int>(std::min<std::size_t>(s.search.size(), 21)));
}

void draw_all(const ListState& s, std::string_view report_name) {
  clear_screen(kBack);
  auto counted = [](std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  std::string title = " Comparables Import - " + std::string(report_name) + "   " +
                      counted(static_cast<std::size_t>(count(s)), "sale") + " in " + counted(s.list->files.size(), "file");
  write_text(kTitleRow, 0, fit(title, 80), kTitle);
  if (!s.list->notes.empty()) {
    std::string note = s.list->notes.front();
    if (s.list->notes.size() > 1) note += "  (+" + std::to_string(s.list->notes.size() - 1) + " more)";
    write_text(kNoteRow, 0, fit(note, 80), kWarn);
  }
  write_text(kHeadRow, 0, fit("    Address                        Sale Price Date          GLA File", 80), kHead);
  for (int i = s.top; i < s.top + kRows; ++i) draw_row(s, i);
  // Has to follow the row loop, which would otherwise blank this line.
  if (count(s) == 0) write_text(kFirstRow + 1, 4, "No sales found in the comparables location", kWarn);
  draw_columns(s);
  write_text(kHelpRow, 0, fit(kHelpLine, 80), kHelp);
  draw_status(s);
  cursor_on();
}

void clear_message() { write_text(kMessageRow, 0, std::string(80, ' '), kBack); }

void say(std::string_view text) {
  clear_message();
  write_text(kMessageRow, 0, text.substr(0, 80), kWarn);
  bell();
}

// A one-line question on the message row; Enter takes the default.
bool ask(std::string_view question, char default_answer) {
  clear_message();
  write_text(kMessageRow, 0, question, kWarn);
  // The question must end with its default letter, as the cursor is set on the last character. The
  // letter shown and default_answer are passed separately and have to agree.
  set_cursor(kMessageRow, static_cast<int>(question.size()) - 1);
  Key k = get_key_in("YN\r", 1);
  clear_message();
  if (k == key::Enter) return default_answer == 'Y';
  return k == 'Y';
}

// Clamps the target to the list and scrolls no further than needed. With 40 sales, top 0 and
// cursor 15, PgDn asks for 31 and top becomes 31 - 16 + 1 = 16. The empty list returns first
// because clamp needs a lower bound that is not above the upper one.
void move_to(ListState& s, int target) {
  int n = count(s);
  if (n == 0) return;
  s.cursor = std::clamp(target, 0, n - 1);
  if (s.cursor < s.top) s.top = s.cursor;
  if (s.cursor >= s.top + kRows) s.top = s.cursor - kRows + 1;
}

// Takes the first address containing the text anywhere, ignoring case, and counts from the start
// of the list, not from the cursor. Without a match the cursor stays. Empty text would match the
// first sale, so the caller tests for it.
bool search_to(ListState& s, const std::string& text) {
  std::string want = upper(text);
  for (int i = 0; i < count(s); ++i)
    if (upper(s.list->sales[static_cast<std::size_t>(i)].value(kAddress)).find(want) != std::string::npos) {
      move_to(s, i);
      return true;
    }
  return false;
}

void place(ListState& s, int n) {
  if (count(s) == 0) {
    bell();
    return;
  }
  const Sale& sale = s.list->sales[static_cast<std::size_t>(s.cursor)];
  if (!sale.reason.empty()) {
    say("Cannot be chosen: " + sale.reason);
    return;
  }
  // An empty column is filled without a question. N or Enter leaves the column, the marks and the
  // changed flag as they were.
  if (column_has_data(n) && !ask("Replace comparable " + std::to_string(n) + " <Y/N>? N", 'N')) return;
  place_sale(n, sale);
  // One slot per column: a sale placed here earlier loses its mark, while the same sale may stand
  // in several columns.
  s.chosen[static_cast<std::size_t>(n - 1)] = s.cursor;
  s.changed = true;
}

}  // namespace

ListEnd run_list_screen(const SaleList& list, std::string_view report_name, ReportWriter write) {
  ListState s;
  s.list = &list;
  draw_all(s, report_name);
  for (;;) {
    Key k = get_key();
    // Messages from say stay up until the next key, which clears them here before it is acted on.
    clear_message();
    if (k == key::F2) {
      if (write()) return ListEnd::Written;
      // A failed write keeps the user on the screen with the choices intact, and the full redraw
      // covers whatever the writer displayed.
      draw_all(s, report_name);
      continue;
    }
    if (k == key::Esc) {
      if (!s.changed) return ListEnd::Unchanged;
      // After N the fields in memory still hold the placed sales; Unchanged refers to the report
      // file.
      if (!ask("Save changes <Y/N>? Y", 'Y')) return ListEnd::Unchanged;
      if (write()) return ListEnd::Written;
      draw_all(s, report_name);
      continue;
    }
    switch (k) {
      case key::Up: move_to(s, s.cursor - 1); break;
      case key::Down: move_to(s, s.cursor + 1); break;
      case key::PgUp: move_to(s, s.cursor - kRows); break;
      case key::PgDn: move_to(s, s.cursor + kRows); break;
      case key::Home: move_to(s, 0); break;
      case key::End: move_to(s, count(s) - 1); break;
      case key::BS:
        if (!s.search.empty()) s.search.pop_back();
        // An emptied search leaves the cursor where it is.
        if (!s.search.empty()) search_to(s, s.search);
        break;
      default:
        // Tested before the search branch, so the digits 1 to 6 choose a column and do not enter
        // the search text; 0 and 7 to 9 can be typed.
        if (k >= '1' && k <= '6') {
          place(s, k - '0');
          draw_columns(s);
        } else if (k < 128 && is_printable(k)) {
          // The longer text is kept only if some address contains it, so a mistyped letter rings
          // the bell and needs no backspace.
          std::string next = s.search + static_cast<char>(k);
          if (search_to(s, next)) s.search = next;
          else bell();
        } else {
          bell();
        }
        break;
    }
    for (int i = s.top; i < s.top + kRows; ++i) draw_row(s, i);
    draw_status(s);
  }
}

}  // namespace comps
