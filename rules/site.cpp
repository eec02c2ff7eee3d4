/*
 * Works out the site area from the dimensions text and fills the grid's Site/View field. site_area
 * asks for a method where the dimensions need one, computes the area, offers it to C-1-2 and, if
 * it was stored, passes it on through site_to_grid_area. W-1-8 decides whether the grid shows the
 * dimensions or the area with the view, so the two carries exclude each other. They take the
 * previous text from the editor's old-value slot, which site_area overwrites; on C-1-1 the
 * dimension carry therefore has to run before it.
 */
#include "rules/site.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "form/calc_expr.h"
#include "form/calculator.h"
#include "rules/context.h"
#include "rules/field_ops.h"
#include "rules/site_links.h"
#include "toolkit/colours.h"
#include "toolkit/numbers.h"
#include "toolkit/screen.h"

namespace rules {

namespace {

constexpr std::string_view kDimensions = "C-1-1", kArea = "C-1-2", kView = "C-2-4", kSiteView = "I-1-8",
                           kCarryDimensions = "W-1-8";
constexpr std::string_view kSiteTitle = "**** SITE ****";
constexpr std::string_view kGridTitle = "*** Market Data Analysis (FNMA 1073) ***";
constexpr int kDialogColour = colour::kMessage;
// Positions on their own pages counted from 0: C-1-2 is index 1 and C-2-4 is index 3.
constexpr int kAreaIndex = 1, kViewIndex = 3;
constexpr Rect kWholeScreen{0, 0, 24, 79};
constexpr std::array<std::string_view, 5> kFourSidedChoices{
    "1. Opposite Side Averaging Method", "2. Assume First and Last Dimensions Specify a 90 Degree Angle",
    "3. Enter First and Last Dimension Angle", "4. Enter First and Last Dimension Intersecting Diagonal",
    "5. Irregular"};
constexpr double kDegrees = 0.0174532925;

// One question of the value dialog: the prompt, its unit and where the entry is.
struct ValueQuestion {
  std::string_view prompt, unit;
  // The unit stands one blank after the entry: seven cells from column 51 end at 57, and the unit
  // starts at 59.
  int entry_col, unit_col;
};
constexpr ValueQuestion kAngleQuestion{"Enter Angle of First and Last Dimension:", "Degrees", 51, 59};
constexpr ValueQuestion kDiagonalQuestion{"Enter Diagonal of First and Last Dimension:", "Feet", 54, 62};
constexpr int kValueWidth = 7;

// Heron's area; false when the sides cannot close.
bool heron(double x, double y, double z, double& area) {
  // Sides 3, 4 and 5 give s = 6 and p = 36, so the area is 6. Sides 1, 2 and 5 give s = 4 and p =
  // -24, which no triangle has. Sides lying flat on one line give an area of 0 and still return
  // true.
  double s = (x + y + z) / 2;
  double p = s * (s - x) * (s - y) * (s - z);
  if (p < 0) return false;
  area = std::sqrt(p);
  return true;
}

// The method's area, false when it cannot be worked out.
bool method_area(std::string_view text, int method, double entered, double& v) {
  // The numbers are taken as sides in order around the lot; sides not given are 0.
  auto [a, b, c, d] = read_numbers(text, 4);
  double t1 = 0, t2 = 0;
  switch (method) {
    case kTriangle:
      return heron(a, b, c, v);
    case kOppositeSides:
      // 100, 50, 120 and 60 average to 110 by 55, an area of 6050.
      v = ((a + c) / 2) * ((b + d) / 2);
      return true;
    case kRightAngle: {
      // The right angle lies between the first and last sides, so e is the diagonal closing them
      // and also the third side of the other triangle. With 40, 30, 40 and 30, e is 50 and the
      // area 600 + 600.
      double e = std::sqrt(a * a + d * d);
      if (!heron(b, c, e, t1)) return false;
      v = a * d * 0.5 + t1;
      return true;
    }
    case kAngle: {
      double theta = entered * kDegrees;
      // The law of cosines gives the diagonal across the entered angle; two sides of 100 at 60
      // degrees give 100.
      double e2 = a * a - 2 * a * d * std::cos(theta) + d * d;
      // Rounding can push a value near 0 below it, and the square root would then not be a number.
      if (e2 < 0) return false;
      double e = std::sqrt(e2);
      if (!heron(b, c, e, t1) || !heron(a, d, e, t2)) return false;
      v = t1 + t2;
      return true;
    }
    case kDiagonal:
      // This diagonal starts at the corner where the first and last sides meet, so it pairs first
      // with second and third with last, unlike the diagonal of the angle method.
      if (!heron(a, b, entered, t1) || !heron(c, d, entered, t2)) return false;
      v = t1 + t2;
      return true;
    default: {
      std::string t(text);
      v = calc_expr(t.c_str());
      return true;
    }
  }
}

std::string without_leading_blanks(std::string_view t) {
  std::size_t a = t.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string() : std::string(t.substr(a));
}

std::string formatted(double v, int decimals, std::uint8_t type_byte) {
  std::array<char, 32> buf{};
  clear_reader_flags();
  // The number of decimals travels in the upper four bits, so 2 is passed as 0x20.
  format_number(v, buf.data(), 16, static_cast<std::uint8_t>(decimals << 4), type_byte);
  clear_reader_flags();
  return without_leading_blanks(buf.data());
}

double number_in(std::string_view text) {
  std::string t(text);
  double v = read_number(t.c_str(), static_cast<int>(t.size()));
  clear_reader_flags();
  return v;
}

// ---- the dialogs ----------------------------------------------------------------

Key read_one_of(std::string_view allowed, int row, int col) {
  // Waits until an allowed key comes, so a caller that wants Esc or Enter to work must list them.
  for (;;) {
    set_cursor(row, col);
    Key k = get_key();
    // Codes from 256 up are refused before the cast, which could otherwise turn a special key into
    // an allowed letter.
    if (k < 256 && allowed.find(static_cast<char>(k)) != std::string_view::npos) {
      write_char_at(row, col, static_cast<char>(k), kDialogColour);
      return k;
    }
  }
}

bool ask_triangle() {
  pop_box(11, 10, 69, 14, "", kDialogColour);
  write_text(12, 13, "Calculate 3-Dimension Site Area as Triangular (y/n):", kDialogColour);
  Key k = read_one_of("yYnN", 12, 66);
  return k == 'y' || k == 'Y';
}

void draw_four_sided_window() { pop_box(8, 7, 72, 16, "", kDialogColour); }

// 1-5 for the choice, 0 when the question was declined.
int ask_four_sided() {
  draw_four_sided_window();
  write_text(8, 10, "Calculate 4-Dimension Site Area as", kDialogColour);
  for (std::size_t i = 0; i < kFourSidedChoices.size(); ++i)
    write_text(10 + static_cast<int>(i), 10, kFourSidedChoices[i], kDialogColour);
  write_text(15, 34, "(1,2,3,4,5,N):", kDialogColour);
  Key k = read_one_of("12345nN\r\x1b", 15, 49);
  return k >= '1' && k <= '5' ? k - '0' : 0;
}

// The angle or diagonal; 0 when declined or not given.
double ask_value(const ValueQuestion& q) {
  draw_four_sided_window();
  write_text(11, 10, q.prompt, kDialogColour);
  write_text(11, q.unit_col, q.unit, kDialogColour);
  std::array<char, kValueWidth + 1> entry{};
  int index = 0;
  for (;;) {
    // The blanks are drawn anew on each pass, because the editor can return on keys other than
    // Enter and Esc.
    set_position(11, q.entry_col);
    write_repeat(kValueWidth, '_', kDialogColour);
    Key k = plain_line_edit(entry.data(), 11, q.entry_col, kValueWidth, index);
    if (k == key::Esc) return 0;
    if (k == key::Enter) break;
  }
  double v = number_in(entry.data());
  // Rounds to two decimals by way of text. An entry of 0.004 becomes 0 and so counts as not given.
  std::array<char, 32> buf{};
  std::snprintf(buf.data(), buf.size(), "%.2f", v);
  return number_in(buf.data());
}

void cannot_calculate() {
  pop_box(11, 10, 69, 14, "", kDialogColour);
  write_text(12, 18, "Cannot calculate area from given dimensions.", kDialogColour);
  bell();
  get_key();
}

// The method the dimensions ask for, after the questions; -1 to stop.
int choose_method(std::string_view dims, double& entered) {
  std::string t(dims);
  // Run for its counts alone; the value is dropped.
  calc_expr(t.c_str());
  int n = calc_number_count(), x = calc_times_count();
  // Questions are asked only for a plain chain of three or four factors. Two numbers, or three
  // with a single times sign, are worked out as an expression.
  if (n != x + 1 || n <= 2) return kExpression;
  if (n == 3) return ask_triangle() ? kTriangle : -1;
  if (n > 4) return -1;
  int choice = ask_four_sided();
  if (choice == 0) return -1;
  // Choices 1 to 5 map onto kOppositeSides (2) to kIrregular (6), so the menu and the enum must
  // keep the same order.
  int method = choice + 1;
  if (method == kAngle || method == kDiagonal) {
    entered = ask_value(method == kAngle ? kAngleQuestion : kDiagonalQuestion);
    if (entered == 0) return -1;
  }
  return method;
}

std::string area_and_view(const FieldRecord& grid, std::string_view area, std::string_view view) {
  std::string t = site_view_text(area, view);
  // Keeps one character less than the field length. New text and comparison both pass through
  // here, so a long text is cut alike on both sides.
  if (static_cast<int>(t.size()) > grid.length - 1) t.resize(static_cast<std::size_t>(std::max(grid.length - 1, 0)));
  return t;
}

}  // namespace

std::array<double, 4> read_numbers(std::string_view text, int count) {
  std::array<double, 4> out{};
  int found = 0;
  std::size_t i = 0;
  while (i < text.size() && found < count && found < 4) {
    // Signs, letters and blanks only separate numbers, so a minus is ignored.
    if (!is_digit(text[i]) && text[i] != '.') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && (is_digit(text[j]) || text[j] == '.')) ++j;
    std::string run(text.substr(i, j - i));
    i = j;
    clear_reader_flags();
    double v = read_number(run.c_str(), static_cast<int>(run.size()));
    // A run without a digit, such as a lone ".", or one the reader rejects takes no place in the
    // result.
    bool plain = !reader_flags().invalid && run.find_first_of("0123456789") != std::string::npos;
    clear_reader_flags();
    if (plain) out[static_cast<std::size_t>(found++)] = v;
  }
  return out;
}

