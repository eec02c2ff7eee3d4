// The terminal writer, checked two ways: the bytes it sends for typical
// changes, and a small terminal emulator that replays everything it sends
// and must end up showing exactly the frame it was given.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "platform/console_writer.h"
#include "platform/cp437.h"

namespace {
using pc::term::Caps;
using pc::term::Frame;
using pc::term::Writer;
using Cells = std::array<std::uint8_t, pc::kVideoBytes>;

// Cells come in pairs, the character at the even byte and its attribute at the odd one.
Cells blank(std::uint8_t attr = 0x07) {
  Cells c{};
  for (int i = 0; i < pc::kVideoBytes; i += 2) c[i] = ' ', c[i + 1] = attr;
  return c;
}
// The bytes are code page 437 characters and go in one per cell. Nothing is clipped: text that
// passes column 79 would continue on the next row.
void put(Cells& cells, int r, int c, std::string_view s, std::uint8_t attr) {
  for (char ch : s) {
    cells[(r * 80 + c) * 2] = static_cast<std::uint8_t>(ch);
    cells[(r * 80 + c) * 2 + 1] = attr;
    ++c;
  }
}
Frame frame(const Cells& cells, int row = 0, int col = 0, bool mono = false, std::uint8_t start = 6,
            std::uint8_t end = 7) {
  return Frame{cells, row, col, start, end, mono};
}

// A form-like page: boxes, labels, fields, values, a status line.
Cells busy_page() {
  Cells c = blank(0x17);
  put(c, 0, 0, std::string(80, ' '), 0x70);
  put(c, 0, 2, "CONDOMINIUM APPRAISAL REPORT", 0x70);
  for (int box = 0; box < 2; ++box) {
    // The first box takes rows 1 to 11, the second rows 12 to 22. Rows 0 and 24 stay free for the
    // title and the status line.
    const int top = 1 + box * 11, bottom = top + 10;
    for (int col = 1; col < 79; ++col) {
      c[(top * 80 + col) * 2] = 0xC4, c[(top * 80 + col) * 2 + 1] = 0x1B;
      c[(bottom * 80 + col) * 2] = 0xC4, c[(bottom * 80 + col) * 2 + 1] = 0x1B;
    }
    for (int r = top; r <= bottom; ++r)
      for (int col : {0, 79}) c[(r * 80 + col) * 2] = 0xB3, c[(r * 80 + col) * 2 + 1] = 0x1B;
    for (int r = top + 1; r < bottom; ++r) {
      put(c, r, 2, "Label " + std::to_string(r), 0x1E);
      // The underscores are laid down first and the value over them, so the rest of the field
      // stays visible: on row 2 "value 14" covers 8 of 14 cells and leaves 6 underscores in their
      // own colour.
      put(c, r, 22, std::string(14, '_'), 0x13);
      put(c, r, 22, "value " + std::to_string(r * 7), 0x1F);
      put(c, r, 42, "Other label", 0x1E);
      put(c, r, 62, std::string(12, '_'), 0x13);
    }
  }
  put(c, 24, 0, std::string(80, ' '), 0x30);
  put(c, 24, 1, "Enter the subject's street address", 0x30);
  return c;
}

// ---- a small ANSI terminal ---------------------------------------------------
struct Emulator {
  // A colour of -1 is the terminal's default and is what shows() expects where the writer's pen
  // has kNoColour.
  struct Cell {
    char32_t glyph = ' ';
    int fg = -1, bg = -1;
    std::uint8_t flags = 0;
  };
  std::array<Cell, 25 * 80> cells{};
  int row = 0, col = 0;
  // Set once column 79 is written. The cursor then stays on that cell, and another character would
  // wrap, which this emulator treats as a mistake by the writer.
  bool wrap_pending = false;
  Cell pen;
  bool cursor_on = true;
  int shape = 0;
  std::string error;

