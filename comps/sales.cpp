/*
 * Turns CSV text into Sale records. add_csv_sales matches the header row to the fields once, then
 * trims each later row, converts a year built to an age, packs the texts into a Sale and derives
 * its date key and reason. A sale refers to its file by index, so SaleList::files must keep its
 * order. Unreadable dates and amounts do not drop a row: the date only affects sorting, and
 * why_not marks sales that lack a usable address, price or living area.
 */
#include "comps/sales.h"

#include <algorithm>
#include <cstdio>

#include "comps/csv_reader.h"
#include "toolkit/text.h"

namespace comps {
namespace {

constexpr std::size_t kKeptChars = 80;

bool digits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only; callers test with digits() first.
int number_of(std::string_view t) {
  int v = 0;
  for (char c : t) v = v * 10 + (c - '0');
  return v;
}

// Splits "12/31/2024" or "2024-12-31" at '/', '-' or '.' into its parts.
std::vector<std::string_view> date_parts(std::string_view t) {
  std::vector<std::string_view> parts;
  t = trim(t, kLineBlanks);
  // A time after the date ("2024-12-31 00:00:00", "2024-12-31T00:00") is left out.
  std::size_t stop = t.find_first_of(" T");
  t = t.substr(0, stop);
  std::size_t from = 0;
  // Runs one step past the end so that the last part is closed too. Two separators in a row give
  // an empty part, which date_key rejects.
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t[i] == '/' || t[i] == '-' || t[i] == '.') {
      parts.push_back(t.substr(from, i - from));
      from = i + 1;
    }
  }
  return parts;
}

int full_year(int y, std::size_t width) {
  // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950. A four-digit "0024" stays 24
  // and falls to date_key's lower limit of 1800.
  if (width == 2) return y < 50 ? 2000 + y : 1900 + y;
  return y;
}

// Which column of the file feeds each field, -1 none.
struct Columns {
  std::array<int, kFieldCount> of{};
  bool age_is_year = false;
};

// A map that names a field decides alone, and the usual spellings are then not tried. In both ways
// the first matching column wins, as a field already set is skipped. Under a map one column may
// feed several fields.
Columns match_columns(CsvFields header, const ColumnMap* map, std::string_view file, SaleList& list) {
  Columns c;
  c.of.fill(-1);
  const bool mapped = map && map->any();
  std::array<std::string, kFieldCount> wanted{};
  if (mapped)
    for (std::size_t f = 0; f < wanted.size(); ++f) wanted[f] = header_key(map->headers[f]);
  for (std::size_t h = 0; h < header.size(); ++h) {
    std::string key = header_key(header[h]);
    if (key.empty()) continue;
    if (mapped) {
      for (std::size_t f = 0; f < wanted.size(); ++f)
        if (c.of[f] < 0 && !map->headers[f].empty() && wanted[f] == key) c.of[f] = static_cast<int>(h);
    } else if (auto f = field_for_header(header[h]); f && c.of[static_cast<std::size_t>(*f)] < 0) {
      c.of[static_cast<std::size_t>(*f)] = static_cast<int>(h);
    }
  }
  if (mapped)
    for (std::size_t f = 0; f < wanted.size(); ++f)
      if (!map->headers[f].empty() && c.of[f] < 0) list.note_missing(map->headers[f], kCompFields[f].name, file);
  int age = c.of[static_cast<std::size_t>(kAge)];
  // Judged by the header of the column actually taken, since the same field can come from an age
  // or a year-built column.
  if (age >= 0) c.age_is_year = year_header(header[static_cast<std::size_t>(age)]);
  return c;
}

// A year built as the age in the report's year; ages stay as they are.
std::string age_text(std::string_view value, bool year_column, int report_year) {
  if (!digits(value) || report_year <= 0) return std::string(value);
  // Cut to six digits so that a long number cannot overflow the int.
  int v = number_of(value.substr(0, std::min<std::size_t>(value.size(), 6)));
  // With report year 2024, "1998" becomes "26", even in a column not headed as a year. "35" is
  // below 1800 and "2030" is after the report year, so both stay as they are.
  if ((year_column || value.size() == 4) && v >= 1800 && v <= report_year) return std::to_string(report_year - v);
  return std::string(value);
}

