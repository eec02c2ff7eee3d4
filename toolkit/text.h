// Small text helpers: blanks trimmed off, ASCII letters folded to upper case
// (every other byte, code page 437 ones too, is kept as it is). Header only,
// so that the launcher, which links no toolkit, can use them as well.
#pragma once
#include <string>
#include <string_view>

#include "toolkit/keys.h"  // to_upper

inline constexpr std::string_view kBlanks = " \t\n";
// A line of a file written on DOS keeps its '\r'.
inline constexpr std::string_view kLineBlanks = " \t\r\n";

inline std::string_view trim_start(std::string_view s, std::string_view blanks = kBlanks) {
  const std::size_t a = s.find_first_not_of(blanks);
  return a == std::string_view::npos ? std::string_view{} : s.substr(a);
}

inline std::string_view trim_end(std::string_view s, std::string_view blanks = kBlanks) {
  const std::size_t b = s.find_last_not_of(blanks);
  return b == std::string_view::npos ? std::string_view{} : s.substr(0, b + 1);
}

inline std::string_view trim(std::string_view s, std::string_view blanks = kBlanks) {
  return trim_end(trim_start(s, blanks), blanks);
}

// trim() as a string of its own.
inline std::string trimmed(std::string_view s, std::string_view blanks = kBlanks) {
  return std::string{trim(s, blanks)};
}

inline std::string upper(std::string_view s) {
  std::string out{s};
  for (char& c : out) c = to_upper(c);
  return out;
}

// Equal but for the case of ASCII letters.
inline bool equals_blind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (to_upper(a[i]) != to_upper(b[i])) return false;
  return true;
}
