// The ncurses program the terminal benchmark sets beside the form program:
// it paints the same two pages (the snapshots of the form program's first
// page and of the page after PgDn, in the headless snapshot format) and
// answers the same keys the same way: a typed character is echoed at the
// cursor, Backspace takes it back, Down and Up move a row, PgDn and PgUp
// paint the other page. Ctrl-Q ends it.
//   curses_peer SNAPSHOTS
#include <curses.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Page {
  std::array<std::string, 25> rows;   // UTF-8
  std::array<std::string, 25> attrs;  // 160 hex digits
  int row = 0, col = 0;
};

std::vector<Page> read_pages(const char* path) {
  std::ifstream in(path);
  std::vector<Page> pages;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("=== screen", 0) != 0) continue;
    Page p;
    if (auto at = line.find("cursor "); at != std::string::npos)
      std::sscanf(line.c_str() + at, "cursor %d,%d", &p.row, &p.col);
    for (auto& r : p.rows) std::getline(in, r);
    std::getline(in, line);  // --- attributes
    for (auto& a : p.attrs) std::getline(in, a);
    pages.push_back(p);
  }
  return pages;
}

// PC colour order (blue first) to curses colour numbers (red first).
constexpr std::array<short, 8> kCursesColour{COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

attr_t attribute(int pc) {
  const int fg = pc & 7, bg = (pc >> 4) & 7;
  attr_t a = COLOR_PAIR(bg * 8 + fg + 1);
  if (pc & 8) a |= A_BOLD;
  return a;
}

int hex_byte(const std::string& s, std::size_t i) {
  return i + 1 < s.size() ? std::stoi(s.substr(i, 2), nullptr, 16) : 0x07;
}

// One UTF-8 character from s at i; i moves past it.
std::string next_char(const std::string& s, std::size_t& i) {
  std::size_t n = 1;
  const auto c = static_cast<unsigned char>(s[i]);
  if (c >= 0xF0) n = 4;
  else if (c >= 0xE0) n = 3;
  else if (c >= 0xC0) n = 2;
  std::string out = s.substr(i, n);
  i += n;
  return out;
}

void paint(const Page& p) {
  for (int r = 0; r < 25; ++r) {
    std::size_t i = 0;
    for (int c = 0; c < 80 && i < p.rows[r].size(); ++c) {
      const std::string ch = next_char(p.rows[r], i);
      attrset(attribute(hex_byte(p.attrs[r], static_cast<std::size_t>(c) * 2)));
      mvaddstr(r, c, ch.c_str());
    }
  }
  attrset(attribute(0x1F));
  move(p.row, p.col);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: curses_peer SNAPSHOTS\n");
    return 2;
  }
  std::vector<Page> pages = read_pages(argv[1]);
  if (pages.empty()) {
    std::fprintf(stderr, "curses_peer: no snapshot in %s\n", argv[1]);
    return 2;
  }
  if (pages.size() < 2) pages.push_back(pages.front());
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  start_color();
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 8; ++fg)
      init_pair(static_cast<short>(bg * 8 + fg + 1), kCursesColour[fg], kCursesColour[bg]);
  std::size_t shown = 0;
  paint(pages[shown]);
  refresh();
  int row = pages[shown].row, col = pages[shown].col;
  for (;;) {
    const int k = getch();
    if (k == 17 || k == ERR) break;  // Ctrl-Q
    if (k == KEY_NPAGE || k == KEY_PPAGE) {
      shown = k == KEY_NPAGE ? 1 : 0;
      paint(pages[shown]);
      row = pages[shown].row;
      col = pages[shown].col;
    } else if (k == KEY_DOWN || k == KEY_UP) {
      row = k == KEY_DOWN ? std::min(row + 1, 23) : std::max(row - 1, 1);
    } else if (k == KEY_BACKSPACE || k == 127 || k == 8) {
      if (col > 0) --col;
      mvaddch(row, col, ' ');
    } else if (k >= 32 && k < 127) {
      mvaddch(row, col, static_cast<chtype>(k));
      if (col < 79) ++col;
    }
    move(row, col);
    refresh();
  }
  endwin();
  return 0;
}
