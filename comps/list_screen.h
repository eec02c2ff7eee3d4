// The import screen: the sales of the comparables location, newest first;
// type to search by address, 1-6 put the highlighted sale into that
// comparable's column, F2 writes the report, Esc ends.
#pragma once
#include <string_view>

#include "comps/sales.h"

namespace comps {

enum class ListEnd {
  Written,    // F2 (or Y at "Save changes"): the report was written
  Unchanged,  // Esc with nothing chosen, or N at "Save changes"
};

// Returns true when the report was written.
using ReportWriter = bool (*)();

ListEnd run_list_screen(const SaleList& list, std::string_view report_name, ReportWriter write);

}  // namespace comps