  // Screen, pen and cursor carry over from one call to the next, as on a real terminal. Reading
  // stops at the first error, which stays set. An escape sequence must arrive complete within one
  // call, or it is reported as cut.
  void feed(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && error.empty()) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b == 0x1b) {
        i = escape(s, i + 1);
        continue;
      }
      // Each of these movements cancels a pending wrap. A line feed on row 24 stays there and does
      // not scroll the cells.
      if (b == '\r') col = 0, wrap_pending = false, ++i;
      else if (b == '\n') row = std::min(row + 1, 24), wrap_pending = false, ++i;
      else if (b == '\b') col = std::max(col - 1, 0), wrap_pending = false, ++i;
      else if (b == '\a') ++i;
      else if (b < 0x20) error = "control byte " + std::to_string(b), ++i;
      else printable(cp437::next_utf8(s, i));
    }
  }
  void printable(char32_t u) {
    if (wrap_pending) error = "wrote past the right margin";
    Cell& c = cells[static_cast<std::size_t>(row * 80 + col)];
    // The pen supplies colours and flags; its own glyph is a placeholder and is replaced at once.
    c = pen;
    c.glyph = u;
    last = u;
    if (col == 79) wrap_pending = true;
    else ++col;
  }
  char32_t last = ' ';
  // Takes the index just after the ESC byte and returns the index just after the sequence.
  // Anything it does not know becomes an error, so the writer cannot send a sequence that goes
  // unnoticed.
  std::size_t escape(std::string_view s, std::size_t i) {
    if (i >= s.size()) return error = "cut escape", i;
    if (s[i] == '(') return i + 2;  // character set
    if (s[i] == '>' || s[i] == '=') return i + 1;
    if (s[i] != '[') return error = "unknown escape", i;
    ++i;
    bool priv = false;
    if (i < s.size() && s[i] == '?') priv = true, ++i;
    std::vector<int> p;
    int cur = -1;
    // An omitted parameter is stored as -1, to keep it apart from an explicit 0: ";3" gives -1 and
    // 3.
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
      if (s[i] == ';') p.push_back(cur), cur = -1;
      else cur = (cur < 0 ? 0 : cur * 10) + (s[i] - '0');
      ++i;
    }
    // The last parameter has no semicolon behind it and is added here, so a bare "H" yields a
    // single -1 and falls back to its defaults.
    p.push_back(cur);
    std::string inter;
    while (i < s.size() && s[i] == ' ') inter += s[i++];
    if (i >= s.size()) return error = "cut CSI", i;
    const char f = s[i++];
    const auto arg = [&](std::size_t k, int dflt) { return k < p.size() && p[k] >= 0 ? p[k] : dflt; };
    // Of the private modes, 25 alone has an effect here, the cursor being on for h and off for any
    // other final letter. The rest, such as ?12l, are accepted and ignored.
    if (priv) {
      if (arg(0, 0) == 25) cursor_on = f == 'h';
      return i;
    }
    if (inter == " " && f == 'q') return shape = arg(0, 0), i;
    // Colour changes and repeats leave a pending wrap in place. Without the exception for b, a
    // repeat after column 79 would slip past the margin check.
    if (f != 'm' && f != 'b') wrap_pending = false;
    switch (f) {
      // Terminal positions count from 1 and cells from 0, so "21;66H" means row 20, column 65.
      case 'H': row = arg(0, 1) - 1, col = arg(1, 1) - 1; break;
      case 'G': col = arg(0, 1) - 1; break;
      case 'd': row = arg(0, 1) - 1; break;
      case 'A': row -= arg(0, 1); break;
      case 'B': row += arg(0, 1); break;
      case 'C': col += arg(0, 1); break;
      case 'D': col -= arg(0, 1); break;
      // Erases from the cursor to at most the end of the row and leaves the cursor where it is.
      case 'X':
        for (int k = 0; k < arg(0, 1) && col + k < 80; ++k) cells[static_cast<std::size_t>(row * 80 + col + k)] = erased();
        break;
      case 'J':
        for (auto& c : cells) c = erased();
        break;
      // Repeats go through printable, so they move the cursor and are held to the right margin
      // like ordinary text.
      case 'b':
        for (int k = 0; k < arg(0, 1); ++k) printable(last);
        break;
      case 'm': sgr(p); break;
      case 't': break;
      default: error = std::string("unknown CSI ") + f;
    }
    // Real terminals clamp such a move; here it is an error, so that a miscounted relative move
    // shows up at once.
    if (row < 0 || row > 24 || col < 0 || col > 79) error = "cursor off the screen";
    return i;
  }
  // Erased cells take the pen's colours but none of its flags, as on a terminal with bce. This is
  // why the pen in force before an erase matters.
  Cell erased() const { return Cell{' ', pen.fg, pen.bg, 0}; }
  // An omitted parameter means 0, a full reset. Codes 30 to 37 give colours 0 to 7 and 90 to 97
  // give 8 to 15, with backgrounds ten higher, while 38;5;n uses up three parameters at once.
  void sgr(const std::vector<int>& p) {
    for (std::size_t k = 0; k < p.size(); ++k) {
      const int v = p[k] < 0 ? 0 : p[k];
      if (v == 0) pen = Cell{};
      else if (v == 1) pen.flags |= Writer::kBold;
      else if (v == 4) pen.flags |= Writer::kUnder;
      else if (v == 5) pen.flags |= Writer::kBlink;
      else if (v == 7) pen.flags |= Writer::kReverse;
      else if (v >= 30 && v <= 37) pen.fg = v - 30;
      else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
      else if (v >= 40 && v <= 47) pen.bg = v - 40;
      else if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
      else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) (v == 38 ? pen.fg : pen.bg) = p[k + 2], k += 2;
      else error = "unknown SGR " + std::to_string(v);
    }
  }
};

