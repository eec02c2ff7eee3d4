/*
 * Draws text, boxes and pop-ups by writing character and attribute bytes straight into video
 * memory, with colour indexes turned into attributes by the session. One record holds the current
 * position, the screen width and a stack of saved windows; save_window() pushes and
 * restore_window() pops, so calls nest and a restore needs the same rectangle as its save.
 * Single-cell writes pass through cell_offset(), while clearing and scrolling are left to the
 * BIOS. The exit screen registers itself with the session during static initialization.
 */
#include "toolkit/screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/video.h"
#include "session/session.h"
#include "toolkit/colours.h"
#include "toolkit/keys.h"
#include "toolkit/utils.h"

namespace {

constexpr int kLevels = 4;
constexpr int kLevelBytes = pc::kVideoBytes;  // one whole screen per level
constexpr std::uint8_t kCornerTL = 218, kCornerTR = 191, kCornerBL = 192, kCornerBR = 217;
constexpr std::uint8_t kHorizontal = 196, kVertical = 179;
constexpr std::uint8_t kTeeRight = 195, kTeeLeft = 180, kTeeDown = 194, kTeeUp = 193;
constexpr int kFramesColour = colour::kFrame, kTitleColour = colour::kBoxTitle;

// Screen files: 8 bytes of header, then 80 x 25 cells of character and colour index.
constexpr long kPageHeader = 8;
constexpr long kPageBytes = kPageHeader + pc::kVideoBytes;

struct SavedLevel {
  int row = 0, col = 0;
};

// Invariants: row, col are where the next character goes; -1 <= level <
// kLevels, saved and cursor hold the windows of levels 0..level.
struct ScreenState {
  int row = 0, col = 0;  // current position
  int width = pc::kCols;
  bool mono = false;
  int level = -1;
  // Level n starts at n * kLevelBytes, so the levels never share bytes even when each holds a
  // whole screen.
  std::array<std::uint8_t, kLevels * kLevelBytes> saved{};
  std::array<SavedLevel, kLevels> cursor{};
};
ScreenState ss;

// Byte offset of a cell; -1 when it lies outside video memory. Callers keep
// to the screen; this only keeps a stray write from landing elsewhere.
int cell_offset(int row, int col) {
  // A cell is two bytes: at width 80, row 1, column 5 is cell 85 and offset 170. Only the ends of
  // video memory are checked, so a column past the width lands in the next row.
  const int off = (row * ss.width + col) * 2;
  return (off >= 0 && off + 1 < pc::kVideoBytes) ? off : -1;
}

void put_cell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  const int off = cell_offset(row, col);
  if (off < 0) return;
  auto video = pc::video_memory();
  video[off] = ch;
  video[off + 1] = attr;
}

void put_char(int row, int col, std::uint8_t ch, int colour) {
  put_cell(row, col, ch, sess::attribute(colour));
}

// Copies a rectangle's cells between video memory and a level's area, row by
// row from left * 2 to right * 2 + 1.
template <typename Copy>
void walk_rect(const Rect& r, int level, Copy copy) {
  // The level's area is packed without gaps, so its layout depends on the rectangle. area advances
  // even for a byte outside video memory, which keeps the saving and the restoring walk in step.
  int area = level * kLevelBytes;
  const int area_end = area + kLevelBytes;
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int b = r.left * 2; b <= r.right * 2 + 1 && area < area_end; ++b, ++area) {
      const int off = row * ss.width * 2 + b;
      if (off >= 0 && off < pc::kVideoBytes) copy(off, area);
    }
  }
}

std::string_view until_nul(std::string_view text) {
  // Without a NUL, find() returns npos and min() picks the whole length.
  return text.substr(0, std::min(text.size(), text.find('\0')));
}

}  // namespace

// Mode 7 is the BIOS's monochrome text mode. A width of 40 is kept, because cell_offset() needs
// the real row length; zero or anything above kCols is replaced by kCols.
void init_video() {
  ss.mono = pc::bios_video_mode() == 7;
  const int width = pc::bios_screen_width();
  ss.width = (width > 0 && width <= pc::kCols) ? width : pc::kCols;
}

