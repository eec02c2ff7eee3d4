/*
 * Reads and fills the comparables' columns of the grid and has the rules recompute a column
 * afterwards. column_field and subject_field turn a field index into its record through
 * kCompFields; place_sale sends each of a sale's texts through store_typed, which shapes it by the
 * record's kind, and then calls compute_column. Comparables count from 1.
 */
#include "comps/grid_column.h"

#include <cstring>
#include <string>

#include "rules/context.h"
#include "rules/field_ops.h"
#include "rules/grid_layout.h"
#include "rules/grid_market.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/numbers.h"
#include "toolkit/text.h"

namespace comps {
namespace {

using namespace rules::grid;

// Three comparables go to a grid: n = 5 is on the second one, in column (5 - 1) % 3 = 1, the
// middle.
int grid_for(int n) { return n <= 3 ? kFirstGrid : kSecondGrid; }
int column_for(int n) { return (n - 1) % 3; }

bool zero_text_of(std::string_view text, const FieldRecord& f) {
  const char* z = sess::text(sess::kZeroTexts + sess::kZeroTextBytes * f.zero_text());
  std::string_view zt = trim(std::string_view(z, strnlen(z, sess::kZeroTextBytes)), kLineBlanks);
  return !zt.empty() && trim(text, kLineBlanks) == zt;
}

// What a user types for an MLS amount: no currency sign, no thousands commas
// (the number reader stops at a comma).
std::string typed_amount(std::string_view text) {
  std::string_view t = trim(text, kLineBlanks);
  if (auto v = read_amount(t)) {
    // An accepted $1,250,000 becomes 1250000; text that read_amount doesn't take goes back merely
    // trimmed.
    std::string out;
    for (char c : t)
      if (c != '$' && c != ',' && c != ' ') out += c;
    return out;
  }
  return std::string(t);
}

// The record's buffer must hold length + 1 bytes, the last for the zero; longer text loses its
// end.
void cut_into(FieldRecord& f, std::string_view text) {
  if (!f.value) return;
  std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max<int>(f.length, 0)));
  std::memcpy(f.value, text.data(), n);
  f.value[n] = 0;
}

}  // namespace

FieldRecord& column_field(int n, int field) {
  const CompField& cf = kCompFields[static_cast<std::size_t>(field)];
  return grid_table(grid_for(n), cf.page)[in_column(cf.index, column_for(n), cf.page)];
}

FieldRecord* subject_field(int field) {
  const CompField& cf = kCompFields[static_cast<std::size_t>(field)];
  if (cf.subject < 0) return nullptr;
  return &grid_table(kFirstGrid, cf.page)[cf.subject];
}

std::string column_text(int n, int field) {
  const FieldRecord& f = column_field(n, field);
  return f.value ? std::string(trim(f.value, kLineBlanks)) : std::string();
}

bool column_has_data(int n) {
  for (int i = 0; i < kFieldCount; ++i)
    if (!column_text(n, i).empty()) return true;
  return false;
}

void store_typed(FieldRecord& f, std::string_view text) {
  if (!f.value) return;
  std::string t(trim(text, kLineBlanks));
  if (t.empty()) {
    f.value[0] = 0;
    return;
  }
  const int kind = f.kind();
  if (kind == kNumber || kind == kAdjust) {
    t = typed_amount(t);
    t.resize(std::min<std::size_t>(t.size(), static_cast<std::size_t>(std::max<int>(f.length, 0))));
    double v = read_number(t.c_str(), f.length);
    bool numeric = reader_flags().numeric;
    // The record's own zero text counts as the number 0, so it is formatted like one and not
    // stored as typed.
    if (!numeric && v == 0 && zero_text_of(t, f)) numeric = true;
    if (numeric) {
      if (kind == kAdjust) reader_flags().sign = sess::byte(sess::kSignedAdjust) != 0;
      std::string out(static_cast<std::size_t>(f.length) + 1, '\0');
      format_number(v, out.data(), f.length, f.format, f.type);
      t = out.c_str();
    }
    // The flags are shared, so they are cleared before another reader sees them.
    clear_reader_flags();
    cut_into(f, t);
    return;
  }
  if (sess::byte(sess::kUpperCase))
    for (char& c : t) c = to_upper(c);
  if (kind == kRightText) {
    t.resize(std::min<std::size_t>(t.size(), static_cast<std::size_t>(std::max<int>(f.length, 0))));
    // AB in a record of length 5 gets three blanks in front.
    t.insert(0, static_cast<std::size_t>(f.length) - t.size(), ' ');
  }
  cut_into(f, t);
}

// A field the sale leaves empty clears its record, so no text of an earlier sale remains there;
// the computing comes last, when every field is in.
void place_sale(int n, const Sale& sale) {
  for (int i = 0; i < kFieldCount; ++i) store_typed(column_field(n, i), sale.value(i));
  compute_column(n);
}

void compute_column(int n) {
  auto& ed = rules::editor();
  // The rules work on the shared editor context, so it is copied here and put back at the end;
  // otherwise the editor would be left pointing at this column with drawing off.
  const rules::EditorContext saved = ed;
  const char letter = comparable_letter(grid_for(n), column_for(n));
  ed.section = letter;
  ed.page = kPage1;
  ed.field = -1;
  ed.fields = nullptr;
  ed.draw = false;  // nothing of the grid is on screen here
  rules::price_per_area(-1, kRecalcKey);
  rules::sum_adjustments_for(letter, false, -1, kRecalcKey);
  ed = saved;
}

}  // namespace comps
