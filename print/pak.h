// PAK files: the line and token reader (shared with the printer
// configuration file), the block table, the loader, the quick header read,
// the page order and the label lookup.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "print/state.h"

namespace prt {

// ---- loader errors ----------------------------------------------------------------
enum LoaderError {
  kPrematureEof = 1,
  kWrongLineType = 2,
  kLineTooLong = 3,
  kSyntaxBad = 4,
  kTokenConflict = 5,
  kPrematureEol = 6,
  kReplaceFull = 7,
  kReplaceUnknown = 8,
  kExpectedEnd = 9,
  kCopiesRange = 10,
  kTooManyBlocks = 11,
  kTooManyCommands = 12,
  kPageRange = 13,
  kAlineArgs = 14,
  kNumberRange = 15,
  kTooManyNumbers = 16,
  kWrongNumberCount = 17,
  kNeedVersion = 18,
  kWrongVersion = 19,
  kNoSlotA = 20,
  kTooManyPrinters = 21,
  kModifierInvalid = 22,
  kModifierRange = 23,
};
// The text of an error number; empty outside the table.
std::string_view loader_error_text(int number);
// "%s. {L%d [%s]}" with the text, the line counter and the file name; fatal.
[[noreturn]] void errmsg(int number, std::string_view file_name);
// The interpreter's own errors; the numbers index their texts.
enum PakError {
  kBadILine = 1,         // "Bad I line"
  kUnknownCommand = 2,   // "propak() Wrong line type"
  kLabelMissing = 3,     // "Label missing"
  kBadJLine = 4,         // "Bad J line"
};
// "%s. {B%d C%d [%s]}" with the error's text, the block, the command and the PAK.
[[noreturn]] void pak_errmsg(PakError error, std::string_view pak_name);

// Separates the strings of an I or a J line's operand, as the reader stores it.
constexpr char kJoin = 127;

// ---- reading ------------------------------------------------------------------------
constexpr int kLineMax = 120;       // a line with its line feed
constexpr int kLineBuffer = 127;
constexpr int kNumbersMax = 10;
constexpr char kEndOfFile = 26;

struct FileCloser {
  void operator()(std::FILE* f) const;
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// An open PAK or configuration file with the name its messages report.
struct PakFile {
  FilePtr file;
  std::string name;
  bool config = false;  // the configuration file itself: no modifier is in range
  bool at_end = false;  // a byte 26 ended the text
};
// Opens for reading as text (nullopt when it cannot be opened).
std::optional<PakFile> open_pak_file(std::string_view dos_path, bool config = false);

struct PakLine {
  char type = kEndOfFile;   // 26 at the end of the file
  std::string text;         // stored operand, the type character in front when kept
  int count = 0;            // N lines: how many numbers
  std::array<std::int16_t, kNumbersMax> numbers{};
  bool modifier = false;
  std::uint8_t kind_mask = 0, feed_mask = 0;
};
PakLine read_pak_line(PakFile& f, bool keep_type);
// Raw lines up to one whose first character is a line type; 0 at the end.
char next_typed_line(PakFile& f);
// Reads the first typed line and checks it is an accepted version line.
void check_version(PakFile& f);

// Token reader over an operand.
enum TokenKind { kTokEnd = 0, kTokNumber = 1, kTokChar = 2, kTokString = 3 };
struct Token {
  TokenKind kind = kTokEnd;
  std::int16_t number = 0;
  std::string text;
};
Token next_token(std::string_view operand, std::size_t& pos);

// The loader's line counter and the file it is reading.
int line_counter();
void set_line_counter(int n);
// How many device kinds and feeds the configuration names (modifier ranges).
void set_modifier_ranges(int device_kinds, int feeds);
// Closes a file; a failing close is the warning "closefile() error [%s]\n".
void closefile(FilePtr& f, std::string_view name);

// ---- block table ------------------------------------------------------------------------
struct PakCommand {
  std::string text;  // type character and stored operand; empty: no command
  std::uint8_t kind_mask = 0, feed_mask = 0;
};
struct PakBlock {
  std::optional<std::string> title;  // none: no block (the table ends here)
  bool hidden = false;
  std::int16_t ord = 0, rep = 0, pagetype = 0, draft_ptype = 0, final_ptype = 0;
  std::array<PakCommand, kCommandSlots> com{};
};
struct PakTable {
  std::array<PakBlock, kMaxBlocks + 1> blocks{};  // the last one never has a title
  std::string name;                               // the PAK loaded last
};
PakTable& pak();
void release_pak();
// A slot that offers the single-page menu of item `of` (A or C).
void single_page_of(PakSlot& slot, char of);
int block_count();      // blocks before the first entry without a title
int command_count(int block);

// Loads a PAK into the table and applies the page order; returns the number
// of blocks after ordering. Every error is fatal.
int loadpak(std::string_view file_name);
// Title of a PAK and, in `printer`, the first printer whose paper type is the
// final ptype of its first block (-902 when none). nullopt: cannot open.
std::optional<std::string> read_pak_header(std::string_view path, int& printer);
// Reorders the table by the order setting; returns the block count.
int set_pakorder();
// Sets the current block and command to the ':' line naming `label`;
// "Label missing" when there is none.
void find_label(std::string_view label);
// Block and command of a label, or {-1, -1}.
std::pair<int, int> label_position(std::string_view label);

// ---- menu slots -------------------------------------------------------------------------
// Finds the PAK file of every slot A to I (title, path, matched printer).
// Slot A is required: "No find ?0.PAK or ?-A.PAK".
void discover_paks();
// "1073-Q.PAK" in the PAK location.
std::string queue_pak_path();
std::string pak_path(std::string_view file_name);

// No file being read, no counts.
void reset_pak_reader();
}  // namespace prt
