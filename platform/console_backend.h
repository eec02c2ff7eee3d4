// What video memory, the keyboard and the two console back ends (headless and
// terminal) share inside platform/. Nothing outside platform/ includes this.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/video.h"

namespace pc::detail {
// The PC's display state: video memory, the hardware cursor and its shape.
struct Screen {
  std::array<std::uint8_t, kVideoBytes> cells{};
  int row = 0, col = 0;
  std::uint8_t cursor_start = 6, cursor_end = 7;
  int bells = 0;  // since the last headless snapshot
};
Screen& screen();
// The 6845 shows no cursor when start > end or start has bit 5 set.
constexpr bool cursor_visible(std::uint8_t start, std::uint8_t end) {
  return start <= end && (start & 0x20) == 0;
}

// ---- headless back end (headless.cpp) ----
bool headless_enabled();
bool headless_key_ready();
std::uint16_t headless_read_key();
void headless_final_snapshot();  // once per process
void headless_suspend();         // before a child runs: hand over the script position
void headless_resume();          // after it: take over what the child left
void headless_finish();          // at exit: leave the script position for the parent

// ---- terminal back end (console_terminal.cpp) ----
bool terminal_start();            // false when there is no terminal to talk to
bool terminal_active();
void terminal_refresh();
void terminal_bell();
// Waits up to timeout_ms (-1: for ever) for input and appends what arrived.
// Returns false on a wake-up without input (timeout, resize).
bool terminal_read(std::string& bytes, int timeout_ms);
void terminal_suspend();
void terminal_resume();
void terminal_restore();          // on every way out
bool terminal_has_colour();       // from the terminal description only
std::string terminal_problem();   // why TERM cannot show the screen; empty when it can
void hand_over_terminal();        // the description, for the programs this one starts

// ---- device streams (dos_stream.cpp) ----
// Sends what device streams hold buffered: before the program waits for a
// key or hands the machine to another program, the device has it all.
void flush_devices();

// ---- keyboard (keyboard.cpp) ----
void run_print_screen();  // the installed interrupt 5 handler
void keyboard_refresh();  // terminal_refresh, and type-ahead checks know it was just done
}  // namespace pc::detail
