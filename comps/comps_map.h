// COMPS.MAP: which CSV column feeds which comparable field. An INI file whose
// [columns] section holds lines `field = CSV header` (field names as in
// comp_fields.h, case-blind); ';' and '#' start comment lines. Plain C++.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comps/comp_fields.h"

namespace comps {

struct ColumnMap {
  // The CSV header of each field; empty when the map names none.
  std::array<std::string, kFieldCount> headers{};
  std::string file_number_header, report_date_header;  // export columns
  std::vector<std::string> problems;  // "line 4: no '='", "line 6: unknown field \"x\""
  bool any() const;
};

ColumnMap read_column_map(std::string_view text);

}  // namespace comps
