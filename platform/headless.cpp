/*
 * Drives a program from a key script in place of a keyboard and writes its screens out as text.
 * The script is parsed into key, dump and print-screen items, each remembering the byte where it
 * ends, and the reading functions take them in order from one shared state object that is filled
 * on first use. The file offset of the script descriptor is the hand-over point between parent and
 * child: it is set back to the end of the last item taken before a child runs, and the script is
 * read again from wherever the child left it. headless_enabled has to be called first, because it
 * stores the script path the loading step opens.
 */
#include "platform/headless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console_backend.h"
#include "platform/cp437.h"
#include "platform/keycodes.h"

namespace pc::script {
namespace {
struct Name {
  std::string_view name;
  std::uint16_t code;
};
// Named keys of the script language that are not families (F-keys, Alt and Ctrl letters).
constexpr Name kNames[] = {
    {"Enter", key::Enter},       {"Esc", key::Esc},         {"Tab", key::Tab},
    {"S-Tab", key::ShiftTab},    {"BS", key::BS},           {"Del", key::Del},
    {"Ins", key::Ins},           {"Home", key::Home},       {"End", key::End},
    {"PgUp", key::PgUp},         {"PgDn", key::PgDn},       {"Up", key::Up},
    {"Down", key::Down},         {"Left", key::Left},       {"Right", key::Right},
    {"C-Left", key::CtrlLeft},   {"C-Right", key::CtrlRight}, {"C-Home", key::CtrlHome},
    {"C-End", key::CtrlEnd},     {"C-PgUp", key::CtrlPgUp}, {"C-PgDn", key::CtrlPgDn},
    {"A-=", key::AltEquals},     {"A--", key::AltMinus},
};
// Words that are actions, not keys: parse tests them before named_key, which does not know them.
constexpr std::string_view kDump = "dump", kPrintScreen = "PrtSc";

// Folds ASCII letters only, so bytes from 0x80 up must match exactly and the locale plays no part.
bool same_blind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
bool starts_blind(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && same_blind(s.substr(0, prefix.size()), prefix);
}

// "1".."10" as a function key number.
std::optional<int> fkey_number(std::string_view s) {
  if (s.empty() || s.size() > 2) return std::nullopt;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  // The leading zero test keeps one spelling per key: "10" passes, while "01" is refused although
  // it adds up to 1.
  if (n < 1 || n > 10 || s[0] == '0') return std::nullopt;
  return n;
}

// Takes "0x" and one to four hex digits, so the value is at most 0xFFFF and the final cast loses
// nothing. "0x1F" gives 1 * 16 + 15 = 31.
std::optional<std::uint16_t> raw_code(std::string_view s) {
  if (!starts_blind(s, "0x") || s.size() < 3 || s.size() > 6) return std::nullopt;
  unsigned v = 0;
  for (char c : s.substr(2)) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * 16 + static_cast<unsigned>(d);
  }
  return static_cast<std::uint16_t>(v);
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int line_of(std::string_view text, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}
}  // namespace

std::optional<std::uint16_t> named_key(std::string_view name) {
  for (const Name& n : kNames)
    if (same_blind(n.name, name)) return n.code;
  if (auto raw = raw_code(name)) return raw;
  struct Family {
    std::string_view prefix;
    key::Code (*code)(int);
  };
  static constexpr Family kFkeys[] = {
      {"F", key::fkey}, {"S-F", key::shift_fkey}, {"C-F", key::ctrl_fkey}, {"A-F", key::alt_fkey}};
  // A prefix match alone does not decide. "C-F1" becomes a function key, but "C-F" leaves an empty
  // number, falls through the loop and ends up as Ctrl with the letter F below.
  for (const Family& f : kFkeys)
    if (starts_blind(name, f.prefix))
      if (auto n = fkey_number(name.substr(f.prefix.size()))) return f.code(*n);
  if (name.size() == 3 && name[1] == '-') {
    const char c = name[2];
    if ((name[0] == 'A' || name[0] == 'a') && is_letter(c)) return key::alt_letter(c);
    if ((name[0] == 'A' || name[0] == 'a') && c >= '0' && c <= '9') return key::alt_digit(c - '0');
    if ((name[0] == 'C' || name[0] == 'c') && is_letter(c)) return key::ctrl(c);
  }
  return std::nullopt;
}

Parsed parse(std::string_view text) {
  Parsed out;
  // Returns a copy of the result with the error set; items parsed before the error are still in
  // it, so callers must test error before using them.
  const auto fail = [&](std::size_t at, const std::string& what) {
    out.error = "line " + std::to_string(line_of(text, at)) + ": " + what;
    return out;
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    // Line breaks only lay out the script and produce no key; Enter has to be written as <Enter>.
    if (c == '\n' || c == '\r') {
      ++pos;
      continue;
    }
    if (c != '<') {
      // next_utf8 moves pos past the character, so the start is kept for the error's line number.
      const std::size_t at = pos;
      const char32_t u = cp437::next_utf8(text, pos);
      const int code = u == 0xFFFD ? -1 : cp437::from_unicode(u);
      if (code < 0) {
        std::string shown;
        if (u != 0xFFFD) cp437::append_utf8(shown, u);
        return fail(at, u == 0xFFFD ? "text is not UTF-8"
                                    : "\"" + shown + "\" has no code page 437 character");
      }
      // The third value is the byte offset after the item, not a character count: a two-byte
      // character at offset 4 ends at 6. Resuming the script in another process depends on it.
      out.items.push_back({ItemKind::Key, static_cast<std::uint16_t>(code), static_cast<std::uint32_t>(pos)});
      continue;
    }
    if (pos + 1 < text.size() && text[pos + 1] == '<') {
      pos += 2;
      out.items.push_back({ItemKind::Key, '<', static_cast<std::uint32_t>(pos)});
      continue;
    }
    // A name runs to the next '>' on the same line; "<A->>" is not a name.
    const std::size_t close = text.find_first_of(">\n\r", pos + 1);
    if (close == std::string_view::npos || text[close] != '>')
      return fail(pos, "'<' without a closing '>' (write << for a literal <)");
    const std::string_view name = text.substr(pos + 1, close - pos - 1);
    const auto end = static_cast<std::uint32_t>(close + 1);
    if (same_blind(name, kDump)) {
      out.items.push_back({ItemKind::Dump, 0, end});
    } else if (same_blind(name, kPrintScreen)) {
      out.items.push_back({ItemKind::PrintScreen, 0, end});
    } else if (auto code = named_key(name)) {
      out.items.push_back({ItemKind::Key, *code, end});
    } else {
      return fail(pos, "unknown key <" + std::string(name) + ">");
    }
    pos = close + 1;
  }
  return out;
}

// Cells are byte pairs, character then attribute, row by row. The text holds all characters first
// and then all attributes as two hex digits each, high half first, so attribute 0x1F prints as 1F.
std::string snapshot(int number, int bells, std::span<const std::uint8_t, kVideoBytes> cells,
                     int row, int col, bool cursor_on) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "=== screen " + std::to_string(number) + " bells " + std::to_string(bells) +
                    " cursor " + std::to_string(row) + "," + std::to_string(col) +
                    (cursor_on ? " on\n" : " off\n");
  // Allows three UTF-8 bytes per character and two hex digits per attribute, plus a newline per
  // row.
  out.reserve(out.size() + kRows * (kCols * 3 + 1) + 16 + kRows * (kCols * 2 + 1));
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) cp437::append_utf8(out, cp437::to_unicode(cells[(r * kCols + c) * 2]));
    out += '\n';
  }
  out += "--- attributes\n";
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const std::uint8_t a = cells[(r * kCols + c) * 2 + 1];
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}
}  // namespace pc::script

