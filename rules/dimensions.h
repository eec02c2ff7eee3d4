// The dimension list page: areas of measured rectangles and triangles split
// by factors into first floor, second floor, other, basement and garage, the
// totals and the gross living area, fed into the unit description.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "rules/dispatch.h"

namespace rules {

// Categories in the order of the factors letters "FSOBG", then the GLA.
enum DimensionCategory : int { kFirstFloor, kSecondFloor, kOtherArea, kBasement, kGarage, kLivingArea };
constexpr int kCategoryCount = 5, kTotalCount = 6;

struct Factors {
  std::array<double, kCategoryCount> shares{};
  double multiplier = 1;  // 0.5 for a triangle
  bool triangle = false;
};
Factors read_factors(std::string_view text);
// The factors in normal form: F.5S.5, G/T.
std::string factors_text(const Factors& f);
// Each category's share of an area, rounded to whole units, and the GLA.
std::array<double, kTotalCount> contributions(const Factors& f, double area);

// ---- rules ----
int dimension_line_left(int proposed, Key key);    // leave: N-1-1 .. N-1-90
int dimension_line_entered(int field, Key key);    // entry: N-1-1 .. N-1-90
int print_flag_check(int proposed, Key key);       // leave: N-1-91 .. N-1-101
void recalc_dimension_list(int page, char section);  // page rule of N-1

// Every line again; `feed` also stores the basement and the GLA in the unit
// description (after a sketch import).
void recalc_dimension_totals(bool feed);

}  // namespace rules