// Does the emulator show what the frame holds, as the writer renders it?
::testing::AssertionResult shows(const Emulator& e, const Writer& w, const Frame& f) {
  // After an error the emulator stopped reading, so comparing its cells would only hide the cause.
  if (!e.error.empty()) return ::testing::AssertionFailure() << e.error;
  for (int i = 0; i < 25 * 80; ++i) {
    std::uint8_t ch = f.cells[static_cast<std::size_t>(i * 2)];
    const std::uint8_t attr = f.cells[static_cast<std::size_t>(i * 2 + 1)];
    // The expected pen comes from the writer itself. This check is thus about what was sent; the
    // mapping from attributes to pens has its own test.
    auto pen = w.pen_for(attr, f.mono);
    const bool mono = f.mono || w.caps().colors < 8;
    // Characters 0 and 0xFF show as a space. In monochrome an attribute such as 0x00 or 0x88, with
    // nothing left under the mask 0x77, hides its text, so the cell must be blank in the default
    // pen.
    if (ch == 0 || ch == 0xFF || (mono && (attr & 0x77) == 0)) ch = ' ';
    if (mono && (attr & 0x77) == 0) pen = {Writer::kNoColour, Writer::kNoColour, 0};
    const Emulator::Cell& got = e.cells[static_cast<std::size_t>(i)];
    const int want_fg = pen.fg == Writer::kNoColour ? -1 : pen.fg, want_bg = pen.bg == Writer::kNoColour ? -1 : pen.bg;
    // On a space without underline or reverse the foreground cannot be seen, and neither can bold.
    // The writer may leave both as they were, which saves bytes, while background and blink still
    // have to match.
    const bool blank = ch == ' ' && !(pen.flags & (Writer::kUnder | Writer::kReverse));
    const std::uint8_t seen = blank ? (Writer::kUnder | Writer::kReverse | Writer::kBlink) : 0xFF;
    if (got.glyph != cp437::to_unicode(ch) || got.bg != want_bg || (!blank && got.fg != want_fg) ||
        (got.flags & seen) != (pen.flags & seen))
      return ::testing::AssertionFailure() << "cell " << i / 80 << "," << i % 80;
  }
  // Hidden means a start beyond the end, as in 15 and 0, or bit 5 set in the start.
  const bool visible = f.cursor_start <= f.cursor_end && !(f.cursor_start & 0x20);
  if (e.cursor_on != visible) return ::testing::AssertionFailure() << "cursor visibility";
  // The position matters only while the cursor can be seen, so the writer is free to skip moving a
  // hidden one.
  if (visible && (e.row != f.row || e.col != f.col)) return ::testing::AssertionFailure() << "cursor position";
  return ::testing::AssertionSuccess();
}

