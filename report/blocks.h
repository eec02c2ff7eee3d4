// The block-file picker of the addendum editor's block commands: one pop-up
// that lists the block files of the document library (DOCPATH) ten at a
// time and takes a typed name under DOS 8.3 rules, and the rule that turns
// a typed name into a full path with the block files' extension.
#pragma once
#include <string>
#include <string_view>
#include <vector>

constexpr int kMaxBlockNames = 300;
constexpr int kBlockTypedMax = 20;
constexpr int kBlockNameMax = 8, kBlockExtMax = 3;
constexpr int kBlockPageNames = 10;
inline constexpr std::string_view kBlockNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
inline constexpr std::string_view kBlockPathChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890*\\.:";
inline constexpr std::string_view kReservedBlockName = "SCRAP";  // the scraps library

// The prompts of the block commands.
inline constexpr std::string_view kWriteBlockPrompt = "Write Block Name:";
inline constexpr std::string_view kDeleteBlockPrompt = "Delete Block Name:";
inline constexpr std::string_view kReadBlockPrompt = "Read Block Name:";
inline constexpr std::string_view kPrintBlockPrompt = "Print Block Name:";

// Asks for a block file name. `names_only` (write, delete) takes names;
// otherwise (read, print) paths and patterns too. The full path goes into
// `result` (empty when the user cancelled); returns its length.
int pick_block_name(std::string& result, std::string_view prompt, bool names_only);

// The typed text as a full path: in the listing's directory (DOCPATH when
// there is no listing) unless it names its own, with the listing's extension
// unless it has one ending in 'D'.
std::string block_path(std::string_view listing, std::string_view typed);

// The block files' extension: the form code ending in 'D'.
std::string block_extension();

// ---- pieces of the picker, for its tests -------------------------------------------------------
// Whether a character key may be appended to what was typed so far.
bool block_char_accepted(std::string_view typed, char c, bool names_only);
struct BlockName {
  std::string name;  // cut at its '.'
  std::string ext;
};
// The names the picker lists for a pattern, sorted case-blind: at most 300
// files, every character allowed in this mode, SCRAP left out.
std::vector<BlockName> list_block_names(std::string_view pattern, bool names_only);
// The file names SCRAP, whatever its directory and extension.
bool names_scrap(std::string_view path);
// Called each time the picker is about to read a key (tests look at the screen).
using BlockPickerProbe = void (*)();
void set_block_picker_probe(BlockPickerProbe probe);