// ---- the headless back end ---------------------------------------------------
// The key script and the screen file are opened once by the first headless
// process; child modules inherit both descriptors (named in DUNSK_KEYS_FD and
// DUNSK_SCREEN_FD), so a chain of modules reads one script in order and
// appends to one screen file.
namespace pc::detail {
namespace {
using script::ItemKind;

// Invariants: on is decided once (checked); items are the script's keys
// from text, next the first not yet read, base the offset of text[0] in the
// script file. No reset: the descriptors are inherited by child programs and
// their places in the files are the contract with the parent.
struct HeadlessState {
  bool checked = false;
  bool on = false;
  bool loaded = false;
  std::string keys_path;
  int keys_fd = -1;
  long long base = 0;  // file offset of text[0]
  std::string text;
  std::vector<script::Item> items;
  // Items before this index count as taken; consumed_offset turns it into a file position.
  std::size_t next = 0;
  int screen_fd = STDOUT_FILENO;
  bool screen_counted = false;  // screen_fd is a regular file we can count in
  int snapshots = 0;
  bool final_written = false;
};
HeadlessState hs;

constexpr const char* kKeysFdVar = "DUNSK_KEYS_FD";
constexpr const char* kScreenFdVar = "DUNSK_SCREEN_FD";

// _Exit skips the exit handlers, so headless_finish does not move the script offset; stderr is
// flushed by hand for the same reason.
[[noreturn]] void script_failure(const std::string& what) {
  std::fprintf(stderr, "DUNSK_KEYS %s: %s\n", hs.keys_path.c_str(), what.c_str());
  std::fflush(stderr);
  std::_Exit(script::kScriptError);
}

// The descriptor a parent left in `var`, when it still is the file at `path`.
int inherited_fd(const char* var, const std::string& path) {
  const char* v = std::getenv(var);
  if (!v || !*v) return -1;
  char* end = nullptr;
  const long fd = std::strtol(v, &end, 10);
  // The whole value must be a number, and the upper bound keeps the casts to int in range.
  if (*end || fd < 0 || fd > 1 << 20) return -1;
  struct stat a{}, b{};
  if (fstat(static_cast<int>(fd), &a) != 0 || stat(path.c_str(), &b) != 0) return -1;
  // A descriptor number can have been closed and reused for something else, so device and inode
  // must both match the file now at path.
  if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return -1;
  return static_cast<int>(fd);
}

void export_fd(const char* var, int fd) { setenv(var, std::to_string(fd).c_str(), 1); }

// Continues after partial writes and interrupted calls; any other failure drops the rest without a
// report.
void write_all(int fd, std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = ::write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads the script from the descriptor's current offset.
void read_script() {
  // A descriptor that cannot seek gives -1, and base is then 0. Reading to the end below moves the
  // offset, so it has to be set back before another process reads on.
  const off_t at = lseek(hs.keys_fd, 0, SEEK_CUR);
  hs.base = at < 0 ? 0 : at;
  hs.text.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(hs.keys_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) script_failure(std::strerror(errno));
    if (n == 0) break;
    hs.text.append(buf, static_cast<std::size_t>(n));
  }
  script::Parsed parsed = script::parse(hs.text);
  if (!parsed.error.empty()) script_failure(parsed.error);
  hs.items = std::move(parsed.items);
  hs.next = 0;
}

// Snapshots already in the screen file (a child may have added some).
int count_snapshots() {
  struct stat st{};
  if (fstat(hs.screen_fd, &st) != 0 || !S_ISREG(st.st_mode)) return hs.snapshots;
  std::string all(static_cast<std::size_t>(st.st_size), '\0');
  // pread leaves the descriptor's offset where it was.
  const ssize_t n = pread(hs.screen_fd, all.data(), all.size(), 0);
  if (n < 0) return hs.snapshots;
  all.resize(static_cast<std::size_t>(n));
  constexpr std::string_view kHead = "=== screen ";
  // A heading at the very start has no newline before it, so it is counted apart from those the
  // loop finds.
  int count = all.starts_with(kHead) ? 1 : 0;
  for (std::size_t p = all.find("\n=== screen "); p != std::string::npos; p = all.find("\n=== screen ", p + 1))
    ++count;
  return count;
}

void open_screen() {
  const char* path = std::getenv("DUNSK_SCREEN");
  if (!path || !*path) {
    hs.screen_fd = STDOUT_FILENO;
  } else if (int fd = inherited_fd(kScreenFdVar, path); fd >= 0) {
    hs.screen_fd = fd;
  } else {
    // Only a process without a matching inherited descriptor gets here and empties the file; one
    // that inherits it adds to what is there.
    hs.screen_fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_APPEND, 0644);  // read back to count
    if (hs.screen_fd < 0) script_failure(std::string("DUNSK_SCREEN ") + path + ": " + std::strerror(errno));
    export_fd(kScreenFdVar, hs.screen_fd);
  }
  struct stat st{};
  hs.screen_counted = fstat(hs.screen_fd, &st) == 0 && S_ISREG(st.st_mode);
  // Numbering carries on across processes: with three snapshots already in the file, the next is
  // number 4.
  if (hs.screen_counted) hs.snapshots = count_snapshots();
}

void load() {
  if (hs.loaded) return;
  hs.loaded = true;
  hs.keys_fd = inherited_fd(kKeysFdVar, hs.keys_path);
  if (hs.keys_fd < 0) {
    hs.keys_fd = ::open(hs.keys_path.c_str(), O_RDONLY);
    if (hs.keys_fd < 0) script_failure(std::strerror(errno));
    export_fd(kKeysFdVar, hs.keys_fd);
  }
  read_script();
  open_screen();
  // Registered last, once both files are open, so a normal exit leaves the script offset where the
  // parent should go on.
  std::atexit(headless_finish);
}

void append_snapshot() {
  Screen& s = screen();
  ++hs.snapshots;
  write_all(hs.screen_fd, script::snapshot(hs.snapshots, s.bells, s.cells, s.row, s.col,
                                           cursor_visible(s.cursor_start, s.cursor_end)));
  // Each snapshot thus reports the bells since the one before it.
  s.bells = 0;
}

// Position in the file just after the last item taken.
long long consumed_offset() { return hs.base + (hs.next == 0 ? 0 : hs.items[hs.next - 1].end); }

// Carries out the print-screen items standing next in the script.
void run_print_screens() {
  while (hs.next < hs.items.size() && hs.items[hs.next].kind == ItemKind::PrintScreen) {
    // Advancing first makes the item count as taken while its action runs.
    ++hs.next;
    run_print_screen();
  }
}
}  // namespace

