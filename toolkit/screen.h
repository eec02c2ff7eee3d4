// Text screen toolkit: writes into video memory in colours from the session's
// colour table, boxes, dividers, pop-ups, the saved-window stack, the cursor
// and the screen-file pager.
#pragma once
#include <cstdint>
#include <string_view>

#include "toolkit/colours.h"  // the colour index every write takes

struct Rect {
  std::uint8_t top, left, bottom, right;
};
struct Divider {
  std::uint8_t top, left, orientation, length;  // orientation 1: horizontal
};

void init_video();  // picks the video segment from the BIOS mode; reads the width
bool monochrome();

void write_text(int row, int col, const char* text, int colour);
void write_text(int row, int col, std::string_view text, int colour);
void write_text_centred(int row, std::string_view text, int colour);
void write_char_at(int row, int col, char ch, int colour);
void write_text_max(int row, int col, std::string_view text, int colour, int n);
void write_char(char ch, int colour);
void write_repeat(int n, char ch, int colour);
void write_underscores(int n);
void write_minus();
void write_plus();

void set_cursor(int row, int col);
void set_position(int row, int col);
void get_position(int& row, int& col);
void read_cursor(int& row, int& col);

void draw_box(const Rect& r);
void draw_divider(const Divider& d);
void clear_window(int colour, int top, int left, int bottom, int right);
void clear_screen(int colour);
void scroll(const Rect& r, int lines, std::uint8_t attribute);
void pop_box(int left, int top, int right, int bottom, std::string_view title, int colour);
void save_window(const Rect& r);
void restore_window(const Rect& r);
int window_level();  // -1 when no window is saved

void cursor_on();
void cursor_off();
void set_cursor_type(std::uint8_t start, std::uint8_t end);

// The exit routine's message and its wait for Enter; installed before main
// in every program that uses this toolkit.
void install_exit_screen();

void view_screen_file(std::string_view dos_name, int page);

// Cell access for code that must read the screen (saved rows, tests).
std::uint8_t cell_char(int row, int col);
std::uint8_t cell_attr(int row, int col);
void set_cell(int row, int col, std::uint8_t ch, std::uint8_t attr);
// Position 0,0, full width, colour, no saved levels (the cells stay).
void reset_screen_state();
