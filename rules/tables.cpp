// The rule tables: which rule runs for which field or page, in order.
#include <algorithm>
#include <array>
#include <cstdint>

#include "rules/dispatch.h"
#include "rules/grid_columns.h"
#include "rules/grid_layout.h"
#include "rules/grid_market.h"
#include "rules/carry.h"
#include "rules/neighborhood.h"
#include "rules/pending.h"
#include "rules/options.h"
#include "rules/dimensions.h"
#include "rules/cost.h"
#include "rules/site.h"

namespace rules {
namespace {

// The tables are written in runs; this puts the runs one after the other.
template <std::size_t... N>
constexpr std::array<Binding, (N + ...)> join(const std::array<Binding, N>&... runs) {
  std::array<Binding, (N + ...)> out{};
  std::size_t at = 0;
  ((std::copy(runs.begin(), runs.end(), out.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
  return out;
}

// ---- rows made from the column stride ------------------------------------------------------
// A rule bound to fields of a comparable's column is written once, for
// comparable 1 (section J, indexes of its column); the rows of the other
// comparables of a grid are made from it with the column stride.
constexpr std::array<char, 3> kFirstGrid{'J', 'K', 'L'}, kSecondGrid{'R', 'S', 'T'};

constexpr std::uint8_t moved(int index, int comparable, int page) {
  return static_cast<std::uint8_t>(grid::in_column(index, comparable, page));
}

// Each comparable of the grid in turn, each with all of comparable 1's rows.
template <std::size_t N>
constexpr std::array<Binding, 3 * N> comparables(const std::array<char, 3>& grid,
                                                 const std::array<Binding, N>& comparable_1) {
  std::array<Binding, 3 * N> out{};
  for (std::size_t c = 0; c < grid.size(); ++c)
    for (std::size_t r = 0; r < N; ++r) {
      const Binding& b = comparable_1[r];
      const int comparable = static_cast<int>(c);
      out[c * N + r] = Binding{grid[c], b.page, moved(b.first, comparable, b.page),
                               moved(b.last, comparable, b.page), b.rule};
    }
  return out;
}

template <std::size_t N>
constexpr std::array<Binding, 6 * N> both_grids(const std::array<Binding, N>& comparable_1) {
  return join(comparables(kFirstGrid, comparable_1), comparables(kSecondGrid, comparable_1));
}

// Field numbers in the comments are as the field codes show them (from 1).
// Rows run in table order, so a field's calculation rules come before the
// column navigation that may send the cursor elsewhere.
constexpr auto kLeaveTable = join(
    // Market data grid: subject price, prices per living area, GLA, the sums.
    std::array{
        Binding{'A', 0, 14, 14, subject_price},       // A-1-15
        Binding{'I', 0, 2, 2, subject_price},         // I-1-3
        Binding{'I', 0, 1, 1, skip_subject_price},    // I-1-2
    },
    both_grids(std::array{
        Binding{'J', 0, 22, 22, price_per_area},      // J-1-23
        Binding{'J', 0, 43, 43, price_per_area},      // J-1-44
    }),
    both_grids(std::array{Binding{'J', 0, 43, 43, gla_adjustment}}),           // J-1-44
    both_grids(std::array{Binding{'J', 0, 45, 45, gla_adjustment_field}}),     // J-1-46
    both_grids(std::array{
        Binding{'J', 0, 25, 48, superior_inferior},   // J-1-26..49
        Binding{'J', 1, 16, 46, superior_inferior},   // J-2-17..47
    }),
    both_grids(std::array{
        Binding{'J', 0, 19, 49, sum_adjustments},     // J-1-20..50
        Binding{'J', 1, 16, 47, sum_adjustments},     // J-2-17..48
    }),
    std::array{
      // Site dimensions and area: the grid carry sees the old dimensions first.
      Binding{'C', 0, 0, 0, site_to_grid_dimensions},           // C-1-1
      Binding{'C', 0, 0, 0, site_area},                         // C-1-1
      Binding{'C', 0, 1, 1, site_to_grid_area},                 // C-1-2
      Binding{'C', 1, 3, 3, site_to_grid_area},                 // C-2-4
      // Neighborhood checks and entry flow rules: rows go here.
      Binding{'B', 0, 19, 26, land_use_total},                  // B-1-20..27
      Binding{'B', 0, 19, 26, land_use_skips},                  // B-1-20..27
      Binding{'B', 0, 19, 27, land_use_check},                  // B-1-20..28
      Binding{'B', 0, 36, 47, predominant_check},               // B-1-37..48
      Binding{'B', 1, 0, 57, rating_exception},                 // B-2-1..58
      Binding{'D', 0, 17, 49, rating_exception},                // D-1-18..50
      Binding{'F', 0, 0, 40, rating_exception},                 // F-1-1..41
      Binding{'B', 0, 28, 28, forward_skip},                    // B-1-29
      Binding{'C', 0, 7, 7, forward_skip},                      // C-1-8
      Binding{'C', 0, 10, 10, forward_skip},                    // C-1-11
      Binding{'C', 0, 12, 12, forward_skip},                    // C-1-13
      Binding{'C', 0, 14, 14, forward_skip},                    // C-1-15
      Binding{'C', 0, 16, 16, forward_skip},                    // C-1-17
      Binding{'D', 0, 0, 0, forward_skip},                      // D-1-1
      Binding{'D', 0, 5, 5, forward_skip},                      // D-1-6
      Binding{'D', 0, 10, 10, forward_skip},                    // D-1-11
      Binding{'D', 0, 13, 13, forward_skip},                    // D-1-14
      Binding{'E', 1, 0, 0, forward_skip},                      // E-2-1
      Binding{'E', 1, 3, 3, forward_skip},                      // E-2-4
      Binding{'E', 1, 5, 5, forward_skip},                      // E-2-6
      Binding{'E', 1, 13, 13, forward_skip},                    // E-2-14
      Binding{'E', 1, 16, 16, forward_skip},                    // E-2-17
      Binding{'E', 1, 36, 36, forward_skip},                    // E-2-37
      Binding{'F', 1, 9, 9, forward_skip},                      // F-2-10
      Binding{'F', 1, 11, 11, forward_skip},                    // F-2-12
      Binding{'F', 1, 13, 13, forward_skip},                    // F-2-14
      Binding{'F', 1, 15, 15, forward_skip},                    // F-2-16
      Binding{'F', 1, 17, 17, forward_skip},                    // F-2-18
      Binding{'G', 0, 4, 4, forward_skip},                      // G-1-5
      Binding{'G', 0, 18, 18, forward_skip},                    // G-1-19
      Binding{'O', 0, 1, 1, forward_skip},                      // O-1-2
      Binding{'O', 0, 5, 5, forward_skip},                      // O-1-6
      Binding{'P', 0, 6, 6, forward_skip},                      // P-1-7
      Binding{'P', 0, 8, 8, forward_skip},                      // P-1-9
      Binding{'P', 0, 10, 10, forward_skip},                    // P-1-11
      Binding{'P', 0, 12, 12, forward_skip},                    // P-1-13
      Binding{'P', 0, 14, 14, forward_skip},                    // P-1-15
      Binding{'H', 0, 3, 3, forward_skip},                      // H-1-4
      Binding{'H', 0, 7, 7, forward_skip},                      // H-1-8
      Binding{'E', 0, 11, 11, forward_skip},                    // E-1-12
      Binding{'E', 0, 11, 52, room_list_keys},                  // E-1-12..53
      // Cost approach and page totals: N/A first, then cost, depreciation, totals.
      Binding{'H', 0, 0, 1, cost_not_applicable},               // H-1-1..2
      Binding{'H', 0, 0, 1, reproduction_cost},                 // H-1-1..2
      Binding{'H', 0, 0, 2, depreciation_refresh},              // H-1-1..3
      Binding{'H', 0, 3, 3, enter_mode_check},                  // H-1-4
      Binding{'H', 0, 5, 7, percents_to_amounts},               // H-1-6..8
      Binding{'H', 0, 8, 10, amounts_to_percents},              // H-1-9..11
      Binding{'H', 0, 5, 10, total_depreciation},               // H-1-6..11
      Binding{'H', 0, 0, 11, depreciated_value},                // H-1-1..12
      Binding{'H', 0, 0, 14, total_indicated_value},            // H-1-1..15
      Binding{'H', 0, 0, 14, land_to_value_ratio},              // H-1-1..15
      Binding{'F', 0, 44, 47, age_life_depreciation},           // F-1-45..48
      Binding{'E', 0, 4, 4, unit_square_feet},                  // E-1-5
      Binding{'M', 0, 2, 3, income_value},                      // M-1-3..4
      Binding{'G', 0, 0, 0, annual_charge},                     // G-1-1
      Binding{'G', 0, 0, 0, charge_per_foot},                   // G-1-1
      Binding{'E', 0, 4, 4, charge_per_foot},                   // E-1-5
      Binding{'P', 0, 7, 15, invoice_total},                    // P-1-8..16
      Binding{'P', 0, 16, 17, invoice_tax},                     // P-1-17..18
      Binding{'P', 0, 15, 19, invoice_balance},                 // P-1-16..20
      // Carry-forward: rows go here.
      Binding{'A', 0, 6, 8, carry_forward},                     // A-1-7..9
      Binding{'A', 0, 15, 15, carry_forward},                   // A-1-16
      Binding{'B', 0, 0, 0, carry_forward},                     // B-1-1
      Binding{'D', 0, 17, 17, carry_forward},                   // D-1-18
      Binding{'D', 0, 37, 37, carry_forward},                   // D-1-38
      Binding{'D', 0, 49, 49, carry_forward},                   // D-1-50
      Binding{'F', 0, 0, 0, carry_forward},                     // F-1-1
      Binding{'F', 0, 4, 4, carry_forward},                     // F-1-5
      Binding{'F', 0, 8, 8, carry_forward},                     // F-1-9
      Binding{'E', 1, 23, 32, carry_forward},                   // E-2-24..33
      Binding{'E', 1, 36, 36, carry_forward},                   // E-2-37
      Binding{'E', 1, 38, 38, carry_forward},                   // E-2-39
      Binding{'D', 1, 20, 20, carry_forward},                   // D-2-21
      Binding{'G', 0, 0, 0, carry_forward},                     // G-1-1
      Binding{'E', 0, 5, 6, carry_forward},                     // E-1-6..7
      Binding{'Q', 0, 2, 2, carry_forward},                     // Q-1-3
      Binding{'Q', 0, 3, 5, client_address_left},               // Q-1-4..6
      Binding{'E', 0, 22, 41, room_totals},                     // E-1-23..42
      Binding{'E', 0, 43, 55, room_totals},                     // E-1-44..56
      // Calculation options: the checks and recalculations, then the cursor order.
      Binding{'W', 0, 0, 0, yes_no_check},                      // W-1-1
      Binding{'W', 0, 1, 2, cost_option_changed},               // W-1-2..3
      Binding{'W', 0, 6, 6, cost_option_changed},               // W-1-7
      Binding{'W', 0, 3, 5, grid_option_changed},               // W-1-4..6
      Binding{'W', 0, 7, 7, site_option_changed},               // W-1-8
      Binding{'W', 0, 0, 7, options_page_order},                // W-1-1..8
      // Dimension list: the lines' totals, then the print flags.
      Binding{'N', 0, 0, 89, dimension_line_left},              // N-1-1..90
      Binding{'N', 0, 90, 100, print_flag_check},               // N-1-91..101
      // Grid column navigation, after every calculation rule of a field.
      Binding{'I', 0, 0, 124, column_select},                   // I-1-1..125
      Binding{'I', 1, 0, 124, column_select},                   // I-2-1..125
      Binding{'J', 0, 0, 124, column_select},                   // J-1-1..125
      Binding{'J', 1, 0, 124, column_select},                   // J-2-1..125
      Binding{'K', 0, 0, 124, column_select},                   // K-1-1..125
      Binding{'K', 1, 0, 124, column_select},                   // K-2-1..125
      Binding{'L', 0, 0, 124, column_select},                   // L-1-1..125
      Binding{'L', 1, 0, 124, column_select},                   // L-2-1..125
      Binding{'R', 0, 0, 124, column_select},                   // R-1-1..125
      Binding{'R', 1, 0, 124, column_select},                   // R-2-1..125
      Binding{'S', 0, 0, 124, column_select},                   // S-1-1..125
      Binding{'S', 1, 0, 124, column_select},                   // S-2-1..125
      Binding{'T', 0, 0, 124, column_select},                   // T-1-1..125
      Binding{'T', 1, 0, 124, column_select},                   // T-2-1..125
      Binding{'I', 0, 0, 124, column_window},                   // I-1-1..125
      Binding{'I', 1, 0, 124, column_window},                   // I-2-1..125
      Binding{'J', 0, 0, 124, column_window},                   // J-1-1..125
      Binding{'J', 1, 0, 124, column_window},                   // J-2-1..125
      Binding{'K', 0, 0, 124, column_window},                   // K-1-1..125
      Binding{'K', 1, 0, 124, column_window},                   // K-2-1..125
      Binding{'L', 0, 0, 124, column_window},                   // L-1-1..125
      Binding{'L', 1, 0, 124, column_window},                   // L-2-1..125
      Binding{'R', 0, 0, 124, column_window},                   // R-1-1..125
      Binding{'R', 1, 0, 124, column_window},                   // R-2-1..125
      Binding{'S', 0, 0, 124, column_window},                   // S-1-1..125
      Binding{'S', 1, 0, 124, column_window},                   // S-2-1..125
      Binding{'T', 0, 0, 124, column_window},                   // T-1-1..125
      Binding{'T', 1, 0, 124, column_window}                    // T-2-1..125
    },
    // Each column's first and last field: the subject's, the comparables'.
    std::array{Binding{'I', 0, 0, 0, column_first_field}},                     // I-1-1
    comparables(kFirstGrid, std::array{Binding{'J', 0, 19, 19, column_first_field}}),  // J-1-20
    std::array{Binding{'I', 1, 0, 0, column_first_field}},                     // I-2-1
    comparables(kFirstGrid, std::array{Binding{'J', 1, 16, 16, column_first_field}}),  // J-2-17
    comparables(kSecondGrid, std::array{Binding{'J', 0, 19, 19, column_first_field}}), // R-1-20
    comparables(kSecondGrid, std::array{Binding{'J', 1, 16, 16, column_first_field}}), // R-2-17
    std::array{
        Binding{'M', 0, 0, 8, column_first_field},    // M-1-1..9
        Binding{'U', 0, 0, 8, column_first_field},    // U-1-1..9
    },
    std::array{Binding{'I', 0, 18, 18, column_last_field}},                    // I-1-19
    comparables(kFirstGrid, std::array{Binding{'J', 0, 49, 49, column_last_field}}),   // J-1-50
    std::array{Binding{'I', 1, 15, 15, column_last_field}},                    // I-2-16
    comparables(kFirstGrid, std::array{Binding{'J', 1, 47, 47, column_last_field}}),   // J-2-48
    comparables(kSecondGrid, std::array{Binding{'J', 0, 49, 49, column_last_field}}),  // R-1-50
    comparables(kSecondGrid, std::array{Binding{'J', 1, 47, 47, column_last_field}}),  // R-2-48
    std::array{Binding{' ', 0, 0, 0, keep_proposal}});  // inert end row

constexpr auto kEntryTable = join(
    std::array{
        Binding{'E', 0, 12, 53, room_label_highlight},  // E-1-13..54
        Binding{'I', 0, 15, 15, gla_label},             // I-1-16
    },
    comparables(kFirstGrid, std::array{Binding{'J', 0, 43, 45, gla_label}}),             // J-1-44..46
    comparables(kFirstGrid, std::array{Binding{'J', 0, 45, 45, gla_adjustment_entry}}),  // J-1-46
    std::array{
        Binding{'N', 0, 0, 89, dimension_line_entered},   // N-1-1..90
        Binding{'Q', 0, 3, 5, client_address_snapshot},   // Q-1-4..6
    },
    comparables(kSecondGrid, std::array{Binding{'J', 0, 43, 45, gla_label}}),            // R-1-44..46
    comparables(kSecondGrid, std::array{Binding{'J', 0, 45, 45, gla_adjustment_entry}}), // R-1-46
    std::array{Binding{0, 0, 0, 0, keep_proposal}});  // inert end row
static_assert(kEntryTable.size() == 17);

constexpr std::array kPageTable{
    PageBinding{'B', 1, neighborhood_rating_highlight},
    PageBinding{'B', 2, neighborhood_exceptions_note},
    PageBinding{'D', 0, project_rating_highlight},
    PageBinding{'F', 0, unit_rating_highlight},
    PageBinding{'H', 0, land_to_value_line},
    PageBinding{'I', 0, recalc_comparables},
    PageBinding{'J', 0, recalc_comparables},
    PageBinding{'K', 0, recalc_comparables},
    PageBinding{'L', 0, recalc_comparables},
    PageBinding{'I', 1, recalc_comparables},
    PageBinding{'J', 1, recalc_comparables},
    PageBinding{'K', 1, recalc_comparables},
    PageBinding{'L', 1, recalc_comparables},
    PageBinding{'M', 0, comparables_summary},
    PageBinding{'M', 0, guideline_note},
    PageBinding{'N', 0, recalc_dimension_list},
    PageBinding{'R', 0, copy_subject_column},
    PageBinding{'S', 0, copy_subject_column},
    PageBinding{'T', 0, copy_subject_column},
    PageBinding{'R', 1, copy_subject_column},
    PageBinding{'S', 1, copy_subject_column},
    PageBinding{'T', 1, copy_subject_column},
    PageBinding{'R', 0, recalc_comparables},
    PageBinding{'S', 0, recalc_comparables},
    PageBinding{'T', 0, recalc_comparables},
    PageBinding{'R', 1, recalc_comparables},
    PageBinding{'S', 1, recalc_comparables},
    PageBinding{'T', 1, recalc_comparables},
    PageBinding{0, 0, nullptr},  // inert end row
};
static_assert(kPageTable.size() == 29);

}  // namespace

std::span<const Binding> leave_table() { return kLeaveTable; }
std::span<const Binding> entry_table() { return kEntryTable; }
std::span<const PageBinding> page_table() { return kPageTable; }
}  // namespace rules
