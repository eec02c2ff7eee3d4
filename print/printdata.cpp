#include "print/printdata.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "form/fields.h"
#include "platform/dos.h"
#include "print/state.h"
#include "report/report_file.h"
#include "session/session.h"
#include "toolkit/numbers.h"
#include "toolkit/utils.h"

namespace prt {
namespace {

enum class Line {
  kPlain,          // fields page-first .. page-last, one per line
  kPhoto,          // the same on photo page V-n
  kEmpty,          // last - first + 1 empty lines
  kNumber,         // a report identifier (first is its ReportId)
  kAddress,        // address, "," and unit number
  kClientName,
  kClientAddress1,
  kClientAddress2,
  kCity,           // city, state   zip
  kShortCity,      // city, state
  kValueDate,      // "%s, 19%s" of the two value-as-of parts
  kFirm,           // firm address, second line, city
  kFirmPhone,      // the same and, three blanks on, the phone
  kFirmPhoto,      // the same with five blanks
  kInvoiceTotal,
  kTotalLessTax,
};

struct Item {
  Line kind;
  const char* page = "";
  int first = 0, last = 0;
};

constexpr Item plain(const char* page, int first, int last) { return {Line::kPlain, page, first, last}; }
constexpr Item plain(const char* page, int field) { return plain(page, field, field); }
constexpr Item empty(int n) { return {Line::kEmpty, "", 1, n}; }
constexpr Item number(ReportId id) { return {Line::kNumber, "", id, id}; }
constexpr Item line(Line kind) { return {kind, "", 0, 0}; }

// Address-unit number, project name, sales price and date of sale of the
// three comparables of a grid page.
#define PRT_GRID(page)                                                              \
  plain(page, 20, 21), plain(page, 23), plain(page, 26), plain(page, 51, 52),      \
      plain(page, 54), plain(page, 57), plain(page, 82, 83), plain(page, 85),      \
      plain(page, 88)

constexpr Item kPrintData[] = {
    plain("Q-1", 12, 13), plain("P-1", 22), plain("Q-1", 14), plain("A-1", 3),
    line(Line::kAddress), plain("A-1", 10), plain("A-1", 12, 13), empty(2),
    plain("O-1", 10, 12), number(kClient), plain("A-1", 20, 21), plain("P-1", 4, 6),
    PRT_GRID("I-1"), PRT_GRID("R-1"),
    number(kAppr), number(kRappr), plain("O-2", 1), empty(1), plain("O-2", 3), empty(1),
    plain("P-1", 1), plain("P-1", 7, 21), plain("P-1", 23, 26), empty(9),
    plain("Q-1", 1, 11), plain("Q-1", 15, 17), empty(30),
    plain("P-1", 2, 3), line(Line::kValueDate), line(Line::kCity), line(Line::kShortCity),
    line(Line::kFirm), line(Line::kFirmPhone), line(Line::kClientName),
    line(Line::kClientAddress1), line(Line::kClientAddress2), line(Line::kInvoiceTotal),
    line(Line::kTotalLessTax), empty(12),
    plain("O-2", 2), plain("O-2", 4), plain("I-1", 113, 125), plain("R-1", 114, 125),
    plain("A-1", 11), plain("X-1", 1, 20),
};
#undef PRT_GRID

constexpr Item kPhotoData[] = {
    plain("Q-1", 12, 13), plain("A-1", 3), plain("Q-1", 14),
    {Line::kPhoto, "", 1, 1}, {Line::kPhoto, "", 8, 43},
    plain("P-1", 26), line(Line::kAddress), plain("A-1", 10, 13), line(Line::kCity),
    line(Line::kShortCity), line(Line::kClientName), line(Line::kClientAddress1),
    line(Line::kClientAddress2), plain("O-1", 10, 12), empty(35), plain("Q-1", 15, 17),
    empty(35), line(Line::kFirm), line(Line::kFirmPhoto), empty(5),
};

std::string code_of(std::string_view page, int field) {
  return std::string{page} + "-" + std::to_string(field);
}

std::string part(std::string_view code) { return trimmed_copy(field_text(code)); }

std::string tidied(std::string text) {
  tidy_line(text);
  return text;
}

std::string address_line() {
  std::string text{field_text("A-1-8")};
  std::string_view unit = field_text("A-1-7");
  if (!unit.empty()) (text += ",") += unit;
  return text;
}

std::string client_name_line() {
  std::string name = part("Q-1-3");
  return tidied(name.empty() ? part("A-1-20") : name);
}

// The two client address lines: the lender's address split at its first
// comma, unless it has none and the letter's client address is filled in.
std::array<std::string, 2> client_address() {
  std::string lender = part("A-1-21");
  std::size_t comma = lender.find(',');
  if (!part("Q-1-4").empty() && comma == std::string::npos)
    return {tidied(part("Q-1-4") + ", " + part("Q-1-5")), tidied(part("Q-1-6"))};
  if (comma == std::string::npos) return {tidied(lender), ""};
  return {tidied(lender.substr(0, comma)), tidied(trimmed_copy(lender.substr(comma + 1)))};
}

std::string city_line() {
  return tidied(part("A-1-10") + ", " + part("A-1-12") + "   " + part("A-1-13"));
}
std::string short_city_line() { return tidied(part("A-1-10") + ", " + part("A-1-12")); }

std::string value_date_line() {
  std::string year = part("O-1-11");
  return tidied(part("O-1-10") + ", " + (year.empty() ? "" : "19") + year);
}

std::string firm_line(std::string_view phone_gap) {
  std::string text = part("Q-1-14") + ", " + part("Q-1-15") + ", " + part("Q-1-16");
  if (!phone_gap.empty()) (text += phone_gap) += part("Q-1-17");
  return tidied(text);
}

double number_in(std::string_view code) {
  std::string text{field_text(code)};
  return read_number(text.c_str(), static_cast<int>(text.size()));
}

std::string invoice_total_line() {
  int amounts = 0;
  for (std::string_view code : {"P-1-8", "P-1-10", "P-1-12", "P-1-14", "P-1-16"})
    if (number_in(code) != 0) ++amounts;
  return amounts >= 2 ? std::string{field_text("P-1-17")} : std::string{};
}

// Looks like the invoice total on the form: its width, decimals and zero text.
std::string total_less_tax_line() {
  double total = number_in("P-1-17");
  double tax = number_in("P-1-19");  // the formatter sees the flags of this read
  FieldRef ref = find_field("P-1-17");
  if (!ref) return {};
  int width = ref.record->length;
  std::string out(static_cast<std::size_t>(width) + 16, '\0');
  format_number(total - tax, out.data(), width, ref.record->format, ref.record->type);
  out.resize(std::strlen(out.c_str()));
  return out;
}

void expand(const Item& it, int photo_page, std::vector<std::string>& out) {
  switch (it.kind) {
    case Line::kPlain:
      for (int f = it.first; f <= it.last; ++f) out.emplace_back(field_text(code_of(it.page, f)));
      break;
    case Line::kPhoto:
      for (int f = it.first; f <= it.last; ++f)
        out.emplace_back(field_text(code_of("V-" + std::to_string(photo_page), f)));
      break;
    case Line::kEmpty:
      out.insert(out.end(), static_cast<std::size_t>(it.last - it.first + 1), std::string{});
      break;
    case Line::kNumber:
      out.push_back(std::to_string(st().ids[it.first]));
      break;
    case Line::kAddress: out.push_back(address_line()); break;
    case Line::kClientName: out.push_back(client_name_line()); break;
    case Line::kClientAddress1: out.push_back(client_address()[0]); break;
    case Line::kClientAddress2: out.push_back(client_address()[1]); break;
    case Line::kCity: out.push_back(city_line()); break;
    case Line::kShortCity: out.push_back(short_city_line()); break;
    case Line::kValueDate: out.push_back(value_date_line()); break;
    case Line::kFirm: out.push_back(firm_line("")); break;
    case Line::kFirmPhone: out.push_back(firm_line("   ")); break;
    case Line::kFirmPhoto: out.push_back(firm_line("     ")); break;
    case Line::kInvoiceTotal: out.push_back(invoice_total_line()); break;
    case Line::kTotalLessTax: out.push_back(total_less_tax_line()); break;
  }
}

std::string data_path(char last) {
  const std::string& name = st().report_name;
  return compose_path(sess::report_location(name), companion_name(report_base(name), last));
}

// Beside each file while it is written; a crash leaves at most this behind,
// never a cut data file. The next write makes it anew.
constexpr char kPrintTempLast = '%', kPhotoTempLast = '^';

// Writes every line to the temporary file, checks each write and
// renames it over the data file (the folder synced); false (the old file untouched,
// the temporary removed) when any step fails.
bool write_lines(const std::string& path, char temp_last, const std::vector<std::string>& lines) {
  if (path.empty()) return false;
  std::string text;
  for (const std::string& l : lines) (text += l) += '\n';
  std::string temp = path;
  temp.back() = temp_last;
  std::FILE* f = pc::dos_fopen(temp, "wb");
  if (!f) return false;
  // Made again at every print: replaced in one step for its readers, the
  // folder synced with the rename; the data itself is not forced to the
  // disk (a power loss costs at most a file the next print makes anew).
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = ok && std::fflush(f) == 0;
  ok = std::fclose(f) == 0 && ok;
  ok = ok && pc::dos_rename(temp, path) == 0;
  if (!ok) pc::dos_remove(temp);
  return ok;
}

}  // namespace

std::string_view field_text(std::string_view code) {
  FieldRef ref = find_field(code);
  if (!ref || !ref.record->value) return {};
  return ref.record->value;
}

std::string trimmed_copy(std::string_view value) {
  std::size_t b = value.find_first_not_of("\t\n ");
  if (b == std::string_view::npos) return {};
  std::size_t e = value.find_last_not_of("\t\n\r ");
  if (e == std::string_view::npos || e < b) return {};
  return std::string{value.substr(b, e - b + 1)};
}

void tidy_line(std::string& text) {
  std::size_t b = text.find_first_not_of(" ,");
  if (b == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(0, b);
  text.erase(text.find_last_not_of(" ,") + 1);
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != ',') {
      out += text[i++];
      continue;
    }
    std::size_t end = text.find_first_not_of(" ,", i);
    if (end == std::string::npos) end = text.size();
    std::size_t last_comma = text.rfind(',', end - 1);
    out.append(text, last_comma, end - last_comma);  // from the run's last comma
    i = end;
  }
  text = std::move(out);
}

