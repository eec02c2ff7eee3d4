// The terminal description from terminfo. Kept apart: <term.h> defines a
// macro for every capability name.
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console_writer.h"

#define NCURSES_NOMACROS 1
#include <term.h>

namespace pc::term {
namespace {
// Padding ("$<5>", "$<2*/>") is for real terminals on slow lines; tputs would
// turn it into delays, nothing here needs them.
std::string without_padding(std::string s) {
  for (std::size_t at = s.find("$<"); at != std::string::npos; at = s.find("$<", at)) {
    std::size_t end = at + 2;
    while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '.' ||
                              s[end] == '*' || s[end] == '/'))
      ++end;
    if (end < s.size() && s[end] == '>') s.erase(at, end + 1 - at);
    else at += 2;
  }
  return s;
}

std::string string_cap(const char* name) {
  const char* s = tigetstr(name);
  if (!s || s == reinterpret_cast<const char*>(-1)) return {};
  return without_padding(s);
}
bool flag_cap(const char* name) { return tigetflag(name) > 0; }
}  // namespace

namespace {
// Cursor motion strings are mostly literals with %i, %p1/%p2 and %d
// ("\E[%i%p1%d;%p2%dH"): those are expanded here, without tparm's
// interpreter, as a frame asks for hundreds of them. Anything else
// (conditions, arithmetic, padding): nothing, and tparm does it.
std::optional<std::string> expand_plain(std::string_view fmt, int a, int b) {
  int params[2] = {a, b};
  int pushed = 0;
  bool has_pushed = false;
  std::string out;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    const char c = fmt[i];
    if (c != '%') {
      if (c == '$' && i + 1 < fmt.size() && fmt[i + 1] == '<') return std::nullopt;
      out += c;
      continue;
    }
    if (++i == fmt.size()) return std::nullopt;
    switch (fmt[i]) {
      case '%':
        out += '%';
        break;
      case 'i':
        ++params[0], ++params[1];
        break;
      case 'p':
        if (has_pushed || ++i == fmt.size() || (fmt[i] != '1' && fmt[i] != '2')) return std::nullopt;
        pushed = params[fmt[i] - '1'];
        has_pushed = true;
        break;
      case 'd':
        if (!has_pushed) return std::nullopt;
        out += std::to_string(pushed);
        has_pushed = false;
        break;
      default:
        return std::nullopt;
    }
  }
  if (has_pushed) return std::nullopt;
  return out;
}
}  // namespace

std::string expand(const std::string& fmt, int a, int b) {
  if (fmt.empty()) return {};
  if (auto plain = expand_plain(fmt, a, b)) return *plain;
  const char* s = tiparm(fmt.c_str(), a, b);
  return s ? without_padding(s) : std::string();
}

// Loads TERM's description; nothing when terminfo does not know it or it
// cannot address the cursor.
std::optional<Caps> terminfo_caps(const char* term_name, int fd, std::string& why) {
  int err = 0;
  if (setupterm(term_name, fd, &err) != 0) {
    why = "is not known to terminfo";
    return std::nullopt;
  }
  Caps c;
  c.cup = string_cap("cup");
  if (c.cup.empty() || flag_cap("hc") || flag_cap("gn")) {
    why = "cannot address the cursor";
    return std::nullopt;
  }
  c.smacs = string_cap("smacs");
  c.rmacs = string_cap("rmacs");
  c.enacs = string_cap("enacs");
  c.acsc = string_cap("acsc");
  c.ed = string_cap("ed");
  c.el = string_cap("el");
  c.height = tigetnum("lines");
  c.clear = string_cap("clear");
  c.sgr0 = string_cap("sgr0");
  c.bold = string_cap("bold");
  c.rev = string_cap("rev");
  c.smul = string_cap("smul");
  c.blink = string_cap("blink");
  c.civis = string_cap("civis");
  c.cnorm = string_cap("cnorm");
  c.smcup = string_cap("smcup");
  c.rmcup = string_cap("rmcup");
  // The console's description names no alternate screen, yet terminals run
  // as TERM=linux (tmux, screen) have one, and the console ignores the mode.
  if (c.smcup.empty() && std::string_view(term_name).starts_with("linux")) {
    c.smcup = "\x1b[?1049h";
    c.rmcup = "\x1b[?1049l";
  }
  c.normal_keys = string_cap("rmkx");
  c.bel = string_cap("bel");
  c.cr = string_cap("cr");
  c.cub1 = string_cap("cub1");
  c.cuf1 = string_cap("cuf1");
  c.cuu1 = string_cap("cuu1");
  c.cud1 = string_cap("cud1");
  c.home = string_cap("home");
  c.hpa = string_cap("hpa");
  c.vpa = string_cap("vpa");
  c.cuf = string_cap("cuf");
  c.cub = string_cap("cub");
  c.cuu = string_cap("cuu");
  c.cud = string_cap("cud");
  c.ech = string_cap("ech");
  c.rep = string_cap("rep");
  c.setaf = string_cap("setaf");
  c.setab = string_cap("setab");
  c.cursor_shape = string_cap("Ss");
  c.cursor_normal_shape = string_cap("Se");
  c.colors = c.setaf.empty() || c.setab.empty() ? 0 : tigetnum("colors");
  if (c.colors < 0) c.colors = 0;
  c.bce = flag_cap("bce");
  c.am = flag_cap("am");
  c.xenl = flag_cap("xenl");
  finish_caps(c);
  return c;
}
}  // namespace pc::term