std::string area_text(std::string_view dimensions, int method, double entered) {
  if (method == kIrregular) return "Irr.";
  double v = 0;
  // An area of 0 counts as no result, which covers flat triangles and dimensions without numbers.
  if (!method_area(dimensions, method, entered, v) || v == 0) return {};
  return formatted(v, 0, field_at(kArea).type);
}

std::string site_view_text(std::string_view area, std::string_view view) {
  std::string a;
  std::string area_s(area);
  // An area that reads as 0 is taken as words and cut to its first one: "Irr. lot" with the view
  // "Avg" gives "Irr./Avg".
  if (number_in(area_s) == 0) {
    std::string w = without_leading_blanks(area_s);
    a = w.substr(0, w.find(' '));
  } else {
    std::string upper = area_s;
    for (char& c : upper) c = to_upper(c);
    // Acres keep two decimals; other areas are shown as whole numbers.
    if (upper.find("AC") != std::string::npos) {
      a = formatted(number_in(area_s), 2, 0);
      std::size_t z = a.find_first_not_of('0');
      // Leading zeros go: 0.5 shows as .50.
      if (z != std::string::npos && z > 0 && a[z] == '.') a.erase(0, z);
    } else {
      a = formatted(number_in(area_s), 0, 0);
    }
  }
  while (!a.empty() && a.back() == ' ') a.pop_back();
  std::string v = trimmed_text(view);
  if (!v.empty()) {
    if (!a.empty()) a += '/';
    a += v;
  }
  return a;
}

