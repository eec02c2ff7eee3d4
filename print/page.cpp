// Page images from the print maps: placing, formatting and wrapping field
// values, and sending the image to the output.
#include "print/page.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "form/fields.h"
#include "platform/video.h"
#include "print/interp.h"
#include "print/messages.h"
#include "print/output.h"
#include "print/pconfig.h"
#include "print/printdata.h"
#include "print/state.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/numbers.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"

namespace prt {
namespace {

constexpr int kValueMax = 103;     // a formatted value is kept within this
constexpr int kZeroHalf = 8;       // screen text, then print text, in a zero-text entry
constexpr int kInstallationMax = 63;

// Invariants: image is the page mappage() laid out last (blank-filled there)
// with the values written since; page is that page's number.
struct PageState {
  // image_line leaves out row 0 and column 0, so printed rows and columns count from 1. A NUL
  // marks the end of a row's text.
  std::array<std::array<char, kImageCols>, kImageRows> image{};
  int page = 0;
  std::string installation;
};
PageState ps;

// The adjustment sign boxes of the comparables' net adjustments.
struct SignBox {
  int code, row, plus, minus, amount_first, amount_last;
};
constexpr std::array<SignBox, 6> kSignBoxes = {{
    {51, 62, 26, 30, 37, 47}, {52, 62, 50, 54, 61, 71}, {53, 62, 74, 79, 85, 95},
    {58, 43, 26, 30, 37, 47}, {59, 43, 50, 54, 61, 71}, {60, 43, 74, 79, 85, 95},
}};

// Values are padded with spaces only; a tab is text.
std::string trim_spaces(std::string_view s) { return trimmed(s, " "); }

std::string right_justified(std::string_view s, int width) {
  std::string t{s};
  if (static_cast<int>(t.size()) < width) t.insert(0, static_cast<std::size_t>(width) - t.size(), ' ');
  return t;
}

// Pads on the left only and rounds down: "abc" in 8 columns gets (8 - 3) / 2 = 2 blanks. A text
// wider than the field comes back whole.
std::string centred(std::string_view s, int width) {
  std::string t{s};
  if (static_cast<int>(t.size()) < width) t.insert(0, (static_cast<std::size_t>(width) - t.size()) / 2, ' ');
  return t;
}

int decimals_of(const FieldRecord* f) {
  int d = f ? f->decimals() : 0;
  return d > 8 ? 0 : d;
}

// The screen (half 0) or print (half 1) text of a field's zero-text entry;
// "0" stands for the number 0 with the field's decimals.
std::string zero_text(const FieldRecord* f, int half) {
  int index = f ? f->zero_text() : 0;
  const char* t = sess::text(sess::kZeroTexts + sess::kZeroTextBytes * index + kZeroHalf * half);
  // A text that fills all 8 bytes has no terminator, so the search stops at the end of its half
  // instead of running into the next one.
  std::string text{t, static_cast<std::size_t>(std::find(t, t + kZeroHalf, '\0') - t)};
  if (text == "0") {
    std::array<char, 32> buf{};
    std::snprintf(buf.data(), buf.size(), "%.*f", decimals_of(f), 0.0);
    text = buf.data();
  }
  return trim_spaces(text);
}

const MapEntry& entry_of(int page, int entry) {
  static const MapEntry none{0, 1, 1, 0, nullptr};
  std::span<const MapEntry> map = print_map(page);
  return entry >= 0 && entry < static_cast<int>(map.size()) ? map[entry] : none;
}

// Commas are accepted anywhere, a point once and a K just at the end, and there must be a digit.
// "1,250K" passes; "-" and "1.2.3" do not.
bool is_number_text(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  bool digit = false, point = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (is_digit(c)) digit = true;
    else if (c == ',') continue;
    else if (c == '.' && !point) point = true;
    else if ((c == 'K' || c == 'k') && i + 1 == t.size()) break;
    else return false;
  }
  return digit;
}

// Thousands separators in the integer part; sign, decimals and K kept.
std::string grouped(std::string_view t) {
  std::string sign;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    sign = t[0];
    t.remove_prefix(1);
  }
  std::string k;
  if (!t.empty() && (t.back() == 'K' || t.back() == 'k')) {
    k = t.back();
    t.remove_suffix(1);
  }
  std::size_t point = t.find('.');
  std::string digits;
  // Commas already present are dropped first, so a grouped value can be grouped again.
  // "-1234567.5K" has its sign and K set aside, gets commas where 6 and 3 digits remain, and ends
  // as "-1,234,567.5K".
  for (char c : t.substr(0, point)) if (c != ',') digits += c;
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  if (point != std::string_view::npos) out += t.substr(point);
  return sign + out + k;
}

