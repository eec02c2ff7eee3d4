/*
 * Reads, writes and draws field values for the rules. put_value chooses between number and text
 * and ends in put_number or put_text; the writers do not draw, so a visible change needs
 * redraw_field afterwards, which does nothing while the editor's draw switch is off.
 */
#include "rules/field_ops.h"

#include <cmath>
#include <cstring>
#include <string>

#include "rules/context.h"
#include "session/session.h"
#include "toolkit/numbers.h"
#include "toolkit/screen.h"

namespace rules {

double field_number(const FieldRecord& f) {
  if (!f.value || !f.value[0]) return 0;
  return read_number(f.value, f.length);
}

void put_number(FieldRecord& f, double value) {
  clear_reader_flags();
  if (!f.value) return;
  format_number(value, f.value, f.length, f.format, f.type);
}

// Cuts at the field's length and then writes the terminator, so the buffer needs length + 1 bytes.
// The text must not overlap it.
void put_text(FieldRecord& f, std::string_view text) {
  if (!f.value) return;
  std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max<int>(f.length, 0)));
  std::memcpy(f.value, text.data(), n);
  f.value[n] = 0;
}

namespace {
// Empty or blank text passes too, so put_value treats it as a number.
bool looks_numeric(std::string_view t) {
  for (char c : t)
    if (!std::strchr("0123456789+-. Kk", c)) return false;
  return true;
}
}  // namespace

void put_value(FieldRecord& f, std::string_view text, bool as_text) {
  if (!as_text && looks_numeric(text)) {
    std::string t(text);
    put_number(f, read_number(t.c_str(), static_cast<int>(t.size())));
    return;
  }
  std::string t(text);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n')) t.pop_back();
  // Text too long for the field is not cut but read as a number.
  if (static_cast<int>(t.size()) > f.length) {
    put_number(f, read_number(t.c_str(), static_cast<int>(t.size())));
    return;
  }
  if (sess::byte(sess::kUpperCase))
    for (char& c : t)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  t.resize(static_cast<std::size_t>(f.length), ' ');
  put_text(f, t);
}

// The underscores go first, so a shorter value leaves no old characters behind it.
void redraw_field(const FieldRecord& f) {
  if (!editor().draw) return;
  int colour = f.colour() == kEntryColour ? 7 : f.colour();
  set_position(f.value_row, f.value_col);
  write_repeat(f.length, '_', f.colour());
  if (f.value) write_text_max(f.value_row, f.value_col, f.value, colour, f.length);
}

void show_at(int row, int col, std::string_view text, int colour) {
  if (editor().draw) write_text(row, col, text, colour);
}

// Halves round away from zero because the work is done on the magnitude: 1250 to unit 100 gives
// 1300, -62.5 to unit 1 gives -63. The unit must be positive.
double round_to(double value, double unit) {
  double q = std::fabs(value) / unit;
  double whole = std::floor(q);
  if (q - whole >= 0.5) whole += 1;
  double r = whole * unit;
  return value < 0 ? -r : r;
}

}  // namespace rules
