// The terminal writer: turns video memory into the bytes a terminal needs,
// keeping a shadow of what it last sent so that only changed cells go out,
// with the shortest cursor moves and only the colour changes needed.
// Pure: capabilities in, bytes out; the terminal itself lives elsewhere.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/video.h"

namespace pc::term {
// What the terminal description says (terminfo names). Parameterised
// capabilities stay in terminfo syntax and are expanded with tparm.
struct Caps {
  std::string clear, sgr0, bold, rev, smul, blink, civis, cnorm, smcup, rmcup, normal_keys, bel;
  std::string cr = "\r", cub1, cuf1, cuu1, cud1, home, cursor_normal_shape;  // Se
  std::string cup, hpa, vpa, cuf, cub, cuu, cud, ech, rep, setaf, setab, cursor_shape;  // Ss
  std::string smacs, rmacs, enacs, acsc, ed, el;  // line drawing set; erasing
  int colors = 0;
  int height = 0;  // the description's own height, 0 when not given
  bool bce = false, am = true, xenl = true;
  bool utf8 = true;  // the locale shows UTF-8; else the line set or ASCII
  // Derived by finish_caps(): when every rendition is one SGR sequence, their
  // parameters, which then share a single sequence.
  bool ansi_sgr = false, ansi_rep = false;
  std::string sgr_bold, sgr_under, sgr_blink, sgr_reverse;
  std::array<std::string, 16> sgr_fg, sgr_bg;
};
// An xterm-256color description: for tests and when TERM is unknown.
Caps ansi_caps();
void finish_caps(Caps& caps);
// tparm over a capability; empty stays empty.
std::string expand(const std::string& fmt, int a = 0, int b = 0);
// TERM's terminfo description; nothing when unknown or without cursor addressing.
std::optional<Caps> terminfo_caps(const char* term_name, int fd, std::string& why);
// A description as text for the programs a program starts (what terminfo
// gave, not what finish_caps derives), and back: nothing unless it is whole
// and was made for term_name.
std::string encode_caps(const Caps& caps, std::string_view term_name);
std::optional<Caps> decode_caps(std::string_view text, std::string_view term_name);

struct Frame {
  std::span<const std::uint8_t, kVideoBytes> cells;
  int row = 0, col = 0;
  std::uint8_t cursor_start = 6, cursor_end = 7;
  bool mono = false;
};

class Writer {
 public:
  explicit Writer(Caps caps, int rows = kRows, int cols = kCols);
  // Terminal size; anything else than before redraws everything.
  void resize(int rows, int cols);
  void invalidate() { full_ = true; }
  // Below 24 rows or 80 columns only a notice shows. 24 rows show a view of
  // 24 of the 25 that slides to keep the cursor and the bottom lines in
  // sight; a larger terminal shows the screen centred.
  bool too_small() const { return rows_ < kRows - 1 || cols_ < kCols; }
  int view_top() const { return top_; }  // the first screen row on the terminal
  int row_offset() const { return off_row_; }
  int col_offset() const { return off_col_; }
  // The bytes that bring the terminal from its last frame to this one.
  void paint(const Frame& frame, std::string& out);
  // Entering and leaving: alternate screen, normal cursor keys, cursor back.
  void start(std::string& out);
  void finish(std::string& out);
  const Caps& caps() const { return caps_; }

  // A cell as the terminal shows it: glyph and rendition (public for tests).
  struct Pen {
    std::uint8_t fg = 0, bg = 0;  // terminal colour numbers; kNoColour in monochrome
    std::uint8_t flags = 0;       // kBold | kUnder | kReverse | kBlink | kAnyFg
    bool operator==(const Pen&) const = default;
  };
  static constexpr std::uint8_t kBold = 1, kUnder = 2, kReverse = 4, kBlink = 8, kAnyFg = 16;
  static constexpr std::uint8_t kNoColour = 0xFF;
  Pen pen_for(std::uint8_t attr, bool mono) const { return pens_[mono ? 1 : 0][attr]; }

 private:
  Pen work_out_pen(std::uint8_t attr, bool mono) const;
  struct Look {
    std::uint8_t glyph = 0;
    Pen pen;
    bool operator==(const Look&) const = default;
  };
  Look look_for(std::uint8_t ch, std::uint8_t attr, bool mono) const;
  static Look look_in(std::uint8_t glyph, Pen pen);
  static bool shows_as(const Look& want, const Look& have);
  void redraw_all(const Frame& frame, std::string& out);
  void write_run(int row, int col, int n, const Look& look, std::string& out);
  void move_to(int row, int col, std::string& out);
  std::string horizontal(int from, int to, int row) const;
  void set_pen(Pen want, std::string& out);
  void show_cursor(const Frame& frame, std::string& out);
  void notice(std::string& out);

  struct Glyph {
    std::string bytes;  // what goes out for a code page 437 character
    bool line_set = false;  // in the terminal's line drawing set (smacs)
  };
  void make_glyphs();
  void line_set(bool on, std::string& out);
  void place();
  int visible_rows() const { return rows_ < kRows ? rows_ : kRows; }
  int view_for(const Frame& frame) const;
  int term_row(int row) const { return row - top_ + off_row_; }

  Caps caps_;
  int rows_, cols_;
  int off_row_ = 0, off_col_ = 0;  // where the screen's corner stands on the terminal
  int top_ = 0;                    // first screen row shown (24-row terminals)
  std::array<Glyph, 256> glyphs_;
  std::array<std::array<Pen, 256>, 2> pens_{};  // by monochrome, attribute: asked for every cell
  std::array<std::uint8_t, kVideoBytes> last_cells_{};  // the frame last painted
  bool last_known_ = false;
  bool line_set_on_ = false;  // smacs sent; always off between paints
  bool full_ = true;
  bool notice_shown_ = false;
  std::array<Look, kRows * kCols> shadow_{};
  std::array<bool, kRows * kCols> known_{};
  int cur_row_ = -1, cur_col_ = -1;  // -1: not known
  Pen pen_;
  bool pen_known_ = false;
  int cursor_visible_ = -1;  // -1 not known, 0 hidden, 1 shown
  int cursor_style_ = -1;    // DECSCUSR value last sent
};
}  // namespace pc::term
