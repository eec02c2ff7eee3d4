// The line and token reader of PAK and configuration files.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/dos.h"
#include "platform/video.h"
#include "print/messages.h"
#include "print/pak.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace prt {
namespace {

// Turns the text of PAK and configuration files into typed lines. read_pak_line() takes a raw
// line, strips its modifier, and stores the operand in the form its type letter calls for, using
// next_token() where the operand is a list of numbers, characters or strings. The line counter,
// file name and modifier ranges live in rs and are shared by all files, so a caller resets the
// counter before a new file and sets the ranges before modifiers are read. Errors go to errmsg(),
// which adds the counter and does not return.
constexpr std::array<std::string_view, 24> kLoaderErrors = {
    "",
    "Premature end of file",
    "Wrong line type",
    "Line to long",
    "Syntax bad",
    "Token type conflict with line type",
    "Premature end of line",
    "Replace %%? dest string full",
    "Replace %%? pair unknown",
    "Expected end of data block",
    "PAK copies out of range",
    "Too many PAK blocks",
    "Too many commands in PAK block",
    "PAK print page number out of range",
    "PAK Type A line # of agrs wrong",
    "Number value out of range",
    "Too many number tokens",
    "Wrong number of number tokens",
    "Need version line",
    "Wrong file version",
    "No find ?0.PAK or ?-A.PAK",
    "To many printers defined",
    "Modifier on invalid line type",
    "Line type modifier out of range",
};

// Indexed by PakError; entry 0 is a filler.
constexpr std::array<std::string_view, 5> kPakErrors = {
    "", "Bad I line", "propak() Wrong line type", "Label missing", "Bad J line"};

// Invariants: lines counts the lines of name read so far; device_kinds and
// feeds are the modifier ranges the printer configuration set.
struct ReaderState {
  int lines = 0;            // every line read, comments included
  std::string name;         // the file being read, for the token reader's errors
  // While these are 0, only a modifier without digits from 0 to 7 passes the range test.
  int device_kinds = 0, feeds = 0;
};
ReaderState rs;


bool is_line_type(char c) {
  // strchr() also finds the terminating NUL, so a zero character has to be excluded.
  return std::strchr("*:ABCDEGHIJKLNOPRSTVWXZ{", c) && c != 0;
}
bool takes_modifier(char c) { return c && std::strchr("ABCDEKOPRSWZ{", c); }

// One line as the DOS text-mode stream gives it: at most 126 bytes, CR LF
// read as LF, a byte 26 ending the text. `length` counts the line feed.
bool read_raw_line(PakFile& f, std::string& line, int& length) {
  line.clear();
  length = 0;
  if (f.at_end || !f.file) return false;
  std::FILE* in = f.file.get();
  // What does not fit stays in the stream and would be read as the next line; read_pak_line()
  // stops with an error before that.
  while (length < kLineBuffer - 1) {
    int c = std::fgetc(in);
    if (c == EOF) break;
    if (c == kEndOfFile) {
      f.at_end = true;
      break;
    }
    if (c == '\r') {
      int next = std::fgetc(in);
      // A CR without LF stays in the line, and the character after it is put back.
      if (next == '\n') c = '\n';
      else if (next != EOF) std::ungetc(next, in);
    }
    line += static_cast<char>(c);
    ++length;
    if (c == '\n') break;
  }
  if (length == 0) return false;
  line.resize(std::strlen(line.c_str()));  // a NUL ends the text as in C
  return true;
}

// A mask has one bit per entry, so with 3 entries the limit is 8: digits 0 to 2 pass, digit 3
// gives 8 and fails. Digit 7 sets the sign bit and is never in range. The cap of 30 keeps the
// shift within a 32-bit long.
bool modifier_in_range(std::uint8_t mask, int entries) {
  auto value = static_cast<std::int8_t>(mask);
  return value >= 0 && value < (1L << std::min(entries, 30));
}

// Reads the modifier groups after the type character and blanks them out.
void apply_modifier(std::string& line, PakLine& out, const PakFile& f) {
  out.modifier = false;
  out.kind_mask = out.feed_mask = 0;
  if (line.size() < 2 || is_blank(line[0]) || is_blank(line[1])) return;
  // This applies to every line whose second character is not blank, so labels, titles and comments
  // need a blank after their first character.
  if (!takes_modifier(line[0])) errmsg(kModifierInvalid, f.name);
  std::array<std::uint8_t, 2> masks{};
  std::size_t i = 1;
  for (std::uint8_t& mask : masks) {
    while (i < line.size() && line[i] >= '0' && line[i] <= '7')
      mask |= static_cast<std::uint8_t>(1u << (line[i++] - '0'));
    if (i >= line.size() || line[i] == ' ') break;
    ++i;  // the character that ends a group is consumed
  }
  // With ranges of 0 a configuration file accepts no modifier digit.
  int kinds = f.config ? 0 : rs.device_kinds;
  int feeds = f.config ? 0 : rs.feeds;
  if (!modifier_in_range(masks[0], kinds) || !modifier_in_range(masks[1], feeds))
    errmsg(kModifierRange, f.name);
  for (std::size_t j = 1; j < line.size() && line[j] != ' '; ++j) line[j] = ' ';
  out.modifier = true;
  out.kind_mask = masks[0];
  out.feed_mask = masks[1];
}

// Numbers give their low byte, characters and strings their text: 1BH 'A' "BC" stores byte 27 and
// ABC, and 300 stores 44.
std::string byte_string(std::string_view operand, char type) {
  std::string bytes;
  std::size_t pos = 0;
  for (;;) {
    Token t = next_token(operand, pos);
    if (t.kind == kTokEnd) break;
    if (t.kind == kTokNumber) {
      auto b = static_cast<std::uint8_t>(static_cast<std::uint16_t>(t.number) & 0xFF);
      if (b) bytes += static_cast<char>(b);
      else if (type == 'X' && t.number == 0) bytes += '\xFF';
    } else {
      bytes += t.text;
    }
  }
  return bytes;
}

std::string string_list(std::string_view operand) {
  std::string joined;
  std::size_t pos = 0;
  // A flag instead of a test for an empty result, so that an empty first string still gets its
  // separator.
  bool first = true;
  for (;;) {
    Token t = next_token(operand, pos);
    if (t.kind == kTokEnd) break;
    if (t.kind != kTokString) errmsg(kTokenConflict, rs.name);
    if (!first) joined += kJoin;
    joined += t.text;
    first = false;
  }
  return joined;
}

// Without a space, find() returns npos and the whole operand is taken.
std::string first_word(std::string_view operand) {
  return std::string{operand.substr(0, operand.find(' '))};
}

// A D line loses a trailing ':' that is its only one ("LPT1:" names LPT1).
std::string device_operand(std::string_view operand) {
  if (!operand.empty() && operand.back() == ':' && operand.find(':') == operand.size() - 1)
    operand.remove_suffix(1);
  return std::string{operand};
}

}  // namespace

