// A reader of comma-separated files as MLS systems export them: fields in
// double quotes may hold commas, quotes (doubled) and line breaks; a UTF-8
// byte-order mark is skipped; lines end in CR LF, LF or a lone CR. Blank
// lines are no records. Plain C++: no screen, no files.
#pragma once
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace comps {

// One record's fields; the views live until the callback returns.
using CsvFields = std::span<const std::string_view>;
// Called for every record (the header included) with the line it starts on
// (from 1); returning false stops the reading.
using CsvRecordFn = std::function<bool(CsvFields fields, std::size_t line)>;

struct CsvSummary {
  std::size_t records = 0;
  bool open_quote = false;  // the text ended inside a quoted field (kept as read)
};

CsvSummary read_csv(std::string_view text, const CsvRecordFn& record);

// Every record as strings: for tests and small files.
std::vector<std::vector<std::string>> read_csv_table(std::string_view text);

}  // namespace comps
