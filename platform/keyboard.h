// BIOS keyboard services. Keys come from the terminal decoder or, headless,
// from the key script (DUNSK_KEYS).
#pragma once
#include <cstdint>

namespace pc {
// Function 1: is a key waiting? Never blocks.
bool bios_key_ready();
// Function 0: waits for a key and returns the whole BIOS word (scan << 8 | char).
// Shows the screen first. Headless with the script used up: final snapshot, exit 99.
std::uint16_t bios_read_key();
// Sleeps until a key is ready or the print-screen handler has run, whichever
// comes first; true when a key is ready. Wakes for nothing else, so a program
// waiting for a key costs no processor time. Headless it returns at once.
bool bios_wait_key();
}  // namespace pc
