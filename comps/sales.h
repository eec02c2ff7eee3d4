// Sales read from CSV exports: the comparable fields of each row, where it
// came from, its date for sorting, and why it cannot be chosen when its sale
// price or living area is not a number. Plain C++.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comps/comp_fields.h"
#include "comps/comps_map.h"

namespace comps {

class Sale {
 public:
  // Field texts in kCompFields order, trimmed.
  void set_values(const std::array<std::string_view, kFieldCount>& values);
  std::string_view value(int field) const;

  std::uint16_t file = 0;      // index into SaleList::files
  std::uint32_t line = 0;      // the row's first line in its file
  std::int32_t date_key = 0;   // yyyymmdd, 0 when the date cannot be read
  std::string reason;          // empty: the sale can be chosen

 private:
  std::string text_;
  std::array<std::uint16_t, kFieldCount + 1> ends_{};
};

struct SaleList {
  std::vector<Sale> sales;
  std::vector<std::string> files;  // file names, as listed
  std::vector<std::string> notes;  // missing columns, unreadable files, map problems: each once
  void note(std::string text);     // adds a note unless it is there already
  // A mapped column a file lacks: named once, with the first file lacking it.
  void note_missing(std::string_view header, std::string_view field, std::string_view file);
};

// The rows of one CSV file's text added to `list` (the first record is the
// header). Without a map (or one naming no field) the usual spellings are
// recognised. Year-built values become ages in `report_year`.
void add_csv_sales(std::string_view text, std::string_view file_name, const ColumnMap* map, int report_year,
                   SaleList& list);
// Newest first; sales with an unreadable date last; otherwise as read.
void sort_by_date(SaleList& list);

// An amount as MLS files write it ("$245,000", "1,050", "245000.00"); nullopt
// when the text is not one.
std::optional<double> read_amount(std::string_view text);
// yyyymmdd of "MM/DD/YYYY", "M/D/YY", "YYYY-MM-DD", "YYYY/MM/DD"; 0 when none.
std::int32_t date_key(std::string_view text);
// The year in a date text (four digits, or two after a '/' or '-'), 0 when none.
int year_of(std::string_view text);
// Upper case without repeated blanks: addresses compared for duplicates.
std::string address_key(std::string_view address);

}  // namespace comps
