/*
 * Works out which sales of the report are new to the export file and writes that file again with
 * their rows at the end. export_comparables hands the present contents to export_rows, which takes
 * the column order from the file's own header, or builds one through new_header, and keys the
 * sales already there with sale_key. column_meaning then says what goes under each header, and
 * sale_values supplies the texts.
 */
#include "comps/comps_export.h"

#include <cstdio>
#include <ctime>
#include <set>

#include "comps/csv_reader.h"
#include "comps/csv_writer.h"
#include "comps/grid_column.h"
#include "comps/sale_files.h"
#include "comps/sales.h"
#include "platform/dos.h"
#include "toolkit/text.h"

namespace comps {
namespace {

constexpr int kFileNumberColumn = -2, kReportDateColumn = -3, kUnknownColumn = -1;

std::string value_of(const char* code) {
  FieldRef r = find_field(code);
  return r && r.record->value ? std::string(trim(r.record->value, kLineBlanks)) : std::string();
}

bool listed(std::string_view header, std::span<const std::string_view> spellings) {
  std::string key = header_key(header);
  for (std::string_view s : spellings)
    if (header_key(s) == key) return true;
  return false;
}

// What each column of a header holds: a field, the file number, the report
// date, or nothing this program knows.
std::vector<int> column_meaning(const std::vector<std::string>& header, const std::optional<ColumnMap>& map) {
  // Once the map names a field, the built-in spellings no longer count for the fields; the file
  // number and the date each fall back on their own.
  const bool mapped = map && map->any();
  std::vector<int> meaning;
  for (const std::string& h : header) {
    int m = kUnknownColumn;
    std::string key = header_key(h);
    if (mapped) {
      for (int f = 0; f < kFieldCount && m == kUnknownColumn; ++f)
        if (!map->headers[static_cast<std::size_t>(f)].empty() && header_key(map->headers[static_cast<std::size_t>(f)]) == key) m = f;
    } else if (auto f = field_for_header(h)) {
      m = *f;
    }
    if (m == kUnknownColumn) {
      // && binds tighter than ?:, so the map's own header decides when it gives one, and the usual
      // spellings only when it doesn't.
      if (map && !map->file_number_header.empty() ? header_key(map->file_number_header) == key
                                                  : listed(h, kFileNumberHeaders))
        m = kFileNumberColumn;
      else if (map && !map->report_date_header.empty() ? header_key(map->report_date_header) == key
                                                       : listed(h, kReportDateHeaders))
        m = kReportDateColumn;
    }
    meaning.push_back(m);
  }
  return meaning;
}

// A map that names fields limits the file to those, in kCompFields order; otherwise every field
// gets its first spelling. The file number and date columns come last in both cases, so an
// unmapped file has 34 + 2 = 36 columns.
std::vector<std::string> new_header(const std::optional<ColumnMap>& map) {
  const bool mapped = map && map->any();
  std::vector<std::string> header;
  for (int f = 0; f < kFieldCount; ++f) {
    const auto fi = static_cast<std::size_t>(f);
    if (mapped) {
      if (!map->headers[fi].empty()) header.push_back(map->headers[fi]);
    } else {
      header.emplace_back(kCompFields[fi].headers[0]);
    }
  }
  header.push_back(map && !map->file_number_header.empty() ? map->file_number_header
                                                           : std::string(kFileNumberHeaders[0]));
  header.push_back(map && !map->report_date_header.empty() ? map->report_date_header
                                                           : std::string(kReportDateHeaders[0]));
  return header;
}

// One sale of the report: the subject (n = 0) or comparable n.
std::array<std::string, kFieldCount> sale_values(int n) {
  // Indexed like kCompFields; a field with no subject record, such as proximity, stays empty for n
  // = 0.
  std::array<std::string, kFieldCount> v{};
  for (int f = 0; f < kFieldCount; ++f) {
    if (n > 0) {
      v[static_cast<std::size_t>(f)] = column_text(n, f);
    } else if (FieldRecord* s = subject_field(f); s && s->value) {
      v[static_cast<std::size_t>(f)] = std::string(trim(s->value, kLineBlanks));
    }
  }
  // The subject's address is on the first page when the grid's is empty.
  if (n == 0 && v[kAddress].empty()) v[kAddress] = value_of("A-1-8");
  return v;
}

// A date that date_key turns into a number is compared by that number, so two ways of writing it
// can agree; when it gives 0, the date's text is compared instead.
std::string sale_key(std::string_view address, std::string_view date) {
  std::int32_t k = date_key(date);
  return address_key(address) + "|" + (k ? std::to_string(k) : address_key(date));
}

}  // namespace

std::string report_date_text() { return value_of("O-2-5"); }
std::string report_file_number() { return value_of("A-1-3"); }

int report_year() {
  if (int y = year_of(report_date_text())) return y;
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (std::tm* t = std::localtime(&now)) parts = *t;
  return parts.tm_year + 1900;
}

ExportRows export_rows(const std::optional<ColumnMap>& map, std::string_view existing) {
  ExportRows out;
  std::vector<std::string> header;
  std::set<std::string> known;
  bool first = true;
  read_csv(existing, [&](CsvFields fields, std::size_t) {
    if (first) {
      // The views die with the callback, so the header is copied; returning false then stops the
      // reader after this one record.
      header.assign(fields.begin(), fields.end());
      first = false;
    }
    return false;
  });
  if (header.empty()) {
    header = new_header(map);
    // Filled only for a new file; the caller writes a header line just when it finds one here.
    out.header = header;
  } else {
    SaleList there;
    add_csv_sales(existing, kExportFile, map ? &*map : nullptr, 0, there);
    for (const Sale& s : there.sales) known.insert(sale_key(s.value(kAddress), s.value(kDate)));
  }
  const std::vector<int> meaning = column_meaning(header, map);
  const std::string file_number = report_file_number(), date = report_date_text();
  for (int n = 0; n <= kComparables; ++n) {
    auto values = sale_values(n);
    if (values[kAddress].empty()) continue;
    // insert tests and records in one step, so a comparable repeated within the report gets one
    // row and is then counted in already.
    if (!known.insert(sale_key(values[kAddress], values[kDate])).second) {
      ++out.already;
      continue;
    }
    std::vector<std::string> row;
    // A column of unknown meaning still gets an empty cell, or the later values would slip under
    // the wrong headers.
    for (int m : meaning) {
      if (m >= 0) row.push_back(values[static_cast<std::size_t>(m)]);
      else if (m == kFileNumberColumn) row.push_back(file_number);
      else if (m == kReportDateColumn) row.push_back(date);
      else row.emplace_back();
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

ExportResult export_comparables(const std::optional<ColumnMap>& map) {
  ExportResult result;
  const std::string path = comps_path(kExportFile);
  std::string existing;
  if (pc::dos_exists(path)) {
    auto text = read_dos_file(path);
    // Going on with empty contents here would replace the existing file with the new rows alone.
    if (!text) {
      result.error = "Cannot read " + path;
      return result;
    }
    existing = std::move(*text);
  }
  ExportRows rows = export_rows(map, existing);
  result.already = rows.already;
  if (rows.rows.empty()) {
    result.ok = true;
    return result;
  }
  std::string text = existing;
  // Without a line end the first new row would run on into the file's last record.
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
  if (!rows.header.empty()) text += csv_row(rows.header);
  for (const auto& r : rows.rows) text += csv_row(r);

  // Written beside the file, flushed, then renamed over it.
  std::string temp = path.substr(0, path.size() - 1) + "$";
  std::FILE* f = pc::dos_fopen(temp, "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f) {
    // The calls stand left of && so that the flush and the close run even after a failed write.
    ok = pc::dos_flush_file(f) && ok;
    ok = std::fclose(f) == 0 && ok;
  }
  if (!ok || pc::dos_rename(temp, path) != 0) {
    pc::dos_remove(temp);
    result.error = "Error writing " + path + ": not saved";
    return result;
  }
  result.ok = true;
  result.added = static_cast<int>(rows.rows.size());
  return result;
}

}  // namespace comps