// Gives the first obstacle found, or empty text when the sale can be chosen. An unreadable date is
// no obstacle.
std::string why_not(const Sale& s) {
  auto quoted = [](std::string_view v) { return "\"" + std::string(v.substr(0, 20)) + "\""; };
  if (s.value(kAddress).empty()) return "no address";
  std::string_view price = s.value(kPrice);
  if (price.empty()) return "no sale price";
  if (!read_amount(price)) return "sale price " + quoted(price) + " is not a number";
  std::string_view area = s.value(kLivingArea);
  if (area.empty()) return "no living area";
  if (!read_amount(area)) return "living area " + quoted(area) + " is not a number";
  return {};
}

}  // namespace

// Packs the texts into one string, where field i runs from ends_[i] to ends_[i + 1] and ends_[0]
// stays 0. "12 OAK" followed by "245000" gives ends 6 and 12. The cut bounds the 16-bit offsets at
// 80 times kFieldCount. The views must not point into this sale's own text, which is cleared
// first.
void Sale::set_values(const std::array<std::string_view, kFieldCount>& values) {
  text_.clear();
  for (std::size_t i = 0; i < values.size(); ++i) {
    // No grid field is longer than this; the list shows no more either.
    std::string_view v = values[i].substr(0, kKeptChars);
    text_.append(v);
    ends_[i + 1] = static_cast<std::uint16_t>(text_.size());
  }
  text_.shrink_to_fit();
}

// The view points into this sale's text, so it must not be kept across set_values, a sort or
// growth of the sales vector. A field number out of range gives empty text.
std::string_view Sale::value(int field) const {
  auto i = static_cast<std::size_t>(field);
  if (field < 0 || i >= kFieldCount) return {};
  return std::string_view(text_).substr(ends_[i], ends_[i + 1] - ends_[i]);
}

void SaleList::note_missing(std::string_view header, std::string_view field, std::string_view file) {
  const std::string head = "Column \"" + std::string(header) + "\" (" + std::string(field) + ") is not in ";
  // Compares only the part before the file name, so a second file lacking the same column adds no
  // note.
  for (const std::string& n : notes)
    if (n.rfind(head, 0) == 0) return;
  notes.push_back(head + std::string(file));
}

void SaleList::note(std::string text) {
  if (std::find(notes.begin(), notes.end(), text) == notes.end()) notes.push_back(std::move(text));
}

void add_csv_sales(std::string_view text, std::string_view file_name, const ColumnMap* map, int report_year,
                   SaleList& list) {
  // Taken before the name is added, so it is the index the name gets.
  const auto file = static_cast<std::uint16_t>(list.files.size());
  list.files.emplace_back(file_name);
  Columns columns;
  bool have_header = false;
  // Lives outside the row callback because values holds a view of it until set_values copies the
  // text.
  std::string age;
  auto summary = read_csv(text, [&](CsvFields fields, std::size_t line) {
    if (!have_header) {
      columns = match_columns(fields, map, file_name, list);
      have_header = true;
      return true;
    }
    std::array<std::string_view, kFieldCount> values{};
    for (std::size_t f = 0; f < values.size(); ++f) {
      int c = columns.of[f];
      // A row shorter than the header leaves its missing fields empty.
      if (c >= 0 && static_cast<std::size_t>(c) < fields.size()) values[f] = trim(fields[static_cast<std::size_t>(c)], kLineBlanks);
    }
    age = age_text(values[static_cast<std::size_t>(kAge)], columns.age_is_year, report_year);
    values[static_cast<std::size_t>(kAge)] = age;
    // A row of nothing but commas is no sale.
    if (std::all_of(values.begin(), values.end(), [](std::string_view v) { return v.empty(); })) return true;
    Sale& s = list.sales.emplace_back();
    s.set_values(values);
    s.file = file;
    s.line = static_cast<std::uint32_t>(line);
    s.date_key = date_key(s.value(kDate));
    s.reason = why_not(s);
    return true;
  });
  if (summary.open_quote) list.note(std::string(file_name) + " ends inside a quoted field");
  // Noted only when no map names a field; otherwise match_columns reports the missing mapped
  // columns.
  if (have_header && columns.of[static_cast<std::size_t>(kAddress)] < 0 && !(map && map->any()))
    list.note("No address column in " + std::string(file_name));
}

