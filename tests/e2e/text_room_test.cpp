// Text typed past the end of a window's rows in the real form program: the
// words that run on while typed, the break hyphens and the last character
// shown stay in the window's own room. Every multi-line text window of every
// page and every text field of the grid pages, in one table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "form_e2e.h"

using namespace fe;

namespace {

struct Target {
  std::string code;
  char letter;
  int page, index;  // page within its section and record index, from 0
  TextWindow window;
  std::string walk;  // grid fields: keys from the report's start to the field
};

bool window_kind(int k) { return k == kText || k == kNumber || k == kAdjust || k == kCode || k == kRightText; }

// The grid page a grid field is typed on: its column's own page.
char grid_letter(char letter, int page, int index) {
  const int starts[2][4] = {{0, 19, 50, 81}, {0, 16, 48, 80}};
  for (int slot = 3; slot >= 0; --slot)
    if (index >= starts[page == 0 ? 0 : 1][slot]) return letter == 'I' ? "IJKL"[slot] : "RRST"[slot];
  return letter;
}

// Keys that open a grid column's page at its first field.
std::string column_page_keys(char letter, int page) {
  std::string keys = letter >= 'R' ? std::string("<F1>") + letter : std::string("<F10>") + letter;
  return page == 0 ? keys : keys + "<PgDn>N";
}

// Walks down a grid column once, and finds how many Downs reach each field.
std::map<std::string, int> downs_in_column(const std::string& open, int fields) {
  Form f;
  std::string keys = open;
  for (int k = 0; k < fields; ++k) keys += "<dump><Down>";
  auto r = f.run(keys);
  std::map<std::string, int> out;
  for (int k = 0; k < static_cast<int>(r.screens.size()); ++k) {
    const std::string code = code_shown(r.screens[static_cast<std::size_t>(k)]);
    if (!out.count(code)) out[code] = k;
  }
  return out;
}

std::vector<Target> targets() {
  std::vector<Target> out;
  for (int p = 0; p < kPageCount; ++p) {
    const PageEntry& e = page_entry(p);
    const int in_section = page_in_section(p);
    const bool grid = is_grid_page(p);
    if (grid && e.letter != 'I' && e.letter != 'R') continue;  // J..L, S, T share these tables
    for (int i = 0; !e.fields[i].is_end(); ++i) {
      const FieldRecord& f = e.fields[i];
      if (!window_kind(f.kind())) continue;
      const bool multi = f.group != 0;
      if (!multi && !(grid && f.kind() == kText)) continue;
      char letter = grid ? grid_letter(e.letter, in_section, i) : e.letter;
      if (letter == 'R' && e.letter == 'R' && i < (in_section == 0 ? 19 : 16)) continue;  // a display copy
      TextWindow w{};
      if (multi) {
        w = e.windows[f.group];
      } else {
        w.capacity = w.width = w.visible = f.length;
        w.row = f.value_row;
        w.col = f.value_col;
      }
      Target t{field_code(letter, in_section, i), letter, in_section, i, w, ""};
      if (grid) t.walk = column_page_keys(letter, in_section);
      // A report saved on the U pages opens at the menu: go there from it.
      if (letter == 'U') {
        t.walk = "<F1>U";
        for (int n = 0; n < in_section; ++n) t.walk += "<PgDn>N";
      }
      out.push_back(t);
    }
  }
  return out;
}

// The cells of the window's underscores.
std::vector<std::vector<bool>> own_cells(const TextWindow& w) {
  std::vector<std::vector<bool>> own(25, std::vector<bool>(80, false));
  auto mark = [&](int row, int col, int n) {
    for (int c = col; c < col + n && row < 25; ++c)
      if (c >= 0 && c < 80) own[row][c] = true;
  };
  mark(w.row, w.col, std::min(w.width, w.visible));
  int row = w.row + 1;
  if (w.visible < w.width) {
    mark(row, w.cont_col, w.width - w.visible);
    row = w.row + 2;
  }
  for (int left = w.capacity - w.width; left > 0 && w.cont_width > 0; left -= w.cont_width, ++row)
    mark(row, w.cont_col, std::min<int>(w.cont_width, left));
  return own;
}

// Long words, so that a word crosses the end of nearly every row and runs on.
std::string typing(int capacity) {
  const std::string word = "ABCDEFGHIJKLMNOPQRSTUVWXY ";
  std::string out;
  while (static_cast<int>(out.size()) < capacity + 3) out += word;
  return out.substr(0, static_cast<std::size_t>(capacity + 3));
}

// A row's cells, one UTF-8 character each.
std::vector<std::string> row_cells(const std::string& row) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < row.size();) {
    std::size_t n = 1;
    while (i + n < row.size() && (static_cast<unsigned char>(row[i + n]) & 0xC0) == 0x80) ++n;
    out.push_back(row.substr(i, n));
    i += n;
  }
  out.resize(80, " ");
  return out;
}

