// Writing CSV rows: a field is quoted when it holds a comma, a quote, a line
// break or blanks at either end; quotes inside are doubled; rows end in CR LF.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace comps {
std::string csv_field(std::string_view text);
std::string csv_row(std::span<const std::string> fields);  // with its CR LF
}  // namespace comps