void sort_by_date(SaleList& list) {
  std::stable_sort(list.sales.begin(), list.sales.end(), [](const Sale& a, const Sale& b) {
    // When just one of the two has no date, the dated one goes first. Equal keys compare as
    // neither first, and the stable sort then keeps the order of reading.
    if ((a.date_key == 0) != (b.date_key == 0)) return b.date_key == 0;
    return a.date_key > b.date_key;
  });
}

std::optional<double> read_amount(std::string_view text) {
  std::string t;
  text = trim(text, kLineBlanks);
  if (!text.empty() && text[0] == '$') text = trim(text.substr(1), kLineBlanks);
  bool dot = false;
  std::size_t digits_seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      t += c;
      ++digits_seen;
    } else if (c == ',' && !dot && digits_seen > 0) {
      continue;  // thousands
    } else if (c == '.' && !dot) {
      dot = true;
      t += c;
    } else {
      return std::nullopt;
    }
  }
  // Up to 15 digits fit a double's whole-number precision. A lone "." or "$" has no digit and is
  // refused.
  if (digits_seen == 0 || digits_seen > 15) return std::nullopt;
  double v = 0, scale = 0;
  for (char c : t) {
    if (c == '.') {
      scale = 1;
      continue;
    }
    if (scale > 0) {
      scale /= 10;
      v += (c - '0') * scale;
    } else {
      v = v * 10 + (c - '0');
    }
  }
  return v;
}

std::int32_t date_key(std::string_view text) {
  auto p = date_parts(text);
  if (p.size() != 3 || !digits(p[0]) || !digits(p[1]) || !digits(p[2])) return 0;
  int y = 0, m = 0, d = 0;
  // Four digits in front mean year, month, day; otherwise the order is month, day, year. "3/7/98"
  // gives 19980307 and "2024-12-31" gives 20241231.
  if (p[0].size() == 4) {  // year first
    y = number_of(p[0]);
    m = number_of(p[1]);
    d = number_of(p[2]);
  } else if (p[2].size() == 4 || p[2].size() == 2) {
    m = number_of(p[0]);
    d = number_of(p[1]);
    y = full_year(number_of(p[2]), p[2].size());
  } else {
    return 0;
  }
  if (p[1].size() > 2 || m < 1 || m > 12 || d < 1 || d > 31 || y < 1800 || y > 9999) return 0;
  return y * 10000 + m * 100 + d;
}

int year_of(std::string_view text) {
  if (std::int32_t k = date_key(text)) return k / 10000;
  // A lone year, or the first run of four digits.
  for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
    std::string_view four = text.substr(i, 4);
    // Both neighbours must be non-digits, so "Built 1998" gives 1998 while no four digits are
    // taken out of "19980".
    bool edge_before = i == 0 || !(text[i - 1] >= '0' && text[i - 1] <= '9');
    bool edge_after = i + 4 == text.size() || !(text[i + 4] >= '0' && text[i + 4] <= '9');
    if (digits(four) && edge_before && edge_after) {
      int y = number_of(four);
      if (y >= 1800 && y <= 9999) return y;
    }
  }
  return 0;
}

std::string address_key(std::string_view address) {
  std::string key;
  for (char c : trim(address, kLineBlanks)) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c == ' ' || c == '\t' || c == '\n') {
      // Writes one blank for a run of them: "12  Oak st" becomes "12 OAK ST". The trim above
      // leaves no blank at the end.
      if (!key.empty() && key.back() != ' ') key += ' ';
      continue;
    }
    key += c;
  }
  return key;
}

}  // namespace comps