std::string number_layout(std::string_view value, int width, const FieldRecord* f) {
  std::string t = trim_spaces(value);
  // The print text of a zero, put in by code 13, is left alone, and so is text that is no number.
  // Past this line t holds a digit, so t.back() is valid.
  if (t == zero_text(f, 1) || !is_number_text(t)) return std::string{value};
  if (t.back() == 'K' || t.back() == 'k') {
    double v = read_number(t.c_str(), static_cast<int>(t.size()));
    std::array<char, 48> buf{};
    std::snprintf(buf.data(), buf.size(), "%.*f", decimals_of(f), v);
    std::string full = grouped(buf.data());
    // The written-out amount is used only when it fits the width; otherwise the short form with
    // its K goes on to the grouping below.
    if (static_cast<int>(full.size()) <= width) return right_justified(full, width);
  }
  std::string laid = grouped(t);
  if (static_cast<int>(laid.size()) > width) return std::string{value};
  return right_justified(laid, width);
}

std::string zero_layout(std::string_view value, int width, const FieldRecord* f) {
  // An empty value matches a blank screen text, so a field without a value can still receive a
  // print text.
  if (trim_spaces(value) != zero_text(f, 0)) return std::string{value};
  return right_justified(zero_text(f, 1), width);
}

bool set(std::string_view code) { return !field_text(code).empty(); }

std::string underground() {
  bool elec = set("C-1-19"), tele = set("C-1-20"), both = set("C-1-21");
  // Both single marks together count the same as C-1-21 alone. In the two results below, the
  // blanks are part of the layout: they decide in which columns the later X's land.
  if ((elec && tele) || both) return "X";
  if (elec) return "X           XXXX";
  if (tele) return "X        XXXX";
  return {};
}

std::string word(std::string_view value, std::string_view match, std::string_view word) {
  if (value.size() != match.size() || to_upper(value[0]) != match[0]) return std::string{value};
  std::string w{word};
  if (sess::byte(sess::kUpperCase))
    for (char& c : w) c = to_upper(c);
  return w;
}

char first_of(std::string_view code) {
  std::string_view t = field_text(code);
  return t.empty() ? '\0' : t[0];
}

std::string percentage(std::string_view label, std::string_view value) {
  char c = first_of("W-1-6");
  if (c != 'Y' && c != 'y') return {};
  return std::string{label} + trim_spaces(value) + "%";
}

std::string sign_box(const SignBox& box, std::string_view value) {
  std::string t = trim_spaces(value);
  double v = read_number(t.c_str(), static_cast<int>(t.size()));
  if (!is_number_text(t) || v == 0) return std::string{value};
  char check = static_cast<char>(config().paper.check_char);
  auto& row = ps.image[box.row];
  // The checked box shows the sign, so a minus already standing in the amount columns is blanked.
  // This works only if the amount is in the image by now, so its map entry must come before the
  // one with the box code.
  if (t.find('-') != std::string::npos) {
    row[box.minus] = check;
    for (int c = box.amount_first; c <= box.amount_last; ++c)
      if (row[c] == '-') row[c] = ' ';
  } else {
    row[box.plus] = check;
  }
  return {};
}