// Ties a writer to the terminal it believes it is updating. Neither is reset between paints, so a
// difference missed in one frame can still be found in a later one.
struct Terminal {
  Writer w;
  Emulator e;
  std::string last;
  explicit Terminal(Caps caps) : w(std::move(caps)) {}
  std::size_t paint(const Frame& f) {
    // Cleared first, so that the size returned and the text kept belong to this paint alone.
    last.clear();
    w.paint(f, last);
    e.feed(last);
    return last.size();
  }
};

Caps eight_colours() {
  Caps c = pc::term::ansi_caps();
  c.colors = 8;
  c.setaf = "\x1b[3%p1%dm";
  c.setab = "\x1b[4%p1%dm";
  c.rep.clear();
  // The capability strings are replaced before this call, so that it works on the final set.
  pc::term::finish_caps(c);
  return c;
}
Caps separate_sgr() {
  Caps c = pc::term::ansi_caps();
  c.ansi_sgr = false;  // one capability after the other
  return c;
}
// A VT100's description: no hpa, vpa, ech, rep or bce; cud1 is a line feed.
Caps vt100_like() {
  Caps c = pc::term::ansi_caps();
  c.hpa.clear(), c.vpa.clear(), c.ech.clear(), c.rep.clear();
  c.bce = false;
  // With fewer than 8 colours shows() expects the monochrome rendering, even for frames that do
  // not ask for it.
  c.colors = 0;
  c.setaf.clear(), c.setab.clear();
  c.cursor_shape.clear(), c.cursor_normal_shape.clear();
  pc::term::finish_caps(c);
  return c;
}
Caps without_bce() {
  Caps c = pc::term::ansi_caps();
  c.bce = false;
  c.ech.clear();
  pc::term::finish_caps(c);
  return c;
}

TEST(TermWriter, FirstPaintOfABlankScreen) {
  Terminal t(pc::term::ansi_caps());
  const Cells c = blank();
  t.paint(frame(c));
  // The pen is set before the clear, so clearing already paints the whole screen in attribute 0x07
  // and no blanks have to be sent. The cursor is shown last.
  EXPECT_EQ(t.last, "\x1b[0;37;40m\x1b[H\x1b[2J\x1b[3 q\x1b[?12l\x1b[?25h");
  EXPECT_TRUE(shows(t.e, t.w, frame(c)));
  EXPECT_EQ(t.paint(frame(c)), 0u);  // nothing changed, nothing sent
}

TEST(TermWriter, TypingAndMovingSendFewBytes) {
  Terminal t(pc::term::ansi_caps());
  Cells c = busy_page();
  const std::size_t first = t.paint(frame(c, 15, 22));
  EXPECT_LE(first, 2900u);  // box lines go out in full: only ASCII is repeated
  EXPECT_TRUE(shows(t.e, t.w, frame(c, 15, 22)));
  // A typed character at the cursor, the cursor one on.
  put(c, 15, 22, "x", 0x1F);
  // Writing the character already moves the cursor to column 23, so the limit leaves room for a
  // colour change and the character but not for a full cursor move as well.
  EXPECT_LE(t.paint(frame(c, 15, 23)), 10u) << t.last;
  EXPECT_TRUE(shows(t.e, t.w, frame(c, 15, 23)));
  put(c, 15, 23, "y", 0x1F);
  EXPECT_EQ(t.paint(frame(c, 15, 24)), 1u) << t.last;  // same colours: the character alone
  // Cursor moves.
  EXPECT_EQ(t.paint(frame(c, 20, 65)), 8u);
  EXPECT_EQ(t.last, "\x1b[21;66H");
  EXPECT_EQ(t.paint(frame(c, 20, 60)), 4u);
  // Moving from column 65 to 60 on the same row is 5 to the left: 4 bytes in place of the 8 of a
  // full position.
  EXPECT_EQ(t.last, "\x1b[5D");
  EXPECT_EQ(t.paint(frame(c, 21, 0)), 2u);
  // From row 20, column 60 to the start of row 21, one line feed and one carriage return are
  // shorter than any escape sequence.
  EXPECT_EQ(t.last, "\n\r");
  EXPECT_EQ(t.paint(frame(c, 23, 0)), 2u);
  EXPECT_EQ(t.paint(frame(c, 23, 1)), 1u);  // writes the blank again rather than move
  EXPECT_EQ(t.last, " ");
  EXPECT_TRUE(shows(t.e, t.w, frame(c, 23, 1)));
  // A colour change alone: only the colour goes out with the cell.
  put(c, 5, 2, "L", 0x1C);
  t.paint(frame(c, 23, 1));
  // The red of attribute 0x1C is PC colour 12, which is bright red and goes out as 91. Afterwards
  // the cursor has to return to row 23, column 1, hence "24;2H".
  EXPECT_EQ(t.last.substr(t.last.find('m') - 2), "91mL\x1b[24;2H");
  EXPECT_LE(t.last.size(), 18u);
}

