// Where things are on the two market data grids: which grid and column a
// section letter names, the columns' field ranges, and the fields of one
// comparable. Indices count from 0 (field code number - 1).
#pragma once
#include <array>

#include "form/fields.h"
#include "toolkit/keys.h"

namespace rules::grid {

// Keys other rules pass that are not keyboard keys.
constexpr Key kRecalcKey = static_cast<Key>(-3);        // recalculate without a change test
constexpr Key kPreviousPageKey = static_cast<Key>(-1);  // the editor's previous-page result

constexpr int kFirstGrid = 0, kSecondGrid = 1, kNoGrid = -1;
constexpr int kPage1 = 0, kPage2 = 1;
constexpr int kSubjectSlot = 1;

// Distance between two comparables' columns on page 1 and page 2.
constexpr std::array<int, 2> kColumnStride{31, 32};

// Comparable 1's fields (add the stride for comparables 2 and 3).
constexpr int kSalesPrice = 22, kPricePerArea = 23, kLivingArea = 43, kLivingAreaAdjustment = 45;
constexpr std::array<int, 11> kPage1Lines{26, 28, 30, 32, 34, 36, 38, 42, 45, 47, 49};
constexpr std::array<int, 16> kPage2Lines{17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 47};
// Description fields of the description/adjustment pairs.
constexpr std::array<int, 9> kPage1Descriptions{25, 27, 29, 31, 33, 35, 37, 46, 48};
constexpr std::array<int, 16> kPage2Descriptions{16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46};

// Subject column and totals rows (the same indices on both pages).
constexpr int kSubjectPrice = 2, kSubjectPricePerArea = 3, kSubjectLivingArea = 15, kSubjectHidden = 16;
constexpr int kSubjectRowsPage1 = 19, kSubjectRowsPage2 = 16;
constexpr int kPriceTotal = 112;
constexpr int kNetTotal = 113, kGrossPercent = 114, kNetPercent = 115, kIndicated = 116;
constexpr int kTotalsStride = 4;

// Summary page M-1.
constexpr int kSummaryPrice = 9, kSummaryTotals = 10;

// Options page W-1.
constexpr int kLivingAreaFactor = 3, kAdjustmentRounding = 4;

int grid_of(char section);        // kFirstGrid for I..L, kSecondGrid for R..T, else kNoGrid
int comparable_of(char section);  // 0..2 for J/R, K/S, L/T; -1 otherwise
char comparable_letter(int grid, int comparable);
// Section letter and slot of a column: slot 1 is the subject (first grid only).
char column_letter(int grid, int slot);
int slot_of(char section);

FieldRecord* grid_table(int grid, int page);
// Page table entry of a column's page (I-1, I-2, J-1, ... T-2).
int column_page(int grid, int slot, int page);
// The slot whose column holds `index` on a grid page, 0 when none does.
int slot_holding(int page, int index);

// Field `base` of comparable 1 moved to comparable `comparable`'s column.
constexpr int in_column(int base, int comparable, int page) {
  return base + kColumnStride[static_cast<std::size_t>(page)] * comparable;
}
constexpr int total(int base, int comparable) { return base + kTotalsStride * comparable; }

FieldRecord& summary_field(int index);  // M-1
FieldRecord& option_field(int index);   // W-1

// Whether a grid's pages are the ones on screen: the current section's grid,
// with the draw switch on.
bool grid_shown(int grid);

// Cells of a field in a colour: underscores first, then its text.
void draw_in_colour(const FieldRecord& f, int colour);
}  // namespace rules::grid