bool headless_enabled() {
  if (!hs.checked) {
    hs.checked = true;
    const char* keys = std::getenv("DUNSK_KEYS");
    hs.on = keys && *keys;
    if (hs.on) hs.keys_path = keys;
  }
  return hs.on;
}

// Asking can run print-screen items, but a dump standing next is left alone and reported as no
// key; headless_read_key carries it out.
bool headless_key_ready() {
  load();
  run_print_screens();
  return hs.next < hs.items.size() && hs.items[hs.next].kind == ItemKind::Key;
}

// With the script "a<dump>b" the first call returns a, and the second writes a snapshot and then
// returns b. When the items run out it writes the final snapshot and exits instead of returning.
std::uint16_t headless_read_key() {
  load();
  for (;;) {
    if (hs.next >= hs.items.size()) {
      headless_final_snapshot();
      std::exit(script::kScriptUsedUp);
    }
    // Taken by value, because rereading the script replaces hs.items.
    const script::Item item = hs.items[hs.next++];
    switch (item.kind) {
      case ItemKind::Key: return item.code;
      case ItemKind::Dump: append_snapshot(); break;
      case ItemKind::PrintScreen: run_print_screen(); break;
    }
  }
}

void headless_final_snapshot() {
  load();
  if (hs.final_written) return;
  // Set once, so a later call, such as one after the script ran out, adds no second final
  // snapshot.
  hs.final_written = true;
  append_snapshot();
}

void headless_suspend() {
  // Loading here, even if no key was ever asked for, opens and exports the descriptors before a
  // child needs them.
  if (!hs.loaded) load();
  // With base 100 and a last item ending at 12 the offset becomes 112; with nothing taken it stays
  // at 100.
  lseek(hs.keys_fd, consumed_offset(), SEEK_SET);
}

void headless_resume() {
  if (!hs.loaded) return;
  // Starts at the offset the child left, so keys it used are not played again.
  read_script();
  if (hs.screen_counted) hs.snapshots = count_snapshots();
}

void headless_finish() {
  if (hs.loaded && hs.keys_fd >= 0) lseek(hs.keys_fd, consumed_offset(), SEEK_SET);
}
}  // namespace pc::detail