TEST(TermWriter, CursorShapeAndVisibility) {
  Terminal t(pc::term::ansi_caps());
  const Cells c = blank();
  t.paint(frame(c, 0, 0, false, 0, 7));
  EXPECT_NE(t.last.find("\x1b[1 q"), std::string::npos);  // block
  t.paint(frame(c, 0, 0, false, 15, 0));
  EXPECT_EQ(t.last, "\x1b[?25l");
  EXPECT_FALSE(t.e.cursor_on);
  t.paint(frame(c, 3, 3, false, 0x20, 7));  // bit 5: still off, no move
  EXPECT_EQ(t.last, "");
  t.paint(frame(c, 3, 3, false, 6, 7));
  // The move skipped while the cursor was hidden is made up now, and before the cursor is switched
  // on.
  EXPECT_EQ(t.last, "\x1b[4;4H\x1b[3 q\x1b[?12l\x1b[?25h");
  t.paint(frame(c, 25, 0, false, 6, 7));  // parked below the screen
  EXPECT_EQ(t.last, "\x1b[?25l");
}

TEST(TermWriter, MonochromeAttributes) {
  const Writer w(pc::term::ansi_caps());
  using P = Writer::Pen;
  const auto none = Writer::kNoColour;
  EXPECT_EQ(w.pen_for(0x07, true), (P{none, none, 0}));
  EXPECT_EQ(w.pen_for(0x0F, true), (P{none, none, Writer::kBold}));
  EXPECT_EQ(w.pen_for(0x01, true), (P{none, none, Writer::kUnder}));
  // Bit 3 adds bold to whatever the low bits select: 0x01 is underline, so 0x09 is underline and
  // bold.
  EXPECT_EQ(w.pen_for(0x09, true), (P{none, none, Writer::kUnder | Writer::kBold}));
  EXPECT_EQ(w.pen_for(0x70, true), (P{none, none, Writer::kReverse}));
  // Colour: PC colour numbers become ANSI ones; high background nibble bright.
  EXPECT_EQ(w.pen_for(0x1E, false), (P{11, 4, 0}));
  // PC and ANSI number red and blue the other way round. Foreground 4 becomes 1, and background 9,
  // which is bright blue, becomes 4 + 8 = 12.
  EXPECT_EQ(w.pen_for(0x94, false), (P{1, 12, 0}));
  const Writer eight(eight_colours());
  // With eight colours brightness has to come from flags: foreground 14 turns into 3 with bold,
  // and the top bit of the background turns into blink.
  EXPECT_EQ(eight.pen_for(0x9E, false), (P{3, 4, Writer::kBold | Writer::kBlink}));
}

TEST(TermWriter, BottomRightCellWithoutXenlIsLeftAlone) {
  Caps caps = pc::term::ansi_caps();
  // Such a terminal wraps as soon as the last column is written, and in the bottom right corner
  // that would scroll the screen. The b of "ab" is therefore given up.
  caps.xenl = false;
  Terminal t(caps);
  Cells c = blank();
  put(c, 24, 78, "ab", 0x07);
  t.paint(frame(c, 0, 0, false, 15, 0));
  EXPECT_EQ(t.e.cells[24 * 80 + 78].glyph, U'a');
  EXPECT_EQ(t.e.cells[24 * 80 + 79].glyph, U' ');
}

