// The comparables location (session COMPATH): every *.CSV in it and the
// mapping file COMPS.MAP.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "comps/comps_map.h"
#include "comps/sales.h"

namespace comps {

constexpr std::string_view kMapFile = "COMPS.MAP";
constexpr std::string_view kExportFile = "COMPS.CSV";

// A whole file by its DOS path; nullopt when it cannot be opened or read.
std::optional<std::string> read_dos_file(std::string_view dos_path);
// COMPS.MAP of the location; nullopt when there is none.
std::optional<ColumnMap> load_column_map();
// The sales of every CSV file of the location, newest first. Files that cannot
// be read, and the map's problems, are in the notes.
SaleList load_sales(const std::optional<ColumnMap>& map, int report_year);
// The DOS path of a file in the comparables location.
std::string comps_path(std::string_view name);

}  // namespace comps
