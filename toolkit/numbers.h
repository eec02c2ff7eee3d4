// Number reader and formatter for field text, under a field's format byte
// (high nibble: decimals code) and type byte (high nibble: zero text).
#pragma once
#include <cstdint>

struct ReaderFlags {
  bool invalid = false;  // something other than blanks after the number
  bool k = false;        // ended in K: thousands
  bool sign = false;     // began with + or -
  bool numeric = true;   // only "1234567890+-" and " .Kk"
  bool too_wide = false; // formatter: first attempt did not fit
};
ReaderFlags& reader_flags();
void clear_reader_flags();

double read_number(const char* text, int width);
void format_number(double value, char* dest, int width, std::uint8_t format_byte,
                   std::uint8_t type_byte);
