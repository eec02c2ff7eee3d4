// Paints a busy form page through the platform layer, then answers keys:
// a character is typed into the field under the cursor, Tab moves to the
// next field, q ends. Driven by term_bench in a pseudo-terminal.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/video.h"

namespace {
// PC text attributes: the high hex digit is the background, the low one the foreground. 0x1E is
// yellow on blue.
constexpr std::uint8_t kBack = 0x17, kFrame = 0x1B, kLabel = 0x1E, kValue = 0x1F, kBlankField = 0x13,
                       kTitle = 0x70, kStatus = 0x30;

// Text is cut at the right edge, not wrapped. row and the starting col aren't checked, so callers
// must keep them on the screen.
void put(int row, int col, std::string_view text, std::uint8_t attr) {
  auto v = pc::video_memory();
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < pc::kCols; ++i) {
    // A cell is two bytes, character then attribute: with 80 columns, row 1, column 2 starts at
    // byte (80 + 2) * 2 = 164.
    const auto at = static_cast<std::size_t>((row * pc::kCols + col + static_cast<int>(i)) * 2);
    v[at] = static_cast<std::uint8_t>(text[i]);
    v[at + 1] = attr;
  }
}
void put_repeat(int row, int col, int n, std::uint8_t ch, std::uint8_t attr) {
  for (int i = 0; i < n; ++i) put(row, col + i, std::string_view(reinterpret_cast<const char*>(&ch), 1), attr);
}
// All four edges are inclusive: the top of box(1, 0, 11, 79) is a corner, 78 line cells and a
// corner.
void box(int top, int left, int bottom, int right) {
  put_repeat(top, left, 1, 0xDA, kFrame);
  put_repeat(top, left + 1, right - left - 1, 0xC4, kFrame);
  put_repeat(top, right, 1, 0xBF, kFrame);
  for (int r = top + 1; r < bottom; ++r) {
    put_repeat(r, left, 1, 0xB3, kFrame);
    put_repeat(r, right, 1, 0xB3, kFrame);
  }
  put_repeat(bottom, left, 1, 0xC0, kFrame);
  put_repeat(bottom, left + 1, right - left - 1, 0xC4, kFrame);
  put_repeat(bottom, right, 1, 0xD9, kFrame);
}

void paint_page() {
  // In the PC BIOS a scroll count of 0 blanks the whole window, so this has to come before any
  // painting.
  pc::bios_scroll_up(0, kBack, 0, 0, 24, 79);
  put_repeat(0, 0, 80, ' ', kTitle);
  put(0, 2, "CONDOMINIUM APPRAISAL REPORT-FNMA 1073", kTitle);
  put(0, 62, "Page B-1   SMITH", kTitle);
  box(1, 0, 11, 79);
  box(12, 0, 22, 79);
  static constexpr std::string_view kLabels[] = {
      "Property Address", "City",      "County",      "Legal Description", "Assessor's Parcel No.",
      "Project Name",     "Phase No.", "Map Reference", "Census Tract",    "Sale Price $",
      "Date of Sale",     "Loan Term", "Lender/Client", "Appraiser",       "Instructions",
      "Occupant",         "Owner",     "Tax Year",    "R.E. Taxes $",      "HOA $/Mo."};
  static constexpr std::string_view kValues[] = {
      "1234 Elm Street #5", "Springfield", "Sangamon", "Unit 5, Bldg C", "14-22-301-005",
      "Elm Court",          "2",           "MR 44",    "0012.03",        "129,500",
      "03/15/91",           "30 yrs",      "First Federal", "J. Doe",    "",
      "Owner",              "R. Smith",    "1990",     "1,845",          ""};
  for (int i = 0; i < 20; ++i) {
    // The first ten labels take rows 2 to 11, the others rows 13 to 22, with sides alternating: i
    // = 13 gives row 16, column 41.
    const int row = 2 + (i % 10) * 1 + (i / 10) * 11;
    const int col = (i % 2) ? 41 : 2;
    put(row, col, kLabels[i], kLabel);
    const int field = col + 22;
    // The value goes over the underscores, so a short one leaves some showing and an empty one
    // leaves all 14.
    put_repeat(row, field, 14, '_', kBlankField);
    put(row, field, kValues[i], kValue);
  }
  // Painted after the boxes, because the captions overwrite part of their borders.
  put(11, 30, "\xB4 Subject \xC3", kFrame);
  put(12, 30, "\xB4 Contract \xC3", kFrame);
  put_repeat(23, 0, 80, ' ', kBack);
  put(23, 2, "F1 Help  F3 Exit  F5/F9 Up/Down  PgUp/PgDn Page  Alt-P Print  Alt-X Exit", kLabel);
  put_repeat(24, 0, 80, ' ', kStatus);
  put(24, 1, "Enter the subject's street address", kStatus);
}
}  // namespace

int main() {
  paint_page();
  int row = 15, col = 2 + 22;  // the empty "Instructions" field
  pc::bios_set_cursor_type(6, 7);
  pc::bios_set_cursor(row, col);
  for (;;) {
    const std::uint16_t k = pc::bios_read_key();
    if (k == 'q') pc::terminate(0);
    if (k == '\t') {
      // Tab switches between two fixed cells, (15, 24) and (20, 65); the column reached by typing
      // isn't remembered.
      row = row == 15 ? 20 : 15;
      col = row == 15 ? 24 : 65;
    } else if ((k & 0xFF) >= 32) {
      put(row, col, std::string_view(reinterpret_cast<const char*>(&k), 1), kValue);
      ++col;
    }
    // put writes to video memory without moving the cursor, so it is placed again after each key.
    pc::bios_set_cursor(row, col);
  }
}
