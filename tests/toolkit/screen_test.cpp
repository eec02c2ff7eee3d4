/*
 * Draws through the toolkit's screen calls and checks the outcome in video memory, where a cell is
 * two bytes, character then attribute. Before each test the fixture loads a known colour table
 * into the session and fills the screen with dots, so an untouched cell reads back as '.' with
 * attribute 0x07. The write position, the cursor and the window stack are shared as well but not
 * reset, so tests set the position they need, and the window test begins by asserting an empty
 * stack.
 */
#include "toolkit/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/video.h"
#include "session/session.h"
#include "toolkit/keys.h"

namespace {

constexpr std::uint8_t kFrame = 0x1B, kBack = 0x17;

class Screen : public testing::Test {
 protected:
  void SetUp() override {
    std::uint8_t* colours = sess::session() + sess::kColours;
    for (int i = 0; i < 16; ++i) colours[i] = static_cast<std::uint8_t>(0x10 + i);
    // The loop gives colour 11 the byte 0x10 + 11 = 0x1B, the same as kFrame. Setting entries 3
    // and 11 apart lets a check tell a frame cell from a box cell.
    colours[3] = kFrame;
    colours[11] = kBack;
    auto video = pc::video_memory();
    for (int i = 0; i < pc::kVideoBytes; i += 2) {
      video[i] = '.';
      video[i + 1] = 0x07;
    }
  }
  static std::vector<std::uint8_t> cells() {
    auto video = pc::video_memory();
    return {video.begin(), video.end()};
  }
  static std::string row_text(int row, int col, int n) {
    std::string s;
    for (int c = col; c < col + n; ++c) s += static_cast<char>(cell_char(row, c));
    return s;
  }
};

TEST_F(Screen, WriteTextUsesTheColourTable) {
  write_text(3, 5, "Hello", 0x24);  // only the low 4 bits count
  EXPECT_EQ(row_text(3, 5, 5), "Hello");
  EXPECT_EQ(cell_attr(3, 5), 0x14);
  EXPECT_EQ(cell_char(3, 10), '.');
  EXPECT_EQ(cell_attr(3, 10), 0x07);
}

TEST_F(Screen, WriteTextEmptyOrNullChangesNothing) {
  const auto before = cells();
  write_text(3, 5, "", 4);
  write_text(3, 5, static_cast<const char*>(nullptr), 4);
  write_text(3, 5, std::string_view{}, 4);
  EXPECT_EQ(cells(), before);
}

TEST_F(Screen, LineEndsSkipTheirCells) {
  write_text(2, 0, "ab\r\ncd", 1);
  // The carriage return and the line feed use up columns 2 and 3 without drawing, so "cd" lands in
  // columns 4 and 5.
  EXPECT_EQ(row_text(2, 0, 6), "ab..cd");
}

TEST_F(Screen, CentredAndLimitedWrites) {
  write_text_centred(0, "ABCD", 1);
  EXPECT_EQ(row_text(0, 38, 4), "ABCD");
  write_text_centred(1, "ABC", 1);  // (80 - 3) / 2 = 38
  EXPECT_EQ(row_text(1, 37, 5), ".ABC.");
  write_text_max(4, 0, "abcdef", 1, 3);
  EXPECT_EQ(row_text(4, 0, 4), "abc.");
  write_char_at(5, 79, 'z', 2);
  EXPECT_EQ(cell_char(5, 79), 'z');
  EXPECT_EQ(cell_attr(5, 79), 0x12);
}

TEST_F(Screen, CurrentPositionWrites) {
  set_position(6, 10);
  write_char('x', 7);
  write_minus();
  write_plus();
  int row, col;
  get_position(row, col);
  EXPECT_EQ(row, 6);
  // Each single-character write moves the position by one, 10 + 3 = 13. The repeated write further
  // down leaves it at 13.
  EXPECT_EQ(col, 13);
  EXPECT_EQ(row_text(6, 10, 3), "x-+");
  EXPECT_EQ(cell_attr(6, 11), 0x16);
  write_repeat(0x103, '=', 1);  // low 8 bits: 3
  EXPECT_EQ(row_text(6, 13, 4), "===.");
  get_position(row, col);
  EXPECT_EQ(col, 13);
  set_position(7, 0);
  write_underscores(0);
  EXPECT_EQ(cell_char(7, 0), '.');
  write_underscores(2);
  EXPECT_EQ(row_text(7, 0, 3), "__.");
  EXPECT_EQ(cell_attr(7, 0), 0x16);
}

TEST_F(Screen, SetCursorMovesBothReadCursorReadsBack) {
  set_cursor(12, 34);
  int row = 0, col = 0;
  pc::bios_get_cursor(row, col);
  EXPECT_EQ(row, 12);
  EXPECT_EQ(col, 34);
  // set_position moves the write position alone. The BIOS cursor stays at 12, 34, and read_cursor
  // copies it back into the write position.
  set_position(1, 1);
  read_cursor(row, col);
  EXPECT_EQ(row, 12);
  get_position(row, col);
  EXPECT_EQ(row, 12);
  EXPECT_EQ(col, 34);
}

TEST_F(Screen, BoxAndDividers) {
  draw_box(Rect{3, 1, 17, 37});
  EXPECT_EQ(cell_char(3, 1), 218);
  EXPECT_EQ(cell_char(3, 37), 191);
  EXPECT_EQ(cell_char(17, 1), 192);
  EXPECT_EQ(cell_char(17, 37), 217);
  EXPECT_EQ(cell_char(3, 20), 196);
  EXPECT_EQ(cell_char(10, 37), 179);
  EXPECT_EQ(cell_attr(10, 1), kFrame);
  EXPECT_EQ(cell_char(10, 20), '.');
  // A horizontal divider of the frame's width less one ends on its right side.
  draw_divider(Divider{5, 1, 1, 36});
  EXPECT_EQ(cell_char(5, 1), 195);
  EXPECT_EQ(cell_char(5, 2), 196);
  EXPECT_EQ(cell_char(5, 36), 196);
  EXPECT_EQ(cell_char(5, 37), 180);
  // A vertical divider's length counts its cells: 3 covers rows 10 to 12. For the horizontal one
  // above it was the distance to the far end, 1 + 36 = 37.
  draw_divider(Divider{10, 20, 0, 3});
  EXPECT_EQ(cell_char(10, 20), 194);
  EXPECT_EQ(cell_char(11, 20), 179);
  EXPECT_EQ(cell_char(12, 20), 193);
  EXPECT_EQ(cell_char(13, 20), '.');
  EXPECT_EQ(cell_attr(11, 20), kFrame);
}

TEST_F(Screen, ZeroRectangleDrawsNoBox) {
  const auto before = cells();
  draw_box(Rect{0, 0, 0, 0});
  EXPECT_EQ(cells(), before);
}

TEST_F(Screen, PopBoxShadowAndTitle) {
  pop_box(10, 5, 30, 12, "Title", 11);
  const std::uint8_t shadow = 0x31;  // 0x1B with its nibbles exchanged, bit 7 clear
  // The shadow lies one cell below and to the right of the box: row 12 + 1 from column 11 on,
  // column 30 + 1 from row 6 on. The corners this offset leaves out keep their dots.
  for (int c = 11; c <= 30; ++c) {
    EXPECT_EQ(cell_char(13, c), ' ') << c;
    EXPECT_EQ(cell_attr(13, c), shadow) << c;
  }
  for (int r = 6; r <= 13; ++r) EXPECT_EQ(cell_attr(r, 31), shadow) << r;
  EXPECT_EQ(cell_char(13, 10), '.');
  EXPECT_EQ(cell_char(5, 31), '.');
  EXPECT_EQ(cell_char(14, 31), '.');
  // Inside cleared in the box colour, frame in colour 3, title centred in colour 0.
  EXPECT_EQ(cell_char(8, 20), ' ');
  EXPECT_EQ(cell_attr(8, 20), kBack);
  EXPECT_EQ(cell_char(12, 30), 217);
  EXPECT_EQ(row_text(5, 18, 5), "Title");  // 10 + (30 - 5 - 10 + 1) / 2
  EXPECT_EQ(cell_attr(5, 18), 0x10);
}

TEST_F(Screen, PopBoxShadowBitSevenCleared) {
  sess::session()[sess::kColours + 3] = 0x9E;
  pop_box(10, 5, 30, 12, "", 11);
  EXPECT_EQ(cell_attr(13, 20), 0x69);  // 0xE9 & 0x7F
}

// The shadow needs a free row below and a free column to the right; without one of them the other
// part is left out too. The first box ends on row 24, the second on column 79.
TEST_F(Screen, PopBoxOnTheLastRowOrColumnHasNoShadow) {
  pop_box(10, 20, 30, 24, "", 11);
  for (int r = 21; r <= 24; ++r) EXPECT_EQ(cell_char(r, 31), '.') << r;
  pop_box(60, 5, 79, 10, "", 11);
  for (int c = 61; c <= 79; ++c) EXPECT_EQ(cell_char(11, c), '.') << c;
}

// A level keeps the covered cells and the cursor, and restores run in reverse order with the same
// rectangles. The two inner ones bring back "two", the next "one" with the cursor on row 2, the
// last the dots and cursor 1, 1. The level is the index of the top entry, so four windows give 3.
TEST_F(Screen, SavedWindowsNestFourDeep) {
  ASSERT_EQ(window_level(), -1);
  const Rect r{2, 2, 6, 20};
  set_cursor(1, 1);
  save_window(r);
  write_text(3, 3, "one", 1);
  set_cursor(2, 2);
  save_window(r);
  write_text(3, 3, "two", 1);
  save_window(Rect{0, 0, 24, 79});
  save_window(r);
  EXPECT_EQ(window_level(), 3);
  write_text(3, 3, "four", 1);
  restore_window(r);
  restore_window(Rect{0, 0, 24, 79});
  EXPECT_EQ(row_text(3, 3, 4), "two.");
  restore_window(r);
  EXPECT_EQ(row_text(3, 3, 4), "one.");
  int row, col;
  pc::bios_get_cursor(row, col);
  EXPECT_EQ(row, 2);
  restore_window(r);
  EXPECT_EQ(row_text(3, 3, 4), "....");
  EXPECT_EQ(window_level(), -1);
  pc::bios_get_cursor(row, col);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
}

// The threadsafe style runs the test again in a child process, so the exit and the unrestored
// windows stay out of this one. An Enter is queued first in case the failure path waits for a key.
TEST_F(Screen, FifthSavedWindowEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        push_key(key::Enter);
        for (int i = 0; i < 5; ++i) save_window(Rect{0, 0, 1, 1});
      },
      testing::ExitedWithCode(1), "");
}

