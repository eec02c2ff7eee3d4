/*
 * Splits CSV text into records in one pass and hands each to a callback as soon as it is complete.
 * read_csv moves the index i through the text and collects one record at a time in a RecordBuffer,
 * which is reused, so its views hold only during the call; read_csv_table copies them into
 * strings.
 */
#include "comps/csv_reader.h"

namespace comps {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Fields of the record being read: their texts one after another in `text`,
// where each one ends.
struct RecordBuffer {
  std::string text;
  std::vector<std::size_t> ends;
  std::vector<std::string_view> views;

  void end_field() { ends.push_back(text.size()); }
  // Views are built only when the record is complete, because text may move as it grows; until
  // then the offsets in ends serve. The fields ab, empty and c give the text "abc" and the ends 2,
  // 2, 3.
  CsvFields fields() {
    views.clear();
    std::size_t from = 0;
    for (std::size_t end : ends) {
      views.emplace_back(text.data() + from, end - from);
      from = end;
    }
    return views;
  }
  void clear() {
    text.clear();
    ends.clear();
  }
};

bool line_end(char c) { return c == '\n' || c == '\r'; }

}  // namespace

CsvSummary read_csv(std::string_view text, const CsvRecordFn& record) {
  CsvSummary summary;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  RecordBuffer buf;
  std::size_t i = 0, line = 1;
  const std::size_t n = text.size();
  auto skip_line_end = [&] {
    if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    ++i;
    ++line;
  };
  while (i < n) {
    // A blank line is no record.
    if (line_end(text[i])) {
      skip_line_end();
      continue;
    }
    // Kept apart from line, which moves on with each break inside quotes.
    const std::size_t first_line = line;
    buf.clear();
    for (;;) {
      // One field.
      if (i < n && text[i] == '"') {
        ++i;
        for (;;) {
          // What was read so far still becomes a field, and the record is delivered.
          if (i >= n) {
            summary.open_quote = true;
            break;
          }
          char c = text[i];
          if (c == '"') {
            if (i + 1 < n && text[i + 1] == '"') {
              buf.text += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (c == '\r' || c == '\n') {
            // A line break inside quotes is part of the field, as LF.
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
            buf.text += '\n';
            ++i;
            ++line;
            continue;
          }
          buf.text += c;
          ++i;
        }
        // Text after the closing quote (not valid, but seen) joins the field.
        while (i < n && text[i] != ',' && !line_end(text[i])) buf.text += text[i++];
      } else {
        std::size_t from = i;
        while (i < n && text[i] != ',' && !line_end(text[i])) ++i;
        buf.text.append(text.substr(from, i - from));
      }
      buf.end_field();
      if (i < n && text[i] == ',') {
        // A comma promises another field even at the end of the text: a,b, gives three, the last
        // one empty.
        ++i;
        continue;
      }
      break;
    }
    if (i < n) skip_line_end();
    ++summary.records;
    if (!record(buf.fields(), first_line)) break;
  }
  return summary;
}

std::vector<std::vector<std::string>> read_csv_table(std::string_view text) {
  std::vector<std::vector<std::string>> table;
  read_csv(text, [&](CsvFields fields, std::size_t) {
    table.emplace_back(fields.begin(), fields.end());
    return true;
  });
  return table;
}

}  // namespace comps