void place_text(const MapEntry& e, std::string_view text) { mapstring(e.row, e.first, text, e.width()); }

// Where a text too long for its row breaks: at a blank at the width, else
// after the last blank or '-' inside it, else at the width.
std::size_t break_at(std::string_view text, std::size_t width) {
  if (text.size() > width && text[width] == ' ') return width;
  // Runs from width - 1 down to 1, so a break found here leaves at least one character in the
  // piece. "well-known" at width 8 breaks at 5: "well-" keeps its hyphen and "known" moves on.
  for (std::size_t i = std::min(width, text.size()); i-- > 1;) {
    if (text[i] == ' ') return i;
    if (text[i] == '-') return i + 1;
  }
  return width;
}

void place_entry(std::span<const MapEntry> map, std::size_t i) {
  const MapEntry& e = map[i];
  const FieldRecord* f = e.field;
  std::string v = f && f->value ? std::string{f->value} : std::string{};
  // The installation text has no field behind it. It must be set before mappage() runs, since it
  // is copied into the image here.
  if (!f && e.code == 50) v = ps.installation;
  if (f) {
    int kind = f->kind();
    if (kind == kNumber || kind == kComputed || kind == kAdjust || kind == kRightText) {
      // Code 13 runs before 12, so that a zero's print text is in place when number_layout meets
      // it and leaves it unchanged. The entry's own code then works on this padded result.
      v = formatit(v, 13, ps.page, static_cast<int>(i)).substr(0, kValueMax);
      v = formatit(v, 12, ps.page, static_cast<int>(i)).substr(0, kValueMax);
    }
  }
  if (e.code != kUnchanged) v = formatit(v, e.code, ps.page, static_cast<int>(i));
  std::size_t k = i;
  // Continuation entries must directly follow the entry they continue. A piece is split off only
  // while another such entry is left; the last one takes the whole remainder, which mapstring
  // clips to its width.
  while (k + 1 < map.size() && map[k + 1].code == kContinued &&
         v.size() > static_cast<std::size_t>(map[k].width())) {
    std::size_t cut = break_at(v, static_cast<std::size_t>(map[k].width()));
    place_text(map[k], std::string_view(v).substr(0, cut));
    std::string rest = v.substr(cut);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    v = std::move(rest);
    ++k;
  }
  place_text(map[k], v);
}

int map_rows(int page) {
  int rows = 0;
  for (const MapEntry& e : print_map(page)) rows = std::max(rows, static_cast<int>(e.row));
  return rows;
}

// Gives the column of the first NUL, so an empty row gives 1 and image_line gets the length 1 - 1
// = 0.
int line_end(int row) {
  const auto& r = ps.image[row];
  for (int c = 1; c < kImageCols; ++c)
    if (r[c] == '\0') return c;
  return kImageCols - 1;
}

void send_blanks(int n) {
  for (int i = 0; i < n; ++i) prtchr(' ');
}

// The first character of a command is its type, so a lone letter carries no data and counts as
// empty.
bool empty_command(int index) { return config().paper.commands[index].size() <= 1; }

Key align_key() {
  for (;;) {
    Key k = get_key();
    if (k == key::Enter || k == ' ' || k == key::Esc) return k;
    bell();
  }
}

}  // namespace

void dump_maps() {
  std::array<char, 96> buf{};
  int lines = 0;
  auto out = [&](const char* fmt, auto... args) {
    std::snprintf(buf.data(), buf.size(), fmt, args...);
    pc::tty_write(buf.data());
  };
  for (int page = 1; page <= kMapPages; ++page) {
    std::span<const MapEntry> map = print_map(page);
    if (map.empty()) continue;
    out("\n---------- page[%d]\nxxx -  row scol ecol format\n", page);
    lines += 3;
    for (std::size_t i = 0; i < map.size(); ++i) {
      if (++lines >= 22) {
        hit_return();
        clear_screen(colour::kBackground);
        set_cursor(0, 0);
        lines = 0;
      }
      out("%3d - %4d %4d %4d %d\n", static_cast<int>(i), map[i].row, map[i].first, map[i].last, map[i].code);
    }
  }
  hit_return();
}