int site_to_grid_dimensions(int proposed, Key key) {
  FieldRecord& dims = field_at(kDimensions);
  if (!is_yes(field_at(kCarryDimensions))) return proposed;
  bool here = on_page('C', 0) && editor().field == 0;
  // kRecalc skips the test that the cursor is leaving changed dimensions.
  if (key != kRecalc && !(here && field_changed(dims))) return proposed;
  offer_text(field_at(kSiteView), without_leading_blanks(value_of(dims)), editor().old_text.data(), kSiteView,
             kGridTitle);
  return proposed;
}

int site_to_grid_area(int proposed, Key key) {
  if (is_yes(field_at(kCarryDimensions))) return proposed;
  FieldRecord& area = field_at(kArea);
  FieldRecord& view = field_at(kView);
  FieldRecord& grid = field_at(kSiteView);
  // The slot holds the old view on C-2 and the old area elsewhere. Joined with the other field's
  // present value, it rebuilds the grid text as it stood before the change, for the offer to
  // compare with.
  std::string old = editor().old_text.data();
  std::string comparison;
  if (on_page('C', 1)) {
    if (key != kRecalc && !(editor().field == kViewIndex && field_changed(view))) return proposed;
    comparison = area_and_view(grid, value_of(area), old);
  } else {
    bool here = on_page('C', 0) && editor().field == kAreaIndex;
    if (key != kRecalc && !(here && field_changed(area))) return proposed;
    comparison = area_and_view(grid, old, value_of(view));
  }
  offer_text(grid, area_and_view(grid, value_of(area), value_of(view)), comparison, kSiteView, kGridTitle);
  return proposed;
}

int site_area(int proposed, Key) {
  FieldRecord& dims = field_at(kDimensions);
  if (!field_changed(dims)) return proposed;
  EditorContext& ed = editor();
  ed.old_text[0] = 0;
  std::string text = value_of(dims);
  // The questions open boxes without closing them, so the whole screen is saved once around them
  // all.
  save_window(kWholeScreen);
  double entered = 0;
  int method = choose_method(text, entered);
  restore_window(kWholeScreen);
  // Declining a question leaves the area field as it is.
  if (method < 0) return proposed;
  std::string area = area_text(text, method, entered);
  // After the message the empty text is still offered to the area field.
  if (area.empty()) {
    save_window(kWholeScreen);
    cannot_calculate();
    restore_window(kWholeScreen);
  }
  FieldRecord& area_field = field_at(kArea);
  // The previous area must reach the slot before the offer can overwrite it, since
  // site_to_grid_area builds its comparison from there.
  std::string now = value_of(area_field);
  std::size_t n = std::min(now.size(), ed.old_text.size() - 1);
  now.copy(ed.old_text.data(), n);
  ed.old_text[n] = 0;
  if (offer_text(area_field, area, "", kArea, kSiteTitle)) site_to_grid_area(proposed, kRecalc);
  return proposed;
}

}  // namespace rules