std::string_view loader_error_text(int number) {
  if (number < 1 || number >= static_cast<int>(kLoaderErrors.size())) return {};
  return kLoaderErrors[number];
}

void errmsg(int number, std::string_view file_name) {
  std::string_view text = loader_error_text(number);
  if (text.empty()) error("errmsg()");
  // The views need not end in a NUL, which %s requires, hence the copies.
  std::string t{text}, n{file_name};
  error("%s. {L%d [%s]}", t.c_str(), rs.lines, n.c_str());
}

void pak_errmsg(PakError error_number, std::string_view pak_name) {
  const int number = error_number;
  if (number < 1 || number >= static_cast<int>(kPakErrors.size())) error("pak_errmsg()");
  std::string t{kPakErrors[number]}, n{pak_name};
  error("%s. {B%d C%d [%s]}", t.c_str(), st().cur_block, st().cur_com, n.c_str());
}

// Ignores the result of the close; closefile() is the way to have a failure reported.
void FileCloser::operator()(std::FILE* f) const {
  if (f) std::fclose(f);
}

std::optional<PakFile> open_pak_file(std::string_view dos_path, bool config) {
  std::FILE* f = pc::dos_fopen(dos_path, "r");
  if (!f) return std::nullopt;
  PakFile pf;
  pf.file.reset(f);
  pf.name = std::string{dos_path};
  pf.config = config;
  return pf;
}