// Cells outside the window that held something and now hold something else.
std::string damage(const e2e::Snapshot& before, const e2e::Snapshot& after, const TextWindow& w) {
  const auto own = own_cells(w);
  std::string out;
  for (int row = 1; row < 23; ++row) {
    const std::vector<std::string> was = row_cells(before.rows[row]), now = row_cells(after.rows[row]);
    const std::string &attr_was = before.attrs[row], &attr_now = after.attrs[row];
    for (int col = 0; col < 80; ++col) {
      if (own[row][col] || was[col] == " ") continue;
      if (now[col] != was[col] || attr_now.compare(2 * col, 2, attr_was, 2 * col, 2) != 0)
        out += " (" + std::to_string(row) + "," + std::to_string(col) + ") '" + was[col] + "'->'" + now[col] + "'";
    }
  }
  return out;
}

TEST(TextRoom, TypingPastEveryRowEndLeavesFramesAndNeighboursAlone) {
  std::vector<Target> all = targets();
  ASSERT_GT(all.size(), 40u);
  for (const char* page : {"B-3", "C-2", "D-2", "F-2", "G-1", "H-1", "M-1", "O-1", "O-2", "U-1", "U-2", "U-3",
                           "U-4", "I-1", "J-1", "K-2", "L-2", "R-1", "S-2", "T-2"}) {
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Target& t) { return t.code.rfind(page, 0) == 0; }))
        << page;
  }
  // Fields typed into, in screen triples: before, while typing, after Home.
  const std::string kTyped = "<dump><Home><dump>";
  auto check = [&](const Target& t, const e2e::Result& r, std::size_t at) {
    if (r.screens.size() < at + 3 || code_shown(r.screens[at]) != t.code) {
      ADD_FAILURE() << t.code << " not reached";
      return;
    }
    EXPECT_EQ(damage(r.screens[at], r.screens[at + 1], t.window), "") << t.code << " while typing";
    EXPECT_EQ(damage(r.screens[at], r.screens[at + 2], t.window), "") << t.code << " after the redisplay";
  };
  // Grid fields: one run down each column, each field emptied again before the next.
  std::map<std::string, std::vector<const Target*>> columns;
  for (const Target& t : all) {
    if (!t.walk.empty() && is_grid_page(find_page(t.letter, t.page + 1))) columns[t.walk].push_back(&t);
  }
  for (const auto& [open, fields] : columns) {
    const std::map<std::string, int> downs = downs_in_column(open, 33);
    std::string keys = open;
    int at = 0;
    std::vector<const Target*> typed;
    for (const Target* t : fields) {
      auto d = downs.find(t->code);
      if (d == downs.end()) {
        ADD_FAILURE() << t->code << " not on the walk down its column";
        continue;
      }
      for (; at < d->second; ++at) keys += "<Down>";
      keys += "<dump>" + typing(t->window.capacity) + kTyped + "<C-y>";
      typed.push_back(t);
    }
    Form f;
    auto r = f.run(keys + "<F1><A-p>");
    for (std::size_t k = 0; k < typed.size(); ++k) check(*typed[k], r, 3 * k);
  }
  // The other windows: one run each, from a report saved on the field.
  for (const Target& t : all) {
    if (!t.walk.empty() && is_grid_page(find_page(t.letter, t.page + 1))) continue;
    Form f;
    if (t.walk.empty())
      write_file(f.data(), report_bytes(5, std::vector<std::string>(kRecordCount), -1, t.letter, t.page, t.index));
    check(t, f.run(t.walk + "<dump>" + typing(t.window.capacity) + kTyped + "<F1><A-p>"), 0);
  }
}

}  // namespace