bool monochrome() { return ss.mono; }

// Neither uses nor moves the current position. CR and LF go out through the terminal call and
// leave no cell behind, but still count as a column.
void write_text(int row, int col, std::string_view text, int colour) {
  const std::uint8_t attr = sess::attribute(colour);
  for (char c : until_nul(text)) {
    if (c == '\r' || c == '\n')
      pc::tty_write(std::string_view{&c, 1});
    else
      put_cell(row, col, static_cast<std::uint8_t>(c), attr);
    ++col;
  }
}

void write_text(int row, int col, const char* text, int colour) {
  if (text) write_text(row, col, std::string_view{text}, colour);
}

void write_text_centred(int row, std::string_view text, int colour) {
  const int len = static_cast<int>(until_nul(text).size());
  // A text of 10 characters starts at column 35.
  write_text(row, (pc::kCols - len) / 2, text, colour);
}

void write_char_at(int row, int col, char ch, int colour) {
  write_text(row, col, std::string_view{&ch, 1}, colour);
}

void write_text_max(int row, int col, std::string_view text, int colour, int n) {
  text = until_nul(text);
  // A negative n must become 0 first, since as an unsigned size it would be huge and let the whole
  // text through.
  write_text(row, col, text.substr(0, static_cast<std::size_t>(std::max(n, 0))), colour);
}

// Moves the kept column on by one, without wrapping at the end of the row and without moving the
// visible cursor.
void write_char(char ch, int colour) {
  write_char_at(ss.row, ss.col, ch, colour);
  ++ss.col;
}

// Draws from the current position and leaves it there. Only the low byte of the count is used, so
// -1 would draw 255 cells; write_underscores() tests the sign before calling.
void write_repeat(int n, char ch, int colour) {
  const std::uint8_t attr = sess::attribute(colour);
  for (int i = 0; i < (n & 0xFF); ++i)
    put_cell(ss.row, ss.col + i, static_cast<std::uint8_t>(ch), attr);
}

void write_underscores(int n) {
  if (n > 0) write_repeat(n, '_', colour::kEmptyField);
}

void write_minus() { write_char('-', 6); }
void write_plus() { write_char('+', 6); }

// Moves the visible cursor and the kept position together, whereas set_position() changes only
// where write_char() and write_repeat() draw next.
void set_cursor(int row, int col) {
  pc::bios_set_cursor(row, col);
  set_position(row, col);
}

void set_position(int row, int col) {
  ss.row = row;
  ss.col = col;
}

void get_position(int& row, int& col) {
  row = ss.row;
  col = ss.col;
}

// The kept position follows the visible cursor here, so one set with set_position() alone is lost.
// This also happens in save_window().
void read_cursor(int& row, int& col) {
  pc::bios_get_cursor(row, col);
  set_position(row, col);
}

void draw_box(const Rect& r) {
  // Four bytes add up to at most 1020, so only the all-zero rectangle meets this test and draws
  // nothing.
  if ((r.top + r.left + r.bottom + r.right) % 1024 == 0) return;
  put_char(r.top, r.left, kCornerTL, kFramesColour);
  put_char(r.top, r.right, kCornerTR, kFramesColour);
  put_char(r.bottom, r.left, kCornerBL, kFramesColour);
  put_char(r.bottom, r.right, kCornerBR, kFramesColour);
  for (int c = r.left + 1; c < r.right; ++c) {
    put_char(r.top, c, kHorizontal, kFramesColour);
    put_char(r.bottom, c, kHorizontal, kFramesColour);
  }
  for (int row = r.top + 1; row < r.bottom; ++row) {
    put_char(row, r.left, kVertical, kFramesColour);
    put_char(row, r.right, kVertical, kFramesColour);
  }
}

