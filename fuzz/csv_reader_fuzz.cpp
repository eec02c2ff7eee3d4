// libFuzzer target for the CSV reader and the sales built from a file (see
// fuzz/run.sh).
// Checked: every field lies within what was read, the record count matches the
// callbacks, a table written back with the writer reads back the same, and
// the sales builder keeps every value within its cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "comps/csv_reader.h"
#include "comps/csv_writer.h"
#include "comps/sales.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t calls = 0, last_line = 0;
  std::vector<std::vector<std::string>> table;
  auto summary = comps::read_csv(text, [&](comps::CsvFields fields, std::size_t line) {
    ++calls;
    check(line > last_line);
    last_line = line;
    check(!fields.empty());
    std::size_t bytes = 0;
    for (std::string_view f : fields) bytes += f.size();
    check(bytes <= text.size());
    table.emplace_back(fields.begin(), fields.end());
    return true;
  });
  check(summary.records == calls);

  // Written back, the table reads the same (rows of one empty field are blank
  // lines once written, which are no records; leave those out).
  std::string again;
  std::vector<std::vector<std::string>> kept;
  for (const auto& row : table) {
    if (row.size() == 1 && row[0].empty()) continue;
    again += comps::csv_row(row);
    kept.push_back(row);
  }
  auto reread = comps::read_csv_table(again);
  // Line breaks inside fields come back as LF.
  for (auto& row : kept)
    for (auto& f : row) {
      std::string g;
      for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '\r' && i + 1 < f.size() && f[i + 1] == '\n') continue;
        g += f[i] == '\r' ? '\n' : f[i];
      }
      f = g;
    }
  check(reread == kept);

  comps::SaleList list;
  comps::add_csv_sales(text, "FUZZ.CSV", nullptr, 2026, list);
  comps::sort_by_date(list);
  for (const comps::Sale& s : list.sales)
    for (int f = 0; f < comps::kFieldCount; ++f) check(s.value(f).size() <= 80);
  return 0;
}
