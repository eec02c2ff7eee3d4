/*
 * Turns a loaded report and its addendum into paged printer text and writes that text to a file.
 * pages_main attaches the session, allocates the field values, loads the report and then opens the
 * addendum; this order matters because report_pages takes no arguments and reads what those steps
 * left in place. One Book passes through the sections in order and then the dimension list, adding
 * page heads and form feeds as lines arrive. With no section text and no dimensions the result is
 * an empty file, not an error.
 */
#include "prpages/pages.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "addendum/store.h"
#include "form/fields.h"
#include "platform/dos.h"
#include "report/report_file.h"
#include "session/session.h"

namespace pages {
namespace {

constexpr std::uint8_t kModulePrint = 171;  // it runs inside a print job

// Section titles, in section order.
constexpr std::array<std::string_view, addendum::kSectionCount> kTitles = {
    "Beginning Addenda",          "Potential For Additional Condo/PUD Units",
    "Factors Affecting Marketability", "Site Comments",
    "Common Elements or Facilities", "Common Facilities Leased",
    "Subject Unit",               "Budget Analysis",
    "Cost Approach",              "Market Data Analysis",
    "Comments & Conditions of Appraisal", "Final Reconciliation",
    "Ending Addenda"};

// An unknown code, a null value and a value of nothing but white space all come back as an empty
// string, so callers need to test just for empty.
std::string value(std::string_view code) {
  FieldRef f = find_field(code);
  if (!f || !f.record->value) return {};
  std::string v = f.record->value;
  std::size_t a = v.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return v.substr(a, v.find_last_not_of(" \t\r\n") - a + 1);
}

// Empty parts are dropped together with their separator: "", "X" and "Y" joined with ", " give "X,
// Y".
std::string join(std::initializer_list<std::string> parts, std::string_view sep) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += sep;
    out += p;
  }
  return out;
}

// The subject's address: street and unit, then city, state and zip.
std::string subject_address() {
  // The word "Unit " is added just when there is a unit; otherwise the part would not be empty and
  // join would print it.
  std::string street = join({value("A-1-8"), value("A-1-7").empty() ? "" : "Unit " + value("A-1-7")}, ", ");
  std::string town = join({value("A-1-10"), join({value("A-1-12"), value("A-1-13")}, " ")}, ", ");
  return join({street, town}, ", ");
}

// Lines laid out into pages, each headed by the file number and address.
class Book {
 public:
  void heading(std::string_view title, bool own_page = false) {
    // Four lines are the blank, the title, the blank after it and one line of text, so a title is
    // not left alone at the foot of a page. At body_ 54 they just fit in 58; at 55 a new page
    // starts.
    if (body_ > 0 && (own_page || body_ + 4 > kBodyLines)) new_page();
    if (body_ > 0) add({});
    add(std::string(title));
    add({});
    title_ = title;
  }
  void add(std::string text) {
    // The page is broken when a further line arrives, not when the 58th is written, so text that
    // ends exactly there leaves no empty page behind. new_page sets body_ to 0, which keeps the
    // nested add calls from breaking again.
    if (body_ == kBodyLines) {
      new_page();
      if (!title_.empty()) {
        add(title_ + " (continued)");
        add({});
      }
    }
    // The head goes out with the first body line and is not counted in body_.
    if (body_ == 0) head();
    out_ += text + "\r\n";
    ++body_;
  }
  std::string finish() {
    // The last page gets its form feed here; a book without lines stays empty. The text is moved
    // out, so this is the last call on a Book.
    if (body_ > 0) out_ += "\f";
    return std::move(out_);
  }
  void end_section() { title_.clear(); }

 private:
  void head() {
    std::string left = "File No. " + value("A-1-3");
    std::string right = subject_address();
    // At least two blanks must separate the two parts, or the address takes a line of its own, cut
    // at the line width. Both forms fill three lines, so the body starts at the same height.
    if (left.size() + 2 + right.size() > static_cast<std::size_t>(kLineWidth)) {
      out_ += left + "\r\n" + right.substr(0, kLineWidth) + "\r\n\r\n";
    } else {
      out_ += left + std::string(kLineWidth - left.size() - right.size(), ' ') + right + "\r\n\r\n\r\n";
    }
  }
  void new_page() {
    out_ += "\f";
    body_ = 0;
  }
  std::string out_;
  std::string title_;
  int body_ = 0;
};

void section_pages(Book& book, int s) {
  using namespace addendum;
  if (!has_content(s)) return;
  std::string title = "ADDENDUM: " + std::string(kTitles[static_cast<std::size_t>(s)]);
  for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  book.heading(title);
  std::string paragraph;
  // Sets the collected paragraph anew at the print width, adds it line by line and empties it for
  // the next one. With nothing collected it can still add the blank line.
  auto flush = [&](bool blank_after) {
    if (!paragraph.empty()) {
      std::string set = wrap(paragraph, kLineWidth);
      std::size_t at = 0;
      while (at < set.size()) {
        std::size_t nl = set.find('\n', at);
        if (nl == std::string::npos) nl = set.size();
        book.add(set.substr(at, nl - at));
        at = nl + 1;
      }
    }
    if (blank_after) book.add({});
    paragraph.clear();
  };
  for (int i = first_user_line(s); i != kNone; i = line(i).next) {
    // Rulers and dot lines are passed over without ending the paragraph around them.
    if (is_ruler(i) || is_dot_line(i)) continue;
    std::string text = line(i).text;
    if (text.find_first_not_of(' ') == std::string::npos) {  // a blank line between paragraphs
      flush(true);
      continue;
    }
    if (!paragraph.empty()) paragraph += ' ';
    paragraph += text;
    if (line(i).flags & kParagraphEnd) flush(false);
  }
  // The last paragraph may lack an end flag and would otherwise be lost.
  flush(false);
  book.end_section();
}