// A horizontal divider runs from its column to column + length, so that a
// divider as long as its frame is wide minus one ends on the frame's right
// side; a vertical one covers `length` rows, ending on a crossing divider.
void draw_divider(const Divider& d) {
  // Horizontal length 5 from column 10 puts the tees at columns 10 and 15; vertical length 5 from
  // row 10 ends at row 14.
  if (d.orientation == 1) {
    put_char(d.top, d.left, kTeeRight, kFramesColour);
    for (int i = 1; i < d.length; ++i) put_char(d.top, d.left + i, kHorizontal, kFramesColour);
    put_char(d.top, d.left + d.length, kTeeLeft, kFramesColour);
  } else {
    put_char(d.top, d.left, kTeeDown, kFramesColour);
    for (int i = 1; i + 1 < d.length; ++i) put_char(d.top + i, d.left, kVertical, kFramesColour);
    if (d.length > 1) put_char(d.top + d.length - 1, d.left, kTeeUp, kFramesColour);
  }
}

void clear_window(int colour, int top, int left, int bottom, int right) {
  const std::uint8_t attr = sess::attribute(colour);
  // The screen border takes the high nibble of the attribute, where the background colour sits.
  pc::bios_set_border(attr >> 4);
  // A count of 0 tells the BIOS to blank the whole window instead of scrolling it.
  pc::bios_scroll_up(0, attr, top, left, bottom, right);
}

void clear_screen(int colour) {
  clear_window(colour, 0, 0, 24, 79);
  set_cursor(0, 0);
}

// Takes a ready attribute, not a colour index. Zero lines goes to the upward call and blanks the
// rectangle.
void scroll(const Rect& r, int lines, std::uint8_t attribute) {
  if (lines >= 0)
    pc::bios_scroll_up(lines, attribute, r.top, r.left, r.bottom, r.right);
  else
    pc::bios_scroll_down(-lines, attribute, r.top, r.left, r.bottom, r.right);
}

void pop_box(int left, int top, int right, int bottom, std::string_view title, int colour) {
  clear_window(colour, top, left, bottom, right);
  draw_box(Rect{static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(left),
                static_cast<std::uint8_t>(bottom), static_cast<std::uint8_t>(right)});
  // The shadow needs a spare row below and a spare column to the right, so a box touching either
  // edge goes without.
  if (bottom < 24 && right < 79) {
    const std::uint8_t frame = sess::attribute(kFramesColour);
    // The frame's foreground and background trade places, and the mask clears the top bit: 0x1F
    // becomes 0x71.
    const std::uint8_t shadow = static_cast<std::uint8_t>(((frame << 4) | (frame >> 4)) & 0x7F);
    for (int c = left + 1; c <= right; ++c) put_cell(bottom + 1, c, ' ', shadow);
    for (int row = top + 1; row <= bottom + 1; ++row) put_cell(row, right + 1, ' ', shadow);
  }
  const int len = static_cast<int>(until_nul(title).size());
  // Centred over the box's width: with left 10, right 29 and 6 characters the title starts at
  // column 17.
  write_text(top, left + (right - len - left + 1) / 2, title, kTitleColour);
}

void save_window(const Rect& r) {
  // The level is raised before the test, so a fifth nested save ends in the exit message and never
  // writes past the buffer.
  if (++ss.level >= kLevels) sess::exit_with_message(1, "Window Buffer Exceeded");
  SavedLevel& saved = ss.cursor[ss.level];
  read_cursor(saved.row, saved.col);
  auto video = pc::video_memory();
  walk_rect(r, ss.level, [&](int off, int area) { ss.saved[area] = video[off]; });
}

void restore_window(const Rect& r) {
  if (ss.level < 0) return;
  // The index is copied because the level is popped before its area has been read back. With
  // nothing saved the call has already returned.
  const int level = ss.level;
  set_cursor(ss.cursor[level].row, ss.cursor[level].col);
  --ss.level;
  auto video = pc::video_memory();
  walk_rect(r, level, [&](int off, int area) { video[off] = ss.saved[area]; });
}

int window_level() { return ss.level; }

void cursor_on() {
  std::uint8_t start = sess::byte(sess::kCursorStart);
  std::uint8_t end = sess::byte(sess::kCursorEnd);
  // A start line after the end line is how cursor_off() hides the cursor, so a stored pair in that
  // order is replaced by 0 to 7.
  if (start > end) {
    start = 0;
    end = 7;
  }
  set_cursor_type(start, end);
}