TEST_F(Screen, CursorShapes) {
  std::uint8_t start = 0, end = 0;
  sess::session()[sess::kCursorStart] = 11;
  sess::session()[sess::kCursorEnd] = 12;
  cursor_on();
  pc::bios_get_cursor_type(start, end);
  EXPECT_EQ(start, 11);
  EXPECT_EQ(end, 12);
  // A start line past the end line, 9 over 3, is not used: cursor_on falls back to 0 and 7.
  sess::session()[sess::kCursorStart] = 9;
  sess::session()[sess::kCursorEnd] = 3;
  cursor_on();
  pc::bios_get_cursor_type(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 7);
  cursor_off();
  pc::bios_get_cursor_type(start, end);
  EXPECT_EQ(start, 15);
  EXPECT_EQ(end, 0);
  set_cursor_type(6, 7);
  pc::bios_get_cursor_type(start, end);
  EXPECT_EQ(start, 6);
}

TEST_F(Screen, ClearAndScroll) {
  write_text(5, 0, "abc", 1);
  write_text(6, 0, "def", 1);
  // A positive count scrolls up, a negative one down. The freed row is blanked with the attribute
  // as given, whereas clear_window takes a colour number and looks it up, 11 giving kBack.
  scroll(Rect{5, 0, 6, 79}, 1, 0x70);
  EXPECT_EQ(row_text(5, 0, 3), "def");
  EXPECT_EQ(cell_char(6, 0), ' ');
  EXPECT_EQ(cell_attr(6, 0), 0x70);
  scroll(Rect{5, 0, 6, 79}, -1, 0x71);
  EXPECT_EQ(row_text(6, 0, 3), "def");
  EXPECT_EQ(cell_attr(5, 0), 0x71);
  clear_window(11, 10, 10, 11, 11);
  EXPECT_EQ(cell_char(10, 10), ' ');
  EXPECT_EQ(cell_attr(11, 11), kBack);
  EXPECT_EQ(cell_char(10, 12), '.');
  set_cursor(4, 4);
  clear_screen(11);
  EXPECT_EQ(cell_attr(24, 79), kBack);
  int row, col;
  pc::bios_get_cursor(row, col);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);
}

}  // namespace
