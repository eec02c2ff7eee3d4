// A terminal description handed from a program to the programs it starts:
// the launcher has read TERM's terminfo entry already, and the form program
// would read and take it apart again on its way to its first frame. The
// text names the TERM it was made for; anything that does not decode whole
// is not used (the program then asks terminfo itself).
#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "platform/console_writer.h"

namespace pc::term {
namespace {

constexpr std::string_view kVersion = "1";

// Every capability a description holds, in the order they are written.
constexpr std::array kStrings{
    &Caps::clear, &Caps::sgr0,  &Caps::bold,   &Caps::rev,   &Caps::smul,  &Caps::blink,   &Caps::civis,
    &Caps::cnorm, &Caps::smcup, &Caps::rmcup,  &Caps::normal_keys, &Caps::bel, &Caps::cr, &Caps::cub1,
    &Caps::cuf1,  &Caps::cuu1,  &Caps::cud1,   &Caps::home,  &Caps::cursor_normal_shape, &Caps::cup,
    &Caps::hpa,   &Caps::vpa,   &Caps::cuf,    &Caps::cub,   &Caps::cuu,   &Caps::cud,     &Caps::ech,
    &Caps::rep,   &Caps::setaf, &Caps::setab,  &Caps::cursor_shape, &Caps::smacs, &Caps::rmacs,
    &Caps::enacs, &Caps::acsc,  &Caps::ed,     &Caps::el};
constexpr std::array kNumbers{&Caps::colors, &Caps::height};
constexpr std::array kFlags{&Caps::bce, &Caps::am, &Caps::xenl};

constexpr char kDigits[] = "0123456789abcdef";

void put_hex(std::string& out, std::string_view s) {
  for (unsigned char c : s) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  out += ':';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The next field (hex up to ':'); false when there is none or it is not hex.
bool take_hex(std::string_view& rest, std::string& out) {
  const auto end = rest.find(':');
  if (end == std::string_view::npos || end % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < end; i += 2) {
    const int hi = hex_value(rest[i]), lo = hex_value(rest[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  rest.remove_prefix(end + 1);
  return true;
}

}  // namespace

std::string encode_caps(const Caps& caps, std::string_view term_name) {
  std::string out(kVersion);
  out += ':';
  put_hex(out, term_name);
  for (auto field : kStrings) put_hex(out, caps.*field);
  for (auto field : kNumbers) put_hex(out, std::to_string(caps.*field));
  for (auto field : kFlags) put_hex(out, caps.*field ? "1" : "0");
  return out;
}

std::optional<Caps> decode_caps(std::string_view text, std::string_view term_name) {
  if (text.substr(0, kVersion.size() + 1) != std::string(kVersion) + ":") return std::nullopt;
  text.remove_prefix(kVersion.size() + 1);
  std::string field;
  if (!take_hex(text, field) || field != term_name) return std::nullopt;
  Caps caps;
  for (auto member : kStrings) {
    if (!take_hex(text, field)) return std::nullopt;
    caps.*member = field;
  }
  for (auto member : kNumbers) {
    int n = 0;
    if (!take_hex(text, field)) return std::nullopt;
    const auto [end, err] = std::from_chars(field.data(), field.data() + field.size(), n);
    if (err != std::errc() || end != field.data() + field.size() || n < 0) return std::nullopt;
    caps.*member = n;
  }
  for (auto member : kFlags) {
    if (!take_hex(text, field) || (field != "0" && field != "1")) return std::nullopt;
    caps.*member = field == "1";
  }
  if (!text.empty() || caps.cup.empty()) return std::nullopt;
  return caps;
}

}  // namespace pc::term
