/*
 * Turns help text into the bytes of a screen file, or into a list of errors. compile() splits the
 * source at newlines and feeds each line to Compiler::line(), which either opens a page or paints
 * one row of cells into the page opened last. Errors are collected rather than stopping the run,
 * so one pass can report several. finish() must come last: it writes the pages out as bytes only
 * if no error was recorded.
 */
#include "tools/mkhelp/help_source.h"

#include <charconv>

#include "platform/cp437.h"

namespace helpfile {
namespace {

constexpr std::string_view kPageMarker = "=== page ";

struct Cell {
  std::uint8_t ch = ' ', colour = kBlankColour;
};
using Page = std::vector<Cell>;  // kRows * kCols

struct Compiler {
  std::string_view name;
  Compiled out;
  std::vector<Page> pages;
  int rows_in_page = 0;
  int line_no = 0;

  void error(const std::string& what) {
    out.errors.push_back(std::string(name) + ":" + std::to_string(line_no) + ": " + what);
  }

  // Adds a page even when the marker is wrong, so the rows after it still have somewhere to go and
  // get checked. The expected number is the count of markers so far: after 0, a marker 2 is
  // reported as "expected page 1".
  void start_page(std::string_view number) {
    int n = -1;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (ec != std::errc{} || end != number.data() + number.size()) {
      error("page marker needs a page number");
    } else if (n != static_cast<int>(pages.size())) {
      error("page " + std::to_string(n) + " out of order; expected page " + std::to_string(pages.size()));
    }
    // Fresh cells default to spaces in kBlankColour, which is what rows the source leaves out
    // keep.
    pages.emplace_back(static_cast<std::size_t>(kRows * kCols));
    rows_in_page = 0;
  }

  // "{N}" at text[pos]: the colour index, pos moved past it; -1 when malformed.
  static int colour_switch(std::string_view text, std::size_t& pos) {
    std::size_t close = text.find('}', pos);
    if (close == std::string_view::npos) return -1;
    int n = -1;
    auto [end, ec] = std::from_chars(text.data() + pos + 1, text.data() + close, n);
    if (ec != std::errc{} || end != text.data() + close || n < 0 || n > 15) return -1;
    pos = close + 1;
    return n;
  }

  void add_row(std::string_view text) {
    if (rows_in_page >= kRows) {
      // Blank lines after the last row only separate pages.
      if (!text.empty() && rows_in_page++ == kRows) error("page has more than 25 rows");
      return;
    }
    Cell* row = pages.back().data() + rows_in_page++ * kCols;
    std::uint8_t colour = kRowColour;
    int col = 0;
    bool too_wide = false;
    auto put = [&](std::uint8_t ch) {
      if (col < kCols) row[col] = {ch, colour};
      else too_wide = true;
      // Counts on past the edge without storing, so the error can give the row's full width.
      ++col;
    };
    for (std::size_t pos = 0; pos < text.size();) {
      if (text[pos] == '{' && pos + 1 < text.size() && text[pos + 1] == '{') {
        put('{');
        pos += 2;
      } else if (text[pos] == '{') {
        const int c = colour_switch(text, pos);
        if (c < 0) {
          error("bad colour switch (want {0} to {15}, or {{ for a brace)");
          return;
        }
        colour = static_cast<std::uint8_t>(c);
      } else if (text[pos] == '\t') {
        ++pos;
        // Puts at least one space: from column 3 it stops at 8, from column 8 at 16.
        do put(' ');
        while (col % 8 != 0);
      } else {
        const char32_t u = cp437::next_utf8(text, pos);
        const int ch = cp437::from_unicode(u);
        if (u == 0xFFFD || ch < 0x20 || ch == 0x7F) {
          error("character U+" + hex(u) + " has no place on the help screen");
          return;
        }
        put(static_cast<std::uint8_t>(ch));
      }
    }
    if (too_wide) error("row is " + std::to_string(col) + " cells wide; 80 at most");
    // Pads in the last colour: "ab{4}" gives two cells in colour 1, then 78 spaces in colour 4. An
    // empty line therefore becomes a row in kRowColour, not kBlankColour.
    for (int c = col; c < kCols; ++c) row[c] = {' ', colour};
  }

  static std::string hex(char32_t u) {
    char buf[12];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(u), 16);
    (void)ec;
    std::string s(buf, end);
    while (s.size() < 4) s.insert(s.begin(), '0');
    for (char& c : s)
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
    return s;
  }

  void line(std::string_view text) {
    ++line_no;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // Must be tested before the bare "===" below, which would otherwise reject valid markers too.
    // That second test also applies to the notes before page 0.
    if (text.substr(0, kPageMarker.size()) == kPageMarker) {
      std::string_view number = text.substr(kPageMarker.size());
      while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
      start_page(number);
    } else if (text.rfind("===", 0) == 0) {
      error("unknown marker (want \"=== page N\")");
    } else if (!pages.empty()) {
      add_row(text);
    }
  }

  void finish() {
    if (pages.empty()) {
      ++line_no;
      error("no pages (a page starts with \"=== page 0\")");
    }
    out.pages = static_cast<int>(pages.size());
    if (!out.errors.empty()) return;
    out.bytes.reserve(pages.size() * kPageBytes);
    for (std::size_t p = 0; p < pages.size(); ++p) {
      const std::string_view header = "FORMHLP";
      out.bytes.insert(out.bytes.end(), header.begin(), header.end());
      // The page number follows the seven letters and completes the kHeaderBytes header.
      out.bytes.push_back(static_cast<std::uint8_t>(p));
      for (const Cell& c : pages[p]) {
        out.bytes.push_back(c.ch);
        out.bytes.push_back(c.colour);
      }
    }
  }
};

}  // namespace

Compiled compile(std::string_view source, std::string_view name) {
  Compiler c{name, {}, {}, 0, 0};
  for (std::size_t start = 0; start < source.size();) {
    std::size_t end = source.find('\n', start);
    // A last line without a newline still counts, while a final newline adds no extra empty line.
    if (end == std::string_view::npos) end = source.size();
    c.line(source.substr(start, end - start));
    start = end + 1;
  }
  c.finish();
  return std::move(c.out);
}

}  // namespace helpfile
