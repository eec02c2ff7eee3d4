/*
 * Recalculates what depends on a calculation option of page W-1 once that option changes. A change
 * arrives in two ways: the leave rules act when the cursor leaves an edited field of W-1, and
 * options_menu opens a list whose dialogs edit the same fields from another page. Both ways share
 * the helpers for the age/life, functional and site recalculations. The leave rules find their
 * option through the editor's current field, so they depend on W-1 being current, while the
 * dialogs are handed the option number.
 */
#include "rules/options.h"

#include <array>
#include <string>

#include "form/calculator.h"
#include "rules/context.h"
#include "rules/cost.h"
#include "rules/field_ops.h"
#include "rules/grid_market.h"
#include "rules/site.h"
#include "rules/site_links.h"
#include "toolkit/colours.h"
#include "toolkit/numbers.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen.h"

namespace rules {

namespace {

// Option field numbers on W-1 as the codes show them.
constexpr int kPrintNames = 1, kCostRounding = 2, kAgeLife = 3, kGlaFactor = 4, kAutoRounding = 5,
              kPrintPercents = 6, kFunctionalAfter = 7, kCarryDimensions = 8;
constexpr int kRemainingLifeTo = 48;

constexpr int kFrameColour = colour::kBackground, kLabelColour = colour::kActiveLabel,
              kKindRow = 24, kKindCol = 74;
constexpr int kDialogTop = 10, kDialogBottom = 15, kLabelRow = 12;

struct OptionDialog {
  int number;
  bool yes_no;
  int left, right;
  std::string_view before, after;  // around the entry
};
constexpr std::array kDialogs{
    OptionDialog{kCostRounding, false, 19, 60, "", ""},     OptionDialog{kAgeLife, true, 19, 60, "", ""},
    OptionDialog{kGlaFactor, false, 19, 60, "$", "/SF"},    OptionDialog{kAutoRounding, false, 19, 60, "", ""},
    OptionDialog{kPrintPercents, true, 19, 60, "", ""},     OptionDialog{kFunctionalAfter, true, 14, 64, "", ""},
    OptionDialog{kCarryDimensions, true, 19, 60, "", ""},
};

// The list boxes: hot key first, then the item's text, and the option it opens.
struct OptionList {
  std::string_view title;
  // Items and options run in parallel: the index of a picked item selects the option to open, and
  // a null item ends the list.
  std::array<const char*, 5> items;
  std::array<int, 4> options;
};
constexpr OptionList kCostList{"Cost Approach Options",
                               {"CCost Approach Rounding", "AAge/Life Method", "FFunctional % Calculation", nullptr,
                                nullptr},
                               {kCostRounding, kAgeLife, kFunctionalAfter, 0}};
constexpr OptionList kGridList{"Market Grid Options",
                               {"GGLA Adjustment Factor", "AAuto Adjustment Rounding", "PPrint Adjustment Percentages",
                                "SCarry Site Dimensions", nullptr},
                               {kGlaFactor, kAutoRounding, kPrintPercents, kCarryDimensions}};
constexpr std::string_view kGridSections = "IJKLRST";

// The cursor's order over the options by screen row.
struct Hop {
  int from, to;
};
// Together with the ordinary step to the next field, these give the order 1, 2, 3, 7, 4, 5, 6, 8.
constexpr std::array<Hop, 3> kForwardHops{{{kAgeLife, kFunctionalAfter}, {kFunctionalAfter, kGlaFactor},
                                           {kPrintPercents, kCarryDimensions}}};
// The mirror of the forward hops; a change to one table needs the matching change in the other, or
// moving back would not retrace the way forward.
constexpr std::array<Hop, 3> kBackwardHops{{{kGlaFactor, kFunctionalAfter}, {kFunctionalAfter, kAgeLife},
                                            {kCarryDimensions, kPrintPercents}}};

FieldRecord& option(int number) { return field_of('W', 1, number); }
// The editor counts fields from 0, the option numbers from 1.
int current_number() { return editor().field + 1; }
bool current_changed() { return editor().fields && field_changed(editor().fields[editor().field]); }

// A y/n option holds y, Y, n, N or nothing; anything else is cleared.
void check_yes_no(FieldRecord& f) {
  // Only a single letter passes, so "yes" is cleared just as "1" is.
  std::string t = value_of(f);
  if (t.empty() || (t.size() == 1 && std::string_view("yYnN").find(t[0]) != std::string_view::npos)) return;
  put_text(f, "");
  redraw_field(f);
}

// Text longer than the slot is cut so that the closing zero always fits.
void set_old_text(std::string_view text) {
  auto& slot = editor().old_text;
  std::size_t n = std::min(text.size(), slot.size() - 1);
  text.copy(slot.data(), n);
  slot[n] = 0;
}

// Both carries into the grid's Site/View; each runs only under its own setting.
void carry_site(int proposed) {
  // The two carries read the old-value slot as their comparison text, so it is loaded with the
  // dimensions for the first and the area for the second, then given back to the field being
  // edited.
  std::array<char, 101> saved = editor().old_text;
  set_old_text(value_of(field_at("C-1-1")));
  site_to_grid_dimensions(proposed, kRecalc);
  set_old_text(value_of(field_at("C-1-2")));
  site_to_grid_area(proposed, kRecalc);
  editor().old_text = saved;
}

// H-1-4 marked derives percents from the amounts, H-1-5 marked does the reverse, and H-1-4 wins if
// both are marked. With neither marked no conversion runs, but depreciation and indicated value
// are still recalculated.
void functional_recalc() {
  if (is_mark(field_at("H-1-4"))) amounts_to_percents_from(kFunctional);
  else if (is_mark(field_at("H-1-5"))) percents_to_amounts_from(kFunctional);
  recalc_depreciation();
  recalc_indicated_value();
}

// Feeds the stored remaining life of F-1-48 through its own calculation again. Switching the
// option off recalculates nothing here.
void age_life_recalc() {
  if (!is_yes(option(kAgeLife))) return;
  FieldRecord& life = field_of('F', 1, kRemainingLifeTo);
  age_life_for(kRemainingLifeTo, value_of(life), true);
}

// Null for a number without a dialog, such as option 1.
const OptionDialog* dialog_of(int number) {
  for (const auto& d : kDialogs)
    if (d.number == number) return &d;
  return nullptr;
}

// Reopens the list on the item last used after each dialog, until the pick is cancelled with a
// negative result.
void run_list(const OptionList& list) {
  for (int start = 0;;) {
    int count = 0;
    while (count < 4 && list.items[static_cast<std::size_t>(count)]) ++count;
    // The bottom row follows the item count: three items end the box at row 14, four at row 15.
    int chosen = pick_list(25, 8, 55, 8 + count + 3, list.title, list.items, start);
    if (chosen < 0) return;
    option_dialog(list.options[static_cast<std::size_t>(chosen)]);
    start = chosen;
  }
}

}  // namespace

// ---- leave rules ----------------------------------------------------------------------

int yes_no_check(int proposed, Key) {
  if (current_changed()) check_yes_no(option(current_number()));
  return proposed;
}

int cost_option_changed(int proposed, Key) {
  if (!current_changed()) return proposed;
  switch (current_number()) {
    case kCostRounding:
      if (field_number(option(kCostRounding)) != 0) recalc_indicated_value();
      break;
    case kAgeLife:
      // The check comes first because age_life_recalc looks at the first letter alone: a longer
      // entry starting with y would count as yes if it were not cleared before.
      check_yes_no(option(kAgeLife));
      age_life_recalc();
      break;
    case kFunctionalAfter:
      check_yes_no(option(kFunctionalAfter));
      functional_recalc();
      break;
    default:
      break;
  }
  return proposed;
}

// The percentage print option is only checked for a valid letter; the GLA factor and the rounding
// recalculate the adjustments when they are not 0.
int grid_option_changed(int proposed, Key) {
  if (!current_changed()) return proposed;
  int n = current_number();
  if (n == kPrintPercents) check_yes_no(option(n));
  else if (field_number(option(n)) != 0) recalc_gla_adjustments();
  return proposed;
}

int site_option_changed(int proposed, Key) {
  if (!current_changed()) return proposed;
  check_yes_no(option(kCarryDimensions));
  carry_site(proposed);
  return proposed;
}

int options_page_order(int proposed, Key key) {
  // Leaving the page (-1, -2) and Tab or Shift-Tab keep their move.
  if (key == key::Tab || key == key::ShiftTab || proposed < 0 || proposed == editor().field) return proposed;
  int here = current_number();
  // The direction of the move picks the table, and the hop replaces the proposal however far it
  // went. Leaving option 3 forward (index 2, proposal 3) finds the hop to 7 and returns index 6.
  for (const Hop& h : proposed > editor().field ? kForwardHops : kBackwardHops)
    if (h.from == here) return h.to - 1;
  return proposed;
}

// ---- Alt-O ------------------------------------------------------------------------------

void option_changed(int number) {
  // Runs after a dialog has stored the new value. Unlike the leave rules, both rounding options
  // recalculate here even when set to 0.
  switch (number) {
    case kCostRounding: recalc_indicated_value(); break;
    case kAgeLife: age_life_recalc(); break;
    case kFunctionalAfter: functional_recalc(); break;
    case kGlaFactor:
      if (field_number(option(kGlaFactor)) != 0) recalc_gla_adjustments();
      break;
    case kAutoRounding: recalc_gla_adjustments(); break;
    case kCarryDimensions:
      // No cursor move is under way, so the current field stands in for the proposal.
      carry_site(editor().field);
      redraw_field(option(kCarryDimensions));
      break;
    default: break;  // the print options: the print program's
  }
}

// Enter stores the entry and Esc leaves the field alone; either way the result comes from
// comparing the field's text before and after.
bool option_dialog(int number) {
  const OptionDialog* d = dialog_of(number);
  if (!d) return false;
  FieldRecord& f = option(number);
  const Rect area{kDialogTop, static_cast<std::uint8_t>(d->left), kDialogBottom + 1,
                  static_cast<std::uint8_t>(d->right + 1)};
  save_window(area);
  pop_box(d->left, kDialogTop, d->right, kDialogBottom, "", kFrameColour);
  std::string_view label = f.label ? f.label : "";
  write_text(kLabelRow, d->left + 2, label, kLabelColour);
  // The entry starts one blank after the label: with left 19 and a label of 10 characters that is
  // column 32, and a "$" before it moves the entry to 33.
  int col = d->left + 2 + static_cast<int>(label.size()) + 1;
  write_text(kLabelRow, col, d->before, kLabelColour);
  col += static_cast<int>(d->before.size());
  write_text(kLabelRow, col + f.length, d->after, kLabelColour);
  write_text(kKindRow, kKindCol, d->yes_no ? "CHECK " : "NUMBER", kFrameColour);

  const std::string remembered = value_of(f);
  // Edited without the blanks a number is aligned with.
  std::string start = d->yes_no ? remembered : trimmed_text(remembered);
  // One character more than the field holds, for the closing zero.
  std::string entry(static_cast<std::size_t>(f.length) + 1, '\0');
  start.copy(entry.data(), std::min<std::size_t>(start.size(), static_cast<std::size_t>(f.length)));
  int index = 0;
  Key k = 0;
  while (k != key::Enter && k != key::Esc) k = plain_line_edit(entry.data(), kLabelRow, col, f.length, index);
  if (k == key::Enter) {
    std::string typed = entry.c_str();
    if (d->yes_no) {
      // The first character decides: "yes" is stored as "y", and anything not starting with y or n
      // empties the option.
      put_text(f, !typed.empty() && std::string_view("yYnN").find(typed[0]) != std::string_view::npos
                      ? typed.substr(0, 1)
                      : std::string());
    } else {
      typed.resize(std::min<std::size_t>(typed.size(), static_cast<std::size_t>(f.length)));
      clear_reader_flags();
      put_number(f, read_number(typed.c_str(), static_cast<int>(typed.size())));
    }
  }
  write_text(kKindRow, kKindCol, "      ", kFrameColour);
  // The screen is put back before the recalculation, otherwise the saved window would cover fields
  // redrawn by it.
  restore_window(area);
  if (value_of(f) == remembered) return false;
  option_changed(number);
  return true;
}

void options_menu(char section, int page) {
  if (section == 'H' && page == 0) {
    run_list(kCostList);
  } else if (section != 0 && kGridSections.find(section) != std::string_view::npos) {
    run_list(kGridList);
  } else if (section == 'M') {
    // Section M has no list: the key switches the summary between grids, and the page rules run
    // again for the new choice.
    set_summary_second_grid(!summary_shows_second_grid());
    run_page_rules(page, section);
  }
}

}  // namespace rules
