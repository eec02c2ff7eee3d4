// The state line: the whole job state in one printable word.
#include <algorithm>
#include <cstdlib>

#include "print/messages.h"
#include "print/replace.h"
#include "print/state.h"
#include "toolkit/keys.h"

namespace prt {
namespace {

constexpr char kTilde = '~';
constexpr int kNoPosition = 255;  // a block or command position not yet reached

char flag(bool on, char yes, char no) { return on ? yes : no; }
// A number outside 0 to 9 travels as '1', so the field keeps its width of one character.
char digit(int n) { return static_cast<char>('0' + ((n >= 0 && n <= 9) ? n : 1)); }
// Before the first block the interpreter position is -1; it travels as FF.
std::string position_hex(int v) { return to_hex(v < 0 ? kNoPosition : v); }

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads the fixed fields; any '~' out of place or value out of range is fatal.
struct FieldReader {
  // A reference, so the line must outlive the reader and stay unchanged while it is read.
  const std::string& line;
  std::size_t pos;

  [[noreturn]] void bad(std::size_t at) const {
    // Shows the line from the faulty place on; min() keeps the pointer inside the text when the
    // line is too short.
    error("get_stateline_data() bad <%s>", line.c_str() + std::min(at, line.size()));
  }
  char ch() {
    // A '~' is never taken as a value, so a field that is too short is caught at its end instead
    // of running into the next one.
    if (pos >= line.size() || line[pos] == kTilde) bad(pos);
    return line[pos++];
  }
  int hex2() {
    std::size_t at = pos;
    // Two declarators run in order, so the high digit is read first; inside one expression the
    // order of the two calls would be open.
    int hi = hex_value(ch()), lo = hex_value(ch());
    if (hi < 0 || lo < 0) bad(at);
    return hi * 16 + lo;
  }
  int dec1() {
    std::size_t at = pos;
    char c = ch();
    if (!is_digit(c)) bad(at);
    return c - '0';
  }
  bool tf(char yes, char no) {
    std::size_t at = pos;
    char c = ch();
    if (c != yes && c != no) bad(at);
    return c == yes;
  }
  // The '~' before a field: false when the line ends before it.
  bool tilde() {
    // Only a line beginning with 'K' can end early, because ck_stateline() demands eight '~' of
    // the others.
    if (pos >= line.size()) return false;
    if (line[pos] != kTilde) bad(pos);
    ++pos;
    return true;
  }
  int within(int v, int lo, int hi, std::size_t at) const {
    if (v < lo || v > hi) bad(at);
    return v;
  }
  int position(int max) {
    std::size_t at = pos;
    int v = hex2();
    // The counterpart of position_hex(): FF comes back as -1, before the first block.
    if (v == kNoPosition) return -1;
    return within(v, 0, max, at);
  }
};

}  // namespace

std::string to_hex(int value) {
  if (value < 0 || value > 255) error("to_hex()");
  constexpr char kDigits[] = "0123456789ABCDEF";
  // The high four bits come first: 48 gives digits 3 and 0, "30".
  return {kDigits[value >> 4], kDigits[value & 15]};
}

void unlock_settings() {
  PrintState& s = st();
  s.stage_f = to_upper(s.stage_f);
  s.queue_f = to_upper(s.queue_f);
  s.order_f = to_upper(s.order_f);
  s.spawn_f = to_upper(s.spawn_f);
  s.copies_f = 'N';
}

void ck_stateline() {
  const std::string& l = st().stateline;
  if (st().verbose) warning("--SL %s", l.c_str());
  if (l.size() > static_cast<std::size_t>(kStateLineMax)) error("ck_stateline() oversized");
  for (std::size_t i = 0; i < l.size(); ++i) {
    auto c = static_cast<unsigned char>(l[i]);
    // Blanks and control characters would break the line up as a single command word. The unsigned
    // type lets bytes from 128 up pass.
    if (c < 33 || c == 127) error("ck_stateline() bad char/s <%s>", l.c_str() + i);
  }
  // A 'K' line needs neither the full number of fields nor the version.
  if (!l.empty() && to_upper(l[0]) == 'K') return;
  std::size_t pos = std::string::npos;
  for (int n = 0; n < 8; ++n) {
    pos = l.find(kTilde, pos == std::string::npos ? 0 : pos + 1);
    if (pos == std::string::npos) error("ck_stateline # of %c <%s>", kTilde, l.c_str());
  }
  // Everything behind the eighth '~' must be the version character alone, so a ninth '~' fails
  // here too.
  if (l.substr(pos + 1) != std::string(1, kStateVersion))
    error("ck_stateline() bad ver <%s>", l.c_str());
}

void build_stateline(char function_letter) {
  PrintState& s = st();
  // The loop that is not running goes back to its start values, so its old counters do not travel
  // along.
  if (s.menu == kMainMenu) {
    s.sp_copy = 1;
    s.sp_block = 48;
  } else if (s.menu == kSinglePageMenu) {
    s.copy_number = 1;
  } else {
    error("build_stateline() st.menu bad");
  }
  std::string l;
  l += function_letter;
  l += kTilde;
  l += s.slot;
  // Makes the second field three characters instead of two, the two lengths get_stateline_data()
  // accepts.
  if (s.menu == kSinglePageMenu) l += '^';
  l += s.copies_key;
  l += kTilde;
  // From here on, order and widths must match the reads in get_stateline_data(); a change on one
  // side needs the same change on the other.
  l += to_hex(s.state1) + to_hex(s.prtline);
  l += s.order_f;
  l += flag(s.infinite, 'N', 'F');
  l += s.default_copies;
  l += s.stage_f;
  l += to_hex(s.current_printer);
  l += flag(s.first_copy, 'T', 'F');
  l += flag(s.config_check, 'N', 'F');
  l += position_hex(s.cur_block) + position_hex(s.cur_com);
  // No position_hex() needed: kNoD is 255 and already gives FF.
  l += to_hex(s.d_block) + to_hex(s.d_com);
  l += kTilde;
  l += digit(s.copy_number);
  l += kTilde;
  l += digit(s.sp_copy);
  l += to_hex(s.sp_block);
  l += kTilde;
  l += flag(s.loop_done, 'T', 'F');
  l += to_hex(s.loop_count) + to_hex(s.reps_left) + to_hex(s.remembered_block);
  l += kTilde;
  l += flag(s.developer, 'T', 'F');
  l += flag(s.verbose, 'T', 'F');
  l += kTilde;
  l += digit(s.sp_menu);
  l += digit(s.sp_screen);
  // With the '^' the finished line has exactly 74 characters, the limit of kStateLineMax, so one
  // more character would be fatal in ck_stateline().
  l.append(s.sp_select.begin(), s.sp_select.end());
  l += kTilde;
  l += kStateVersion;
  s.stateline = std::move(l);
  ck_stateline();
}

void get_stateline_data() {
  ck_stateline();
  PrintState& s = st();
  const std::string line = s.stateline;
  FieldReader r{line, 0};
  std::size_t first = line.find(kTilde);
  // The first field is a single function letter, so the first '~' must be at 1.
  if (first != 1) r.bad(first == std::string::npos ? 1 : first);
  std::size_t second = line.find(kTilde, first + 1);
  // Two or three characters between the first two '~' put the second one at 4 or 5.
  if (second == std::string::npos || second < 4 || second > 5) r.bad(first + 1);
  // The slot and copies key just skipped are not stored here; play_keystrokes() hands them to the
  // menu as typed keys.
  r.pos = second + 1;

  s.state1 = r.hex2();
  s.prtline = r.hex2();
  s.order_f = r.ch();
  s.infinite = r.tf('N', 'F');
  s.default_copies = r.ch();
  s.stage_f = r.ch();
  // Noted before the read, since hex2() moves pos and an error should show the field from its
  // start.
  std::size_t at = r.pos;
  s.current_printer = r.within(r.hex2(), 1, kMaxPrinters, at);
  s.first_copy = r.tf('T', 'F');
  s.config_check = r.tf('N', 'F');
  s.cur_block = r.position(kMaxBlocks - 1);
  s.cur_com = r.position(kCommandSlots - 1);
  at = r.pos;
  int d_block = r.hex2(), d_com = r.hex2();
  // FF in both means no D command. FF in just one is out of range and fatal, as blocks end at 104
  // and commands at 35.
  if (d_block != kNoD || d_com != kNoD) {
    r.within(d_block, 0, kMaxBlocks - 1, at);
    r.within(d_com, 0, kCommandSlots - 1, at + 2);
  }
  s.d_block = d_block;
  s.d_com = d_com;

  if (r.tilde()) s.copy_number = r.dec1();
  if (r.tilde()) {
    s.sp_copy = r.dec1();
    at = r.pos;
    s.sp_block = r.within(r.hex2(), 0, kMaxBlocks - 1, at);
  }
  if (r.tilde()) {
    s.loop_done = r.tf('T', 'F');
    s.loop_count = r.hex2();
    s.reps_left = r.hex2();
    at = r.pos;
    s.remembered_block = r.within(r.hex2(), 0, kMaxBlocks - 1, at);
  }
  if (r.tilde()) {
    s.developer = r.tf('T', 'F');
    s.verbose = r.tf('T', 'F');
  }
  if (r.tilde()) {
    at = r.pos;
    s.sp_menu = r.within(r.dec1(), 0, 1, at);
    s.sp_screen = r.dec1();
    for (char& c : s.sp_select) c = r.ch();
  }
  // The variable only has to exist, whatever its value. It is looked at last so that it overrides
  // the flags and locks read from the line.
  if (std::getenv("PRINT_KVQ")) {
    s.developer = true;
    s.verbose = true;
    unlock_settings();
  }
}

std::string_view stateline_keys(std::string_view line) {
  std::size_t first = line.find(kTilde);
  if (first == std::string_view::npos) return {};
  std::string_view rest = line.substr(first + 1);
  // "F~A1~0101..." gives "A1"; without a second '~' the rest of the line is returned.
  return rest.substr(0, rest.find(kTilde));
}

void play_keystrokes() {
  ck_stateline();
  push_text(stateline_keys(st().stateline));
}

}  // namespace prt
