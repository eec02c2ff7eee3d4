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

struct IniEntry {
  std::string key;  // as written, case kept
  std::string value;
  int line = 0;
};

struct Ini {
  std::string file;  // named in messages
  // section (lower case) -> its entries in file order
  std::map<std::string, std::vector<IniEntry>> sections;
  std::map<std::string, int> section_lines;  // where each heading first stands
  const std::string* find(std::string_view section, std::string_view key) const;
  const IniEntry* entry(std::string_view section, std::string_view key) const;
  // "FILE:LINE: " in front of a message about that line.
  std::string at(int line) const;
};

struct ParseResult {
  Ini ini;
  std::vector<std::string> errors;  // "dunsk.ini:12: ..." one per bad line
};
ParseResult parse_ini(std::string_view text, std::string_view file_name);

// Sections and keys nobody reads (a misspelt key is otherwise silently lost).
void check_names(const Ini& ini, std::vector<std::string>& warnings);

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
// The user's own configuration file and installation folder (XDG locations).
std::string user_config_file();
std::string user_data_folder();
// The template's INI made the user's: drive folders and printer files of
// [drives] and [devices] become absolute paths under the data folder.
std::string installed_config(std::string_view template_ini, std::string_view data_folder);

// Each location of the block as a full DOS path (MASPATH's drive and folder
// filled in for "0:"), with its key: ("DATPATH", "C:\APPRAISE\DATA\").
std::vector<std::pair<std::string_view, std::string>> block_locations(std::span<const std::uint8_t> block);

// The form program's command from its program entry, e.g. "C:\APPRAISE\EDFORM.EXE".
std::string form_program_command(std::span<const std::uint8_t> block);
std::string selector_command(std::span<const std::uint8_t> block);
}  // namespace launcher