void set_installation_text(std::string_view text) {
  ps.installation = std::string{text.substr(0, kInstallationMax)};
}

int current_page() { return ps.page; }

void mapstring(int row, int col, std::string_view text, int width) {
  // The check uses the field's width, not the text's length, so even a short text in a field that
  // passes the last column ends the program.
  if (row < 0 || row >= kImageRows || col < 0 || col > kLastColumn || width < 0 || col + width - 1 > kLastColumn)
    error("mapstring(row=%d col=%d flen=%d)", row, col, width);
  // Longer text is clipped. Shorter text is not padded, so what an earlier entry left in the
  // remaining columns stays there.
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(width));
  for (std::size_t i = 0; i < n; ++i) ps.image[row][col + i] = text[i];
}

std::string formatit(std::string_view value, int code, int page, int entry) {
  if (value.empty() && code != 13 && code != 50 && code != 56) return {};
  const MapEntry& e = entry_of(page, entry);
  const FieldRecord* f = e.field;
  const int width = e.width();
  switch (code) {
    case 10: return centred(value, width);
    case 11:
      if (value == "X") return std::string(1, static_cast<char>(config().paper.check_char));
      return std::string{value};
    case 12: case 19: return number_layout(value, width, f);
    case 13: return zero_layout(value, width, f);
    // The sign goes right after the last character, on a padding blank if there is one: "12.5  "
    // becomes "12.5% ". A blank value stays as it is, and so does a text that fills the 103
    // characters.
    case 14: {
      std::string t{value.substr(0, kValueMax)};
      std::size_t last = t.find_last_not_of(' ');
      if (last != std::string::npos && last + 1 < static_cast<std::size_t>(kValueMax)) {
        t.resize(std::max(t.size(), last + 2), ' ');
        t[last + 1] = '%';
      }
      return t;
    }
    // The sign takes the blank before the first character: "  1,250" becomes " $1,250". With no
    // blank in front, the text grows by one and is cut to 103.
    case 15: {
      std::string t{value.substr(0, kValueMax)};
      std::size_t first = t.find_first_not_of(' ');
      if (first == std::string::npos) return t;
      if (first == 0) return ("$" + t).substr(0, kValueMax);
      t[first - 1] = '$';
      return t;
    }
    case 16: return std::string{value.substr(std::min(value.find_first_not_of(' '), value.size()))};
    case 17: {
      std::string t{value};
      while (!t.empty() && t.back() == ' ') t.pop_back();
      return right_justified(t, width);
    }
    case 18: return centred(word(value, "A", "Area"), width);
    case 50: return centred(value, width);
    case 51: case 52: case 53: case 58: case 59: case 60:
      for (const SignBox& b : kSignBoxes)
        if (b.code == code) return sign_box(b, value);
      return std::string{value};
    case 56: return value.empty() ? std::string{} : underground();
    case 57: return word(value, "C", "Concealed");
    case 61: return percentage("Gross:", value);
    case 62: return percentage("Net:  ", value);
    case 63: {
      char c = first_of("W-1-1");
      return c == 'N' || c == 'n' ? std::string{} : std::string{value};
    }
    default: return std::string{value};
  }
}