TEST(TermWriter, SmallTerminalShowsANoticeThenRedraws) {
  // One row below the 24 that are still accepted by sliding the view.
  Writer w(pc::term::ansi_caps(), 23, 80);
  const Cells c = busy_page();
  std::string out;
  w.paint(frame(c), out);
  EXPECT_NE(out.find("Screen too small"), std::string::npos);
  out.clear();
  w.paint(frame(c), out);
  EXPECT_EQ(out, "");  // said once
  w.resize(25, 80);
  // This emulator starts out empty, so the check passes only if the resize makes the writer send
  // the whole frame again.
  Emulator e;
  out.clear();
  w.paint(frame(c), out);
  e.feed(out);
  EXPECT_TRUE(shows(e, w, frame(c)));
}

TEST(TermWriter, BusyFirstFrameStaysSmall) {
  for (const Caps& caps : {pc::term::ansi_caps(), eight_colours(), separate_sgr(), without_bce()}) {
    Terminal t(caps);
    const Cells c = busy_page();
    EXPECT_LE(t.paint(frame(c, 15, 22)), 4400u);
    EXPECT_TRUE(shows(t.e, t.w, frame(c, 15, 22)));
  }
}

// Random screens and random changes: whatever is sent must leave the
// terminal showing the frame, for each kind of terminal.
TEST(TermWriter, EmulatedTerminalAlwaysShowsTheFrame) {
  struct Kind {
    const char* name;
    Caps caps;
    bool mono;
  };
  const Kind kinds[] = {{"ansi", pc::term::ansi_caps(), false},
                        {"eight", eight_colours(), false},
                        {"separate", separate_sgr(), false},
                        {"no bce", without_bce(), false},
                        {"vt100", vt100_like(), false},
                        {"mono", pc::term::ansi_caps(), true}};
  // The fixed seed makes each run take the same steps, so the kind and step number in a failure
  // are enough to repeat it.
  std::mt19937 rng(1234);
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static constexpr std::uint8_t kAttrs[] = {0x07, 0x17, 0x1E, 0x1F, 0x70, 0x01, 0x0F, 0x00, 0x9C, 0x4F, 0x13};
  // The draws below use the literal sizes 12 for this table and 11 for the attributes, so a change
  // to either table must change them too.
  static constexpr std::uint8_t kChars[] = {' ', 'a', 'Z', '_', 0xC4, 0xB3, 0xDA, 0xFA, 0x00, 0xFF, 0xDB, 0x01};
  for (const Kind& k : kinds) {
    // One terminal serves all 300 steps of a kind, so each frame is sent as changes to whatever
    // the earlier ones left behind.
    Terminal t(k.caps);
    Cells c = busy_page();
    for (int step = 0; step < 300; ++step) {
      switch (pick(5)) {
        case 0:  // scattered cells
          for (int n = pick(20); n >= 0; --n) {
            const int at = pick(2000);
            c[at * 2] = kChars[pick(12)];
            c[at * 2 + 1] = kAttrs[pick(11)];
          }
          break;
        case 1: {  // a run, as a pop-up box row or a cleared line
          // The length is at most what is left of the row: from column 75 it is 1 to 5, so a run
          // never reaches the next row.
          const int r = pick(25), from = pick(80), len = pick(80 - from) + 1;
          const std::uint8_t ch = kChars[pick(12)], a = kAttrs[pick(11)];
          for (int i = from; i < from + len; ++i) c[(r * 80 + i) * 2] = ch, c[(r * 80 + i) * 2 + 1] = a;
          break;
        }
        case 2: c = pick(2) ? busy_page() : blank(kAttrs[pick(11)]); break;
        case 3: break;  // cursor only
        case 4:
          // Happens about once in 50 steps. The writer forgets what it sent but the emulator keeps
          // its screen, so the redraw has to cover old content.
          if (pick(10) == 0) t.w.invalidate();
          break;
      }
      // About one frame in four hides the cursor, which lets the random positions also exercise
      // the catching up when it comes back.
      const std::uint8_t start = pick(4) ? 6 : 15, end = start == 15 ? 0 : 7;
      const Frame f = frame(c, pick(25), pick(80), k.mono, start, end);
      t.paint(f);
      ASSERT_TRUE(shows(t.e, t.w, f)) << k.name << " step " << step;
    }
  }
}
// Terminals (tmux) repeat only ASCII: box lines go out in full.
TEST(TermWriter, OnlyAsciiIsRepeated) {
  Terminal t(pc::term::ansi_caps());
  Cells c = blank();
  for (int col = 0; col < 78; ++col) c[(3 * 80 + col) * 2] = 0xC4, c[(5 * 80 + col) * 2] = 'x';
  t.paint(frame(c));
  // Seventy-eight cells hold x: one is written and the repeat adds the other 77.
  EXPECT_NE(t.last.find("x\x1b[77b"), std::string::npos);
  EXPECT_EQ(t.last.find("\xe2\x94\x80\x1b["), std::string::npos);  // "─" then a CSI
  EXPECT_TRUE(shows(t.e, t.w, frame(c)));
}

