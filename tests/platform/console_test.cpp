// BIOS video services and the DOS teletype over video memory.
#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "platform/video.h"

namespace {
std::uint8_t ch(int r, int c) { return pc::video_memory()[static_cast<std::size_t>((r * 80 + c) * 2)]; }
std::uint8_t at(int r, int c) { return pc::video_memory()[static_cast<std::size_t>((r * 80 + c) * 2 + 1)]; }
std::string row_text(int r, int from = 0, int n = 80) {
  std::string s;
  for (int c = from; c < from + n; ++c) s += static_cast<char>(ch(r, c));
  return s;
}
// Row r filled with its letter ('A' + r), attribute r.
void fill_rows() {
  auto v = pc::video_memory();
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      v[static_cast<std::size_t>((r * 80 + c) * 2)] = static_cast<std::uint8_t>('A' + r);
      v[static_cast<std::size_t>((r * 80 + c) * 2 + 1)] = static_cast<std::uint8_t>(r);
    }
}

TEST(Video, ModeAndWidth) {
  EXPECT_EQ(pc::bios_screen_width(), 80);
  const auto mode = pc::bios_video_mode();
  EXPECT_TRUE(mode == 3 || mode == 7);
  EXPECT_FALSE(pc::headless());
}

TEST(Video, CursorPositionAndShape) {
  pc::bios_set_cursor(12, 34);
  int r = 0, c = 0;
  pc::bios_get_cursor(r, c);
  EXPECT_EQ(r, 12);
  EXPECT_EQ(c, 34);
  // Off the screen is kept as given (it hides the cursor); the teletype stays on the screen.
  pc::bios_set_cursor(25, 0);
  pc::bios_get_cursor(r, c);
  EXPECT_EQ(r, 25);
  pc::tty_write("x");
  EXPECT_EQ(ch(24, 0), 'x');
  pc::bios_set_cursor_type(15, 0);
  std::uint8_t s = 0, e = 0;
  pc::bios_get_cursor_type(s, e);
  EXPECT_EQ(s, 15);
  EXPECT_EQ(e, 0);
  pc::bios_set_cursor_type(6, 7);
}

TEST(Video, ScrollUpMovesRowsAndFillsTheBottom) {
  fill_rows();
  pc::bios_scroll_up(2, 0x1F, 5, 10, 9, 19);
  EXPECT_EQ(row_text(5, 10, 10), std::string(10, 'H'));
  EXPECT_EQ(at(5, 10), 7);
  EXPECT_EQ(row_text(7, 10, 10), std::string(10, 'J'));
  EXPECT_EQ(row_text(8, 10, 10), std::string(10, ' '));
  EXPECT_EQ(at(9, 19), 0x1F);
  // Outside the window nothing moved.
  EXPECT_EQ(ch(5, 9), 'F');
  EXPECT_EQ(ch(5, 20), 'F');
  EXPECT_EQ(ch(4, 10), 'E');
  EXPECT_EQ(ch(10, 10), 'K');
}

TEST(Video, ScrollDownMovesRowsAndFillsTheTop) {
  fill_rows();
  pc::bios_scroll_down(1, 0x2E, 0, 0, 24, 79);
  EXPECT_EQ(row_text(0), std::string(80, ' '));
  EXPECT_EQ(at(0, 79), 0x2E);
  EXPECT_EQ(ch(1, 0), 'A');
  EXPECT_EQ(ch(24, 79), 'X');
}

TEST(Video, ZeroOrTooManyLinesBlankTheWindow) {
  for (int lines : {0, 3, 30}) {
    fill_rows();
    pc::bios_scroll_up(lines, 0x70, 2, 2, 4, 5);
    EXPECT_EQ(row_text(2, 2, 4), "    ") << lines;
    EXPECT_EQ(row_text(4, 2, 4), "    ") << lines;
    EXPECT_EQ(at(3, 3), 0x70) << lines;
    EXPECT_EQ(ch(2, 1), 'C');
    EXPECT_EQ(ch(5, 2), 'F');
  }
  // A rectangle beyond the screen is kept on it; an empty one does nothing.
  fill_rows();
  pc::bios_scroll_up(0, 0x07, 20, 70, 30, 90);
  EXPECT_EQ(row_text(24, 70, 10), std::string(10, ' '));
  pc::bios_scroll_up(0, 0x07, 5, 5, 4, 4);
  EXPECT_EQ(ch(5, 5), 'F');
}

TEST(Teletype, WritesKeepingTheAttribute) {
  pc::bios_scroll_up(0, 0x1E, 0, 0, 24, 79);
  pc::bios_set_cursor(3, 5);
  pc::tty_write("Hi\tX\rY");
  EXPECT_EQ(ch(3, 0), 'Y');
  EXPECT_EQ(ch(3, 5), 'H');
  EXPECT_EQ(ch(3, 6), 'i');
  EXPECT_EQ(ch(3, 8), 'X');  // tab to column 8
  EXPECT_EQ(at(3, 5), 0x1E);
  int r, c;
  pc::bios_get_cursor(r, c);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(c, 1);
  pc::tty_write("\b\bZ\n");
  EXPECT_EQ(ch(3, 0), 'Z');
  pc::bios_get_cursor(r, c);
  EXPECT_EQ(r, 4);
  EXPECT_EQ(c, 0);  // standard output is text mode: a line feed arrives as CR LF
}

TEST(Teletype, WrapsAndScrollsAtTheBottom) {
  fill_rows();
  pc::bios_set_cursor(24, 78);
  pc::tty_write("12");
  // The last cell is written, then the screen scrolls and the cursor is at the start of row 24.
  EXPECT_EQ(ch(23, 78), '1');
  EXPECT_EQ(ch(23, 79), '2');
  EXPECT_EQ(row_text(24), std::string(80, ' '));
  EXPECT_EQ(at(24, 0), 24);  // filled with the attribute under the cursor
  EXPECT_EQ(ch(0, 0), 'B');
  int r, c;
  pc::bios_get_cursor(r, c);
  EXPECT_EQ(r, 24);
  EXPECT_EQ(c, 0);
  pc::tty_write("\r\n\n");
  pc::bios_get_cursor(r, c);
  EXPECT_EQ(r, 24);
  EXPECT_EQ(ch(0, 0), 'D');
}
}  // namespace
