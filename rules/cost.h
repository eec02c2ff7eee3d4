// The cost approach page (reproduction cost, depreciation by percent or
// amount or by age and life, land and amenities, the rounded indicated
// value) and the smaller page totals: income, budget and invoice.
#pragma once
#include <string>
#include <string_view>

#include "rules/dispatch.h"

namespace rules {

// Depreciation lines of H-1.
enum DepreciationLine : int { kPhysical = 0, kFunctional = 1, kEconomic = 2 };

// ---- leave rules ----
int cost_not_applicable(int proposed, Key key);    // H-1-1, H-1-2
int reproduction_cost(int proposed, Key key);      // H-1-1, H-1-2
int depreciation_refresh(int proposed, Key key);   // H-1-1 .. H-1-3
int enter_mode_check(int proposed, Key key);       // H-1-4
int percents_to_amounts(int proposed, Key key);    // H-1-6 .. H-1-8
int amounts_to_percents(int proposed, Key key);    // H-1-9 .. H-1-11
int total_depreciation(int proposed, Key key);     // H-1-6 .. H-1-11
int depreciated_value(int proposed, Key key);      // H-1-1 .. H-1-12
int total_indicated_value(int proposed, Key key);  // H-1-1 .. H-1-15
int land_to_value_ratio(int proposed, Key key);    // H-1-1 .. H-1-15
int age_life_depreciation(int proposed, Key key);  // F-1-45 .. F-1-48
int unit_square_feet(int proposed, Key key);       // E-1-5
int income_value(int proposed, Key key);           // M-1-3, M-1-4
int annual_charge(int proposed, Key key);          // G-1-1
int charge_per_foot(int proposed, Key key);        // G-1-1, E-1-5
int invoice_total(int proposed, Key key);          // P-1 amounts
int invoice_tax(int proposed, Key key);            // P-1-17, P-1-18
int invoice_balance(int proposed, Key key);        // P-1-16 .. P-1-20

// ---- page rule of H-1 ----
void land_to_value_line(int page, char section);

// ---- for the options and the dimension list ----
// Stores a living area in E-1-5 and runs its rules with the area itself, not
// with the (possibly shortened) text E-1-5 can hold.
void feed_unit_square_feet(double feet);
// Amounts from percents (or the mirror) from `line` down, by the stopping rule.
void percents_to_amounts_from(int line);
void amounts_to_percents_from(int line);
// The whole cost approach after the square feet or the cost changed:
// reproduction cost, depreciation, depreciated and indicated value.
void recalc_cost_approach();
void recalc_depreciation();    // the three lines by the mode, then the total
void recalc_indicated_value();  // depreciated value, then the rounded total
// Age/life depreciation as if field `number` of F-1 (45..48) had been left
// with `old_text` in it; `forced` skips the change test.
void age_life_for(int number, std::string_view old_text, bool forced);
// The text of the land-to-value line.
std::string land_to_value_text();

// The living area from its field again.
void reset_unit_feed();
}  // namespace rules
