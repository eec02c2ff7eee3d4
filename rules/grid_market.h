// The market data grid's arithmetic: adjustments typed as dollars or as a
// percent of the sales price, net and gross totals against the guideline
// limits, indicated values, price per living area, the GLA adjustment, and the
// copies of the subject column and of the totals into other pages.
#pragma once
#include "rules/dispatch.h"

namespace rules {

// ---- leave rules ----
int sum_adjustments(int proposed, Key key);       // every field of a comparable's column
int price_per_area(int proposed, Key key);        // a comparable's sales price and GLA
int subject_price(int proposed, Key key);         // A-1-15 and I-1-3
int gla_adjustment(int proposed, Key key);        // a comparable's GLA
int gla_adjustment_field(int proposed, Key key);  // the GLA adjustment field, on leaving it
int superior_inferior(int proposed, Key key);     // description fields of the adjustment pairs
int skip_subject_price(int proposed, Key key);    // I-1-2

// ---- entry rules ----
int gla_adjustment_entry(int field, Key key);  // the GLA adjustment field, on entering it
int gla_label(int field, Key key);             // the GLA row's help line

// ---- page rules ----
void recalc_comparables(int page, char section);
void copy_subject_column(int page, char section);
void comparables_summary(int page, char section);

// ---- for other rules and the page editor ----
struct Adjustment {
  double amount = 0;
  double percent = 0;
  bool as_percent = false;
};
Adjustment read_adjustment(const char* text, double price);

// The sums of one comparable (section J, K, L, R, S or T): `draw` lets it draw
// on the grid page on screen; key kRecalcKey recalculates without a change test.
int sum_adjustments_for(char section, bool draw, int proposed, Key key);
// The three comparables of a grid (kFirstGrid, kSecondGrid), or both grids.
void recalc_grid(int grid);
void recalc_all_grids();
// GLA adjustments of all six comparables, after the factor, the rounding unit
// or the subject's GLA changed.
void recalc_gla_adjustments();
// I-1-4 from the subject's sales price and GLA.
void subject_price_per_area();

// What the guideline note needs: the limits a comparable exceeds (nothing stored).
struct AdjustmentFlags {
  bool line = false, gross = false, net = false;
};
AdjustmentFlags adjustment_flags(int grid, int comparable);

// Which grid the summary page shows (the options key on M toggles it).
bool summary_shows_second_grid();
void set_summary_second_grid(bool second);

// The help line of the GLA row with the factor filled in.
const char* gla_label_text();
// The summary on its first column, no label kept.
void reset_grid_market();
}  // namespace rules
