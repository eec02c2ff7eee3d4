// The PC's text screen: 80 x 25 cells of character (code page 437) and
// attribute, and the BIOS video services the toolkit uses. Whatever is written
// here is shown by the console back end when the program next waits for a key.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pc {
constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kVideoBytes = kRows * kCols * 2;

// Video memory: cell (r, c) is bytes [(r*80+c)*2] char and [+1] attribute.
std::span<std::uint8_t, kVideoBytes> video_memory();

std::uint8_t bios_video_mode();  // 7 for monochrome, else 3
std::uint16_t bios_screen_width();

void bios_set_cursor(int row, int col);
void bios_get_cursor(int& row, int& col);
void bios_set_cursor_type(std::uint8_t start, std::uint8_t end);
void bios_get_cursor_type(std::uint8_t& start, std::uint8_t& end);
// Function 6 (up) / 7 (down); lines 0 clears the rectangle.
void bios_scroll_up(int lines, std::uint8_t attr, int top, int left, int bottom, int right);
void bios_scroll_down(int lines, std::uint8_t attr, int top, int left, int bottom, int right);
void bios_set_border(std::uint8_t colour);

// DOS console output (standard output to CON): teletype at the cursor.
void tty_write(std::string_view text);
void console_bell();
// Shows video memory now (normally done when a key is awaited).
void console_refresh();
// Why this terminal cannot show the screen ("TERM=dumb cannot ..."); empty
// when it can, and always empty headless.
std::string terminal_problem();
// The terminal's description handed to the programs this one starts, so
// that they do not read it again (nothing headless).
void hand_over_terminal();
// For the launcher's session: an xterm of 24 rows asked to show 25, and its
// size given back at the end (nothing elsewhere, and never headless).
void terminal_grow_window();
void terminal_restore_window();
}  // namespace pc

namespace pc {
// A child program gets the terminal while it runs (run_program calls these).
void console_suspend();
void console_resume();
// Blank grey-on-black cells, the back end chosen again.
void reset_video();
}  // namespace pc