void closefile(FilePtr& f, std::string_view name) {
  if (!f) return;
  // release() gives up ownership first, so the deleter cannot close the file a second time, even
  // when this close fails.
  if (std::fclose(f.release()) != 0) {
    std::string n{name};
    warning("closefile() error [%s]\n", n.c_str());
  }
}

int line_counter() { return rs.lines; }
void set_line_counter(int n) { rs.lines = n; }
void set_modifier_ranges(int device_kinds, int feeds) {
  rs.device_kinds = device_kinds;
  rs.feeds = feeds;
}

// Moves pos past the token it returns, so repeated calls walk the operand until kTokEnd. Errors
// name rs.name, which read_pak_line() sets.
Token next_token(std::string_view s, std::size_t& pos) {
  Token t;
  while (pos < s.size() && is_blank(s[pos])) ++pos;
  if (pos >= s.size()) return t;
  char c = s[pos];
  // A number must start with a digit: 0FFH is 255, while FFH is a syntax error.
  if (is_digit(c)) {
    std::size_t end = pos;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    std::string word{s.substr(pos, end - pos)};
    pos = end;
    for (char& ch : word) {
      ch = to_upper(ch);
      if (!std::isxdigit(static_cast<unsigned char>(ch)) && ch != 'X' && ch != 'H')
        errmsg(kSyntaxBad, rs.name);
    }
    // Values wrap at 16 bits and are returned signed: 65535 becomes -1 and 65536 becomes 0.
    std::uint32_t value = 0;
    std::size_t h = word.find('H');
    if (h != std::string::npos || word.find('X') != std::string::npos) {
      // 1BH and 0X1B are hexadecimal; the X reads as a 0 digit
      for (char ch : word.substr(0, h)) {
        int d = (ch == 'X') ? 0 : (is_digit(ch) ? ch - '0' : ch - 'A' + 10);
        value = ((value << 4) | static_cast<std::uint32_t>(d)) & 0xFFFF;
      }
    } else {
      // Decimal reading ends at the first letter, so 12AB is 12.
      for (std::size_t i = 0; i < word.size() && is_digit(word[i]); ++i)
        value = (value * 10 + static_cast<std::uint32_t>(word[i] - '0')) & 0xFFFF;
    }
    t.kind = kTokNumber;
    t.number = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return t;
  }
  if (c == '\'') {
    if (pos + 1 >= s.size()) errmsg(kPrematureEol, rs.name);
    // Exactly one character stands between the quotes, and it may itself be a quote.
    if (pos + 2 >= s.size() || s[pos + 2] != '\'') errmsg(kSyntaxBad, rs.name);
    t.kind = kTokChar;
    t.text = std::string(1, s[pos + 1]);
    pos += 3;
    return t;
  }
  if (c == '"') {
    ++pos;
    for (;;) {
      if (pos >= s.size()) errmsg(kPrematureEol, rs.name);
      if (s[pos] == '"') {
        // A doubled quote stands for one: "A""B" gives A"B.
        if (pos + 1 < s.size() && s[pos + 1] == '"') {
          t.text += '"';
          pos += 2;
          continue;
        }
        ++pos;
        break;
      }
      t.text += s[pos++];
    }
    t.kind = kTokString;
    return t;
  }
  errmsg(kSyntaxBad, rs.name);
}

