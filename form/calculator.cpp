/*
 * Runs a pop-up calculator over the line being edited. calculator saves the screen area and the
 * work line, empties the line to use it as the entry line, then alternates between show_total and
 * an editor until Esc or F3 ends the loop. The saved line is put back in both cases, and only
 * after F3 does hand_back place the total in it; run_calculator then cuts the result to the field.
 * The editor is the installed one or, without one, plain_line_edit.
 */
#include "form/calculator.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "form/calc_expr.h"
#include "session/session.h"
#include "toolkit/key_intents.h"
#include "toolkit/numbers.h"
#include "toolkit/screen.h"

namespace {

constexpr int kWorkLineBytes = 1000;  // the shared work line: 999 characters at most
constexpr Rect kUnder{6, 13, 19, 67};  // the window and its shadow
constexpr int kEntryRow = 9, kEntryCol = 15, kEntryWidth = 50;
constexpr int kTotalRow = 10, kTotalCol = 25, kTotalWidth = 10;
constexpr int kMaxDecimals = 8;

struct Label {
  int row, col;
  const char* text;
};
constexpr std::array<Label, 8> kLabels = {{
    {10, 15, "TOTAL ="},
    {12, 15, "+ : Add"},
    {13, 15, "- : Subtract"},
    {14, 15, "x : Multiply"},
    {15, 15, "/ : Divide"},
    {12, 33, "(): Order of Calculation"},
    {14, 33, "Example: ((120+150)/2)x200"},
    {17, 15, "RETURN to TOTAL,  ESC return,  F3 return with value"},
}};

// Invariant: editor is null unless a program installed its line editor.
struct CalculatorState {
  CalcLineEditor editor = nullptr;
};
CalculatorState calc_window;

void draw_window() {
  pop_box(kUnder.left, kUnder.top, kUnder.right - 1, kUnder.bottom - 1, "QVT CALCULATOR", colour::kBackground);
  for (const Label& l : kLabels) write_text(l.row, l.col, l.text, colour::kLabel);
  set_position(kEntryRow, kEntryCol);
  write_repeat(kEntryWidth, '_', colour::kEmptyField);
}

// The largest number of digits behind any point, at most 8: a total shows
// as many decimals as the user typed.
int typed_decimals(const char* text) {
  // The longest run counts, not the sum of them: 12.5x3.125 gives 3, so the total 39.0625 is shown
  // with three decimals.
  int most = 0;
  for (const char* p = std::strchr(text, '.'); p != nullptr; p = std::strchr(p + 1, '.')) {
    int n = 0;
    while (is_digit(p[1 + n])) ++n;
    most = std::max(most, n);
  }
  return std::min(most, kMaxDecimals);
}

// Shows the entry line's total; returns it formatted (right-aligned).
void show_total(const char* entry, char (&shown)[kTotalWidth + 1]) {
  const int decimals = typed_decimals(entry);
  const double total = calc_expr(entry);
  clear_reader_flags();  // a plain number: no K, no sign, never "invalid"
  write_text(kTotalRow, kTotalCol, "__________", colour::kDisplayValue);
  // The number of decimals goes in the high four bits of the format byte; the cap of 8 keeps it
  // within them.
  format_number(total, shown, kTotalWidth, static_cast<std::uint8_t>(decimals << 4), 0);
  write_text(kTotalRow, kTotalCol + kTotalWidth - static_cast<int>(std::strlen(shown)), shown,
             colour::kDisplayValue);
}

// The total goes in at the cursor, or replaces the text when the cursor is
// at column 0; the line never grows past its 999 characters.
void hand_back(char* line, int& cursor, const char* total) {
  while (*total == ' ') ++total;
  const int length = static_cast<int>(std::strlen(line));
  const int at = std::clamp(cursor, 0, length);
  if (at == 0) {
    std::strncpy(line, total, kWorkLineBytes - 1);
    line[kWorkLineBytes - 1] = '\0';
    cursor = static_cast<int>(std::strlen(line));
    return;
  }
  // What does not fit is cut off: with 998 characters in the line, a total of 300 leaves only its
  // 3. With room enough, 300 put at column 5 of "AREA " gives "AREA 300" and a cursor at 8.
  const int room = kWorkLineBytes - 1 - length;
  const int n = std::min(static_cast<int>(std::strlen(total)), std::max(room, 0));
  std::memmove(line + at + n, line + at, static_cast<std::size_t>(length - at + 1));
  std::memcpy(line + at, total, static_cast<std::size_t>(n));
  cursor = at + n;
}

void show_line(const char* text, int row, int col, int width) {
  const int n = std::min(static_cast<int>(std::strlen(text)), width);
  write_text_max(row, col, text, colour::kValue, n);
  set_position(row, col + n);
  write_repeat(width - n, '_', colour::kEmptyField);
}

bool insert_mode() { return sess::byte(sess::kInsertMode) == 1; }

}  // namespace

