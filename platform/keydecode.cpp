#include "platform/keydecode.h"

#include <array>
#include <optional>

#include "platform/cp437.h"

namespace pc {
namespace {
constexpr std::uint8_t kEsc = 0x1B;

enum class Base : std::uint8_t { None, Fn, Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del, BackTab };
struct Mods {
  bool shift = false, alt = false, ctrl = false;
};
struct Target {
  Base base = Base::None;
  int fn = 0;  // function key number for Base::Fn
};

// ESC [ n ~ (and rxvt's ^ $ @ endings): the key each number stands for.
struct Numbered {
  int n;
  Target key;
};
constexpr Numbered kNumbered[] = {
    {1, {Base::Home}},   {2, {Base::Ins}},    {3, {Base::Del}},    {4, {Base::End}},
    {5, {Base::PgUp}},   {6, {Base::PgDn}},   {7, {Base::Home}},   {8, {Base::End}},
    {11, {Base::Fn, 1}}, {12, {Base::Fn, 2}}, {13, {Base::Fn, 3}}, {14, {Base::Fn, 4}},
    {15, {Base::Fn, 5}}, {17, {Base::Fn, 6}}, {18, {Base::Fn, 7}}, {19, {Base::Fn, 8}},
    {20, {Base::Fn, 9}}, {21, {Base::Fn, 10}}, {23, {Base::Fn, 11}}, {24, {Base::Fn, 12}},
    {25, {Base::Fn, 13}}, {26, {Base::Fn, 14}}, {28, {Base::Fn, 15}}, {29, {Base::Fn, 16}},
    {31, {Base::Fn, 17}}, {32, {Base::Fn, 18}}, {33, {Base::Fn, 19}}, {34, {Base::Fn, 20}},
};

// Final letters of CSI and SS3 sequences. `mods` is what the form implies by itself.
struct Final {
  char ch;
  Target key;
  Mods mods;
};
constexpr Final kCsiFinals[] = {
    {'A', {Base::Up}, {}},        {'B', {Base::Down}, {}},      {'C', {Base::Right}, {}},
    {'D', {Base::Left}, {}},      {'H', {Base::Home}, {}},      {'F', {Base::End}, {}},
    {'Z', {Base::BackTab}, {}},   {'P', {Base::Fn, 1}, {}},     {'Q', {Base::Fn, 2}, {}},
    {'R', {Base::Fn, 3}, {}},     {'S', {Base::Fn, 4}, {}},
    // rxvt: shifted arrows
    {'a', {Base::Up}, {true}},    {'b', {Base::Down}, {true}},  {'c', {Base::Right}, {true}},
    {'d', {Base::Left}, {true}},
};
constexpr Final kSs3Finals[] = {
    {'P', {Base::Fn, 1}, {}},     {'Q', {Base::Fn, 2}, {}},     {'R', {Base::Fn, 3}, {}},
    {'S', {Base::Fn, 4}, {}},     {'H', {Base::Home}, {}},      {'F', {Base::End}, {}},
    // The terminal is kept in normal cursor mode, where PuTTY sends these for
    // Ctrl-arrows; rxvt uses the lower-case letters.
    {'A', {Base::Up}, {false, false, true}},   {'B', {Base::Down}, {false, false, true}},
    {'C', {Base::Right}, {false, false, true}}, {'D', {Base::Left}, {false, false, true}},
    {'a', {Base::Up}, {false, false, true}},   {'b', {Base::Down}, {false, false, true}},
    {'c', {Base::Right}, {false, false, true}}, {'d', {Base::Left}, {false, false, true}},
};
// Keypad keys in application mode (SS3 letter) and the character they type.
constexpr std::string_view kKeypadFinals = "MjklmnopqrstuvwxyX";
constexpr std::string_view kKeypadChars = "\r*+,-./0123456789=";

// The BIOS codes of the keys on the grey pad: only Ctrl changes some of them.
struct PadCodes {
  Base base;
  key::Code plain, ctrl;
};
constexpr PadCodes kPad[] = {
    {Base::Up, key::Up, key::Up},           {Base::Down, key::Down, key::Down},
    {Base::Left, key::Left, key::CtrlLeft}, {Base::Right, key::Right, key::CtrlRight},
    {Base::Home, key::Home, key::CtrlHome}, {Base::End, key::End, key::CtrlEnd},
    {Base::PgUp, key::PgUp, key::CtrlPgUp}, {Base::PgDn, key::PgDn, key::CtrlPgDn},
    {Base::Ins, key::Ins, key::Ins},        {Base::Del, key::Del, key::Del},
    {Base::BackTab, key::ShiftTab, key::ShiftTab},
};

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
Mods xterm_mods(int param) {
  if (param < 2) return {};
  const int bits = param - 1;
  return {(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}
Mods operator|(Mods a, Mods b) { return {a.shift || b.shift, a.alt || b.alt, a.ctrl || b.ctrl}; }

// A function key as the BIOS reports it; Alt wins over Ctrl over Shift.
std::optional<key::Code> fkey_code(int fn, Mods m, TermFlavour flavour) {
  if (flavour == TermFlavour::Rxvt && (fn == 11 || fn == 12) && !m.shift) {
    if (fn == 12 && m.ctrl) return kPrintScreenKey;
    fn -= 10, m.shift = true;  // rxvt and the Linux console send Shift-F1 as F11
  }
  if (fn >= 13 && fn <= 20) fn -= flavour == TermFlavour::Linux ? 12 : 10, m.shift = true;
  if (fn == 12) return kPrintScreenKey;
  if (fn < 1 || fn > 10) return std::nullopt;  // F11 has no code the BIOS reports
  if (m.alt) return key::alt_fkey(fn);
  if (m.ctrl) return key::ctrl_fkey(fn);
  if (m.shift) return key::shift_fkey(fn);
  return key::fkey(fn);
}

std::optional<key::Code> code_for(Target t, Mods m, TermFlavour flavour) {
  if (t.base == Base::Fn) return fkey_code(t.fn, m, flavour);
  for (const PadCodes& p : kPad)
    if (p.base == t.base) return m.ctrl ? p.ctrl : p.plain;
  return std::nullopt;
}

// Alt with a typed character (ESC prefix or meta bit).
std::optional<key::Code> alt_code(std::uint8_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return key::alt_letter(static_cast<char>(c));
  if (c >= '0' && c <= '9') return key::alt_digit(c - '0');
  if (c == '-') return key::AltMinus;
  if (c == '=') return key::AltEquals;
  return std::nullopt;
}

// A single byte without ESC before it.
key::Code plain_code(std::uint8_t c) {
  switch (c) {
    case 0x00: return 0x0300;  // Ctrl-@ / Ctrl-Space
    case 0x7F:
    case 0x08: return key::BS;
    case 0x0A:
    case 0x0D: return key::Enter;
    default: return c;
  }
}

bool is_lead(std::uint8_t b) { return b >= 0xC2 && b <= 0xF4; }
bool is_continuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }
int utf8_length(std::uint8_t lead) { return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

struct Params {
  std::array<int, 4> v{};
  int count = 0;
  bool private_marker = false;
};
// "1;5" -> {1, 5}; an empty field is 0 (the default).
Params parse_params(std::string_view s) {
  Params p;
  if (s.empty()) return p;
  p.count = 1;
  for (char c : s) {
    if (c == ';' || c == ':') {
      if (p.count < static_cast<int>(p.v.size())) ++p.count;
    } else if (c >= '0' && c <= '9') {
      int& x = p.v[static_cast<std::size_t>(p.count - 1)];
      if (x < 100000) x = x * 10 + (c - '0');
    } else {
      p.private_marker = true;
    }
  }
  return p;
}

std::optional<key::Code> decode_csi(std::string_view body, char final, Mods alt, TermFlavour flavour) {
  if (!body.empty() && body[0] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (body.size() == 1 && final >= 'A' && final <= 'E') return code_for({Base::Fn, final - 'A' + 1}, alt, flavour);
    return std::nullopt;
  }
  const Params p = parse_params(body);
  if (p.private_marker) return std::nullopt;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    for (const Numbered& n : kNumbered) {
      if (n.n != p.v[0]) continue;
      Mods m = alt | xterm_mods(p.count >= 2 ? p.v[1] : 0);
      if (final == '^' || final == '@') m.ctrl = true;
      if (final == '$' || final == '@') m.shift = true;
      return code_for(n.key, m, flavour);
    }
    return std::nullopt;
  }
  for (const Final& f : kCsiFinals)
    if (f.ch == final) return code_for(f.key, f.mods | alt | xterm_mods(p.count >= 2 ? p.v[1] : 0), flavour);
  return std::nullopt;
}

std::optional<key::Code> decode_ss3(std::string_view body, char final, Mods alt, TermFlavour flavour) {
  const Params p = parse_params(body);
  if (p.private_marker) return std::nullopt;
  // Old xterm and konsole: ESC O 5 P; some send ESC O 1;5 P.
  const Mods given = xterm_mods(p.count >= 1 ? p.v[static_cast<std::size_t>(p.count - 1)] : 0);
  const bool has_mods = p.count >= 1 && p.v[static_cast<std::size_t>(p.count - 1)] >= 2;
  for (const Final& f : kSs3Finals)
    if (f.ch == final) return code_for(f.key, (has_mods ? given : f.mods) | alt, flavour);
  if (const auto k = kKeypadFinals.find(final); k != std::string_view::npos && !alt.alt)
    return plain_code(static_cast<std::uint8_t>(kKeypadChars[k]));
  return std::nullopt;
}
}  // namespace

TermFlavour flavour_for_term(std::string_view term) {
  if (term.starts_with("linux")) return TermFlavour::Linux;
  for (std::string_view prefix : {"rxvt", "putty", "eterm", "Eterm"})
    if (term.starts_with(prefix)) return TermFlavour::Rxvt;
  return TermFlavour::Xterm;
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms, std::vector<key::Code>& out) {
  for (char c : bytes) feed(static_cast<std::uint8_t>(c), now_ms, out);
}

void KeyDecoder::tick(std::int64_t now_ms, std::vector<key::Code>& out) {
  if (len_ > 0 && now_ms - since_ >= delay_) resolve_timeout(out);
}

int KeyDecoder::wait_ms(std::int64_t now_ms) const {
  if (len_ == 0) return -1;
  const std::int64_t left = delay_ - (now_ms - since_);
  return left < 0 ? 0 : static_cast<int>(left);
}

void KeyDecoder::resolve_timeout(std::vector<key::Code>& out) {
  const int len = len_;
  len_ = 0;
  if (buf_[0] == kEsc) {
    if (len == 1) {
      out.push_back(key::Esc);
    } else if (buf_[1] == kEsc) {
      // ESC ESC ...: the first is a key of its own; decide the rest again.
      out.push_back(key::Esc);
      for (int i = 1; i < len; ++i) buf_[i - 1] = buf_[i];
      len_ = len - 1;
      resolve_timeout(out);
    } else if (len == 2 && buf_[1] == 'O') {
      out.push_back(key::AltO);
    }
    return;  // anything else is a cut sequence: dropped
  }
  if (len == 1 && is_lead(buf_[0]))
    if (auto k = alt_code(buf_[0] & 0x7F)) out.push_back(*k);  // meta bit
}

void KeyDecoder::feed(std::uint8_t b, std::int64_t now_ms, std::vector<key::Code>& out) {
  if (len_ > 0 && now_ms - since_ >= delay_) resolve_timeout(out);
  since_ = now_ms;
  if (skipping_) {
    // The tail of an over-long sequence: up to its final byte, all dropped.
    if (b >= 0x40 && b <= 0x7E) skipping_ = false;
    if (b >= 0x20 && b <= 0x7E) return;
    skipping_ = false;
  }
  const auto put = [&](std::uint8_t x) { buf_[len_++] = x; };
  const auto restart = [&] {  // the pending bytes are dropped; b starts afresh
    len_ = 0;
    feed(b, now_ms, out);
  };

  if (len_ == 0) {
    if (b == kEsc) return put(b);
    if (b == 0x9B) return put(kEsc), put('[');  // 8-bit CSI
    if (b == 0x8F) return put(kEsc), put('O');  // 8-bit SS3
    if (b < 0x80) return out.push_back(plain_code(b));
    if (is_lead(b)) return put(b);
    if (auto k = alt_code(b & 0x7F)) out.push_back(*k);  // meta bit
    return;
  }

  if (buf_[0] != kEsc) {  // inside a UTF-8 character
    if (!is_continuation(b)) {
      if (len_ == 1)
        if (auto k = alt_code(buf_[0] & 0x7F)) out.push_back(*k);
      return restart();
    }
    put(b);
    if (len_ < utf8_length(buf_[0])) return;
    std::size_t pos = 0;
    const char32_t u = cp437::next_utf8(std::string_view(reinterpret_cast<const char*>(buf_), len_), pos);
    len_ = 0;
    if (const int c = cp437::from_unicode(u); c > 0 && u != 0xFFFD) out.push_back(static_cast<key::Code>(c));
    return;
  }

  // After ESC.
  if (len_ == 1) {
    if (b == '[' || b == 'O' || b == kEsc || is_lead(b)) return put(b);
    len_ = 0;
    if (b < 0x80)
      if (auto k = alt_code(b)) out.push_back(*k);
    return;
  }
  if (buf_[1] == kEsc && len_ == 2) {
    if (b == '[' || b == 'O') return put(b);
    out.push_back(key::Esc);  // ESC, then ESC with whatever follows
    len_ = 1;
    return feed(b, now_ms, out);
  }
  if (is_lead(buf_[1])) {  // Alt with a non-ASCII character: no such key
    if (!is_continuation(b)) return restart();
    put(b);
    if (len_ - 1 >= utf8_length(buf_[1])) len_ = 0;
    return;
  }

  // A CSI or SS3 sequence, perhaps after an Alt ESC.
  const int intro = buf_[1] == kEsc ? 2 : 1;
  const Mods alt{false, intro == 2, false};
  const bool csi = buf_[intro] == '[';
  const std::string_view body(reinterpret_cast<const char*>(buf_) + intro + 1,
                              static_cast<std::size_t>(len_ - intro - 1));
  const bool linux_fkey = csi && body == "[";
  if (csi && body.empty() && b == '[') return put(b);
  const bool param = b >= 0x20 && b <= 0x3F && b != '$';
  const bool final = (b >= 0x40 && b <= 0x7E) || b == '$';
  if (!param && !final) return restart();  // broken off by a control byte
  if (param && !linux_fkey) {
    if (len_ == static_cast<int>(sizeof buf_)) {
      len_ = 0;
      skipping_ = true;
      return;
    }
    return put(b);
  }
  len_ = 0;
  const char f = static_cast<char>(b);
  const auto k = csi ? decode_csi(body, f, alt, flavour_) : decode_ss3(body, f, alt, flavour_);
  if (k) out.push_back(*k);
}
}  // namespace pc
