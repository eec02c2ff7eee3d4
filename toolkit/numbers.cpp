/*
 * Parses a number out of loose text and formats a number into a fixed-width field, giving up
 * decimals, then units for thousands, before falling back to asterisks. The two halves share one
 * flag record: read_number() notes a sign, a K and trailing rubbish, and the next format_number()
 * reproduces the sign and K and then clears them. A read therefore belongs directly before its
 * format, since another read in between replaces the flags. format_number() also calls itself for
 * coarser forms and reads its own output back when it rounds to tens or more.
 */
#include "toolkit/numbers.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "session/session.h"

namespace {

// Invariant: flags describe the last number read; clear_reader_flags() is
// the reset (numeric stays, as the reader's verdict).
struct NumberState {
  ReaderFlags flags;
};
NumberState ns;

// Membership decides only the first numeric verdict: "1-2" passes here and is rejected later, when
// the minus is found after the number.
constexpr std::string_view kNumericChars = "1234567890+- .Kk";

bool is_digit_char(char c) { return c >= '0' && c <= '9'; }

[[gnu::format(printf, 1, 2)]] std::string printf_text(const char* format, ...) {
  // A va_list is spent by one pass, so the measuring call and the printing call each need their
  // own. A failed measurement (negative n) gives an empty string.
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(static_cast<std::size_t>(std::max(n, 0)), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// The zero text a type byte selects: 16 bytes, not always NUL-terminated.
std::string_view zero_text(int z) {
  const char* text = sess::text(sess::kZeroTexts + sess::kZeroTextBytes * z);
  return {text, static_cast<std::size_t>(
                    std::find(text, text + sess::kZeroTextBytes, '\0') - text)};
}

// An entry of "0" prints an ordinary zero with its decimals, a blank or empty entry gives an empty
// text, and another entry loses its leading blanks and is right-aligned.
std::string zero_value_text(double value, int pad, int decimals, int z) {
  const std::string_view zero = zero_text(z);
  if (zero == "0") return printf_text("%*.*lf", pad, decimals, value);
  const std::size_t first = zero.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::string rest{zero.substr(first)};
  return printf_text("%*s", pad, rest.c_str());
}

std::string value_text(double value, int pad, int decimals, const ReaderFlags& f) {
  // The K takes one column, so the number gets pad - 1, and decimals are dropped: 12345 in width 6
  // gives "   12K".
  if (f.k && !f.sign) return printf_text("%*.0lfK", pad - 1, value / 1000);
  if (f.sign && !f.k) return printf_text("%+*.*lf", pad, decimals, value);
  if (f.k && f.sign) return printf_text("%+*.0lfK", pad - 1, value / 1000);
  return printf_text("%*.*lf", pad, decimals, value);
}

void fill_asterisks(char* dest, int width) {
  const int n = std::max(width, 0);
  std::memset(dest, '*', static_cast<std::size_t>(n));
  dest[n] = '\0';
}

void copy_text(char* dest, std::string_view text) {
  std::memcpy(dest, text.data(), text.size());
  dest[text.size()] = '\0';
}

}  // namespace

// This is the live record, not a copy, so a held reference changes with the next read or format.
ReaderFlags& reader_flags() { return ns.flags; }

// The formatter consumes invalid, K and sign; numeric is the reader's verdict
// on the text and stays for whoever asks.
void clear_reader_flags() {
  // too_wide is left standing as well, because format_number() tests it after calling itself.
  ns.flags.invalid = false;
  ns.flags.k = false;
  ns.flags.sign = false;
}

double read_number(const char* text, int width) {
  ReaderFlags& f = ns.flags;
  f.invalid = f.k = f.sign = false;
  f.numeric = true;
  if (!text) return 0;
  const std::size_t len = std::strlen(text);
  for (std::size_t i = 0; i < len; ++i)
    if (kNumericChars.find(text[i]) == std::string_view::npos) f.numeric = false;

  std::size_t p = 0;
  while (p < len && !is_digit_char(text[p]) && text[p] != '+' && text[p] != '-') ++p;
  // For ".5" the scan stops at the 5; one step back lets the fraction branch see the point.
  if (p > 0 && p < len && text[p - 1] == '.') --p;

  double sign = 1;
  if (p < len && (text[p] == '+' || text[p] == '-')) {
    f.sign = true;
    sign = text[p] == '-' ? -1 : 1;
    ++p;
  }
  double integer = 0;
  // Summing in a double means a very long run of digits loses precision instead of overflowing.
  for (; p < len && is_digit_char(text[p]); ++p) integer = integer * 10 + (text[p] - '0');
  // The fraction is kept as a whole number and its power of ten: ".25" ends as 25 and 100.
  double fraction = 0, divisor = 1;
  if (p < len && text[p] == '.') {
    for (++p; p < len && is_digit_char(text[p]); ++p) {
      fraction = fraction * 10 + (text[p] - '0');
      divisor *= 10;
    }
  }
  if (p < len && (text[p] == 'K' || text[p] == 'k')) {
    f.k = true;
    sign *= 1000;
    ++p;
  }
  // Only the first width characters can make the number invalid, whereas the numeric test above
  // covers the whole text.
  const std::size_t limit = static_cast<std::size_t>(std::max(width, 0));
  while (p < len && p < limit && text[p] == ' ') ++p;
  if (p < len && p < limit) {
    f.invalid = true;
    f.numeric = false;
  }
  return (integer + fraction / divisor) * sign;
}

// dest needs width + 1 bytes. A decimals code up to 8 is a count of decimals; above 8 it rounds, 9
// to tens, 10 to hundreds. With 3 decimals in width 4, 3.14159 gives "3.142", which is too wide,
// and the nested call with 2 gives "3.14".
void format_number(double value, char* dest, int width, std::uint8_t format_byte,
                   std::uint8_t type_byte) {
  ReaderFlags& f = ns.flags;
  int n = format_byte >> 4;
  const int z = type_byte >> 4;
  int decimals = n;
  const int pad = f.invalid ? 0 : width;
  if (n > 8) {
    // K already divides by 1000, so three powers of ten come off: code 12 becomes 9, one division
    // by ten, while 9 and 10 become 0.
    if (f.k) n = n >= 11 ? n - 3 : 0;
    for (int i = 0; i < n - 8; ++i) value /= 10;
    decimals = 0;
  }

  std::string text;
  if (value == 0) {
    value = 0.0;  // a negated sum can be -0.0; an exact zero shows no sign
    text = zero_value_text(value, pad, decimals, z);
  } else {
    text = value_text(value, pad, decimals, f);
    if (n > 8) {
      // Rounding to tens, hundreds...: read the rounded text back and scale it up.
      double rounded = read_number(text.c_str(), width);
      // With code 10, 1234 was cut to 12.34, printed as "12" and read back, and is now scaled to
      // 1200. The read also set sign and K from the printed text, so the nested call shows the
      // same marks.
      for (int i = 0; i < n - 8; ++i) rounded *= 10;
      format_number(rounded, dest, width, 0, type_byte);
      clear_reader_flags();
      return;
    }
  }

  if (static_cast<int>(text.size()) <= width) {
    f.too_wide = false;
    copy_text(dest, text);
    clear_reader_flags();
    return;
  }

  f.too_wide = true;
  if (n >= 1 && n <= 8) {
    format_number(value, dest, width, static_cast<std::uint8_t>((n - 1) << 4), type_byte);
    if (f.too_wide) fill_asterisks(dest, width);
  } else if (!f.k && (value < -999 || value > 999)) {
    // With K set the retry cannot enter this branch again. In width 4, 123456 becomes "123K".
    f.k = true;
    format_number(value, dest, width, format_byte, type_byte);
    if (f.too_wide) fill_asterisks(dest, width);
  } else if (f.sign && static_cast<int>(text.size()) <= width + 1 && text[0] == '+') {
    // Only a plus sign may go: without its minus a number would change.
    copy_text(dest, std::string_view{text}.substr(1));
    f.too_wide = false;
  } else {
    fill_asterisks(dest, width);
  }
  clear_reader_flags();
}
