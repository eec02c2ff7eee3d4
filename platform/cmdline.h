// The command line every program of the package shares: --help and --version
// are answered before anything else, a program's own long options (e.g.
// dunsk --check) are recognised, everything else is its positional arguments.
// One parser for all programs, so they behave alike.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc::cli {
struct Option {
  std::string_view name;  // without the leading "--"
  std::string_view help;
};

struct Program {
  std::string_view name;      // "dunsk"
  std::string_view synopsis;  // "[REPORT]"
  std::string_view summary;   // one line: what it does
  std::span<const Option> options = {};
  std::string_view details = {};  // more lines for --help, may be empty
};

struct Parsed {
  std::vector<std::string> options;  // given own options, without "--"
  std::vector<std::string> args;     // positional arguments, argv[0] left out
  int exit_code = -1;                // >= 0: the program ends now with it
  bool has(std::string_view option) const;
};

// Answers --help (usage on standard output) and --version, and rejects an
// unknown "--" option with one line on standard error (exit code 2). A lone
// "--" ends the options.
Parsed parse(const Program& program, int argc, char** argv);

// The package version, one for every program (set in the build).
std::string_view package_version();
}  // namespace pc::cli
