/*
 * Turns the 30 lines of the dimension list, each two lengths and a factors text, into areas by
 * category and keeps their totals. Leaving a field reaches recalc, which either swaps one line's
 * old contribution for its new one or sums all lines from zero; both ways take the amounts from
 * line_result. The swap relies on editor().old_text still holding the left field's text from
 * before the edit. Changed basement and living area totals then go on to the unit description,
 * while entering a line shows that line's own split in the subtotals.
 */
#include "rules/dimensions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rules/context.h"
#include "rules/cost.h"
#include "rules/field_ops.h"
#include "rules/grid_layout.h"
#include "rules/site_links.h"
#include "toolkit/colours.h"
#include "toolkit/numbers.h"

namespace rules {

namespace {

// A letter's position is its index in Factors::shares, so this order must stay that of
// DimensionCategory.
constexpr std::string_view kLetters = "FSOBG";
// Three fields to a line: index / 3 is the line, index % 3 tells first length, second length or
// factors.
constexpr int kLines = 30, kLineFields = 90;
// Field numbers of N-1 as the codes show them.
constexpr std::array<int, kTotalCount> kSubTotals{102, 104, 106, 108, 110, 122};
constexpr std::array<int, kTotalCount> kTotals{103, 105, 107, 109, 111, 123};
constexpr int kGlaFlag = 101;

// Takes an index from 0, so the numbers in kSubTotals and kTotals need 1 subtracted first.
FieldRecord& list_field(int index) { return field_of('N', 1, index + 1); }

bool is_full(Key key) { return key == kRecalc || key == kRecalcAndFeed; }

// A dimension: a plain number, or empty (counts as 0 and is not a fault).
struct Dimension {
  double value = 0;
  bool valid = true;
  bool empty = true;
};
// The reader's flags are shared state: they are cleared before reading so that an older fault is
// not blamed on this text, and afterwards so that this one does not linger. A digit is required as
// well, so a lone "-" or "." is invalid.
Dimension read_dimension(std::string_view text) {
  Dimension d;
  std::string t = trimmed_text(text);
  if (t.empty()) return d;
  d.empty = false;
  clear_reader_flags();
  d.value = read_number(t.c_str(), static_cast<int>(t.size()));
  ReaderFlags flags = reader_flags();
  clear_reader_flags();
  d.valid = flags.numeric && !flags.invalid && t.find_first_of("0123456789") != std::string::npos;
  return d;
}

// One line's three texts (the field left may carry its old text).
struct LineTexts {
  std::string first, second, factors;
};
LineTexts line_texts(int line) {
  return {value_of(list_field(3 * line)), value_of(list_field(3 * line + 1)), value_of(list_field(3 * line + 2))};
}

struct LineResult {
  std::array<double, kTotalCount> amounts{};
  bool first_valid = true, second_valid = true;
};
// An invalid or empty length leaves all amounts at 0. A negative length passes and gives negative
// amounts, which deduct from the totals.
LineResult line_result(const LineTexts& t) {
  LineResult r;
  Dimension a = read_dimension(t.first), b = read_dimension(t.second);
  r.first_valid = a.valid;
  r.second_valid = b.valid;
  double area = a.value * b.value;
  if (a.valid && b.valid && area != 0) r.amounts = contributions(read_factors(t.factors), area);
  return r;
}

// Without a number at `i` the share is 1 and `i` stays put, so "F" alone means the whole area. The
// value is rounded to two decimals, the most share_text writes, so a rewritten factors text gives
// the same amounts when read again.
double read_share(std::string_view text, std::size_t& i) {
  std::size_t j = i;
  while (j < text.size() && std::string_view("0123456789+-.").find(text[j]) != std::string_view::npos) ++j;
  if (j == i) return 1;
  std::string run(text.substr(i, j - i));
  i = j;
  double v = read_number(run.c_str(), static_cast<int>(run.size()));
  clear_reader_flags();
  std::array<char, 32> buf{};
  std::snprintf(buf.data(), buf.size(), "%.2f", v);
  v = read_number(buf.data(), static_cast<int>(std::string_view(buf.data()).size()));
  clear_reader_flags();
  return v;
}

// The fewest decimals (0 to 2) that show a share exactly, without a leading 0.
std::string share_text(double share) {
  std::array<char, 32> buf{};
  for (int decimals = 0; decimals <= 2; ++decimals) {
    std::snprintf(buf.data(), buf.size(), "%.*f", decimals, share);
    // The tolerance absorbs binary residue from added shares: F.1F.2 sums to slightly over 0.3 and
    // still prints as ".3".
    if (std::fabs(std::strtod(buf.data(), nullptr) - share) < 1e-9) break;
  }
  std::string t = buf.data();
  if (t.rfind("0.", 0) == 0) t.erase(0, 1);
  else if (t.rfind("-0.", 0) == 0) t.erase(1, 1);
  return t;
}

void put_subtotals(const std::array<double, kTotalCount>& values) {
  for (int c = 0; c < kTotalCount; ++c) {
    FieldRecord& f = list_field(kSubTotals[static_cast<std::size_t>(c)] - 1);
    put_number(f, values[static_cast<std::size_t>(c)]);
    redraw_field(f);
  }
}

// A leading asterisk marks a total whose digits are not in the field, so recalc could not start
// from it.
bool any_total_too_wide() {
  for (int n : kTotals) {
    std::string t = trimmed_text(value_of(list_field(n - 1)));
    if (!t.empty() && t[0] == '*') return true;
  }
  return false;
}

// The old text is copied before put_number overwrites it, because the rules of `code` are run with
// it.
void store_and_feed(std::string_view code, double value) {
  FieldRecord& f = field_at(code);
  std::string old = value_of(f);
  put_number(f, value);
  run_rules_of(code, old, key::Enter);
}

// The totals over the lines, the factors rewritten, the feeding. `left` is the
// field just left (-1 in full mode) with its old text.
void recalc(int left, std::string_view old_text, bool full, bool feed, bool may_bell) {
  // Read before anything is written: the swap starts from these totals, and both modes compare
  // with them at the end, so an unchanged basement or living area sets off no further rules.
  std::array<double, kTotalCount> start{}, totals{};
  for (int c = 0; c < kTotalCount; ++c)
    start[static_cast<std::size_t>(c)] = field_number(list_field(kTotals[static_cast<std::size_t>(c)] - 1));
  bool belled = false;
  // Adds or removes one line by `sign`. The old texts are processed with `mark` off, so a fault
  // that has just been corrected is not coloured; the bell sounds at most once, and only for the
  // field just left.
  auto process = [&](int line, double sign, const LineTexts& texts, bool mark) {
    LineResult r = line_result(texts);
    for (int c = 0; c < kTotalCount; ++c) totals[static_cast<std::size_t>(c)] += sign * r.amounts[static_cast<std::size_t>(c)];
    if (!mark) return;
    for (int k = 0; k < 2; ++k) {
      if (k == 0 ? r.first_valid : r.second_valid) continue;
      int index = 3 * line + k;
      grid::draw_in_colour(list_field(index), colour::kWarning);
      if (may_bell && !belled && index == left) {
        bell();
        belled = true;
      }
    }
  };
  if (full) {
    for (int line = 0; line < kLines; ++line) process(line, 1, line_texts(line), true);
  } else {
    // With F as factors, changing 10 x 20 to 10 x 25 takes a total of 1000 to 1000 - 200 + 250 =
    // 1050.
    totals = start;
    int line = left / 3;
    LineTexts before = line_texts(line);
    // Only the field just left gets its old text back; the line's other two fields still hold what
    // the totals were built from.
    std::string& slot = left % 3 == 0 ? before.first : left % 3 == 1 ? before.second : before.factors;
    slot = std::string(old_text);
    process(line, -1, before, false);
    process(line, 1, line_texts(line), true);
  }
  // `left` is also set when a too wide total forced the full sum, so the factors are rewritten
  // then too. For example "s.5f/t" becomes "FS.5/T", and unknown letters drop out.
  if (left >= 0 && left % 3 == 2) {
    FieldRecord& f = list_field(left);
    std::string t = factors_text(read_factors(value_of(f)));
    for (char& ch : t) ch = to_upper(ch);
    put_text(f, t);
    redraw_field(f);
  }
  for (int c = 0; c < kTotalCount; ++c) {
    FieldRecord& f = list_field(kTotals[static_cast<std::size_t>(c)] - 1);
    put_number(f, totals[static_cast<std::size_t>(c)]);
    redraw_field(f);
  }
  if (!feed) return;
  if (totals[kBasement] != start[kBasement]) store_and_feed("E-1-7", totals[kBasement]);
  if (totals[kLivingArea] != start[kLivingArea]) feed_unit_square_feet(totals[kLivingArea]);
}

bool all_empty(int line) {
  for (int k = 0; k < 3; ++k)
    if (!trimmed_text(value_of(list_field(3 * line + k))).empty()) return false;
  return true;
}

}  // namespace

// Each character takes the number after it. Repeated letters add up, so F.5F.25 gives 0.75, and a
// character outside kLetters is dropped with its number. A number in front does not count: ".5F"
// gives F a share of 1.
Factors read_factors(std::string_view text) {
  Factors f;
  std::size_t i = 0;
  while (i < text.size()) {
    char ch = to_upper(text[i++]);
    // The T is not consumed here; the next pass reads it as an unknown letter and drops it.
    if (ch == '/' && !f.triangle && i < text.size() && to_upper(text[i]) == 'T') {
      f.triangle = true;
      f.multiplier = 0.5;
    }
    double share = read_share(text, i);
    std::size_t c = kLetters.find(ch);
    if (c != std::string_view::npos) f.shares[c] += share;
  }
  return f;
}

// Shares of 0 are left out and a share of 1 is written as the bare letter, which read_share reads
// back as 1.
std::string factors_text(const Factors& f) {
  std::string t;
  for (std::size_t c = 0; c < f.shares.size(); ++c) {
    if (f.shares[c] == 0) continue;
    t += kLetters[c];
    if (f.shares[c] != 1) t += share_text(f.shares[c]);
  }
  if (f.triangle) t += "/T";
  return t;
}

// Rounding comes before the sum, so the living area equals its rounded parts: F.5S.5 of 125 gives
// 63 + 63 = 126. Whole amounts also let recalc subtract a line without leaving fractions behind.
// Basement and garage stay out of the living area.
std::array<double, kTotalCount> contributions(const Factors& f, double area) {
  std::array<double, kTotalCount> out{};
  for (std::size_t c = 0; c < f.shares.size(); ++c) out[c] = round_to(f.shares[c] * f.multiplier * area, 1);
  out[kLivingArea] = out[kFirstFloor] + out[kSecondFloor] + out[kOtherArea];
  return out;
}

int dimension_line_left(int proposed, Key key) {
  EditorContext& ed = editor();
  bool full = is_full(key);
  int left = full ? -1 : ed.field;
  if (!full) {
    if (left < 0 || left >= kLineFields) return proposed;
    bool forward = key == key::Enter || (proposed > left && key != key::Tab && key != key::ShiftTab);
    // Going forward from the start of an empty line leaves the page. No recalculation is due: with
    // the second length empty, the line contributed nothing before either.
    if (forward && left % 3 == 0 && all_empty(left / 3)) return -1;
    FieldRecord& f = list_field(left);
    // Done ahead of the change test, which therefore compares the formatted number with the old
    // text.
    if (key == key::Enter && left % 3 != 2) {
      Dimension d = read_dimension(value_of(f));
      if (!d.empty && d.valid) {
        put_number(f, d.value);
        redraw_field(f);
      }
    }
    // A total too wide for its field cannot be updated by difference.
    full = any_total_too_wide();
    if (!full && !field_changed(f)) return proposed;
  }
  // The bell depends on the key, not on `full`, which a too wide total may have switched on during
  // ordinary editing.
  recalc(left, ed.old_text.data(), full, key != kRecalc, !is_full(key));
  if (proposed < 0 || proposed >= kLineFields) put_subtotals({});
  return proposed;
}

int dimension_line_entered(int field, Key) {
  if (field < 0 || field >= kLineFields) return field;
  redraw_field(list_field(field));
  LineResult r = line_result(line_texts(field / 3));
  put_subtotals(r.amounts);
  return field;
}

// Accepts an empty field or one letter of the list, upper-cased in place. Anything else, such as
// "DX", is cleared, and returning the current field keeps the cursor there.
int print_flag_check(int proposed, Key) {
  FieldRecord& f = list_field(editor().field);
  if (!f.value) return proposed;
  for (char* p = f.value; *p; ++p) *p = to_upper(*p);
  std::string_view accepted = editor().field + 1 == kGlaFlag ? "DISL" : "DIS";
  char c = f.value[0];
  if (c == 0 || (f.value[1] == 0 && accepted.find(c) != std::string_view::npos)) {
    redraw_field(f);
    return proposed;
  }
  put_text(f, "");
  redraw_field(f);
  bell();
  return editor().field;
}

// Proposal 0 lies within the lines, so the subtotals are not zeroed; the returned field has no use
// here.
void recalc_dimension_totals(bool feed) {
  EditorContext& ed = editor();
  int saved = ed.field;
  ed.field = 0;
  dimension_line_left(0, feed ? kRecalcAndFeed : kRecalc);
  ed.field = saved;
}

// Runs without feeding, so drawing the page does not change the unit description.
void recalc_dimension_list(int, char) { recalc_dimension_totals(false); }

}  // namespace rules