void set_calculator_editor(CalcLineEditor editor) { calc_window.editor = editor; }

// Keeps 0 <= index <= length, with length equal to strlen(text), so a branch that lengthens or
// shortens the text must change length too unless it returns at once. The buffer needs at least
// width + 1 bytes, as insertion stops at width characters.
Key plain_line_edit(char* text, int row, int col, int width, int& index) {
  int length = static_cast<int>(std::strlen(text));
  index = std::clamp(index, 0, length);
  for (;;) {
    show_line(text, row, col, width);
    set_cursor(row, col + std::min(index, width - 1));
    const Key k = get_key();
    if (is_printable(k)) {
      // At the end of the text there is nothing to overwrite, so a key is appended there in either
      // mode.
      if (!insert_mode() && index < length) {
        text[index++] = static_cast<char>(k);
      } else if (length < width) {
        std::memmove(text + index + 1, text + index, static_cast<std::size_t>(length - index + 1));
        text[index++] = static_cast<char>(k);
        ++length;
      } else {
        bell();
      }
      continue;
    }
    switch (as_arrow(k)) {
      case key::Left:
        // At either end of the text the arrow goes back to the caller. In calculator this only
        // refreshes the total and reopens the line at the same index.
        if (index == 0) return k;
        --index;
        break;
      case key::Right:
        if (index == length) return k;
        ++index;
        break;
      case key::Home: index = 0; break;
      case key::End: index = length; break;
      case key::BS:
        if (index > 0) {
          std::memmove(text + index - 1, text + index, static_cast<std::size_t>(length - index + 1));
          --index;
          --length;
        }
        break;
      case key::Del: case key::ctrl('G'):
        if (index < length) {
          std::memmove(text + index, text + index + 1, static_cast<std::size_t>(length - index));
          --length;
        }
        break;
      case key::ctrl('Y'):
        text[0] = '\0';
        index = length = 0;
        break;
      case key::Ins: case key::ctrl('V'):
        sess::session()[sess::kInsertMode] = insert_mode() ? 0 : 1;
        break;
      case key::Enter:
        // A blank typed in the first column and followed by Enter clears the whole line, including
        // any text behind the blank.
        if (text[0] == ' ' && index == 1) {
          text[0] = '\0';
          index = 0;
        }
        return k;
      default:
        return k;
    }
  }
}

int calculator(char* work_line, int& cursor) {
  save_window(kUnder);
  std::array<char, kWorkLineBytes> saved_line{};
  std::strncpy(saved_line.data(), work_line, kWorkLineBytes - 1);  // keeps the last NUL
  const int saved_cursor = cursor;
  work_line[0] = '\0';

  draw_window();
  CalcLineEditor edit = calc_window.editor != nullptr ? calc_window.editor : plain_line_edit;
  char shown[kTotalWidth + 1] = {};
  int index = 0;
  Key last = 0;
  for (;;) {
    // The total is computed before the key is tested, so that on F3 shown matches the final text.
    // On the first pass last is 0 and the line is empty.
    show_total(work_line, shown);
    if (last == key::Esc || last == key::F3) break;
    last = edit(work_line, kEntryRow, kEntryCol, kEntryWidth, index);
  }

  // Must come before hand_back, which inserts into the original text and not into the expression.
  std::strcpy(work_line, saved_line.data());
  restore_window(kUnder);
  cursor = saved_cursor;
  if (last == key::Esc) return 0;
  hand_back(work_line, cursor, shown);
  return 1;
}

int run_calculator(char* work_line, int& cursor, int field_length) {
  if (calculator(work_line, cursor) == 0) return 0;
  if (field_length >= 0 && static_cast<int>(std::strlen(work_line)) > field_length)
    work_line[field_length] = '\0';
  // With a field length of 5, "AREA 300" is cut to five characters and the cursor moves from 8 to
  // 5. A negative length cuts nothing but still brings the cursor down to 0.
  cursor = std::min(cursor, std::max(field_length, 0));
  return 1;
}

void reset_calculator() { calc_window = CalculatorState{}; }
