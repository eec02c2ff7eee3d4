// The help text source and the screen file it becomes.
//
// Source (UTF-8): lines before the first page marker are notes and are
// ignored. "=== page N" starts page N; pages come in order from 0. Each
// following line is one screen row (at most 25 rows of 80 cells). "{N}"
// switches to colour index N (0-15) for the rest of the row, "{{" is a
// literal "{", a tab advances to the next multiple of 8. A row starts in
// colour index 1; the cells after its text keep the colour in force at its
// end, and rows the page does not give are blank in colour index 11. Blank
// lines after the 25th row are ignored.
//
// Screen file: per page 8 header bytes ("FORMHLP" and the page number), then
// 25 x 80 cells of character (code page 437) and colour index.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace helpfile {

inline constexpr int kRows = 25, kCols = 80, kHeaderBytes = 8;
inline constexpr int kPageBytes = kHeaderBytes + kRows * kCols * 2;  // 4008
inline constexpr std::uint8_t kRowColour = 1, kBlankColour = 11;

struct Compiled {
  std::vector<std::uint8_t> bytes;  // the whole screen file
  int pages = 0;
  std::vector<std::string> errors;  // "NAME:LINE: what"; bytes are empty when any
};

Compiled compile(std::string_view source, std::string_view name);

}  // namespace helpfile
