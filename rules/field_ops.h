// Field operations every rule shares.
#pragma once
#include <string_view>

#include "form/fields.h"

namespace rules {
double field_number(const FieldRecord& f);
void put_number(FieldRecord& f, double value);
void put_text(FieldRecord& f, std::string_view text);
// A number-looking text goes through put_number; other text is trimmed,
// upper-cased under the session's option, padded to the field's length.
void put_value(FieldRecord& f, std::string_view text, bool as_text = false);
void redraw_field(const FieldRecord& f);
void show_at(int row, int col, std::string_view text, int colour);
double round_to(double value, double unit);
}  // namespace rules
