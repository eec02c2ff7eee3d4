// Developer aids of the print program: developer mode and its keys, the
// verbose trace, the information screen, the data dump, the heap walk and
// the check at exit.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/keys.h"

namespace prt {

// Switching developer mode either way unlocks every setting.
void set_developer(bool on);
// Start-up: developer mode when the variable whose name the program keeps
// complemented is set.
void developer_from_environment();
std::string developer_variable_name();
// After a 0xFF or 0xFE key in the main menu: K, V, Q (any case) toggle
// developer mode; any other key beeps and ends the sequence.
bool developer_sequence();
// The main menu's developer keys (Ctrl-D, Alt-U, Alt-S, Alt-1..3, Alt-6,
// Alt-7); false when `k` is none of them or developer mode is off.
bool developer_key(Key k);

// The colour tables of Alt-1 ("color 1"), Alt-2 ("mono") and Alt-3 ("color 2").
extern const std::array<std::array<std::uint8_t, 16>, 3> kColourTables;
void set_colour_table(int which);

// ---- verbose trace ------------------------------------------------------------------
void trace_command(int block, int com, std::string_view text);
void trace_replaced(std::string_view text);
void trace_spawn(unsigned result);
void trace_arguments(int argc, const char* const* argv);

// ---- screens --------------------------------------------------------------------------
void information_screen();  // Alt-T
void data_dump();           // Ctrl-D
void heap_walk();           // Alt-U
// Registered by p_init: reports damage found at exit and waits for a key.
void heap_check_at_exit();

// Sections of the dump that belong to other modules (print maps, the
// single-page menu); each runs after its ESC question.
using DumpSection = void (*)();
void set_map_dump(DumpSection section);
void set_spage_dump(DumpSection section);

// Text for the screen with control characters shown as ^X.
std::string printable(std::string_view text);

// No dump hooks, a clean guard.
void reset_devel();
}  // namespace prt
