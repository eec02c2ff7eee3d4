// The custom PAK builder of the single-page menu.
#include "print/custom_pak.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/dos.h"
#include "print/messages.h"
#include "print/pak.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace prt {
namespace {

constexpr std::size_t kAlineBytes = 8;
constexpr std::string_view kHeader =
    "V 071387\n\n  THIS CUSTOM PAK MADE BY BUILD-PAK FROM PRINT.\n\n";

std::string decimal(unsigned char b) { return std::to_string(static_cast<unsigned>(b)) + " "; }

std::string byte_at(std::string_view s, std::size_t i) {
  return decimal(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
}

// A line with its line feed may hold 120 characters when loaded again; the
// type character and its blank come before the operand.
constexpr std::size_t kMaxOperand = 120 - 3;

bool quotable(unsigned char c) { return c >= 32 && c <= 126; }

std::string quoted(std::string_view piece) {
  std::string out = "\"";
  for (char c : piece) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\" ";
}

// The tokens of a byte list, each followed by a blank: printable runs as
// quoted strings, other bytes as decimal numbers, whichever is shorter, so
// the written line is never longer than the one it was loaded from.
std::vector<std::string> byte_tokens(std::string_view s) {
  const std::size_t n = s.size();
  std::vector<std::size_t> cost(n + 1, 0), from(n + 1, 0);
  std::vector<bool> as_string(n + 1, false);
  for (std::size_t i = 1; i <= n; ++i) {
    cost[i] = cost[i - 1] + decimal(static_cast<unsigned char>(s[i - 1])).size();
    from[i] = i - 1;
    std::size_t text = 3;  // the two quotes and the blank
    for (std::size_t j = i; j > 0 && quotable(static_cast<unsigned char>(s[j - 1])); --j) {
      text += s[j - 1] == '"' ? 2 : 1;
      if (text > kMaxOperand) break;
      if (cost[j - 1] + text < cost[i]) {
        cost[i] = cost[j - 1] + text;
        from[i] = j - 1;
        as_string[i] = true;
      }
    }
  }
  std::vector<std::string> tokens;
  for (std::size_t i = n; i > 0; i = from[i]) {
    if (as_string[i]) tokens.push_back(quoted(s.substr(from[i], i - from[i])));
    else tokens.push_back(decimal(static_cast<unsigned char>(s[i - 1])));
  }
  return {tokens.rbegin(), tokens.rend()};
}

// Tokens packed into operands that fit a line; one operand when `split` is off.
std::vector<std::string> pack(const std::vector<std::string>& tokens, bool split) {
  std::vector<std::string> out(1);
  for (const std::string& t : tokens) {
    if (split && !out.back().empty() && out.back().size() + t.size() > kMaxOperand) out.emplace_back();
    out.back() += t;
  }
  return out;
}

// "a" "b ""c""" ...: the strings of an I or J line, quotes doubled.
std::string quoted_list(std::string_view joined) {
  std::string out;
  for (std::size_t start = 0;;) {
    std::size_t end = joined.find(kJoin, start);
    std::string_view piece = joined.substr(start, end == std::string_view::npos ? end : end - start);
    if (!out.empty()) out += ' ';
    out += quoted(piece);
    out.pop_back();
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// The operands of one stored command: a C line too long for one line becomes
// several C lines, which send the same bytes one after the other.
std::vector<std::string> operands_of(char type, std::string_view s) {
  std::string out;
  switch (type) {
    case 'C':
      return pack(byte_tokens(s), true);
    case 'X': {
      // The exit code 0 is stored as 255 and written back as 0.
      std::vector<std::string> tokens;
      if (!s.empty() && static_cast<unsigned char>(s[0]) == 255) {
        tokens.push_back(decimal(0));
        s.remove_prefix(1);
      }
      for (std::string& t : byte_tokens(s)) tokens.push_back(std::move(t));
      return pack(tokens, false);
    }
    case 'A':
      for (std::size_t i = 0; i < kAlineBytes; ++i) out += byte_at(s, i);
      return {out};
    case 'P': {
      unsigned page = s.size() > 0 ? static_cast<unsigned char>(s[0]) : 0;
      unsigned offset = s.size() > 1 ? static_cast<unsigned char>(s[1]) : 0;
      return {std::to_string(page) + " " + std::to_string(offset)};
    }
    case 'I': case 'J':
      return {quoted_list(s)};
    default:
      return {std::string{s}};
  }
}

void append_block(std::string& out, const PakBlock& b) {
  out += b.hidden ? "H " : "T ";
  out += *b.title;
  out += "\nN " + std::to_string(b.ord) + " " + std::to_string(b.rep) + " " +
         std::to_string(b.pagetype) + " " + std::to_string(b.draft_ptype) + " " +
         std::to_string(b.final_ptype) + "\n";
  for (const PakCommand& c : b.com) {
    if (c.text.empty()) break;
    out += command_line(c.text) + "\n";
  }
  out += "*\n\n";
}

bool is_target_key(Key k) { return k >= key::ctrl('A') && k <= key::ctrl('I'); }

// Row `row` of the message area shows the target and the question; returns
// the target slot, or 0 when the user said no.
char ask_target(int row) {
  char target = 'C';
  for (;;) {
    clear_row(row);
    clear_row(row + 1);
    write_text(row, 3, "BUILD CUSTOM PAK: ", colour::kHighlight);
    write_text(row, 21, custom_pak_path(target), colour::kDisplayValue);
    write_text(row + 1, 3, "  (Y/N) Build custom PAK from selected pages?", colour::kEmptyField);
    for (;;) {
      Key k = get_key();
      if (k < 0x100 && is_letter(static_cast<int>(k))) k = static_cast<Key>(to_upper(static_cast<char>(k)));
      if (k == 'Y') return target;
      if (k == 'N' || k == key::Esc) return 0;
      if (is_target_key(k)) {
        target = static_cast<char>('A' + k - 1);
        break;
      }
      bell();
    }
  }
}

bool ask_overwrite(int row) {
  clear_row(row);
  write_text(row, 3, "  (Y/N) Overwrite existing PAK file?", colour::kEmptyField);
  bell();
  for (;;) {
    Key k = get_key();
    if (k == 'Y' || k == 'y') return true;
    if (k == 'N' || k == 'n' || k == key::Esc) return false;
    bell();
  }
}

// The new PAK goes to a temporary name beside the old one and replaces it
// only when it is complete on disk; a failure leaves the old file as it was.
void write_file(const std::string& path, std::string_view text) {
  std::string temp = path;
  temp.back() = '$';
  std::FILE* raw = pc::dos_fopen(temp, "wb");
  if (!raw) sys_error("build_a_pak() file open error");
  bool ok = std::fwrite(text.data(), 1, text.size(), raw) == text.size();
  ok = ok && std::fflush(raw) == 0 && pc::dos_flush_file(raw);
  ok = std::fclose(raw) == 0 && ok;
  ok = ok && pc::dos_rename(temp, path) == 0;
  if (ok) return;
  int saved = errno;
  pc::dos_remove(temp);
  errno = saved;
  sys_error("build_a_pak() file write error");
}

bool has_own_file(const PakSlot& s) { return s.exists && !s.single_page; }

// The new file becomes the target slot; A and C bring their single-page slots.
void offer_in_main_menu(char target, std::string_view title_line, const std::string& path) {
  auto& slots = st().slots;
  const PakSlot& source = slots[st().sp_menu == 0 ? 0 : 2];
  int printer = source.printer;
  PakSlot& t = slots[target - 'A'];
  t.exists = true;
  t.single_page = false;
  t.title = std::string{title_line.substr(2)};
  t.path = path;
  t.printer = printer;
  if (target == 'A' && !has_own_file(slots[1])) single_page_of(slots[1], 'A');
  if (target == 'C' && !has_own_file(slots[3])) single_page_of(slots[3], 'C');
}

// A new A or C: the single-page menu listing it starts over, and the open
// one closes (Esc) and reopens itself (Return) on the new file.
void restart_single_page(char target) {
  if (target != 'A' && target != 'C') return;
  int which = target == 'A' ? 0 : 1;
  single_page(which) = SinglePageMenu{};
  if (st().sp_menu != which) return;
  st().sp_select.fill('@');
  push_key(key::Enter);  // the stack gives Esc first
  push_key(key::Esc);
}

std::string today_title_line(std::string_view title) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (const std::tm* t = std::localtime(&now)) tm = *t;
  return custom_title_line(title, tm.tm_mon + 1, tm.tm_mday, tm.tm_year);
}

}  // namespace

std::string custom_pak_path(char slot) {
  return pak_path(std::string{kFormPrefix} + "-" + slot + ".PAK");
}

std::string custom_title_line(std::string_view title, int month, int day, int year) {
  std::array<char, 4> yy{};
  std::snprintf(yy.data(), yy.size(), "%02d", ((year % 100) + 100) % 100);
  return "T [CUSTOM " + std::to_string(month) + "-" + std::to_string(day) + "-" + yy.data() + "] " +
         std::string{title};
}

std::string command_line(std::string_view stored) {
  if (stored.empty()) return {};
  std::string out;
  for (const std::string& operand : operands_of(stored[0], stored.substr(1))) {
    if (!out.empty()) out += '\n';
    out += std::string(1, stored[0]) + " " + operand;
  }
  return out;
}

std::string custom_pak_text(const SinglePageMenu& m, std::string_view title_line) {
  std::string out{kHeader};
  out += title_line;
  out += "\n\n";
  const auto& blocks = pak().blocks;
  for (int b = 0; b < kMaxBlocks && blocks[b].title; ++b)
    if (m.items[b].print || blocks[b].hidden) append_block(out, blocks[b]);
  return out;
}

std::optional<std::string> read_custom_title(int row, int col) {
  std::string title;
  for (;;) {
    set_cursor(row, col + static_cast<int>(title.size()));
    Key k = get_key();
    if (k == key::Enter) return title;
    if (k == key::Esc) return std::nullopt;
    if (k == key::BS) {
      if (title.empty()) {
        bell();
        continue;
      }
      title.pop_back();
      write_char_at(row, col + static_cast<int>(title.size()), '_', colour::kValue);
    } else if (k < 0x100 && is_printable(static_cast<int>(k)) &&
               title.size() < static_cast<std::size_t>(kCustomTitleMax)) {
      write_char_at(row, col + static_cast<int>(title.size()), static_cast<char>(k), colour::kValue);
      title += static_cast<char>(k);
    } else {
      bell();
    }
  }
}

void build_a_pak() {
  int row = message_row();
  char target = ask_target(row);
  if (!target) return;
  clear_row(row + 1);
  write_text(row + 1, 3, "Enter PAK title: ", colour::kEmptyField);
  write_text(row + 1, 20, std::string(kCustomTitleMax, '_'), colour::kValue);
  std::optional<std::string> title = read_custom_title(row + 1, 20);
  if (!title) return;
  std::string path = custom_pak_path(target);
  if (pc::dos_exists(path) && !ask_overwrite(row + 1)) return;
  std::string title_line = today_title_line(*title);
  write_file(path, custom_pak_text(single_page(st().sp_menu), title_line));
  offer_in_main_menu(target, title_line, path);
  restart_single_page(target);
}

}  // namespace prt
