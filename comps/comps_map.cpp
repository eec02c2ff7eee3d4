/*
 * Turns the text of a mapping file into a ColumnMap, line by line. Entries count only between a
 * [columns] header and the next line that starts with '['; one that can't be used is noted in
 * problems with its line number, and reading goes on.
 */
#include "comps/comps_map.h"

#include "toolkit/text.h"

namespace comps {
namespace {

std::string_view unquoted(std::string_view t) {
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return t.substr(1, t.size() - 2);
  return t;
}

}  // namespace

bool ColumnMap::any() const {
  for (const auto& h : headers)
    if (!h.empty()) return true;
  return false;
}

ColumnMap read_column_map(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // A byte-order mark left in place would keep the first line from starting with '['.
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  ColumnMap map;
  bool in_columns = false;
  std::size_t line_no = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_no;
    line = trim(line, kLineBlanks);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    const std::string where = "line " + std::to_string(line_no) + ": ";
    if (line[0] == '[') {
      std::size_t close = line.find(']');
      if (close == std::string_view::npos) {
        map.problems.push_back(where + "no ']'");
        // The lines after a broken section header are passed over until a good [columns] one.
        in_columns = false;
        continue;
      }
      in_columns = equals_blind(trim(line.substr(1, close - 1), kLineBlanks), "columns");
      continue;
    }
    if (!in_columns) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      map.problems.push_back(where + "no '='");
      continue;
    }
    std::string_view name = trim(line.substr(0, eq), kLineBlanks);
    // Blanks go both outside and inside the quotes: price = " Sold Price " gives Sold Price. A
    // repeated name keeps its last header.
    std::string header{trim(unquoted(trim(line.substr(eq + 1), kLineBlanks)), kLineBlanks)};
    if (equals_blind(name, "file_number")) {
      map.file_number_header = header;
    } else if (equals_blind(name, "report_date")) {
      map.report_date_header = header;
    } else if (auto f = field_named(name)) {
      map.headers[static_cast<std::size_t>(*f)] = header;
    } else {
      map.problems.push_back(where + "unknown field \"" + std::string(name) + "\"");
    }
  }
  return map;
}

}  // namespace comps
