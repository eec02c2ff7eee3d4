/*
 * Turns a PC text screen, given as character and attribute cells in a Frame, into terminal bytes,
 * and keeps them few by remembering what the terminal shows. paint() makes a Look of each visible
 * cell, compares it with shadow_ and known_, and hands differing runs to write_run(), which moves,
 * sets the pen and writes. Bytes are only appended to the caller's string, so it must send them
 * all and in order, or the remembered state no longer fits the terminal. Caps must have been
 * through finish_caps() before a Writer is built; start() comes before painting and finish() gives
 * the screen back.
 */
#include "platform/console_writer.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/console_backend.h"
#include "platform/cp437.h"

namespace pc::term {
namespace {
// PC colour numbers (blue = 1, red = 4) to ANSI ones (red = 1, blue = 4).
constexpr std::uint8_t kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// An empty capability or an n below 1 yields an empty string, which keep_shorter() takes as no way
// at all.
std::string repeat(const std::string& s, int n) {
  std::string out;
  if (s.empty()) return out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
// The shorter of two ways; an empty `b` means there is no such way.
void keep_shorter(std::optional<std::string>& best, std::string candidate) {
  // At equal length the earlier candidate stays.
  if (!candidate.empty() && (!best || candidate.size() < best->size())) best = std::move(candidate);
}
}  // namespace

Caps ansi_caps() {
  Caps c;
  c.clear = "\x1b[H\x1b[2J";
  c.sgr0 = "\x1b(B\x1b[m";
  c.bold = "\x1b[1m";
  c.rev = "\x1b[7m";
  c.smul = "\x1b[4m";
  c.blink = "\x1b[5m";
  c.civis = "\x1b[?25l";
  c.cnorm = "\x1b[?12l\x1b[?25h";
  c.smcup = "\x1b[?1049h";
  c.rmcup = "\x1b[?1049l";
  c.normal_keys = "\x1b[?1l\x1b>";
  c.bel = "\a";
  c.cub1 = "\b";
  c.cuf1 = "\x1b[C";
  c.cuu1 = "\x1b[A";
  // A bare line feed moves straight down only because raw_mode() switches OPOST off; with output
  // processing on it could return to column 0 as well.
  c.cud1 = "\n";
  c.home = "\x1b[H";
  c.cursor_normal_shape = "\x1b[2 q";
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.hpa = "\x1b[%i%p1%dG";
  c.vpa = "\x1b[%i%p1%dd";
  c.cuf = "\x1b[%p1%dC";
  c.cub = "\x1b[%p1%dD";
  c.cuu = "\x1b[%p1%dA";
  c.cud = "\x1b[%p1%dB";
  c.ech = "\x1b[%p1%dX";
  c.rep = "%p1%c\x1b[%p2%{1}%-%db";
  // Three ranges in one string: colours 0 to 7 give 30 to 37, 8 to 15 give 90 to 97, higher ones
  // the 38;5 form. Colour 12 becomes \x1b[94m, from 9 and 12 - 8.
  c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.cursor_shape = "\x1b[%p1%d q";
  c.colors = 256;
  c.bce = true;
  finish_caps(c);
  return c;
}

// The parameters of a capability that is exactly one SGR sequence ("\e[1m" -> "1").
std::optional<std::string> sgr_params(const std::string& seq) {
  // Four bytes is the shortest sequence with a parameter, as in \e[1m. A string with anything in
  // front, such as \e(B\e[m, is refused too.
  if (seq.size() < 4 || !seq.starts_with("\x1b[") || seq.back() != 'm') return std::nullopt;
  std::string p = seq.substr(2, seq.size() - 3);
  for (char ch : p)
    if (!(ch >= '0' && ch <= '9') && ch != ';') return std::nullopt;
  if (p.empty()) return std::nullopt;
  return p;
}

// Derives what set_pen() needs to merge attributes and colours into one sequence. A single needed
// string that is not a plain SGR sequence clears ansi_sgr, and the capability strings are then
// sent one by one. decode_caps() does not fill these fields, so its result needs this call before
// it can draw.
void finish_caps(Caps& c) {
  c.ansi_rep = c.rep == "%p1%c\x1b[%p2%{1}%-%db";
  bool ok = true;
  const auto take = [&](const std::string& seq, std::string& into, bool needed) {
    if (seq.empty() && !needed) return;
    const auto p = sgr_params(seq);
    if (!p) ok = false;
    else into = *p;
  };
  take(c.bold, c.sgr_bold, true);
  take(c.smul, c.sgr_under, true);
  take(c.blink, c.sgr_blink, false);
  take(c.rev, c.sgr_reverse, true);
  // 256 colours count as 16, since a PC attribute can name no more; 8 to 15 count as 8, and below
  // 8 no colour string is looked at.
  const int colours = c.colors >= 16 ? 16 : c.colors >= 8 ? 8 : 0;
  for (int i = 0; i < colours; ++i) {
    take(expand(c.setaf, i), c.sgr_fg[static_cast<std::size_t>(i)], true);
    take(expand(c.setab, i), c.sgr_bg[static_cast<std::size_t>(i)], true);
  }
  c.ansi_sgr = ok;
}

// Glyphs and pens depend on the capabilities alone, so both tables are worked out once. utf8 and
// colors must have their final values by now.
Writer::Writer(Caps caps, int rows, int cols) : caps_(std::move(caps)), rows_(rows), cols_(cols) {
  make_glyphs();
  for (int mono = 0; mono < 2; ++mono)
    for (int attr = 0; attr < 256; ++attr)
      pens_[static_cast<std::size_t>(mono)][static_cast<std::size_t>(attr)] =
          work_out_pen(static_cast<std::uint8_t>(attr), mono == 1);
  place();
}

// An unchanged size costs nothing. A new one makes the next paint() draw everything, or write the
// notice again if the terminal is still too small.
void Writer::resize(int rows, int cols) {
  if (rows == rows_ && cols == cols_) return;
  rows_ = rows, cols_ = cols;
  place();
  full_ = true;
  notice_shown_ = false;
}

// The screen centred on a larger terminal; a 24-row one starts at the top.
void Writer::place() {
  // With 30 rows and 100 columns the offsets are 2 and 10: (30 - 25) / 2 drops the half, so the
  // odd row is left below.
  off_row_ = rows_ > kRows ? (rows_ - kRows) / 2 : 0;
  off_col_ = cols_ > kCols ? (cols_ - kCols) / 2 : 0;
  // The whole screen fits again, so a top row of 1 chosen by view_for() for 24 rows must not
  // remain.
  if (rows_ >= kRows) top_ = 0;
}

namespace {
// Where the locale cannot show UTF-8: the VT100 line drawing character that
// stands for a glyph (looked up in the terminal's acsc), and the ASCII one
// used when the terminal has no such set.
struct Fallback {
  char32_t u;
  char line_set, ascii;
};
// Double and mixed lines share the letter of the single line, as the VT100 set has only single
// ones. A glyph without an entry becomes a question mark.
constexpr Fallback kFallbacks[] = {
    {U'─', 'q', '-'}, {U'═', 'q', '='}, {U'│', 'x', '|'}, {U'║', 'x', '|'},
    {U'┌', 'l', '+'}, {U'╔', 'l', '+'}, {U'╓', 'l', '+'}, {U'╒', 'l', '+'},
    {U'┐', 'k', '+'}, {U'╗', 'k', '+'}, {U'╖', 'k', '+'}, {U'╕', 'k', '+'},
    {U'└', 'm', '+'}, {U'╚', 'm', '+'}, {U'╙', 'm', '+'}, {U'╘', 'm', '+'},
    {U'┘', 'j', '+'}, {U'╝', 'j', '+'}, {U'╜', 'j', '+'}, {U'╛', 'j', '+'},
    {U'├', 't', '+'}, {U'╠', 't', '+'}, {U'╞', 't', '+'}, {U'╟', 't', '+'},
    {U'┤', 'u', '+'}, {U'╣', 'u', '+'}, {U'╡', 'u', '+'}, {U'╢', 'u', '+'},
    {U'┬', 'w', '+'}, {U'╦', 'w', '+'}, {U'╤', 'w', '+'}, {U'╥', 'w', '+'},
    {U'┴', 'v', '+'}, {U'╩', 'v', '+'}, {U'╧', 'v', '+'}, {U'╨', 'v', '+'},
    {U'┼', 'n', '+'}, {U'╬', 'n', '+'}, {U'╪', 'n', '+'}, {U'╫', 'n', '+'},
    {U'█', '0', '#'}, {U'▄', '0', '#'}, {U'▀', '0', '#'}, {U'▌', '0', '#'}, {U'▐', '0', '#'},
    {U'░', 'a', '#'}, {U'▒', 'a', '#'}, {U'▓', 'a', '#'},
    {U'·', '~', '.'}, {U'∙', '~', '.'}, {U'•', '~', '*'}, {U'°', 'f', 'o'}, {U'±', 'g', '+'},
    {U'≤', 'y', '<'}, {U'≥', 'z', '>'}, {U'π', '{', '*'}, {U'£', '}', 'L'},
    {U'►', '+', '>'}, {U'◄', ',', '<'}, {U'▲', '-', '^'}, {U'▼', '.', 'v'},
    {U'→', '+', '>'}, {U'←', ',', '<'}, {U'↑', '-', '^'}, {U'↓', '.', 'v'},
};
}  // namespace

void Writer::make_glyphs() {
  for (int g = 0; g < 256; ++g) {
    Glyph& out = glyphs_[static_cast<std::size_t>(g)];
    const char32_t u = cp437::to_unicode(static_cast<std::uint8_t>(g));
    out = {};
    if (u >= 0x20 && u < 0x7F) {
      out.bytes = std::string(1, static_cast<char>(u));
    } else if (caps_.utf8) {
      cp437::append_utf8(out.bytes, u);
    } else {
      out.bytes = "?";
      for (const Fallback& f : kFallbacks) {
        if (f.u != u) continue;
        out.bytes = std::string(1, f.ascii);
        // Without both switches the line set cannot be entered and left again, so the ASCII
        // character stays. It also stays when acsc lacks the letter.
        if (caps_.smacs.empty() || caps_.rmacs.empty()) break;
        // acsc pairs: the VT100 character, then the one this terminal uses for it.
        for (std::size_t i = 0; i + 1 < caps_.acsc.size(); i += 2)
          if (caps_.acsc[i] == f.line_set) {
            out.bytes = std::string(1, caps_.acsc[i + 1]);
            out.line_set = true;
            break;
          }
        break;
      }
    }
  }
}

// Attribute bits 0 to 2 are the foreground, 3 its intensity, 4 to 6 the background, 7 a bright
// background. 0x1E is foreground 6, bright, on 1: that gives ANSI 11 on 4, or with eight colours 3
// in bold on 4.
Writer::Pen Writer::work_out_pen(std::uint8_t attr, bool mono) const {
  Pen p;
  const int fg = attr & 7, bg = (attr >> 4) & 7;
  const bool intense = attr & 8, high_bg = attr & 0x80;
  if (mono || caps_.colors < 8) {
    // The monochrome adapter: reverse, underline (foreground 1), intensity.
    p.fg = p.bg = kNoColour;
    // The underline is considered only when the background does not reverse: 0x70 is reversed,
    // 0x09 underlined and bold, 0x1F just bold.
    if (bg == 7) p.flags |= kReverse;
    else if (fg == 1) p.flags |= kUnder;
    if (intense) p.flags |= kBold;
    return p;
  }
  p.fg = static_cast<std::uint8_t>(kAnsiOf[fg] + (intense ? 8 : 0));
  p.bg = static_cast<std::uint8_t>(kAnsiOf[bg] + (high_bg ? 8 : 0));
  if (caps_.colors < 16) {
    // Eight colours: bright foreground as bold, bright background as blink.
    if (p.fg >= 8) p.fg = static_cast<std::uint8_t>(p.fg - 8), p.flags |= kBold;
    if (p.bg >= 8) p.bg = static_cast<std::uint8_t>(p.bg - 8), p.flags |= kBlink;
  }
  return p;
}

Writer::Look Writer::look_for(std::uint8_t ch, std::uint8_t attr, bool mono) const {
  Look l{ch, pen_for(attr, mono)};
  if (ch == 0 || ch == 0xFF) l.glyph = ' ';
  // With fewer than eight colours work_out_pen() gives monochrome pens, so text hidden by its
  // attribute has to be blanked there too. The mask leaves out intensity: 0x08 is as invisible as
  // 0x00.
  const bool mono_shown = mono || caps_.colors < 8;
  if (mono_shown && (attr & 0x77) == 0) l = Look{' ', Pen{kNoColour, kNoColour, 0}};  // invisible
  // A blank shows no foreground: any will do.
  return look_in(l.glyph, l.pen);
}

// How a glyph written in `pen` looks, blanks without a visible foreground normalised.
Writer::Look Writer::look_in(std::uint8_t glyph, Pen pen) {
  Look l{glyph, pen};
  // Blanks on one background become equal whatever their foreground, so they can join into one
  // run. Blink stays, as it stands for a bright background on eight colours; kNoColour stays
  // because set_pen() decides on a reset by it.
  if (glyph == ' ' && (pen.flags & (kUnder | kReverse)) == 0) {
    l.pen.flags = static_cast<std::uint8_t>((pen.flags & ~kBold) | kAnyFg);
    l.pen.fg = pen.fg == kNoColour ? kNoColour : 0;
  }
  return l;
}

// The order of the arguments matters: only want is checked for kAnyFg. A wanted blank carrying it
// accepts any foreground and bold, but underline, reverse and blink must still agree.
bool Writer::shows_as(const Look& want, const Look& have) {
  if (want.glyph != have.glyph || want.pen.bg != have.pen.bg) return false;
  if (want.pen.flags & kAnyFg) {
    constexpr std::uint8_t kSeen = kUnder | kReverse | kBlink;
    return (want.pen.flags & kSeen) == (have.pen.flags & kSeen);
  }
  return want.pen.fg == have.pen.fg && want.pen.flags == have.pen.flags;
}

void Writer::set_pen(Pen want, std::string& out) {
  if (want.flags & kAnyFg) {
    want.flags = static_cast<std::uint8_t>(want.flags & ~(kAnyFg | kBold));
    if (pen_known_) {
      // A blank takes over the foreground and bold in force, so going from plain text to a blank
      // on the same background sends nothing.
      want.fg = pen_.fg;
      want.flags = static_cast<std::uint8_t>(want.flags | (pen_.flags & kBold));
    } else if (want.fg != kNoColour) {
      want.fg = 7;
    }
  }
  if (pen_known_ && want == pen_) return;
  constexpr std::uint8_t kAttrs = kBold | kUnder | kReverse | kBlink;
  // Attributes are only ever added one by one, so dropping one, or returning to the terminal's
  // default colour, takes a full reset, and everything wanted is then sent again. From bold 3 on 4
  // to plain 7 on 4 this gives \x1b[0;37;44m with the strings of ansi_caps().
  const bool reset = !pen_known_ || (pen_.flags & ~want.flags & kAttrs) != 0 ||
                     (want.fg == kNoColour && pen_.fg != kNoColour) ||
                     (want.bg == kNoColour && pen_.bg != kNoColour);
  const std::uint8_t added = reset ? want.flags : static_cast<std::uint8_t>(want.flags & ~pen_.flags);
  const bool new_fg = want.fg != kNoColour && (reset || want.fg != pen_.fg);
  const bool new_bg = want.bg != kNoColour && (reset || want.bg != pen_.bg);
  if (caps_.ansi_sgr) {
    std::string p = reset ? "0" : "";
    const auto add = [&](const std::string& param) {
      if (param.empty()) return;
      if (!p.empty()) p += ';';
      p += param;
    };
    if (added & kBold) add(caps_.sgr_bold);
    if (added & kUnder) add(caps_.sgr_under);
    if (added & kBlink) add(caps_.sgr_blink);
    if (added & kReverse) add(caps_.sgr_reverse);
    if (new_fg) add(caps_.sgr_fg[want.fg & 15]);
    if (new_bg) add(caps_.sgr_bg[want.bg & 15]);
    if (p == "0") p.clear();
    out += "\x1b[" + p + "m";
  } else {
    if (reset) line_set(false, out);  // sgr0 may or may not leave the line set
    if (reset) out += caps_.sgr0;
    if (added & kBold) out += caps_.bold;
    if (added & kUnder) out += caps_.smul;
    if (added & kBlink) out += caps_.blink;
    if (added & kReverse) out += caps_.rev;
    if (new_fg) out += expand(caps_.setaf, want.fg);
    if (new_bg) out += expand(caps_.setab, want.bg);
  }
  pen_ = want;
  pen_known_ = true;
}

// Ways along a row from column `from` (-1: not known) to `to`; the shortest.
std::string Writer::horizontal(int from, int to, int row) const {
  // An empty result means either that no move is needed or that no way was found; move_to() tells
  // them apart by comparing the columns.
  if (from == to) return {};
  std::optional<std::string> best;
  // An absolute move, so it also serves when from is -1.
  keep_shorter(best, expand(caps_.hpa, to + off_col_));
  const auto forward = [&](int a, int b) {
    std::optional<std::string> f;
    if (a == b) return std::string();
    keep_shorter(f, repeat(caps_.cuf1, b - a));
    keep_shorter(f, expand(caps_.cuf, b - a));
    // Writing again what the cells already show, when the pen is theirs.
    std::string again;
    // Three cells showing abc in the current pen cost 3 bytes this way, against 4 for \x1b[3C. One
    // cell that is unknown, not printable ASCII or in another pen rules the whole way out, as
    // rewriting it would change the picture.
    for (int c = a; c < b && pen_known_; ++c) {
      const auto i = static_cast<std::size_t>(row * kCols + c);
      const Look& l = shadow_[i];
      if (!known_[i] || l.glyph < 0x20 || l.glyph >= 0x7F || !shows_as(look_in(l.glyph, pen_), l)) {
        again.clear();
        break;
      }
      again += static_cast<char>(l.glyph);
    }
    keep_shorter(f, again);
    return f ? *f : std::string();
  };
  if (from >= 0 && to > from) keep_shorter(best, forward(from, to));
  if (from >= 0 && to < from) {
    keep_shorter(best, repeat(caps_.cub1, from - to));
    keep_shorter(best, expand(caps_.cub, from - to));
  }
  // A carriage return needs no known start, but it goes to the terminal's column 0, which is the
  // screen's only without a side offset.
  if (!caps_.cr.empty() && off_col_ == 0) {
    const std::string f = forward(0, to);
    // For to above 0 an empty f means no way on from column 0; the return alone would end in the
    // wrong place.
    if (to == 0 || !f.empty()) keep_shorter(best, caps_.cr + f);
  }
  return best ? *best : std::string();
}

void Writer::move_to(int row, int col, std::string& out) {
  if (cur_row_ == row && cur_col_ == col) return;
  // The absolute move works from an unknown position, so it is the one to beat. Relative ways
  // compete only while cur_row_ is known, and must be strictly shorter.
  std::string best = expand(caps_.cup, term_row(row), col + off_col_);
  const auto consider = [&](std::string s) {
    if (!s.empty() && s.size() < best.size()) best = std::move(s);
  };
  if (term_row(row) == 0 && col + off_col_ == 0) consider(caps_.home);
  if (cur_row_ >= 0) {
    // Worked out on the target row because the vertical part is sent first: any cells written
    // again on the way are those of the new row.
    const std::string h = horizontal(cur_col_, col, row);
    const bool h_ok = !h.empty() || cur_col_ == col;
    std::optional<std::string> v;
    const int dr = row - cur_row_;
    if (dr == 0) v = std::string();
    if (dr > 0) keep_shorter(v, repeat(caps_.cud1, dr)), keep_shorter(v, expand(caps_.cud, dr));
    if (dr < 0) keep_shorter(v, repeat(caps_.cuu1, -dr)), keep_shorter(v, expand(caps_.cuu, -dr));
    if (h_ok && v) {
      if (v->empty() && h.empty()) return;
      consider(*v + h);
    }
    // Only with the capability: an empty one would leave the cursor on its row.
    if (h_ok && dr != 0 && !caps_.vpa.empty()) consider(expand(caps_.vpa, term_row(row)) + h);
  }
  out += best;
  cur_row_ = row, cur_col_ = col;
}

void Writer::write_run(int row, int col, int n, const Look& look, std::string& out) {
  // Without the xenl glitch, the bottom right cell would scroll the screen.
  if (caps_.am && !caps_.xenl && term_row(row) == rows_ - 1 && col + off_col_ + n == cols_) --n;
  // Nothing is left when the run was that corner cell alone.
  if (n <= 0) return;
  // A move may write plain characters again: never in the line set.
  if (line_set_on_ && (cur_row_ != row || cur_col_ != col)) line_set(false, out);
  move_to(row, col, out);
  set_pen(look.pen, out);
  const Glyph& g = glyphs_[look.glyph];
  const std::string& glyph = g.bytes;
  enum { Literal, Repeat, Erase } how = Literal;
  std::size_t cost = glyph.size() * static_cast<std::size_t>(n);
  std::string rep, ech;
  // Terminals (tmux among them) repeat only ASCII characters.
  const bool repeatable = glyph.size() == 1 && static_cast<unsigned char>(glyph[0]) < 0x80 && !g.line_set;
  // The character itself is printed first and then repeated n - 1 times: ten x become x\x1b[9b, 5
  // bytes for 10.
  if (n > 2 && caps_.ansi_rep && repeatable) {
    rep = glyph + "\x1b[" + std::to_string(n - 1) + "b";
    if (rep.size() < cost) how = Repeat, cost = rep.size();
  }
  // With bce erased cells take the current background, but no underline, reverse or blink. For 20
  // blanks \x1b[20X has 5 bytes and is counted as 9: better than 20 spaces, but not than a repeat
  // of 6.
  if (look.glyph == ' ' && caps_.bce && (pen_.flags & (kUnder | kReverse | kBlink)) == 0 && n > 4) {
    ech = expand(caps_.ech, n);
    // The cursor stays put, so a move will follow: count one.
    if (!ech.empty() && ech.size() + 4 < cost) how = Erase, cost = ech.size();
  }
  switch (how) {
    case Literal:
      line_set(g.line_set, out);
      for (int i = 0; i < n; ++i) out += glyph;
      break;
    case Repeat: line_set(false, out), out += rep; break;
    case Erase: line_set(false, out), out += ech; break;
  }
  for (int i = 0; i < n; ++i) {
    const auto at = static_cast<std::size_t>(row * kCols + col + i);
    // Records pen_ and not look.pen, because set_pen() has replaced kAnyFg with the foreground
    // really sent.
    shadow_[at] = Look{look.glyph, pen_};
    known_[at] = true;
  }
  if (how != Erase) {
    cur_col_ = col + n;
    // At the right margin the terminal waits to wrap: only a CR or an absolute move is safe.
    if (cur_col_ + off_col_ >= cols_) cur_col_ = -1;
  }
}

void Writer::redraw_all(const Frame& frame, std::string& out) {
  full_ = false;
  known_.fill(false);
  if (rows_ == kRows && cols_ == kCols && caps_.bce) {  // no surround to keep plain
    // Clear in the commonest background, so its blanks need no writing.
    std::vector<std::pair<Look, int>> counts;
    for (int i = 0; i < kRows * kCols; ++i) {
      const Look l = look_for(frame.cells[static_cast<std::size_t>(i * 2)],
                              frame.cells[static_cast<std::size_t>(i * 2 + 1)], frame.mono);
      // Clearing cannot produce underline, reverse or blink, so blanks with these do not count.
      if (l.glyph != ' ' || (l.pen.flags & (kUnder | kReverse | kBlink))) continue;
      bool found = false;
      for (auto& [k, n] : counts)
        if (shows_as(l, k)) ++n, found = true;
      if (!found) counts.push_back({l, 1});
    }
    if (!counts.empty()) {
      auto best = counts.front();
      for (auto& c : counts)
        if (c.second > best.second) best = c;
      // Forces set_pen() to send a complete pen, as clearing fills the whole screen with whatever
      // background is in force.
      pen_known_ = false;
      set_pen(best.first.pen, out);
      out += caps_.clear;
      // paint() compares with this straight afterwards and skips the blanks that already look
      // right. The clear sequence also homes the cursor.
      shadow_.fill(Look{' ', pen_});
      known_.fill(true);
      cur_row_ = cur_col_ = 0;
      return;
    }
  }
  // The default pen comes first, or clearing could tint the border around a centred screen. known_
  // stays false here, so paint() offers every visible cell to write_run().
  out += caps_.sgr0;
  pen_known_ = false;
  out += caps_.clear;
  // The terminal's corner is the screen's only when nothing is centred.
  if (off_row_ == 0 && off_col_ == 0) cur_row_ = top_, cur_col_ = 0;
  else cur_row_ = cur_col_ = -1;
}

void Writer::notice(std::string& out) {
  static constexpr std::string_view kText = "Screen too small: 80x24 needed";
  out += caps_.sgr0;
  pen_known_ = false;
  out += caps_.clear;
  // Cut to the width so that the text does not wrap on a very narrow terminal.
  out += kText.substr(0, cols_ > 0 ? std::min<std::size_t>(kText.size(), static_cast<std::size_t>(cols_)) : 0);
  out += caps_.civis;
  cursor_visible_ = 0;
  cur_row_ = cur_col_ = -1;
  notice_shown_ = true;
  // The notice has replaced the picture, so the first paint() at a sufficient size must draw all
  // of it.
  full_ = true;
}

void Writer::show_cursor(const Frame& frame, std::string& out) {
  const bool on_screen = frame.row >= top_ && frame.row < top_ + visible_rows() && frame.col >= 0 && frame.col < kCols;
  if (!on_screen || !detail::cursor_visible(frame.cursor_start, frame.cursor_end)) {
    // cursor_visible_ is -1 after start(), when the state is not known, so the sequence is sent
    // then as well.
    if (cursor_visible_ != 0) out += caps_.civis;
    cursor_visible_ = 0;
    return;
  }
  move_to(frame.row, frame.col, out);
  // Block when the shape fills at least the lower half of the cell, else underline.
  const int style = frame.cursor_start * 2 <= frame.cursor_end ? 1 : 3;
  // Without the capability cursor_style_ stays -1, and finish() then leaves the shape alone.
  if (!caps_.cursor_shape.empty() && style != cursor_style_) {
    out += expand(caps_.cursor_shape, style);
    cursor_style_ = style;
  }
  if (cursor_visible_ != 1) out += caps_.cnorm;
  cursor_visible_ = 1;
}

// Which screen row heads a 24-row terminal: the cursor's row must show; then
// the bottom line when it changed (messages and prompts), the top when that did.
int Writer::view_for(const Frame& frame) const {
  if (rows_ >= kRows) return 0;
  const bool cursor = detail::cursor_visible(frame.cursor_start, frame.cursor_end) && frame.col >= 0 &&
                      frame.col < kCols;
  if (cursor && frame.row == 0) return 0;
  if (cursor && frame.row == kRows - 1) return 1;
  const auto changed = [&](int row) {
    // Before the first frame every line counts as changed, so a 24-row terminal begins with the
    // bottom line in view unless the cursor is on row 0.
    if (!last_known_) return true;
    const auto from = static_cast<std::size_t>(row * kCols * 2);
    return !std::equal(frame.cells.begin() + from, frame.cells.begin() + from + kCols * 2, last_cells_.begin() + from);
  };
  if (changed(kRows - 1)) return 1;
  if (changed(0)) return 0;
  // Neither edge changed: keeping the view spares the full redraw that a switch costs.
  return top_;
}

void Writer::paint(const Frame& frame, std::string& out) {
  if (too_small()) {
    if (!notice_shown_) notice(out);
    return;
  }
  notice_shown_ = false;
  // view_for() compares the frame with last_cells_, so it must run before the copy below. A new
  // top row shifts every line on the terminal, hence the full redraw.
  if (const int top = view_for(frame); top != top_) top_ = top, full_ = true;
  std::copy(frame.cells.begin(), frame.cells.end(), last_cells_.begin());
  last_known_ = true;
  if (full_) redraw_all(frame, out);
  std::array<Look, kCols> want;
  for (int r = top_; r < top_ + visible_rows(); ++r) {
    for (int c = 0; c < kCols; ++c) {
      const auto i = static_cast<std::size_t>((r * kCols + c) * 2);
      want[static_cast<std::size_t>(c)] = look_for(frame.cells[i], frame.cells[i + 1], frame.mono);
    }
    const auto same = [&](int c) {
      const auto i = static_cast<std::size_t>(r * kCols + c);
      return known_[i] && shows_as(want[static_cast<std::size_t>(c)], shadow_[i]);
    };
    for (int c = 0; c < kCols;) {
      if (same(c)) {
        ++c;
        continue;
      }
      // A run continues through equal looks even where cells are already right, which saves a move
      // in between; right cells at its end are trimmed. With one look wanted in 10 to 13 and only
      // 10 and 12 wrong, 10 to 12 are written.
      int e = c + 1;
      while (e < kCols && want[static_cast<std::size_t>(e)] == want[static_cast<std::size_t>(c)]) ++e;
      while (e - 1 > c && same(e - 1)) --e;
      write_run(r, c, e - c, want[static_cast<std::size_t>(c)], out);
      c = e;
    }
  }
  // write_run() can leave the line set on for the next run. It must be off before show_cursor(),
  // whose move may write plain characters again.
  line_set(false, out);
  show_cursor(frame, out);
}

void Writer::line_set(bool on, std::string& out) {
  if (on == line_set_on_) return;
  out += on ? caps_.smacs : caps_.rmacs;
  line_set_on_ = on;
}

// Forgets pen, cursor and picture, since another program may have used the terminal in between,
// and so the next paint() draws everything. enter() calls this at the start, after a child program
// and after a stop.
void Writer::start(std::string& out) {
  out += caps_.smcup;
  out += caps_.normal_keys;
  out += caps_.sgr0;  // also selects the usual character set
  full_ = true;
  pen_known_ = false;
  cursor_visible_ = cursor_style_ = -1;
  cur_row_ = cur_col_ = -1;
}

void Writer::finish(std::string& out) {
  out += caps_.sgr0;
  // DECSCUSR 0 is the user's own shape; Se is often a steady block.
  if (cursor_style_ >= 0) out += caps_.cursor_shape.ends_with(" q") ? "\x1b[0 q" : caps_.cursor_normal_shape;
  out += caps_.cnorm;
  out += caps_.rmcup;
  // The Writer can be used again after this: start() and the next paint() bring the picture back.
  pen_known_ = false;
  cursor_visible_ = cursor_style_ = -1;
  cur_row_ = cur_col_ = -1;
  full_ = true;
}
}  // namespace pc::term
