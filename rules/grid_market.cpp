/*
 * Turns the adjustments typed for a comparable into net and gross totals, an indicated value and
 * percentages, and puts these on both grid pages and the summary. Rules receive the proposed next
 * field, do their work on the field records and the screen, and mostly hand the proposal back.
 * add_up reads the lines without storing; sum_adjustments_for then stores dollars and totals. The
 * section and field in the shared editor state tell which comparable is meant, so recalc_grid sets
 * them for a while and restores them. A living area adjustment has to be stored before the sums
 * are taken, because they read its field.
 */
#include "rules/grid_market.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "rules/context.h"
#include "rules/field_ops.h"
#include "rules/grid_layout.h"
#include "session/session.h"
#include "toolkit/colours.h"
#include "toolkit/numbers.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"

namespace rules {

using namespace grid;

namespace {

constexpr int kSummaryHeading = 1;
constexpr int kMessageRow = 24, kMessageCol = 43, kMessageWidth = 28,
              kMessageColour = colour::kBackground;
constexpr Key kTypeOn = 6;            // queued after a sign so that typing goes on behind it
// read_adjustment looks for a percent sign only in the leading run of these characters, so a '%'
// behind a blank or a word does not turn a dollar amount into a percentage.
constexpr std::string_view kAdjustmentChars = "1234567890+-/Kk.,%";
constexpr std::string_view kGlaLabel = "*** Gross Living Area (Sq.Ft.) [GLA Adj. $______/SF] ***";
// Must occur in kGlaLabel with the kFactorWidth placeholder characters right behind it:
// gla_label_text uses the position found without testing it.
constexpr std::string_view kFactorMark = "[GLA Adj. $";
constexpr int kFactorWidth = 6;
constexpr double kDefaultRounding = 100;
constexpr std::array<int, 3> kSummaryHeadingCols{14, 36, 58};

// Invariants: gla_label is null-terminated; summary_second is set only while
// the summary's second column is shown.
struct GridState {
  bool summary_second = false;
  std::array<char, kGlaLabel.size() + 1> gla_label{};
};
GridState state;

bool signed_display() { return sess::byte(sess::kSignedAdjust) != 0; }

std::string text_of(const FieldRecord& f) { return f.value ? std::string(f.value) : std::string(); }

// A number formatted for a field as an adjustment is: signed when the
// session asks for it.
std::string adjustment_text(double value, const FieldRecord& f) {
  std::array<char, 64> buf{};
  // Limited to 63 so that at least one byte of the zeroed buffer lies beyond the width, whatever
  // length the field has.
  int width = std::clamp<int>(f.length, 0, static_cast<int>(buf.size()) - 1);
  // The reader flags are shared with the number reader, so what an earlier read left there is
  // cleared before the sign is set.
  clear_reader_flags();
  reader_flags().sign = signed_display();
  format_number(value, buf.data(), width, f.format, f.type);
  return buf.data();
}

// Pads on the left after trimming. A text longer than the width comes back whole, not cut.
std::string right_justified(std::string t, int width) {
  t = trimmed(t);
  if (static_cast<int>(t.size()) < width) t.insert(0, static_cast<std::size_t>(width) - t.size(), ' ');
  return t;
}

void store_adjustment(FieldRecord& f, double value) { put_text(f, right_justified(adjustment_text(value, f), f.length)); }

// A text made only of a number (or the field's zero text).
bool plain_number(const FieldRecord& f, std::string_view text, double& value) {
  std::string t(text);
  value = read_number(t.c_str(), static_cast<int>(t.size()));
  // Copied before the clearing, which would otherwise lose the verdict on this text.
  ReaderFlags flags = reader_flags();
  clear_reader_flags();
  if (flags.numeric && !flags.invalid && t.find_first_of("0123456789") != std::string::npos) return true;
  const char* zero = sess::text(sess::kZeroTexts + sess::kZeroTextBytes * f.zero_text());
  // The zero text sits in a slot of fixed size; strnlen stops at the slot's end if no null comes
  // before it.
  std::string z(zero, strnlen(zero, sess::kZeroTextBytes));
  z = trimmed(z);
  // Without the test for an empty zero text, a blank field would match a blank slot and count as
  // the number 0.
  if (!z.empty() && equals_blind(trimmed(t), z)) {
    value = 0;
    return true;
  }
  return false;
}

// ---- one comparable's lines -----------------------------------------------------

struct Comparable {
  int grid = kNoGrid;
  int column = -1;  // 0..2 within its grid
  // table() and field() use grid and column unchecked, so a comparable made from a section letter
  // is tested with this first.
  explicit operator bool() const { return grid != kNoGrid && column >= 0; }
  FieldRecord* table(int page) const { return grid_table(grid, page); }
  FieldRecord& field(int page, int base) const { return table(page)[in_column(base, column, page)]; }
  FieldRecord& price_field() const { return field(kPage1, kSalesPrice); }
};

Comparable comparable(char section) { return {grid_of(section), comparable_of(section)}; }

struct Line {
  // Points into the live field table: writing through it changes the form, which is how the sums
  // store converted percentages.
  FieldRecord* field = nullptr;
  int page = 0, index = 0;
  Adjustment read;
  std::string text;  // the amount as formatted for its field
  double amount = 0;
};

// lines holds the page 1 lines followed by those of page 2, in the order of the two base lists;
// its size is fixed by their lengths.
struct Sums {
  std::array<Line, kPage1Lines.size() + kPage2Lines.size()> lines;
  double price = 0, line_limit = 0, net = 0, gross = 0;
  bool gross_flag = false, net_flag = false, line_flag = false;
};

// The option byte is a whole percentage: 10 with a price of 200,000 gives a limit of 20,000. A
// price of 0 makes the limit 0, so a nonzero amount then exceeds it.
double limit_of(int option, double price) { return sess::byte(option) / 100.0 * price; }

// Every line read and counted with the precision its field shows; nothing stored.
Sums add_up(const Comparable& c) {
  Sums s;
  s.price = field_number(c.price_field());
  s.line_limit = limit_of(sess::kLineLimit, s.price);
  std::size_t n = 0;
  auto count = [&](int page, int base) {
    Line& l = s.lines[n++];
    l.page = page;
    l.index = in_column(base, c.column, page);
    l.field = &c.table(page)[l.index];
    l.read = read_adjustment(l.field->value, s.price);
    // The amount is formatted for its field and read back from that text, so that the totals agree
    // with the figures displayed. Adding the unrounded amounts could give a total that differs
    // from the visible column.
    l.text = adjustment_text(l.read.amount, *l.field);
    l.amount = read_number(l.text.c_str(), static_cast<int>(l.text.size()));
    clear_reader_flags();
    s.net += l.amount;
    // Gross adds sizes and net adds signed amounts: +5,000 and -3,000 give a gross of 8,000 and a
    // net of 2,000.
    s.gross += std::fabs(l.amount);
    if (std::fabs(l.amount) > s.line_limit) s.line_flag = true;
  };
  for (int base : kPage1Lines) count(kPage1, base);
  for (int base : kPage2Lines) count(kPage2, base);
  // The comparison is strict, here as for the lines and the net: a sum exactly at the limit is not
  // flagged.
  s.gross_flag = s.gross > limit_of(sess::kGrossLimit, s.price);
  s.net_flag = std::fabs(s.net) > limit_of(sess::kNetLimit, s.price);
  return s;
}

// The totals of one comparable go to both pages of its grid, and for
// comparables 1-3 to the summary page as well.
template <typename Fn>
void each_total(const Comparable& c, int base, Fn&& fn) {
  int index = total(base, c.column);
  fn(c.table(kPage1)[index]);
  fn(c.table(kPage2)[index]);
  // The summary keeps one block of totals per comparable, kTotalsStride apart, and base -
  // kNetTotal is the place within the block. This relies on the total bases having the same order
  // as the summary fields.
  if (c.grid == kFirstGrid) fn(summary_field(kSummaryTotals + (base - kNetTotal) + kTotalsStride * c.column));
}

void store_totals(const Comparable& c, const Sums& s) {
  each_total(c, kNetTotal, [&](FieldRecord& f) { put_number(f, s.net); });
  each_total(c, kIndicated, [&](FieldRecord& f) { put_number(f, s.price + s.net); });
  // Without a price the percentages are stored as 0, which avoids a division by zero.
  double gross_percent = s.price == 0 ? 0 : s.gross / s.price * 100;
  double net_percent = s.price == 0 ? 0 : s.net / s.price * 100;
  each_total(c, kGrossPercent, [&](FieldRecord& f) { put_number(f, gross_percent); });
  each_total(c, kNetPercent, [&](FieldRecord& f) { put_number(f, net_percent); });
}

void draw_flagged(const FieldRecord& f, bool flag) {
  if (flag) draw_in_colour(f, colour::kWarning);
  else redraw_field(f);
}

// ---- GLA ------------------------------------------------------------------------------

FieldRecord& subject_field(int page, int index) { return grid_table(kFirstGrid, page)[index]; }

// Subject minus comparable, so a larger subject gives a positive adjustment: 2,000 against 1,850
// is +150, and at a factor of 40 that makes +6,000.
double living_area_difference(const Comparable& c) {
  return field_number(subject_field(kPage1, kSubjectLivingArea)) - field_number(c.field(kPage1, kLivingArea));
}

double rounding_unit() {
  // An empty or zero option falls back to kDefaultRounding, so round_to is not given a unit of 0.
  double unit = field_number(option_field(kAdjustmentRounding));
  return unit == 0 ? kDefaultRounding : unit;
}

void redraw_on_page1(const Comparable& c, const FieldRecord& f) {
  if (grid_shown(c.grid) && editor().page == kPage1) redraw_field(f);
}

// Leaves the adjustment as it is when the comparable's area is blank, when the area was not
// changed (unless recalculating) or when no factor is set. An amount typed by hand therefore
// survives in these cases.
void gla_adjustment_of(const Comparable& c, Key key) {
  FieldRecord& area = c.field(kPage1, kLivingArea);
  if (trimmed(text_of(area)).empty()) return;
  if (key != kRecalcKey && !field_changed(area)) return;
  double factor = field_number(option_field(kLivingAreaFactor));
  if (factor == 0) return;
  FieldRecord& adjustment = c.field(kPage1, kLivingAreaAdjustment);
  store_adjustment(adjustment, round_to(living_area_difference(c) * factor, rounding_unit()));
  // Drawn before the recalculation, which draws an over-limit line in the warning colour. Drawing
  // the field afterwards would paint over that warning.
  redraw_on_page1(c, adjustment);
  recalc_grid(c.grid);
}

bool is_description(const Comparable& c, int page, int index) {
  auto has = [&](const auto& list) {
    return std::any_of(list.begin(), list.end(), [&](int base) { return in_column(base, c.column, page) == index; });
  };
  return page == kPage1 ? has(kPage1Descriptions) : has(kPage2Descriptions);
}

void clear_message_area() {
  if (editor().draw) clear_window(kMessageColour, kMessageRow, kMessageCol, kMessageRow, kMessageCol + kMessageWidth - 1);
}

}  // namespace

// ---- reading one adjustment ---------------------------------------------------------------

Adjustment read_adjustment(const char* text, double price) {
  std::string t = text ? text : "";
  Adjustment a;
  double value = read_number(t.c_str(), static_cast<int>(t.size()));
  clear_reader_flags();
  std::size_t from = t.find_first_not_of(' ');
  std::string_view part;
  if (from != std::string::npos) {
    part = std::string_view(t).substr(from);
    // If the whole rest is made of adjustment characters, the search gives npos and substr keeps
    // it all.
    part = part.substr(0, part.find_first_not_of(kAdjustmentChars));
  }
  if (part.find('%') != std::string_view::npos) {
    a.as_percent = true;
    a.percent = value;
    // "5%" with a price of 200,000 gives 10,000. The other branch works the opposite way and
    // derives the percentage from the dollars, with 0 for a missing price.
    a.amount = value / 100 * price;
  } else {
    a.amount = value;
    a.percent = price == 0 ? 0 : a.amount / price * 100;
  }
  return a;
}

// ---- the sums -------------------------------------------------------------------------------

int sum_adjustments_for(char section, bool draw, int proposed, Key key) {
  auto& ed = editor();
  const Comparable c = comparable(section);
  if (!c) return proposed;
  const bool recalc = key == kRecalcKey;
  // The field just left, on the page on screen (none while recalculating).
  const int left_page = ed.page;
  FieldRecord* shown = left_page == kPage1 || left_page == kPage2 ? c.table(left_page) : nullptr;
  // The field left counts only if it lies in this comparable's column: slot_holding has to give
  // column + 2, so column 0 goes with slot 2. Otherwise left is -1 and matches no line below.
  const int left = shown && ed.field >= 0 && slot_holding(left_page, ed.field) == c.column + 2 ? ed.field : -1;
  const bool left_price = left >= 0 && left_page == kPage1 && left == in_column(kSalesPrice, c.column, kPage1);
  const bool left_line = left >= 0 && (shown[left].kind() == kAdjust ||
                                       (left_page == kPage1 && left == in_column(kLivingAreaAdjustment, c.column, kPage1)));
  // Past this test, left is a valid index and shown is not null unless this is a recalculation, so
  // the use of shown[left] below depends on it.
  if (!recalc && !left_price && !left_line) return proposed;

  Sums s = add_up(c);
  // Nothing is stored for an unchanged field, but an amount over the limit is still coloured and
  // the bell rung. The sums come first because this needs the price and the line limit.
  if (!recalc && !field_changed(shown[left])) {
    if (draw && !left_price && std::fabs(read_adjustment(shown[left].value, s.price).amount) > s.line_limit) {
      draw_in_colour(shown[left], colour::kWarning);
      bell();
    }
    return proposed;
  }

  bool ring = false;
  for (const Line& l : s.lines) {
    FieldRecord& f = *l.field;
    const bool on_screen = draw && l.page == ed.page;
    const bool is_left = l.page == left_page && l.index == left;
    if (l.read.as_percent) {
      // The percentage is replaced by its dollars, so "5%" at 200,000 becomes a fixed 10,000 that
      // no longer follows the price. add_up has finished by now and has already counted these same
      // dollars.
      put_text(f, right_justified(l.text, f.length));
      if (on_screen) redraw_field(f);
    }
    if (std::fabs(l.amount) > s.line_limit) {
      if (is_left) ring = true;
      // Leaving one line colours just that line. A new price moves the limit for the whole column,
      // so then, as in a recalculation, the other lines on screen are tested too.
      if (on_screen && (is_left || left_price || recalc)) draw_in_colour(f, colour::kWarning);
    } else if (on_screen && l.page == kPage1 && left_price) {
      // A higher price can lift the limit above an amount that was drawn as a warning, so the line
      // is redrawn normally. Only page 1 matters, since that is where the price is left.
      redraw_field(f);
    }
  }
  // Stored even when drawing is off, so a grid that is not on screen still gets new totals.
  store_totals(c, s);
  if (ring && draw) bell();
  if (draw && (ed.page == kPage1 || ed.page == kPage2)) {
    FieldRecord* t = c.table(ed.page);
    redraw_field(t[total(kNetTotal, c.column)]);
    redraw_field(t[total(kIndicated, c.column)]);
    draw_flagged(t[total(kGrossPercent, c.column)], s.gross_flag);
    draw_flagged(t[total(kNetPercent, c.column)], s.net_flag);
  }
  return proposed;
}

int sum_adjustments(int proposed, Key key) {
  char section = editor().section;
  return sum_adjustments_for(section, grid_shown(grid_of(section)), proposed, key);
}

AdjustmentFlags adjustment_flags(int grid, int column) {
  // Works from what the fields hold at this moment, so the answer does not depend on totals stored
  // earlier. An invalid grid or column gives three false flags.
  Comparable c{grid, column};
  if (!c) return {};
  Sums s = add_up(c);
  return {s.line_flag, s.gross_flag, s.net_flag};
}

void recalc_grid(int grid) {
  auto& ed = editor();
  const char section = ed.section;
  const int field = ed.field;
  const bool draw = grid_shown(grid);
  for (int column = 0; column < 3; ++column) {
    char letter = comparable_letter(grid, column);
    ed.section = letter;
    // With field -1 no line counts as the one left, so a recalculation colours lines but rings no
    // bell. Section and field are restored after the loop because callers go on working with them.
    ed.field = -1;
    sum_adjustments_for(letter, draw, -1, kRecalcKey);
  }
  ed.section = section;
  ed.field = field;
}

void recalc_all_grids() {
  recalc_grid(kFirstGrid);
  recalc_grid(kSecondGrid);
}

void recalc_comparables(int, char section) {
  int g = grid_of(section);
  if (g != kNoGrid) recalc_grid(g);
}

// ---- price per living area ------------------------------------------------------------

namespace {
void store_price_per_area(FieldRecord& result, const FieldRecord& price, const FieldRecord& area) {
  // A blank or zero area gives a price per area of 0 instead of a division by zero.
  double a = field_number(area);
  put_number(result, a == 0 ? 0 : field_number(price) / a);
}
}  // namespace

int price_per_area(int proposed, Key) {
  auto& ed = editor();
  const Comparable c = comparable(ed.section);
  if (!c) return proposed;
  FieldRecord& result = c.field(kPage1, kPricePerArea);
  store_price_per_area(result, c.price_field(), c.field(kPage1, kLivingArea));
  // The result is stored on every call for a comparable, but drawn only if the field just left was
  // changed.
  if (ed.field >= 0 && field_changed(c.table(kPage1)[ed.field])) redraw_on_page1(c, result);
  return proposed;
}

void subject_price_per_area() {
  store_price_per_area(subject_field(kPage1, kSubjectPricePerArea), subject_field(kPage1, kSubjectPrice),
                       subject_field(kPage1, kSubjectLivingArea));
}

int subject_price(int proposed, Key) {
  auto& ed = editor();
  FieldRecord& price = subject_field(kPage1, kSubjectPrice);
  if (ed.section == 'A' && ed.fields && ed.field >= 0) {
    FieldRecord& sale = ed.fields[ed.field];
    // In section A the field left is the source and goes to the subject's price. Elsewhere that
    // price is itself the source, and the copies below are refreshed from it in both cases.
    if (field_changed(sale)) put_value(price, text_of(sale));
  }
  // Stored as the number it holds: the price's text is wider than the fields
  // it goes to, and cutting it would cut off digits.
  const std::string text = text_of(price);
  put_value(subject_field(kPage1, kPriceTotal), text);
  put_value(subject_field(kPage2, kPriceTotal), text);
  put_value(summary_field(kSummaryPrice), text);
  subject_price_per_area();
  if (ed.section == 'I' && ed.page == kPage1) {
    redraw_field(subject_field(kPage1, kSubjectPricePerArea));
    redraw_field(subject_field(kPage1, kPriceTotal));
  }
  return proposed;
}

int skip_subject_price(int proposed, Key key) {
  constexpr int kDataSource = 4;  // I-1-5
  return key == key::Enter ? kDataSource : proposed;
}

// ---- GLA adjustment ----------------------------------------------------------------

int gla_adjustment(int proposed, Key key) {
  const Comparable c = comparable(editor().section);
  if (c) gla_adjustment_of(c, key);
  return proposed;
}

void recalc_gla_adjustments() {
  // kRecalcKey lifts the test for a change, but a comparable with a blank area is still passed
  // over, and with a zero factor nothing is stored.
  for (int g : {kFirstGrid, kSecondGrid})
    for (int column = 0; column < 3; ++column) gla_adjustment_of(Comparable{g, column}, kRecalcKey);
}

int gla_adjustment_entry(int field, Key) {
  const Comparable c = comparable(editor().section);
  if (!c) return field;
  // One more than the area field, for the sign that the format forces. The words behind the number
  // take 19 columns, so a number of up to 9 columns fits the 28 that clear_message_area wipes.
  int width = c.field(kPage1, kLivingArea).length + 1;
  char text[64];
  std::snprintf(text, sizeof text, "%+*.0f Sq. Ft. Difference", width, living_area_difference(c));
  show_at(kMessageRow, kMessageCol, text, colour::kWarning);
  return field;
}

int gla_adjustment_field(int proposed, Key key) {
  const Comparable c = comparable(editor().section);
  if (!c) return proposed;
  FieldRecord& f = c.field(kPage1, kLivingAreaAdjustment);
  const std::string text = trimmed(text_of(f));
  double value = 0;
  bool changed = false;
  // "x40" means the area difference times 40: at a difference of 150 it stores 6,000, rounded to
  // the unit. The test for empty text matters because strchr would find the terminating null of
  // the list. The totals are left to sum_adjustments, which takes this field as a line.
  if (!text.empty() && std::strchr("xX*", text[0]) && plain_number(f, text.substr(1), value) && value != 0) {
    store_adjustment(f, round_to(living_area_difference(c) * value, rounding_unit()));
    changed = true;
  } else if (key == key::Enter && plain_number(f, text, value)) {
    store_adjustment(f, value);
    changed = true;
  }
  if (changed) redraw_on_page1(c, f);
  clear_message_area();
  return proposed;
}

int gla_label(int field, Key) {
  auto& ed = editor();
  if (!ed.fields || field < 0) return field;
  FieldRecord& f = ed.fields[field];
  if (!f.label) return field;
  gla_label_text();
  // The label points at the one buffer in state, whose address stays the same. A later
  // gla_label_text call therefore changes the text of a label set here without setting it again.
  f.label = state.gla_label.data();
  return field;
}

const char* gla_label_text() {
  std::string label(kGlaLabel);
  const FieldRecord& factor = option_field(kLivingAreaFactor);
  std::string shown = field_number(factor) == 0 ? std::string("  0.00") : text_of(factor);
  // Exactly six characters replace the six of the placeholder, "40.00" becoming " 40.00". The
  // label so keeps its length and fills gla_label precisely, null included.
  shown = right_justified(shown, kFactorWidth).substr(0, kFactorWidth);
  shown.resize(kFactorWidth, ' ');
  label.replace(label.find(kFactorMark) + kFactorMark.size(), kFactorWidth, shown);
  std::memcpy(state.gla_label.data(), label.c_str(), label.size() + 1);
  return state.gla_label.data();
}

// ---- "Superior" / "Inferior" ----------------------------------------------------------------

int superior_inferior(int proposed, Key key) {
  auto& ed = editor();
  const Comparable c = comparable(ed.section);
  // Acts only on a step to the field directly behind the description, which is where the sign
  // goes. Tab and Shift-Tab pass without one.
  if (!c || ed.field < 0 || proposed != ed.field + 1 || key == key::Tab || key == key::ShiftTab) return proposed;
  if (!is_description(c, ed.page, ed.field)) return proposed;
  FieldRecord* t = c.table(ed.page);
  FieldRecord& adjustment = t[ed.field + 1];
  // A value already entered is left alone.
  if (!trimmed(text_of(adjustment)).empty()) return proposed;
  const std::string description = trimmed(text_of(t[ed.field]));
  // A superior comparable has its price adjusted downwards and an inferior one upwards, hence
  // minus and plus. Another description gets no sign.
  const char* sign = equals_blind(description, "Superior") ? "-" : equals_blind(description, "Inferior") ? "+" : nullptr;
  if (!sign) return proposed;
  put_text(adjustment, sign);
  if (grid_shown(c.grid)) redraw_field(adjustment);
  push_key(kTypeOn);
  return proposed;
}

// ---- copies into other pages ------------------------------------------------------------

void copy_subject_column(int page, char section) {
  if (grid_of(section) != kSecondGrid || (page != kPage1 && page != kPage2)) return;
  FieldRecord* from = grid_table(kFirstGrid, page);
  FieldRecord* to = grid_table(kSecondGrid, page);
  const int rows = page == kPage1 ? kSubjectRowsPage1 : kSubjectRowsPage2;
  auto copy = [&](int i) {
    put_text(to[i], text_of(from[i]));
    redraw_field(to[i]);
  };
  for (int i = 0; i < rows; ++i)
    if (!(page == kPage1 && i == kSubjectHidden)) copy(i);
  // The price total lies apart from the subject rows, so the loop above does not reach it.
  copy(kPriceTotal);
}

void comparables_summary(int, char) {
  const int g = state.summary_second ? kSecondGrid : kFirstGrid;
  static constexpr std::array<const char*, 6> kHeadings{"Comparable #1", "Comparable #2", "Comparable #3",
                                                        "Comparable #4", "Comparable #5", "Comparable #6"};
  for (std::size_t i = 0; i < kSummaryHeadingCols.size(); ++i)
    show_at(3, kSummaryHeadingCols[i], kHeadings[i + (g == kSecondGrid ? 3 : 0)], kSummaryHeading);
  FieldRecord* totals = grid_table(g, kPage1);
  put_text(summary_field(kSummaryPrice), text_of(subject_field(kPage1, kPriceTotal)));
  constexpr int kTotalCount = 12;
  // Three comparables with four totals each, copied in one run. This works only while the totals
  // follow one another in the same order in the grid and in the summary.
  for (int i = 0; i < kTotalCount; ++i) put_text(summary_field(kSummaryTotals + i), text_of(totals[kNetTotal + i]));
  for (int i = kSummaryPrice; i < kSummaryTotals + kTotalCount; ++i) redraw_field(summary_field(i));
}

bool summary_shows_second_grid() { return state.summary_second; }
void set_summary_second_grid(bool second) { state.summary_second = second; }

// Also empties the label buffer: a field label that gla_label pointed at it shows an empty text
// until gla_label_text fills it again.
void reset_grid_market() { state = GridState{}; }
}  // namespace rules
