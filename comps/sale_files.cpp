/*
 * Gathers the comparables location into one SaleList: the map is loaded first and handed to
 * load_sales, which passes each CSV file through add_csv_sales. Trouble with the map or a file
 * becomes a note in the list, so one unreadable file does not cost the sales of the others.
 */
#include "comps/sale_files.h"

#include <cstdio>

#include "platform/dos.h"
#include "session/session.h"
#include "toolkit/utils.h"

namespace comps {

std::string comps_path(std::string_view name) { return compose_path(sess::COMPATH, name); }

std::optional<std::string> read_dos_file(std::string_view dos_path) {
  std::FILE* f = pc::dos_fopen(dos_path, "rb");
  if (!f) return std::nullopt;
  std::string text;
  char buf[65536];
  for (;;) {
    std::size_t n = std::fread(buf, 1, sizeof buf, f);
    text.append(buf, n);
    // A short read means the end or an error; ferror below tells which, and an error discards the
    // partial text.
    if (n < sizeof buf) break;
  }
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  return text;
}

std::optional<ColumnMap> load_column_map() {
  std::string path = comps_path(kMapFile);
  if (!pc::dos_exists(path)) return std::nullopt;
  auto text = read_dos_file(path);
  if (!text) {
    // A map that exists but cannot be read is returned with a problem, so that load_sales notes
    // it; nullopt would pass for no map.
    ColumnMap broken;
    broken.problems.push_back("cannot be read");
    return broken;
  }
  return read_column_map(*text);
}

SaleList load_sales(const std::optional<ColumnMap>& map, int report_year) {
  SaleList list;
  if (map)
    for (const std::string& p : map->problems) list.note(std::string(kMapFile) + " " + p);
  for (const pc::DirEntry& e : pc::dos_find(comps_path("*.CSV"))) {
    if (e.directory) continue;
    auto text = read_dos_file(comps_path(e.name));
    if (!text) {
      list.note("Cannot read " + e.name + ": skipped");
      continue;
    }
    add_csv_sales(*text, e.name, map ? &*map : nullptr, report_year, list);
  }
  // Sorted once after the last file, as the order runs across files.
  sort_by_date(list);
  return list;
}

}  // namespace comps
