/*
 * Keeps the cost approach of H-1 in step with the fields it rests on, and works out the small
 * products and sums of M-1, G-1 and P-1. A leave rule gets the proposed next field and the key,
 * returns the field to go to, and normally calculates on a change or on kRecalc. Results are
 * passed on through the form fields themselves, so order matters: reproduction cost, depreciation
 * lines, their total, depreciated value, indicated value. Besides the fields, the rules share the
 * editor context and the living area held during a dimension list feed.
 */
#include "rules/cost.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "rules/context.h"
#include "rules/field_ops.h"
#include "rules/grid_market.h"
#include "rules/site_links.h"
#include "session/session.h"
#include "toolkit/colours.h"
#include "toolkit/keys.h"
#include "toolkit/numbers.h"

namespace rules {

namespace {

// Kept in H-1-3 as a marker and compared whole, leading blanks included, so other padding would no
// longer match.
constexpr std::string_view kNotApplicable = "       N/A";
constexpr std::string_view kUnitTitle = "**** SUBJECT UNIT ****";
constexpr std::string_view kCostTitle = "**** COST APPROACH ****";
// The clearing blank is 28 wide against 16 characters of hint text; a hint longer than that would
// leave its tail on screen.
constexpr int kHintRow = 24, kHintCol = 32, kHintColour = colour::kMessage,
              kHintClearColour = colour::kBackground, kHintWidth = 28;
constexpr int kRatioRow = 23, kRatioCol = 26, kRatioColour = colour::kMessage;
// Field numbers of H-1 as the codes show them.
constexpr int kSquareFeet = 1, kCostPerFoot = 2, kReproduction = 3, kAmountsMark = 4,
              kPercentsMark = 5,
              kFirstPercent = 6, kFirstAmount = 9, kTotalDepreciation = 12, kDepreciated = 13, kLand = 14,
              kAmenities = 15, kIndicated = 18;
// F-1's age and life fields.
constexpr int kAgeFrom = 45, kAgeTo = 46, kLifeFrom = 47, kLifeTo = 48;

FieldRecord& cost(int number) { return field_of('H', 1, number); }
double cost_number(int number) { return field_number(cost(number)); }
void put_cost(int number, double v) { put_calculated(cost(number), v, 'H'); }
FieldRecord& option(int number) { return field_of('W', 1, number); }
// An empty option is not a no: the answer must begin with n or N.
bool option_no(int number) {
  const FieldRecord& f = option(number);
  return f.value && (f.value[0] == 'n' || f.value[0] == 'N');
}
// Any first character but a blank counts as a mark, not just the X that enter_mode_check writes.
bool marked(const FieldRecord& f) { return f.value && f.value[0] && f.value[0] != ' '; }
bool percents_mode() { return marked(cost(kPercentsMark)); }

// The editor counts fields from 0 and the codes from 1, hence the 1 added here and taken off
// wherever a field number becomes a cursor target.
int current_number() { return editor().field + 1; }
bool current_changed() { return editor().fields && field_changed(editor().fields[editor().field]); }
// Each calculation runs when the field left changed, or when asked to recalculate.
bool wanted(Key key) { return key == kRecalc || current_changed(); }
// Tab and Shift-Tab don't count as moving forward, even when the proposed field lies further on.
bool forward(int proposed, Key key) {
  return proposed > editor().field && key != key::Tab && key != key::ShiftTab;
}

// With option 7 on yes, functional depreciation applies to what physical depreciation leaves. At
// 200,000 reproduction cost and 10% physical (20,000), 5% functional is taken on 180,000 and gives
// 9,000 instead of 10,000. The physical amount must therefore be up to date first.
double base(int line) {
  double reproduction = cost_number(kReproduction);
  if (line == kFunctional && is_yes(option(7))) return reproduction - cost_number(kFirstAmount + kPhysical);
  return reproduction;
}

// After a line the next one follows, unless the option is n or the functional line is done.
bool stop_after(int line) { return option_no(7) || line >= kFunctional; }

// The living area fed by the dimension list while its rules run: E-1-5 holds
// only 4 characters ("10K"), the total itself goes on to the cost approach
// and the grids.
struct UnitFeed {
  bool active = false;
  double feet = 0;
};
UnitFeed g_unit_feed;  // active only while the dimension list's rules run

// A living area too wide for E-1-5 is held there in thousands ("10K"); when
// the dimension list's total is that area, the total gives it whole.
double unit_feet() {
  // During a feed the exact area wins over the shortened text in E-1-5.
  if (g_unit_feed.active) return g_unit_feed.feet;
  const FieldRecord& unit = field_of('E', 1, 5);
  const double feet = field_number(unit);
  const std::string text = trimmed_text(value_of(unit));
  if (text.empty() || to_upper(text.back()) != 'K') return feet;
  const double total = field_number(field_of('N', 1, 123));
  // The 1000 is the step of the K form. With 10K standing for 10,000, a list total of 10,450 is
  // 450 away and is used whole, while 12,300 belongs to another area and is ignored.
  return std::abs(total - feet) < 1000 ? total : feet;
}

void one_amount(int line) { put_cost(kFirstAmount + line, cost_number(kFirstPercent + line) / 100 * base(line)); }
// The reverse of one_amount; a base of 0 gives 0 percent instead of a division by zero.
void one_percent(int line) {
  double b = base(line);
  put_cost(kFirstPercent + line, b == 0 ? 0 : cost_number(kFirstAmount + line) / b * 100);
}

double number_in(std::string_view text) {
  std::string t(text);
  double v = read_number(t.c_str(), static_cast<int>(t.size()));
  // Reading a loose text must not leave reader flags behind for whoever reads a number next.
  clear_reader_flags();
  return v;
}

// Remaining life for an effective age: negative ages and results count as 0.
std::string remaining_life(const FieldRecord& target, double age) {
  // The economic life comes from the session: at 60 years an effective age of 15 leaves 45, and an
  // age of 70 leaves 0.
  double life = sess::byte(sess::kEconomicLife);
  double v = life - std::max(age, 0.0);
  return number_text(target, std::max(v, 0.0), 0);
}

// Takes age from, age to, life from and life to, in that order. Ages 10 and 20 average 15, lives
// 40 and 50 average 45, so the percent is 15 / 60 = 25. All zero gives 0.
double physical_percent(const std::array<double, 4>& f) {
  double effective = (f[0] + f[1]) / 2, remaining = (f[2] + f[3]) / 2;
  return effective + remaining == 0 ? 0 : effective / (effective + remaining) * 100;
}

}  // namespace

// ---- the depreciation lines ----------------------------------------------------------

void percents_to_amounts_from(int line) {
  // Starting at the physical line, the functional one follows because its base may have moved; the
  // economic line is reached only when it is the starting line.
  for (int k = line; k <= kEconomic; ++k) {
    one_amount(k);
    if (stop_after(k)) break;
  }
}

void amounts_to_percents_from(int line) {
  for (int k = line; k <= kEconomic; ++k) {
    one_percent(k);
    if (stop_after(k)) break;
  }
}

namespace {
// The total is stored negative, which is why store_depreciated_value adds it to the reproduction
// cost: 200,000 and -29,000 give 171,000.
void store_total_depreciation() {
  put_cost(kTotalDepreciation,
           -(cost_number(kFirstAmount) + cost_number(kFirstAmount + 1) + cost_number(kFirstAmount + 2)));
}
void store_depreciated_value() {
  put_cost(kDepreciated, cost_number(kReproduction) + cost_number(kTotalDepreciation));
}
// A rounding option of 0 means whole dollars.
void store_indicated_value() {
  double unit = field_number(option(2));
  if (unit == 0) unit = 1;
  put_cost(kIndicated, round_to(cost_number(kDepreciated) + cost_number(kLand) + cost_number(kAmenities), unit));
}
}  // namespace

void recalc_depreciation() {
  // Takes all three lines whatever option 7 says, physical first because the functional base may
  // need its amount. The mark in H-1-5 decides which side is the source and which is overwritten.
  for (int k = kPhysical; k <= kEconomic; ++k) percents_mode() ? one_amount(k) : one_percent(k);
  store_total_depreciation();
}

void recalc_indicated_value() {
  store_depreciated_value();
  store_indicated_value();
}

void recalc_cost_approach() {
  // A cost marked not applicable stays so; multiplying here would overwrite the marker.
  if (value_of(cost(kReproduction)) != kNotApplicable)
    put_cost(kReproduction, cost_number(kSquareFeet) * cost_number(kCostPerFoot));
  recalc_depreciation();
  recalc_indicated_value();
}

std::string land_to_value_text() {
  double total = cost_number(kIndicated);
  // Land of 50,000 in an indicated value of 200,000 shows 25.00%; an indicated value of 0 shows
  // 0.00%.
  double ratio = total == 0 ? 0 : cost_number(kLand) / total * 100;
  if (ratio == 0) ratio = 0;  // no "-0.00" for a negative total
  std::array<char, 64> buf{};
  std::snprintf(buf.data(), buf.size(), " Land to Value Ratio: %5.2lf%% ", ratio);
  return buf.data();
}

// ---- H-1 rules ---------------------------------------------------------------------

int cost_not_applicable(int proposed, Key key) {
  // The hint appears as the cursor is about to enter H-1-2 and is blanked on leaving it.
  if (proposed == kCostPerFoot - 1) show_at(kHintRow, kHintCol, "N=Not Applicable", kHintColour);
  if (current_number() != kCostPerFoot) return proposed;
  int result = proposed;
  if (forward(proposed, key)) {
    FieldRecord& per_foot = cost(kCostPerFoot);
    FieldRecord& reproduction = cost(kReproduction);
    std::string typed = trimmed_text(value_of(per_foot));
    bool is_na = value_of(reproduction) == kNotApplicable;
    // Only a typed 0 keeps the cost not applicable: passing the empty field
    // must not skip the depreciation lines when the zero text reads N/A.
    if (typed == "N" || typed == "n" || (is_na && !typed.empty() && field_number(per_foot) == 0)) {
      put_text(per_foot, "");
      redraw_field(per_foot);
      put_text(reproduction, kNotApplicable);
      redraw_field(reproduction);
      // Goes straight to the land value, H-1-14, past the depreciation fields.
      result = kLand - 1;
    } else if (is_na && field_number(per_foot) != 0) {
      // Removing the marker lets reproduction_cost and recalc_cost_approach calculate again now
      // that there is a cost per foot.
      put_text(reproduction, "");
    }
  }
  show_at(kHintRow, kHintCol, std::string(kHintWidth, ' '), kHintClearColour);
  return result;
}

int reproduction_cost(int proposed, Key key) {
  if (!wanted(key)) return proposed;
  if (value_of(cost(kReproduction)) == kNotApplicable) return proposed;
  put_cost(kReproduction, cost_number(kSquareFeet) * cost_number(kCostPerFoot));
  return proposed;
}

int depreciation_refresh(int proposed, Key key) {
  if (!wanted(key)) return proposed;
  recalc_depreciation();
  return proposed;
}

int enter_mode_check(int proposed, Key) {
  FieldRecord& amounts = cost(kAmountsMark);
  FieldRecord& percents = cost(kPercentsMark);
  // Both marked or neither marked is settled in favour of amounts, so exactly one mark stands
  // afterwards.
  if (marked(amounts) == marked(percents)) {
    put_text(amounts, "X");
    put_text(percents, "");
    redraw_field(amounts);
    redraw_field(percents);
  }
  return proposed;
}

int percents_to_amounts(int proposed, Key key) {
  if (!wanted(key)) return proposed;
  percents_to_amounts_from(current_number() - kFirstPercent);
  return proposed;
}

int amounts_to_percents(int proposed, Key key) {
  if (!wanted(key)) return proposed;
  amounts_to_percents_from(current_number() - kFirstAmount);
  return proposed;
}

int total_depreciation(int proposed, Key key) {
  if (!wanted(key)) return proposed;
  store_total_depreciation();
  return proposed;
}

int depreciated_value(int proposed, Key key) {
  if (!wanted(key)) return proposed;
  store_depreciated_value();
  return proposed;
}

int total_indicated_value(int proposed, Key key) {
  if (!wanted(key)) return proposed;
  store_indicated_value();
  return proposed;
}

int land_to_value_ratio(int proposed, Key) {
  // Shown on each leave, changed or not, since the figures behind it may have been altered by
  // other rules.
  show_at(kRatioRow, kRatioCol, land_to_value_text(), kRatioColour);
  return proposed;
}

void land_to_value_line(int, char) { show_at(kRatioRow, kRatioCol, land_to_value_text(), kRatioColour); }

// ---- age and life -------------------------------------------------------------------

void age_life_for(int number, std::string_view old_text, bool forced) {
  if (number < kAgeFrom || number > kLifeTo) return;
  FieldRecord& left = field_of('F', 1, number);
  if (!forced && value_of(left) == old_text) return;
  if (!forced && (number == kAgeFrom || number == kAgeTo)) {
    // The ends cross over: the lower age gives the longer life. With an economic life of 60, ages
    // 10 to 15 offer 50 for F-1-48 and 45 for F-1-47.
    int target_number = number == kAgeFrom ? kLifeTo : kLifeFrom;
    FieldRecord& target = field_of('F', 1, target_number);
    std::array<char, 16> code{};
    std::snprintf(code.data(), code.size(), "F-1-%d", target_number);
    // The life that the old age would have given goes along as the comparison text, by the same
    // formula as the new one.
    offer_text(target, remaining_life(target, field_number(left)), remaining_life(target, number_in(old_text)),
               code.data(), kUnitTitle);
  }
  if (!is_yes(option(3))) return;
  std::array<double, 4> now{}, before{};
  // Read after the offer above, so a remaining life just replaced there already counts in the
  // percent.
  for (int i = 0; i < 4; ++i) now[static_cast<std::size_t>(i)] = field_number(field_of('F', 1, kAgeFrom + i));
  before = now;
  before[static_cast<std::size_t>(number - kAgeFrom)] = number_in(old_text);
  FieldRecord& physical = cost(kFirstPercent);
  // An empty H-1-6 is compared with an empty text, not with a calculated percent that was never
  // there.
  std::string comparison = trimmed_text(value_of(physical)).empty()
                               ? std::string()
                               : number_text(physical, physical_percent(before), physical.decimals());
  if (!offer_text(physical, number_text(physical, physical_percent(now), physical.decimals()), comparison, "H-1-6",
                  kCostTitle))
    return;
  // Amounts must follow the new percent before the recalculation: in amounts mode that one derives
  // percents from amounts, and would otherwise turn the new percent back into the old.
  for (int k = kPhysical; k <= kEconomic; ++k) one_amount(k);
  recalc_depreciation();
  recalc_indicated_value();
}

int age_life_depreciation(int proposed, Key key) {
  age_life_for(current_number(), editor().old_text.data(), key == kRecalc);
  return proposed;
}

// ---- unit square feet -----------------------------------------------------------------

void feed_unit_square_feet(double feet) {
  // Set before the rules of E-1-5 run and dropped right after, so that later readings of the area
  // go by the field again.
  g_unit_feed = {true, feet};
  FieldRecord& f = field_of('E', 1, 5);
  std::string old = value_of(f);
  put_number(f, feet);
  run_rules_of("E-1-5", old, key::Enter);
  g_unit_feed = {};
}

int unit_square_feet(int proposed, Key key) {
  if (!wanted(key)) return proposed;
  double feet = unit_feet();
  // The area must be in H-1-1 first, as the cost approach multiplies it from there.
  put_calculated(cost(kSquareFeet), feet, 'H');
  recalc_cost_approach();
  FieldRecord& first = field_of('I', 1, 16);
  std::string before = value_of(first);
  put_number(first, feet);
  put_number(field_of('R', 1, 16), feet);
  subject_price_per_area();
  // Adjustments are redone only when the text in I-1-16 really differs and option 4 is not 0.
  if (value_of(first) != before && field_number(option(4)) != 0) recalc_gla_adjustments();
  return proposed;
}

// ---- income, budget, invoice ----------------------------------------------------------------

int income_value(int proposed, Key key) {
  if (!wanted(key)) return proposed;
  put_calculated(field_of('M', 1, 5), field_number(field_of('M', 1, 3)) * field_number(field_of('M', 1, 4)), 'M');
  return proposed;
}

int annual_charge(int proposed, Key key) {
  if (!wanted(key)) return proposed;
  put_calculated(field_of('G', 1, 2), field_number(field_of('G', 1, 1)) * 12, 'G');
  return proposed;
}

int charge_per_foot(int proposed, Key key) {
  if (!wanted(key)) return proposed;
  // Uses the whole area even where E-1-5 shows thousands; an annual charge of 3,000 over 1,200
  // feet gives 2.50, and no area gives 0.
  double feet = unit_feet();
  put_calculated(field_of('G', 1, 3), feet == 0 ? 0 : field_number(field_of('G', 1, 2)) / feet, 'G');
  return proposed;
}

namespace {
double invoice(int number) { return field_number(field_of('P', 1, number)); }
void put_invoice(int number, double v) { put_calculated(field_of('P', 1, number), v, 'P'); }
}  // namespace

int invoice_tax(int proposed, Key key) {
  if (!wanted(key)) return proposed;
  put_invoice(19, invoice(18) / 100 * invoice(17));
  return proposed;
}

int invoice_balance(int proposed, Key key) {
  if (!wanted(key)) return proposed;
  put_invoice(21, invoice(17) + invoice(19) - invoice(20));
  return proposed;
}

int invoice_total(int proposed, Key key) {
  if (!wanted(key)) return proposed;
  put_invoice(17, invoice(8) + invoice(10) + invoice(12) + invoice(14) + invoice(16));
  // Tax comes before balance, which adds it. Items of 500 at 8% give 40 tax, and with 100 in
  // P-1-20 the balance is 440. kRecalc makes both run without testing for a change again.
  invoice_tax(proposed, kRecalc);
  return invoice_balance(proposed, kRecalc);
}


// Drops any fed area, so that unit_feet goes back to reading E-1-5.
void reset_unit_feed() { g_unit_feed = UnitFeed{}; }
}  // namespace rules
