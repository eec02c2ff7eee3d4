// The report's comparable columns seen from the exchange program: comparables
// 1-3 on the first grid (I), 4-6 on the second (R). A sale goes into a
// column as the form program would store it typed, and the column's
// calculated fields follow with the form program's own grid rules.
#pragma once
#include <string>
#include <string_view>

#include "comps/sales.h"
#include "form/fields.h"

namespace comps {

constexpr int kComparables = 6;

// The record of field `field` (kCompFields) in comparable n's column (1..6).
FieldRecord& column_field(int n, int field);
// The subject's record of a field; nullptr when the subject column has none.
FieldRecord* subject_field(int field);

// Whether comparable n's column holds anything a placement would replace.
bool column_has_data(int n);
// The column's field text without blanks at either end.
std::string column_text(int n, int field);

// Stores `text` into `f` as if typed and accepted with Enter: cut to the
// field's length; numbers read and formatted with the field's decimals; right-
// aligned text fields right-aligned; text upper-cased under the session option.
void store_typed(FieldRecord& f, std::string_view text);

// Every field of the sale into comparable n's column (fields the file has no
// column for become empty; adjustments stay), then the calculated fields.
void place_sale(int n, const Sale& sale);
// Price per living area, net and gross totals, percentages and indicated value.
void compute_column(int n);

}  // namespace comps
