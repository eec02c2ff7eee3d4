// The rule tables: which rule runs for which field or page, in order.
#include <array>

#include "rules/dispatch.h"
#include "rules/pending.h"

namespace rules {
namespace {

// Field numbers in the comments are as the field codes show them (from 1).
constexpr std::array kLeaveTable{
    Binding{' ', 0, 0, 0, keep_proposal},  // inert end row
};

constexpr std::array kEntryTable{
    Binding{'E', 0, 12, 53, room_label_highlight},      // E-1-13..54
    Binding{'I', 0, 15, 15, gla_label},                 // I-1-16
    Binding{'J', 0, 43, 45, gla_label},                 // J-1-44..46
    Binding{'K', 0, 74, 76, gla_label},                 // K-1-75..77
    Binding{'L', 0, 105, 107, gla_label},               // L-1-106..108
    Binding{'J', 0, 45, 45, gla_adjustment_entry},      // J-1-46
    Binding{'K', 0, 76, 76, gla_adjustment_entry},      // K-1-77
    Binding{'L', 0, 107, 107, gla_adjustment_entry},    // L-1-108
    Binding{'N', 0, 0, 89, dimension_line_entered},     // N-1-1..90
    Binding{'Q', 0, 3, 5, client_address_snapshot},     // Q-1-4..6
    Binding{'R', 0, 43, 45, gla_label},                 // R-1-44..46
    Binding{'S', 0, 74, 76, gla_label},                 // S-1-75..77
    Binding{'T', 0, 105, 107, gla_label},               // T-1-106..108
    Binding{'R', 0, 45, 45, gla_adjustment_entry},      // R-1-46
    Binding{'S', 0, 76, 76, gla_adjustment_entry},      // S-1-77
    Binding{'T', 0, 107, 107, gla_adjustment_entry},    // T-1-108
    Binding{0, 0, 0, 0, keep_proposal},                 // inert end row
};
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