std::vector<std::string> print_data_lines() {
  std::vector<std::string> out;
  for (const Item& it : kPrintData) expand(it, 0, out);
  return out;
}

std::vector<std::string> photo_data_lines(int page) {
  std::vector<std::string> out;
  for (const Item& it : kPhotoData) expand(it, page, out);
  return out;
}

std::string print_data_path() { return data_path('S'); }
std::string photo_data_path() { return data_path('!'); }

void remove_data_leftovers() {
  for (std::string path : {print_data_path(), photo_data_path()}) {
    if (path.empty()) continue;
    path.back() = path == print_data_path() ? kPrintTempLast : kPhotoTempLast;
    pc::dos_remove(path);
  }
}

void take_report_ids() {
  auto& ids = st().ids;
  ids.fill(0);
  if (!report_checksum_ok()) return;
  const auto& h = report_header();
  for (int i = 0; i < kIdCount; ++i)
    ids[i] = static_cast<std::uint16_t>(h[8 + 2 * i] | (h[9 + 2 * i] << 8));
}

bool write_print_data() { return write_lines(print_data_path(), kPrintTempLast, print_data_lines()); }

bool write_photo_data(int page) {
  if (page < 1 || page > 3) return false;
  return write_lines(photo_data_path(), kPhotoTempLast, photo_data_lines(page));
}

}  // namespace prt
