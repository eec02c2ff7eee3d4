/*
 * Reads the arguments in two passes: the first only looks for --help and --version and answers
 * them at once, the second sorts the rest into options and positional arguments. The texts and the
 * list of known options come from the Program the caller fills in. Nothing here ends the process:
 * parse() puts 0 or 2 in exit_code, and the caller has to look at it before using the rest.
 */
#include "platform/cmdline.h"

#include <cstdio>

#ifndef APPRAISE_VERSION
#define APPRAISE_VERSION "0.0.0"
#endif

namespace pc::cli {
namespace {
constexpr Option kStandard[] = {
    {"help", "show this help and exit"},
    {"version", "show the package version and exit"},
};

void print_help(const Program& p) {
  std::printf("usage: %.*s [OPTION]...%s%.*s\n%.*s\n\noptions:\n", int(p.name.size()), p.name.data(),
              p.synopsis.empty() ? "" : " ", int(p.synopsis.size()), p.synopsis.data(), int(p.summary.size()),
              p.summary.data());
  const auto row = [](const Option& o) {
    std::printf("  --%-12.*s %.*s\n", int(o.name.size()), o.name.data(), int(o.help.size()), o.help.data());
  };
  for (const Option& o : p.options) row(o);
  for (const Option& o : kStandard) row(o);
  if (!p.details.empty()) std::printf("\n%.*s\n", int(p.details.size()), p.details.data());
}
}  // namespace

bool Parsed::has(std::string_view option) const {
  for (const std::string& o : options)
    if (o == option) return true;
  return false;
}

std::string_view package_version() { return APPRAISE_VERSION; }

Parsed parse(const Program& program, int argc, char** argv) {
  Parsed r;
  // --help and --version win wherever they stand.
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // The first pass must stop where the second one ends the options: in "prog -- --help" the last
    // word is a positional argument.
    if (a == "--") break;
    if (a == "--help") {
      print_help(program);
      r.exit_code = 0;
      return r;
    }
    if (a == "--version") {
      std::printf("%.*s %.*s\n", int(program.name.size()), program.name.data(), int(package_version().size()),
                  package_version().data());
      r.exit_code = 0;
      return r;
    }
  }
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Only a double dash marks an option, so "-", "-x" and an empty argument go to args.
    if (options_done || !a.starts_with("--")) {
      r.args.emplace_back(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    const std::string_view name = a.substr(2);
    bool known = false;
    for (const Option& o : program.options) known = known || o.name == name;
    if (!known) {
      std::fprintf(stderr, "%.*s: unknown option %.*s (try --help)\n", int(program.name.size()),
                   program.name.data(), int(a.size()), a.data());
      r.exit_code = 2;
      return r;
    }
    // A repeated option is stored again, and exit_code keeps its -1 when no argument is refused.
    r.options.emplace_back(name);
  }
  return r;
}
}  // namespace pc::cli
