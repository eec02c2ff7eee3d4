// Video memory and the BIOS video services, the way out of a module, and the
// hand-over of the console to child programs.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/console_backend.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "platform/video.h"

namespace pc::detail {
namespace {
// Invariants: screen.cells alternate character and attribute bytes; mode is
// -1 until the back end is chosen, and is chosen once.
struct VideoState {
  Screen screen;
  int mode = -1;  // decided once
  VideoState() {
    for (int i = 0; i < kVideoBytes; i += 2) {
      screen.cells[static_cast<std::size_t>(i)] = ' ';
      screen.cells[static_cast<std::size_t>(i) + 1] = 0x07;
    }
  }
};
VideoState vs;

std::uint8_t& cell_char(int r, int c) { return vs.screen.cells[static_cast<std::size_t>((r * kCols + c) * 2)]; }
std::uint8_t& cell_attr(int r, int c) { return vs.screen.cells[static_cast<std::size_t>((r * kCols + c) * 2 + 1)]; }

struct Window {
  int top, left, bottom, right;
};
// The BIOS takes rectangles as given; we keep them on the screen.
bool clip(Window& w) {
  if (w.top < 0) w.top = 0;
  if (w.left < 0) w.left = 0;
  if (w.bottom > kRows - 1) w.bottom = kRows - 1;
  if (w.right > kCols - 1) w.right = kCols - 1;
  return w.top <= w.bottom && w.left <= w.right;
}

void copy_row(int from, int to, const Window& w) {
  const auto width = static_cast<std::size_t>((w.right - w.left + 1) * 2);
  std::memmove(&cell_char(to, w.left), &cell_char(from, w.left), width);
}
void blank_row(int r, const Window& w, std::uint8_t attr) {
  for (int c = w.left; c <= w.right; ++c) {
    cell_char(r, c) = ' ';
    cell_attr(r, c) = attr;
  }
}

// Functions 6 and 7: lines 0, or more lines than the window has, blank it all.
void scroll(int lines, std::uint8_t attr, Window w, bool up) {
  if (!clip(w)) return;
  const int height = w.bottom - w.top + 1;
  if (lines <= 0 || lines >= height) lines = height;
  if (up) {
    for (int r = w.top; r + lines <= w.bottom; ++r) copy_row(r + lines, r, w);
    for (int r = w.bottom - lines + 1; r <= w.bottom; ++r) blank_row(r, w, attr);
  } else {
    for (int r = w.bottom; r - lines >= w.top; --r) copy_row(r - lines, r, w);
    for (int r = w.top; r < w.top + lines; ++r) blank_row(r, w, attr);
  }
}

// The teletype's line feed: down a row, scrolling the screen at the bottom
// with the attribute of the cell under the cursor.
void line_feed() {
  Screen& s = vs.screen;
  if (s.row < kRows - 1) {
    ++s.row;
    return;
  }
  scroll(1, cell_attr(s.row, s.col), {0, 0, kRows - 1, kCols - 1}, true);
}
}  // namespace

Screen& screen() { return vs.screen; }
}  // namespace pc::detail

namespace pc {
using detail::vs;

std::span<std::uint8_t, kVideoBytes> video_memory() { return std::span<std::uint8_t, kVideoBytes>(vs.screen.cells); }

std::uint8_t bios_video_mode() {
  if (vs.mode < 0) {
    const char* v = std::getenv("DUNSK_VIDEO");
    const bool mono = v && (std::string_view(v) == "mono" || std::string_view(v) == "MONO");
    // NO_COLOR (no-color.org) asks a terminal for no colour; headless runs never look.
    const char* no_color = std::getenv("NO_COLOR");
    const bool colour = detail::headless_enabled() || (detail::terminal_has_colour() && !(no_color && *no_color));
    vs.mode = (mono || !colour) ? 7 : 3;
  }
  return static_cast<std::uint8_t>(vs.mode);
}

std::uint16_t bios_screen_width() { return kCols; }

// The BIOS keeps whatever byte it is given; a cursor off the screen is not shown.
void bios_set_cursor(int row, int col) {
  vs.screen.row = row & 0xFF;
  vs.screen.col = col & 0xFF;
}

void bios_get_cursor(int& row, int& col) {
  row = vs.screen.row;
  col = vs.screen.col;
}

void bios_set_cursor_type(std::uint8_t start, std::uint8_t end) {
  vs.screen.cursor_start = start;
  vs.screen.cursor_end = end;
}

void bios_get_cursor_type(std::uint8_t& start, std::uint8_t& end) {
  start = vs.screen.cursor_start;
  end = vs.screen.cursor_end;
}

void bios_scroll_up(int lines, std::uint8_t attr, int top, int left, int bottom, int right) {
  detail::scroll(lines, attr, {top, left, bottom, right}, true);
}

void bios_scroll_down(int lines, std::uint8_t attr, int top, int left, int bottom, int right) {
  detail::scroll(lines, attr, {top, left, bottom, right}, false);
}

// A terminal has no border around the text area.
void bios_set_border(std::uint8_t) {}

// DOS console output: characters at the cursor keep the cell's attribute; CR,
// LF, BS, BEL and TAB act as on CON; the screen scrolls at the bottom.
void tty_write(std::string_view text) {
  detail::Screen& s = vs.screen;
  if (s.row >= kRows) s.row = kRows - 1;
  if (s.col >= kCols) s.col = kCols - 1;
  for (char ch : text) {
    const auto c = static_cast<std::uint8_t>(ch);
    switch (c) {
      case '\r': s.col = 0; break;
      case '\n':  // standard output is in text mode: the runtime sent CR LF
        s.col = 0;
        detail::line_feed();
        break;
      case '\b':
        if (s.col > 0) --s.col;
        break;
      case 7: console_bell(); break;
      case '\t':
        do tty_write(" ");
        while (s.col % 8 != 0);
        break;
      default:
        detail::cell_char(s.row, s.col) = c;
        if (++s.col == kCols) {
          s.col = 0;
          detail::line_feed();
        }
    }
  }
}

void console_bell() {
  ++vs.screen.bells;
  if (!detail::headless_enabled()) detail::terminal_bell();
}

void console_refresh() {
  if (detail::headless_enabled()) return;
  if (detail::terminal_start()) detail::keyboard_refresh();
}

void console_suspend() {
  if (detail::headless_enabled()) detail::headless_suspend();
  else detail::terminal_suspend();
}

void console_resume() {
  if (detail::headless_enabled()) detail::headless_resume();
  else detail::terminal_resume();
}

bool headless() { return detail::headless_enabled(); }

std::string terminal_problem() { return detail::headless_enabled() ? std::string() : detail::terminal_problem(); }

void hand_over_terminal() {
  if (!detail::headless_enabled()) detail::hand_over_terminal();
}

[[noreturn]] void terminate(int exit_code) {
  close_all_streams();
  if (detail::headless_enabled()) detail::headless_final_snapshot();
  else detail::terminal_restore();
  std::exit(exit_code);
}

void reset_video() { vs = detail::VideoState{}; }
}  // namespace pc