void cursor_off() { set_cursor_type(15, 0); }

void set_cursor_type(std::uint8_t start, std::uint8_t end) { pc::bios_set_cursor_type(start, end); }

namespace {

void show_exit(int code, std::string_view text) {
  if (!text.empty()) write_text(23, 0, text, colour::kMessage);
  // Code 0 returns at once; any other code holds the screen until Enter, so that the message can
  // be read.
  if (code != 0) {
    write_text(24, 0, "Hit RETURN when ready", colour::kMessage);
    while (get_key() != key::Enter) {
    }
  }
}

}  // namespace

void install_exit_screen() { sess::on_exit_screen(show_exit); }

namespace {
// Before main, so that even a failed handshake shows its message.
const bool exit_screen_installed = (install_exit_screen(), true);
}  // namespace

namespace {

// Reads one page into the buffer and shows it; false on a failed seek or a short read.
bool show_screen_page(std::FILE* f, long page, std::uint8_t* buf) {
  if (std::fseek(f, page * kPageBytes, SEEK_SET) != 0) return false;
  if (std::fread(buf, 1, kPageBytes, f) != static_cast<std::size_t>(kPageBytes)) return false;
  // The second byte of a stored cell is a colour index in its low four bits. It is turned into an
  // attribute in the buffer, so a page appears in the session's colours.
  for (long i = kPageHeader + 1; i < kPageBytes; i += 2) buf[i] = sess::attribute(buf[i] & 15);
  auto video = pc::video_memory();
  const std::uint8_t* cells = buf + kPageHeader;
  for (int row = 0; row < pc::kRows; ++row) {
    const int off = cell_offset(row, 0);
    if (off < 0) break;
    // A file row is always kCols cells, whatever the screen's width, so source and target advance
    // by different steps; the minimum stops the last copy at the end of video memory.
    const int n = std::min(pc::kCols * 2, pc::kVideoBytes - off);
    std::memcpy(video.data() + off, cells + row * pc::kCols * 2, static_cast<std::size_t>(n));
  }
  return true;
}

void page_through(std::FILE* f, long page) {
  std::fseek(f, 0, SEEK_END);
  // Only whole pages count; the division drops an incomplete one at the end.
  const long pages = std::ftell(f) / kPageBytes;
  if (pages < page) page = 0;
  static_assert(kPageBytes <= static_cast<long>(kArenaBytes));
  auto* buf = reinterpret_cast<std::uint8_t*>(arena_base());
  for (;;) {
    if (!show_screen_page(f, page, buf)) {
      bell();
      return;
    }
    const Key k = get_key();
    // At the first or last page these keys show the same page again. A key outside these four
    // leaves the pager.
    if (k == key::Up || k == key::PgUp) {
      if (page > 0) --page;
    } else if (k == key::Down || k == key::PgDn) {
      if (page < pages - 1) ++page;
    } else {
      return;
    }
  }
}

}  // namespace

// The screen is saved before the file is opened and restored on either outcome, so a file that
// cannot be opened costs only a beep.
void view_screen_file(std::string_view dos_name, int page) {
  const Rect whole{0, 0, 24, 79};
  save_window(whole);
  cursor_off();
  if (std::FILE* f = pc::dos_fopen(dos_name, "rb")) {
    page_through(f, page);
    std::fclose(f);
  } else {
    bell();
  }
  restore_window(whole);
  cursor_on();
}

// A position outside video memory reads as 0, which looks the same as a stored 0.
std::uint8_t cell_char(int row, int col) {
  const int off = cell_offset(row, col);
  return off < 0 ? 0 : pc::video_memory()[off];
}

std::uint8_t cell_attr(int row, int col) {
  const int off = cell_offset(row, col);
  return off < 0 ? 0 : pc::video_memory()[off + 1];
}

void set_cell(int row, int col, std::uint8_t ch, std::uint8_t attr) { put_cell(row, col, ch, attr); }

void reset_screen_state() { ss = ScreenState{}; }