// Commas and blanks are removed first, so "1,250" gives 1250. strtod then reads the leading
// number, and text without one counts as 0.
double number(std::string_view text) {
  std::string t;
  for (char c : text)
    if (c != ',' && c != ' ') t += c;
  return t.empty() ? 0 : std::strtod(t.c_str(), nullptr);
}

void dimension_pages(Book& book) {
  struct Entry {
    std::string first, second, factors;
  };
  std::vector<Entry> lines;
  for (int i = 0; i < 30; ++i) {
    // Each row owns three consecutive fields: i = 1 reads N-1-4, N-1-5 and N-1-6.
    Entry e{value("N-1-" + std::to_string(3 * i + 1)), value("N-1-" + std::to_string(3 * i + 2)),
            value("N-1-" + std::to_string(3 * i + 3))};
    if (!e.first.empty() || !e.second.empty() || !e.factors.empty()) lines.push_back(e);
  }
  if (lines.empty()) return;
  book.heading("DIMENSION LIST", true);
  char row[160];
  std::snprintf(row, sizeof row, "%-6s %12s   %12s   %-16s %12s", "Line", "Dimension", "Dimension", "Factors",
                "Area");
  book.add(row);
  int n = 0;
  for (const Entry& e : lines) {
    double area = number(e.first) * number(e.second);
    // A "/T" among the factors halves the product: 20 by 10 prints 100 instead of 200.
    if (e.factors.find("/T") != std::string::npos || e.factors.find("/t") != std::string::npos) area /= 2;
    // Lines are numbered as printed, so skipped empty rows leave no gap; snprintf cuts a row that
    // would overrun the buffer.
    std::snprintf(row, sizeof row, "%-6d %12s x %12s   %-16s %12.0f", ++n, e.first.c_str(), e.second.c_str(),
                  e.factors.c_str(), area);
    book.add(row);
  }
  book.add({});
  struct Total {
    const char* name;
    const char* code;
  };
  constexpr std::array<Total, 6> kTotals{{{"First floor", "N-1-103"},
                                          {"Second floor", "N-1-105"},
                                          {"Other", "N-1-107"},
                                          {"Basement", "N-1-109"},
                                          {"Garage", "N-1-111"},
                                          {"Gross living area", "N-1-123"}}};
  for (const Total& t : kTotals) {
    std::snprintf(row, sizeof row, "%-20s %12s", t.name, value(t.code).c_str());
    book.add(row);
  }
  book.end_section();
}

}  // namespace

// Fills each line with as many words as fit, and runs of blanks shrink to one. The width must be
// at least 1, or the cutting loop would make no progress.
std::string wrap(std::string_view p, int width) {
  std::string out, line;
  std::size_t i = 0;
  auto emit = [&] {
    if (!out.empty()) out += '\n';
    out += line;
    line.clear();
  };
  while (i < p.size()) {
    while (i < p.size() && p[i] == ' ') ++i;
    std::size_t j = p.find(' ', i);
    if (j == std::string_view::npos) j = p.size();
    std::string_view word = p.substr(i, j - i);
    i = j;
    if (word.empty()) break;
    // A word of 200 characters at width 92 gives two full lines, and the remaining 16 begin a line
    // that later words can join.
    while (word.size() > static_cast<std::size_t>(width)) {  // no break inside: cut hard
      if (!line.empty()) emit();
      line = std::string(word.substr(0, static_cast<std::size_t>(width)));
      emit();
      word.remove_prefix(static_cast<std::size_t>(width));
    }
    if (!line.empty() && line.size() + 1 + word.size() > static_cast<std::size_t>(width)) emit();
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) emit();
  return out;
}

std::string report_pages() {
  Book book;
  for (int s = 0; s < addendum::kSectionCount; ++s) section_pages(book, s);
  dimension_pages(book);
  return book.finish();
}

int pages_main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: prpages REPORT OUTPUT\n");
    return 1;
  }
  sess::attach_session(kModulePrint);
  allocate_values();
  std::string report = argv[1];
  // A name without a dot gets the form code as its extension before the path is composed.
  if (report.find('.') == std::string::npos) report += "." + std::string(sess::form_code());
  if (load_report(compose_report_path(report)) != 0) return 1;
  addendum::open_addendum(report, false);
  std::string text = report_pages();
  // Binary mode, since the lines already carry their own "\r\n".
  std::FILE* f = pc::dos_fopen(argv[2], "wb");
  if (!f) return 1;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands first so that the file is closed even after a short write, and its own failure
  // also counts.
  return std::fclose(f) == 0 && ok ? 0 : 1;
}

}  // namespace pages