void mappage(int page) {
  // Set before the entries are placed, because place_entry passes this number to formatit to find
  // the entry's field and width.
  ps.page = page;
  for (auto& row : ps.image) {
    std::fill(row.begin(), row.end() - 1, ' ');
    row.back() = '\0';
  }
  std::span<const MapEntry> map = print_map(page);
  if (page < 1 || page > kMapPages || map.empty()) {
    warning("mappage() page[%d] not defined", page);
  } else {
    for (std::size_t i = 0; i < map.size(); ++i)
      if (map[i].code != kNotPlaced && map[i].code != kContinued) place_entry(map, i);
  }
  // Ends each row after its last character, so trailing blanks are not sent; a blank row ends at
  // column 1. Text that mapstring adds later beyond this mark, without covering it, is not reached
  // by image_line.
  for (int r = 1; r < kImageRows; ++r) {
    auto& row = ps.image[r];
    int last = 0;
    for (int c = 1; c <= kLastColumn + 1; ++c)
      if (row[c] != ' ') last = c;
    row[last + 1] = '\0';
  }
}

std::string image_line(int row) {
  if (row < 1 || row >= kImageRows) return {};
  return std::string(ps.image[row].data() + 1, static_cast<std::size_t>(line_end(row) - 1));
}

void print_page() {
  const PaperTable& t = config().paper;
  const PrintState& s = st();
  int rows = 0;
  // A page printer gets the rows up to the last one with text and no newline after it; a blank
  // page sends nothing and is not counted. Other printers get the rows up to the highest in the
  // map, blank ones included, so the paper moves on by the same length whatever the values are.
  if (t.printer_kind == kPagePrinter) {
    for (int r = kImageRows - 1; r >= 1 && rows == 0; --r)
      if (line_end(r) > 1) rows = r;
    if (rows == 0) return;
  } else {
    rows = map_rows(ps.page);
  }
  // Must come before the page's first byte. The page is counted here as well, so one that the stop
  // key ends partway still counts.
  form_page_follows(ps.page);
  page_sent();
  for (int i = 0; i < s.top_margin; ++i) run_paper_command(kNewLine);
  for (int r = 1; r <= rows; ++r) {
    if (stop_key()) return;
    send_blanks(t.left_margin + s.left_margin + s.page_offset);
    std::string line = image_line(r);
    if (!line.empty()) prtstr(line);
    if (!(t.printer_kind == kPagePrinter && r == rows)) run_paper_command(kNewLine);
  }
}

void position_form(int first_col, int count, int step, char first_mark, int second_col, char second_mark,
                   int line_feeds) {
  if (first_col <= 0 || second_col > kLastColumn)
    error("position_form() Bad values in align command of current PAK");
  // One filled command of the four is enough to choose the printer's own alignment; the marks
  // given as arguments are then not used.
  const bool own = !(empty_command(kAlignStart) && empty_command(kAlignMark) && empty_command(kAlignEnd) &&
                     empty_command(kAlignStep));
  if (count < 1) count = 1;
  // A space moves to the next position and wraps round: first_col 5, step 10 and count 3 mark
  // columns 5, 15, 25 and then 5 again. col is one less, the number of blanks before the mark.
  for (int i = 0;; i = (i + 1) % count) {
    int col = first_col + i * step - 1;
    if (own) {
      run_paper_command(kAlignStart);
      for (int j = 0; j < col; ++j) run_paper_command(kAlignStep);
      run_paper_command(kAlignMark);
    } else {
      run_paper_command(kCarriageReturn);
      send_blanks(col);
      prtchr(first_mark);
      // The second mark stays at second_col while the first one moves. A gap of 0 or less means
      // the first has reached or passed it, and no second mark is sent.
      int gap = second_col - i * step - first_col;
      if (gap > 0) {
        send_blanks(gap - 1);
        prtchr(second_mark);
      }
    }
    Key k = align_key();
    if (k == ' ') continue;
    // Esc takes the same ending as RETURN, line feeds included; the stop flag is the only
    // difference.
    run_paper_command(own ? kAlignEnd : kCarriageReturn);
    if (k == key::Esc) st().stop = true;
    break;
  }
  for (int i = 0; i < line_feeds; ++i) run_paper_command(kNewLine);
}

void reset_page() { ps = PageState{}; }
}  // namespace prt