// Without vpa a move to another row goes down by line feeds (once every row
// of a VT100 landed on the first).
TEST(TermWriter, RowsOnAVt100) {
  Terminal t(vt100_like());
  const Cells c = busy_page();
  t.paint(frame(c, 15, 22));
  EXPECT_TRUE(shows(t.e, t.w, frame(c, 15, 22)));
}

TEST(TermWriter, LargerTerminalsShowTheScreenCentred) {
  Writer w(pc::term::ansi_caps(), 30, 100);
  Cells c = blank(0x17);
  put(c, 0, 0, "AB", 0x1E);
  std::string out;
  w.paint(frame(c, 0, 1), out);
  // The spare space is halved and rounded down: (30 - 25) / 2 is 2 rows and (100 - 80) / 2 is 10
  // columns. Counted from 1, the screen's corner is then at 3;11.
  EXPECT_EQ(w.row_offset(), 2);
  EXPECT_EQ(w.col_offset(), 10);
  EXPECT_EQ(out.rfind("\x1b(B\x1b[m\x1b[H\x1b[2J", 0), 0u);  // the surround cleared plain
  EXPECT_NE(out.find("\x1b[3;11H"), std::string::npos);       // the screen's corner
  EXPECT_NE(out.find("\x1b[3;12H"), std::string::npos);       // the cursor at 0,1
}

// 24 rows: the view follows the cursor, then the bottom line when it changes.
TEST(TermWriter, TwentyFourRowsSlideToKeepTheCursorAndBottomLine) {
  // One of the 25 rows has to stay hidden: view_top 0 shows rows 0 to 23, and 1 shows rows 1 to
  // 24. A cursor on the hidden row brings it into view; otherwise a change on an outer line
  // decides, and with no such change the view stays.
  Writer w(pc::term::ansi_caps(), 24, 80);
  EXPECT_FALSE(w.too_small());
  Cells c = busy_page();
  std::string out;
  w.paint(frame(c, 5, 5), out);
  EXPECT_EQ(w.view_top(), 1);  // first frame: the bottom line is news
  EXPECT_EQ(out.find("Screen too small"), std::string::npos);
  w.paint(frame(c, 0, 3), out);
  EXPECT_EQ(w.view_top(), 0);  // the cursor on the first row
  w.paint(frame(c, 5, 5), out);
  EXPECT_EQ(w.view_top(), 0);  // nothing new: stays
  put(c, 24, 1, "Saved SMITH.C73", 0x30);
  w.paint(frame(c, 5, 5), out);
  EXPECT_EQ(w.view_top(), 1);  // a message on the bottom line
  put(c, 0, 2, "NEW PAGE TITLE", 0x70);
  w.paint(frame(c, 5, 5), out);
  EXPECT_EQ(w.view_top(), 0);  // then the top line changed
  w.paint(frame(c, 24, 20), out);
  EXPECT_EQ(w.view_top(), 1);  // a prompt's cursor on the bottom row
}