PakLine read_pak_line(PakFile& f, bool keep_type) {
  rs.name = f.name;
  std::string line;
  int length;
  for (;;) {
    // A fresh result for each line, so a skipped comment leaves no modifier behind; its default
    // type is the end mark.
    PakLine out;
    if (!read_raw_line(f, line, length)) return out;  // type 26
    ++rs.lines;
    // The line feed counts: 119 characters and a line feed pass, one more is fatal.
    if (length > kLineMax) errmsg(kLineTooLong, f.name);
    // From here on only ' ' separates, which apply_modifier() and first_word() rely on.
    for (char& c : line)
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    while (!line.empty() && line.back() == ' ') line.pop_back();
    apply_modifier(line, out, f);
    if (line.empty()) continue;
    char type = line[0];
    std::size_t start = 1;
    while (start < line.size() && line[start] == ' ') ++start;
    std::string_view operand = std::string_view{line}.substr(std::min(start, line.size()));
    if (type == 'R') error("R line not allowed in non-paging/expando PAK files");
    out.type = type;
    std::string stored;
    switch (type) {
      case '*':
        stored = "*";
        break;
      case ':': case 'G': case 'L':
        stored = first_word(operand);
        break;
      case 'A': case 'C': case 'P': case 'X':
        stored = byte_string(operand, type);
        break;
      case 'D':
        stored = device_operand(operand);
        break;
      case 'B': case 'E': case 'K': case 'O': case 'S': case 'W': case 'Z':
      case 'H': case 'T': case 'V': case '{':
        stored = std::string{operand};
        break;
      case 'I': case 'J':
        stored = string_list(operand);
        break;
      case 'N': {
        std::size_t pos = 0;
        for (;;) {
          std::size_t before = pos;
          Token t = next_token(operand, pos);
          // A character or string token ends the list as the end of the line does. The caller
          // checks the count; numbers not given stay 0.
          if (t.kind != kTokNumber) {
            pos = before;
            break;
          }
          // Tested before storing, so ten numbers fit and the eleventh is fatal.
          if (out.count == kNumbersMax) errmsg(kTooManyNumbers, f.name);
          out.numbers[out.count++] = t.number;
        }
        return out;
      }
      default:
        // Continues the reading loop, not the switch; the line has already been counted.
        continue;  // a comment line
    }
    out.text = keep_type && type != '*' ? std::string(1, type) + stored : stored;
    return out;
  }
}

// Checks neither length nor modifiers and hands back only the type; the rest of the line is lost.
// At the end the file is closed, and further calls return 0 again.
char next_typed_line(PakFile& f) {
  std::string line;
  int length;
  while (read_raw_line(f, line, length)) {
    ++rs.lines;
    if (!line.empty() && is_line_type(line[0])) return line[0];
  }
  f.file.reset();
  return 0;
}

// Has to be the first read of a file, since it takes the next line that is not a comment. The text
// is compared in upper case, so the accepted versions must be written that way.
void check_version(PakFile& f) {
  PakLine l = read_pak_line(f, false);
  if (l.type == kEndOfFile) errmsg(kWrongLineType, f.name);
  if (l.type != 'V') errmsg(kNeedVersion, f.name);
  std::string v = l.text;
  for (char& c : v) c = to_upper(c);
  if (std::find(kAcceptedVersions.begin(), kAcceptedVersions.end(), v) != kAcceptedVersions.end())
    return;
  clear_screen(colour::kBackground);
  std::string text = "Print version: ";
  text += kPrintVersion;
  text += "\n\nPAK/PCD files. Version numbers that will work:\n";
  for (std::string_view accepted : kAcceptedVersions) {
    text += "    ";
    text += accepted;
    text += '\n';
  }
  // The list goes to the screen first because errmsg() does not return.
  pc::tty_write(text);
  errmsg(kWrongVersion, f.name);
}

// Also clears the modifier ranges, which must be set again before a PAK with modifier digits can
// load.
void reset_pak_reader() { rs = ReaderState{}; }
}  // namespace prt
