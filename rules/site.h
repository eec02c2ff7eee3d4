// The site page: the area worked out from the lot's dimensions (with the
// questions for three- and four-sided lots) and the site description carried
// into the market data grid's Site/View.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "rules/dispatch.h"

namespace rules {

// How the area is worked out from the dimensions.
enum AreaMethod : int {
  kExpression = 0,
  kTriangle = 1,
  kOppositeSides = 2,
  kRightAngle = 3,
  kAngle = 4,
  kDiagonal = 5,
  kIrregular = 6,
};

// ---- leave rules ----
int site_area(int proposed, Key key);                // C-1-1
int site_to_grid_dimensions(int proposed, Key key);  // C-1-1, before site_area
int site_to_grid_area(int proposed, Key key);        // C-1-2 and C-2-4

// The area text for the site field: empty when the dimensions give none.
std::string area_text(std::string_view dimensions, int method, double entered);
// The first `count` plain numbers of a text; missing ones are 0.
std::array<double, 4> read_numbers(std::string_view text, int count = 4);
// The grid's Site/View text from an area text and a view text.
std::string site_view_text(std::string_view area, std::string_view view);

}  // namespace rules