// Outside a UTF-8 locale: the terminal's line drawing set, else ASCII.
TEST(TermWriter, LinesInTheLineSetOrAscii) {
  Caps acs = pc::term::ansi_caps();
  acs.utf8 = false;
  acs.smacs = "\x1b(0";
  acs.rmacs = "\x1b(B";
  acs.acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  Caps ascii = acs;
  ascii.smacs.clear();
  Cells c = blank();
  c[0] = 0xDA, c[2] = 0xC4, c[4] = 0xC4, c[6] = 0xBF, c[8] = 0x82;  // ┌──┐é
  std::string out;
  Writer(acs).paint(frame(c), out);
  // The four line characters share one switch into the line set, and the switch back comes before
  // the next ordinary character. The last cell has no equivalent outside UTF-8 and becomes a
  // question mark.
  EXPECT_NE(out.find("\x1b(0lqqk\x1b(B?"), std::string::npos) << out;
  out.clear();
  Writer(ascii).paint(frame(c), out);
  EXPECT_NE(out.find("+--+?"), std::string::npos) << out;
  // 0xE2 is the first byte of the box characters in UTF-8, so its absence shows that none was
  // sent.
  EXPECT_EQ(out.find('\xe2'), std::string::npos);
}

}  // namespace

// Parameter strings: the plain ones are expanded without tparm, the rest by
// it; both must give what a terminal expects.
TEST(TermExpand, PlainAndInterpretedStringsAgree) {
  // Three ranges: below 8 the colour follows a 3, below 16 it follows a 9 after 8 is taken off,
  // and above that it is sent as 38;5;n. Thus 3 gives 33, 12 gives 94 and 100 gives 38;5;100.
  const std::string setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  struct Case {
    std::string fmt;
    int a, b;
    std::string want;
  };
  // %i adds one to both parameters, so 4 and 9 come out as 5 and 10. Parameters may be used in
  // reverse order, and a delay such as $<5> must vanish from the result.
  const Case cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", 4, 9, "\x1b[5;10H"}, {"\x1b[%p1%dC", 12, 0, "\x1b[12C"},
      {"\x1b[%i%p1%dG", 0, 0, "\x1b[1G"},          {"%p1%d%%", 7, 0, "7%"},
      {"\x1b[%p2%d;%p1%dR", 1, 2, "\x1b[2;1R"},    {"\x1b[%p1%{1}%+%dX", 3, 0, "\x1b[4X"},
      {"\x1b[%p1%dA$<5>", 2, 0, "\x1b[2A"},        {setaf, 3, 0, "\x1b[33m"},
      {setaf, 12, 0, "\x1b[94m"},                  {setaf, 100, 0, "\x1b[38;5;100m"},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::term::expand(c.fmt, c.a, c.b), c.want) << c.fmt;
}

// The description a launcher hands on comes back whole, for its TERM only;
// anything cut or changed is not used.
TEST(TermHandOver, ADescriptionComesBackWholeOrNotAtAll) {
  pc::term::Caps caps = pc::term::ansi_caps();
  caps.colors = 256;
  caps.height = 25;
  caps.bce = true;
  caps.xenl = false;
  caps.cursor_shape = "\x1b[%p1%d q";
  const std::string text = pc::term::encode_caps(caps, "xterm-256color");
  auto back = pc::term::decode_caps(text, "xterm-256color");
  ASSERT_TRUE(back.has_value());
  // Encoding the result again and comparing the text covers each encoded field, beyond the few
  // that are checked by name below.
  EXPECT_EQ(pc::term::encode_caps(*back, "xterm-256color"), text);
  EXPECT_EQ(back->cup, caps.cup);
  EXPECT_EQ(back->colors, 256);
  EXPECT_TRUE(back->bce);
  EXPECT_FALSE(back->xenl);

  const std::string bad[] = {
      "",
      text.substr(0, text.size() - 1),         // cut
      text + "00:",                            // a field too many
      "2" + text.substr(1),                    // another version
      text.substr(0, 10) + "zz" + text.substr(12),  // not hex
  };
  for (const std::string& b : bad) EXPECT_FALSE(pc::term::decode_caps(b, "xterm-256color").has_value()) << b;
  EXPECT_FALSE(pc::term::decode_caps(text, "vt100").has_value());
  pc::term::Caps no_cup = caps;
  no_cup.cup.clear();
  // The text is well formed and the terminal name matches, so the missing cursor addressing alone
  // must be the reason for refusing it.
  EXPECT_FALSE(pc::term::decode_caps(pc::term::encode_caps(no_cup, "x"), "x").has_value());
}
