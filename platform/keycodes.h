// BIOS keyboard codes: a character key gives its character, any other key its
// scan code << 8. Shared by the decoder, the key reader and every key table.
#pragma once
#include <cstdint>

namespace key {
using Code = std::uint16_t;

constexpr Code ctrl(char c) { return static_cast<Code>(c & 0x1F); }
constexpr Code scan(std::uint8_t s) { return static_cast<Code>(s << 8); }

constexpr Code BS = 8, Tab = 9, Enter = 13, Esc = 27;
constexpr Code CtrlD = 4, CtrlE = 5, CtrlX = 24;

constexpr Code ShiftTab = 0x0F00;
constexpr Code F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00;
constexpr Code F6 = 0x4000, F7 = 0x4100, F8 = 0x4200, F9 = 0x4300, F10 = 0x4400;
constexpr Code ShiftF1 = 0x5400;  // .. ShiftF10 0x5D00
constexpr Code CtrlF1 = 0x5E00;   // .. CtrlF10 0x6700
constexpr Code AltF1 = 0x6800;    // .. AltF10 0x7100
constexpr Code Home = 0x4700, Up = 0x4800, PgUp = 0x4900, Left = 0x4B00, Right = 0x4D00;
constexpr Code End = 0x4F00, Down = 0x5000, PgDn = 0x5100, Ins = 0x5200, Del = 0x5300;
constexpr Code CtrlLeft = 0x7300, CtrlRight = 0x7400, CtrlEnd = 0x7500, CtrlPgDn = 0x7600;
constexpr Code CtrlHome = 0x7700, CtrlPgUp = 0x8400;
constexpr Code Alt1 = 0x7800;     // .. Alt9 0x8000, Alt0 0x8100
constexpr Code AltMinus = 0x8200, AltEquals = 0x8300;

constexpr Code fkey(int n) { return static_cast<Code>(F1 + ((n - 1) << 8)); }          // 1..10
constexpr Code shift_fkey(int n) { return static_cast<Code>(ShiftF1 + ((n - 1) << 8)); }
constexpr Code ctrl_fkey(int n) { return static_cast<Code>(CtrlF1 + ((n - 1) << 8)); }
constexpr Code alt_fkey(int n) { return static_cast<Code>(AltF1 + ((n - 1) << 8)); }
constexpr Code alt_digit(int d) { return static_cast<Code>(d == 0 ? 0x8100 : Alt1 + ((d - 1) << 8)); }

// Alt-letter scan codes follow the keyboard rows, not the alphabet.
constexpr std::uint8_t kAltLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr Code alt_letter(char c) {
  return scan(kAltLetterScan[((c | 0x20) - 'a') % 26]);
}
constexpr Code AltC = alt_letter('c'), AltE = alt_letter('e'), AltI = alt_letter('i');
constexpr Code AltM = alt_letter('m'), AltO = alt_letter('o'), AltP = alt_letter('p');
constexpr Code AltR = alt_letter('r'), AltT = alt_letter('t'), AltX = alt_letter('x');
constexpr Code AltZ = alt_letter('z');
static_assert(AltP == 0x1900);
}  // namespace key
