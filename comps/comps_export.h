// Export: the report's subject and its comparables that have an address are
// appended to COMPS.CSV of the comparables location, one row each, with the
// report's file number and date. A sale already there (same address and date
// of sale) is not appended again. The file is replaced whole, never written
// over in place.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "comps/comps_map.h"

namespace comps {

struct ExportResult {
  bool ok = false;
  int added = 0, already = 0;
  std::string error;  // why nothing was written
};

// The rows as text, given the file's present contents (empty: a new file).
struct ExportRows {
  std::vector<std::string> header;            // for a new file
  std::vector<std::vector<std::string>> rows;  // to append
  int already = 0;
};
ExportRows export_rows(const std::optional<ColumnMap>& map, std::string_view existing);

ExportResult export_comparables(const std::optional<ColumnMap>& map);

// The report's date (O-2-5 "Date Report Signed:") and file number (A-1-3).
std::string report_date_text();
std::string report_file_number();
// The year the report is made in: from its date, else this year.
int report_year();

}  // namespace comps
