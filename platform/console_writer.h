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

#include "platform/video.h"

namespace pc::term {
// What the terminal description says (terminfo names). Parameterised
// capabilities stay in terminfo syntax and are expanded with tparm.
struct Caps {
  std::string clear, sgr0, bold, rev, smul, blink, civis, cnorm, smcup, rmcup, normal_keys, bel;
  std::string cr = "\r", cub1, cuf1, cuu1, cud1, home, cursor_normal_shape;  // Se
  std::string cup, hpa, vpa, cuf, cub, cuu, cud, ech, rep, setaf, setab, cursor_shape;  // Ss
  int colors = 0;
  bool bce = false, am = true, xenl = true;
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
std::optional<Caps> terminfo_caps(const char* term_name, int fd);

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
  bool too_small() const { return rows_ < kRows || cols_ < kCols; }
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
  Pen pen_for(std::uint8_t attr, bool mono) const;

 private:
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

  Caps caps_;
  int rows_, cols_;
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
