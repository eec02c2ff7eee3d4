// The launcher's own configuration: an INI file of sections and KEY = VALUE
// lines. It fills the session block and the environment the modules inherit.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

struct Ini {
  // section (lower case) -> key (as written, case kept) -> value
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> sections;
  const std::string* find(std::string_view section, std::string_view key) const;
};

struct ParseResult {
  Ini ini;
  std::vector<std::string> errors;  // "dunsk.ini:12: ..." one per bad line
};
ParseResult parse_ini(std::string_view text, std::string_view file_name);

// Writes every field the modules read into the 2048-byte block (marker and
// module identifier included). Bad values are reported and left at defaults.
void fill_block(const Ini& ini, bool monochrome, std::span<std::uint8_t> block,
                std::vector<std::string>& errors);

// Drive and device maps go into the environment (DUNSK_DRIVE_<L>,
// DUNSK_DEV_<NAME>); variables already set win. Relative host paths are taken
// from the configuration file's folder.
void export_maps(const Ini& ini, std::string_view config_dir, std::vector<std::string>& errors);

// Where the configuration is looked for, in order.
std::vector<std::string> config_candidates();

// The form program's command from its program entry, e.g. "C:\APPRAISE\EDFORM.EXE".
std::string form_program_command(std::span<const std::uint8_t> block);
std::string selector_command(std::span<const std::uint8_t> block);
}  // namespace launcher
