// &-token substitution of PAK command texts, and the state line.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace prt {

constexpr int kReplaceSize = 127;  // the interpreter's substitution buffer

enum class Replaced {
  kNothing,       // no '&' in the text: run it as stored
  kDone,          // substituted: run the destination
  kFailed,        // the first pass failed (warned): skip the command
  kSecondFailed,  // the second pass failed (warned): the destination is empty
  kRefused,       // a value could not be quoted (warned): skip the command
};

// How substituted values enter a command that runs a program: each stays
// inside the word of the PAK it stands in, whatever it holds.
enum class Quoting {
  kNone,
  kArgument,  // a command line split into an argument vector: "value"
  kShell,     // a command line for the command shell: 'value'
};

// Both passes of the substitution into `dest` (at most size - 2 characters);
// a size of 128 or more is fatal "replace() hstr[] to small".
Replaced replace(std::string_view source, std::string& dest, int size = kReplaceSize,
                 Quoting quoting = Quoting::kNone);
// A value as `quoting` puts it into a command line; nullopt when it cannot
// be (a double quote inside an argument).
std::optional<std::string> quoted_value(std::string_view value, Quoting quoting);
// A command whose substitution failed in its first pass is not run: its
// stored text would name files and programs with the tokens left in. Nor is
// one whose value could not be quoted for the program it runs.
inline bool skip_command(Replaced r) { return r == Replaced::kFailed || r == Replaced::kRefused; }

// Value of the TEMP& token: the TEMP variable, else the DOS path of the
// host's temporary directory; ok is false when no drive maps that directory.
struct TempPath {
  bool ok;
  std::string path;
};
TempPath temp_path();

// ---- photo pages --------------------------------------------------------------------
// Layout code of photo page n (1..3): "100".."106", or empty.
std::string photo_layout(int n);
std::string photo_background(int n);
bool photo_has_text(int n);

// ---- state line ---------------------------------------------------------------------
constexpr int kStateLineMax = 74;
constexpr char kStateVersion = '4';

void build_stateline(char function_letter);
// Checks the state line and sets the state from it.
void get_stateline_data();
void ck_stateline();
// Pushes the keystrokes of field 1 so the menu reads them first.
void play_keystrokes();
// Field 1 of a state line (after the function letter, up to the next '~').
std::string_view stateline_keys(std::string_view line);

// Unlocks every setting: upper case, copies 'N'.
void unlock_settings();
// Two upper-case hex digits; outside 0..255 is fatal "to_hex()".
std::string to_hex(int value);

}  // namespace prt
