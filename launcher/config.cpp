/*
 * Turns INI text into the session block and into environment variables for drives and devices.
 * parse_ini splits the text into sections and entries; check_names looks for unknown names,
 * fill_block writes the fixed-size fields of the block, and export_maps passes on the drive and
 * device entries. Problems are collected as messages with a line number while the work goes on,
 * and a bad option, colour or form code falls back to its default. block_locations,
 * form_program_command and selector_command read the block back, so it must be filled first.
 */
#include "launcher/config.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/host.h"
#include "session/session.h"
#include "toolkit/text.h"

namespace launcher {
namespace {

// Changes ASCII letters only, whatever the locale; other bytes, such as those of accented letters,
// pass through unchanged.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// A line of a file written on DOS keeps its '\r'.
std::string_view trim_line(std::string_view s) { return trim_end(trim_start(s, " \t"), " \t\r"); }

// Byte options of the session block: INI key, offset from the session pointer, default.
struct ByteOption {
  std::string_view key;
  int offset;
  std::uint8_t value;
};
// Each row serves twice: key_known accepts its key and fill_block writes its value, so a new
// option needs only a new row here.
constexpr std::array kByteOptions{
    ByteOption{"file_selector_opener", sess::kSelectorChoice, 1},
    ByteOption{"keep_backup", sess::kKeepBackup, 1},
    ByteOption{"economic_life", sess::kEconomicLife, 60},
    ByteOption{"gross_adjustment_limit", sess::kGrossLimit, 25},
    ByteOption{"net_adjustment_limit", sess::kNetLimit, 15},
    ByteOption{"line_adjustment_limit", sess::kLineLimit, 10},
    ByteOption{"carry_forward", sess::kCarryForward, 1},
    ByteOption{"print_margins", sess::kPrintMargins, 0},
    ByteOption{"insert_mode", sess::kInsertMode, 1},
    ByteOption{"autosave", sess::kAutosave, 5},
    ByteOption{"cursor_start", sess::kCursorStart, 6},
    ByteOption{"cursor_end", sess::kCursorEnd, 7},
    ByteOption{"upper_case", sess::kUpperCase, 0},
    ByteOption{"signed_adjustments", sess::kSignedAdjust, 0},
    ByteOption{"carry_into_addendum", sess::kCarryIntoAddendum, 1},
    ByteOption{"import_addendum_yes", sess::kImportAddendumYes, 0},
    ByteOption{"comps_as_child", sess::kCompsAsChild, 0},
};

// "0:" stands for the matching part of MASPATH, either the drive or the whole directory. It is
// stored as written and replaced only when block_locations or entry_path reads the block.
struct LocationEntry {
  std::string_view key;
  int offset;
  std::string_view value;  // default: "C:\DIR\" or "0:" parts
};
constexpr std::array kLocations{
    LocationEntry{"MASPATH", sess::MASPATH, "C:\\APPRAISE\\"},
    LocationEntry{"DATPATH", sess::DATPATH, "0:\\APPRAISE\\DATA\\"},
    LocationEntry{"DEFPATH", sess::DEFPATH, "0:\\APPRAISE\\DEFAULTS\\"},
    LocationEntry{"DOCPATH", sess::DOCPATH, "0:\\APPRAISE\\DOCS\\"},
    LocationEntry{"PIMPATH", sess::PIMPATH, "0:\\APPRAISE\\PICTURES\\"},
    LocationEntry{"ADDPATH", sess::ADDPATH, "0:\\APPRAISE\\DATA\\"},
    LocationEntry{"TEXTPATH", sess::TEXTPATH, "0:\\APPRAISE\\TEXT\\"},
    LocationEntry{"PAKPATH", sess::PAKPATH, "0:\\APPRAISE\\PAK\\"},
    LocationEntry{"COMPATH", sess::COMPATH, "0:\\APPRAISE\\COMPS\\"},
    LocationEntry{"COPYPATH", sess::COPYPATH, "0:\\APPRAISE\\COPY\\"},
    LocationEntry{"ARCPATH", sess::ARCPATH, "0:\\APPRAISE\\ARCHIVE\\"},
};

struct ProgramEntry {
  std::string_view key;
  int offset;
  std::string_view value;
};
constexpr std::array kPrograms{
    ProgramEntry{"form", sess::kFormEntry, "C:\\APPRAISE\\EDFORM.EXE"},
    ProgramEntry{"print", sess::kPrintEntry, "C:\\APPRAISE\\PRFORM.EXE"},
    ProgramEntry{"sketch", sess::kSketchEntry, "C:\\APPRAISE\\SKETCH\\SKETCH.EXE"},
};

// Blue screens for colour; plain, bold, underline and reverse for monochrome.
constexpr std::array<std::uint8_t, 16> kColourDefaults{0x1E, 0x17, 0x3F, 0x13, 0x1B, 0x2F, 0x18, 0x1F,
                                                       0x1A, 0x1E, 0x4F, 0x17, 0x71, 0x30, 0x5F, 0x0F};
constexpr std::array<std::uint8_t, 16> kMonoDefaults{0x0F, 0x07, 0x0F, 0x07, 0x07, 0x70, 0x07, 0x0F,
                                                     0x01, 0x0F, 0x70, 0x07, 0x70, 0x0F, 0x70, 0x0F};

// The block has room for four zero texts before the option bytes at +1495.
constexpr int kZeroTextCount = (sess::kInsertMode - sess::kZeroTexts) / sess::kZeroTextBytes;
// One entry is split evenly, and each half keeps its own terminating NUL, so a text can have at
// most kZeroHalf - 1 characters.
constexpr std::size_t kZeroHalf = sess::kZeroTextBytes / 2;
constexpr std::array<std::string_view, kZeroTextCount> kZeroTextDefaults{"0", "N/A", "", "None"};

// Base 0 lets strtol take C notation: "0x1F" gives 31 and "010" gives 8, while "12a" fails because
// text is left over. On failure out keeps its old value. A number too large for long comes back as
// the type's limit, which the callers' range checks then refuse.
bool parse_int(std::string_view s, long& out) {
  std::string t(trim_line(s));
  if (t.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 0);
  if (*end != 0) return false;
  out = v;
  return true;
}

// An empty view may hold no pointer at all: nothing is copied from it then.
void put_text(std::uint8_t* at, std::size_t room, std::string_view text) {
  // Clearing the whole field pads the text with NULs, and copying at most room - 1 bytes keeps the
  // last one zero. With room 3, "C:" fits exactly. Longer text is cut without a message, and room
  // must be at least 1.
  std::memset(at, 0, room);
  const std::size_t n = std::min(text.size(), room - 1);
  if (n > 0) std::memcpy(at, text.data(), n);
}

// "C:\DIR\" or "0:\DIR\" or "C:" + "0:": drive and directory of a location.
void put_location(std::uint8_t* loc, std::string_view value) {
  std::string_view drive, dir;
  // "0:\APPRAISE\DATA\" splits into drive "0:" and directory "\APPRAISE\DATA\"; "C:0:" into "C:"
  // and "0:". A value without a colon in second place is all directory and leaves the drive field
  // empty.
  if (value.size() >= 2 && value[1] == ':') {
    drive = value.substr(0, 2);
    dir = value.substr(2);
  } else {
    dir = value;
  }
  std::string d(dir);
  // This directory must stay without a closing backslash, because the readers compare it with
  // exactly "0:". Other directories that are not empty get one, so that a file name can be
  // appended directly.
  if (d == "0:") {
  } else if (!d.empty() && d.back() != '\\') {
    d += '\\';
  }
  put_text(loc, 3, drive);
  put_text(loc + 3, 64, d);
}

void put_program(std::uint8_t* entry, std::string_view path) {
  // The last backslash divides the path: "C:\APPRAISE\EDFORM.EXE" becomes "C:\APPRAISE\" and
  // "EDFORM.EXE".
  auto slash = path.rfind('\\');
  std::string_view loc = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // With no backslash, a drive prefix still has to be separated: "C:EDFORM.EXE" gives location
  // "C:" and file "EDFORM.EXE". Left whole, the drive would end up in the file field.
  if (loc.empty() && path.size() >= 2 && path[1] == ':') {
    loc = path.substr(0, 2);
    file = path.substr(2);
  }
  put_location(entry, loc);
  put_text(entry + sess::kEntryFile, 34, file);
}

constexpr std::array<std::string_view, 7> kDeviceNames{"PRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "AUX"};
bool known_device(std::string_view name) {
  for (auto d : kDeviceNames)
    if (d == name) return true;
  return false;
}

// The keys a section may hold; an empty list: any key (checked where it is read).
bool key_known(std::string_view section, std::string_view key) {
  const std::string k = lower(key);
  const auto in = [&](const auto& table) {
    for (auto& t : table)
      if (lower(t.key) == k) return true;
    return false;
  };
  const auto number_below = [&](int limit) {
    long n = 0;
    // The round trip through to_string admits only the plain decimal spelling. "01" and "0x1"
    // parse as 1 but are refused, since fill_block looks entries up by to_string(i) and would not
    // find them.
    return parse_int(k, n) && n >= 0 && n < limit && std::to_string(n) == k;
  };
  if (section == "locations") return in(kLocations);
  if (section == "programs") return in(kPrograms);
  if (section == "options") return in(kByteOptions);
  if (section == "form") return k == "code";
  if (section == "colours" || section == "mono_colours") return number_below(16);
  if (section == "zero_texts" || section == "print_zero_texts") return number_below(kZeroTextCount);
  return true;  // drives, devices, abbreviations: their keys are checked as they are used
}

constexpr std::array<std::string_view, 11> kSections{
    "drives",  "devices", "form", "locations", "programs", "options", "zero_texts", "print_zero_texts",
    "abbreviations", "colours", "mono_colours"};
}  // namespace

// Only reports: the entries stay in ini.
void check_names(const Ini& ini, std::vector<std::string>& warnings) {
  for (auto& [section, entries] : ini.sections) {
    bool known = false;
    for (auto name : kSections) known = known || name == section;
    if (!known) {
      // Keys before the first heading are kept under the empty section name, which has no line in
      // section_lines, so the line of the first such key is used. Named sections do have one,
      // because parse_ini records both together; at() relies on that.
      const int line = section.empty() ? (entries.empty() ? 0 : entries.front().line) : ini.section_lines.at(section);
      warnings.push_back(ini.at(line) + (section.empty() ? std::string("key outside any section is ignored")
                                                          : "unknown section [" + section + "] is ignored"));
      continue;
    }
    for (auto& e : entries)
      if (!key_known(section, e.key)) warnings.push_back(ini.at(e.line) + "unknown key '" + e.key + "' in [" + section + "] is ignored");
  }
}

// Returns the first match, so of two lines with the same key in a section the earlier one counts.
// The pointer leads into ini and lasts only as long as its entries are left alone.
const IniEntry* Ini::entry(std::string_view section, std::string_view key) const {
  auto it = sections.find(lower(section));
  if (it == sections.end()) return nullptr;
  for (auto& e : it->second)
    if (equals_blind(e.key, key)) return &e;
  return nullptr;
}

// Null means the key is absent; a key with nothing after '=' gives a pointer to an empty string.
// fill_block therefore uses the default for the first and the empty text for the second.
const std::string* Ini::find(std::string_view section, std::string_view key) const {
  const IniEntry* e = entry(section, key);
  return e ? &e->value : nullptr;
}

std::string Ini::at(int line) const { return file + ":" + std::to_string(line) + ": "; }

ParseResult parse_ini(std::string_view text, std::string_view file_name) {
  ParseResult r;
  r.ini.file = std::string(file_name);
  std::string section;
  int line_no = 0;
  while (!text.empty()) {
    auto nl = text.find('\n');
    // Without a further newline nl is npos and substr takes all that is left, so a last line
    // without a line end is still read.
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++line_no;
    line = trim_line(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    const auto where = [&] { return std::string(file_name) + ":" + std::to_string(line_no) + ": "; };
    // Refusing NUL bytes here means that stored keys and values can later go through C string
    // functions such as strtol without being cut short.
    if (line.find('\0') != std::string_view::npos) {
      r.errors.push_back(where() + "binary data ignored");
      continue;
    }
    if (line.front() == '[') {
      if (line.back() != ']') {
        // The section in force does not change, so the keys that follow are added to the one
        // before.
        r.errors.push_back(where() + "section heading without ']'");
        continue;
      }
      section = lower(trim_line(line.substr(1, line.size() - 2)));
      // The index alone creates the section, so a heading without keys is still known to
      // check_names. A repeated heading adds to the same section, and emplace keeps the line of
      // its first appearance.
      r.ini.sections[section];
      r.ini.section_lines.emplace(section, line_no);
      continue;
    }
    // Only the first '=' divides the line, so a value may contain more of them.
    auto eq = line.find('=');
    if (eq == std::string_view::npos) {
      r.errors.push_back(where() + "expected KEY = VALUE");
      continue;
    }
    std::string_view value = trim_line(line.substr(eq + 1));
    // Quotes come off after trimming, which is how a value keeps outer blanks: " N/A " in quotes
    // stays five characters long. The size test keeps a lone quote mark from counting as both
    // ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    r.ini.sections[section].push_back({std::string(trim_line(line.substr(0, eq))), std::string(value), line_no});
  }
  return r;
}

void fill_block(const Ini& ini, bool monochrome, std::span<std::uint8_t> block,
                std::vector<std::string>& errors) {
  // Later steps count on these zeros, for example as the padding after a short form code.
  std::fill(block.begin(), block.end(), std::uint8_t{0});
  block[sess::kMarker] = sess::kMarkerValid;
  block[sess::kModuleId] = sess::kModuleForm;
  // The sess offsets used below count from this pointer, whereas the marker and the module id are
  // indexed from the start of the block.
  std::uint8_t* s = block.data() + sess::kSessionStart;

  for (auto& loc : kLocations) {
    const std::string* v = ini.find("locations", loc.key);
    put_location(s + loc.offset, v ? std::string_view(*v) : loc.value);
  }
  for (auto& prog : kPrograms) {
    const std::string* v = ini.find("programs", prog.key);
    put_program(s + prog.offset, v ? std::string_view(*v) : prog.value);
  }
  const IniEntry* code = ini.entry("form", "code");
  std::string form_code = upper(code ? std::string_view(code->value) : "C73");
  // code is not null inside this branch: without an entry the text is "C73", which passes the
  // test.
  if (form_code.empty() || form_code.size() > 4) {
    errors.push_back(ini.at(code->line) + "form code must have 1 to 4 characters; using C73");
    form_code = "C73";
  }
  // No NUL is copied; a code of four characters fills all four bytes, and shorter ones end at the
  // zeros already there.
  std::memcpy(s + sess::kFormCode, form_code.data(), form_code.size());

  for (auto& opt : kByteOptions) {
    std::uint8_t value = opt.value;
    if (const IniEntry* e = ini.entry("options", opt.key)) {
      long n = 0;
      // The range is tested before the cast, which would otherwise turn 300 into 44.
      if (parse_int(e->value, n) && n >= 0 && n <= 255)
        value = static_cast<std::uint8_t>(n);
      else
        errors.push_back(ini.at(e->line) + "options: " + std::string(opt.key) + " = " + e->value +
                         " is not a number 0..255");
    }
    s[opt.offset] = value;
  }

  const auto& defaults = monochrome ? kMonoDefaults : kColourDefaults;
  std::string_view section = monochrome ? "mono_colours" : "colours";
  for (int i = 0; i < 16; ++i) {
    std::uint8_t attr = defaults[static_cast<std::size_t>(i)];
    // Only the section for the chosen screen kind is looked up, so a bad value in the other one
    // brings no message.
    if (const IniEntry* e = ini.entry(section, std::to_string(i))) {
      long n = 0;
      if (parse_int(e->value, n) && n >= 0 && n <= 255)
        attr = static_cast<std::uint8_t>(n);
      else
        errors.push_back(ini.at(e->line) + std::string(section) + ": " + std::to_string(i) + " = " + e->value +
                         " is not an attribute");
    }
    s[sess::kColours + i] = attr;
  }

  // Each zero text holds the screen text in its first half and the printed
  // text in its second; the printed one defaults to the screen one.
  for (int i = 0; i < kZeroTextCount; ++i) {
    const std::string* screen = ini.find("zero_texts", std::to_string(i));
    const std::string* paper = ini.find("print_zero_texts", std::to_string(i));
    std::string_view shown = screen ? std::string_view(*screen) : kZeroTextDefaults[static_cast<std::size_t>(i)];
    std::uint8_t* entry = s + sess::kZeroTexts + i * sess::kZeroTextBytes;
    put_text(entry, kZeroHalf, shown);
    put_text(entry + kZeroHalf, kZeroHalf, paper ? std::string_view(*paper) : shown);
  }


  // Counts accepted entries only: a key refused for its length takes no slot, and the next good
  // one moves up.
  int slot = 0;
  if (auto it = ini.sections.find("abbreviations"); it != ini.sections.end()) {
    for (auto& [k, v, line] : it->second) {
      // size() counts bytes, so a letter stored as two bytes in UTF-8 is refused as well.
      if (k.size() != 1) {
        errors.push_back(ini.at(line) + "abbreviations: key '" + k + "' must be one character");
        continue;
      }
      // Tested before the write, so nothing lands beyond the last slot. The break limits the
      // message to the first surplus entry.
      if (slot == sess::kAbbrevCount) {
        errors.push_back(ini.at(line) + "abbreviations: only 12 are kept");
        break;
      }
      std::uint8_t* e = s + sess::kAbbrevs + slot * sess::kAbbrevBytes;
      e[0] = static_cast<std::uint8_t>(k[0]);
      // The first byte of the slot is the key, and the text takes the rest including its NUL, so
      // at most kAbbrevBytes - 2 characters are kept.
      put_text(e + 1, sess::kAbbrevBytes - 1, v);
      ++slot;
    }
  }
}

void export_maps(const Ini& ini, std::string_view config_dir, std::vector<std::string>& errors) {
  if (auto it = ini.sections.find("drives"); it != ini.sections.end()) {
    for (auto& [k, v, line] : it->second) {
      std::string letter = upper(k);
      // Both "c" and "C:" end up as "C". The length is tested first below, so letter[0] is read
      // only when there is exactly one character.
      if (letter.size() == 2 && letter[1] == ':') letter.resize(1);
      if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z') {
        errors.push_back(ini.at(line) + "drives: '" + k + "' is not a drive letter");
        continue;
      }
      pc::set_env("DUNSK_DRIVE_" + letter, pc::absolute_host_path(v, config_dir), false);
    }
  }
  if (auto it = ini.sections.find("devices"); it != ini.sections.end()) {
    for (auto& [k, v, line] : it->second) {
      std::string name = upper(k);
      if (!known_device(name)) {
        errors.push_back(ini.at(line) + "devices: unknown device '" + k + "' (PRN, LPT1..LPT3, COM1, COM2, AUX)");
        continue;
      }
      // rfind from position 0 can match only at the start, so it serves as a prefix test. The
      // prefix is taken off for the path conversion and put back in the variable.
      if (v.rfind("file:", 0) == 0) {
        pc::set_env("DUNSK_DEV_" + name, "file:" + pc::absolute_host_path(v.substr(5), config_dir), false);
      } else if (v.rfind("pipe:", 0) == 0) {
        // What follows "pipe:" is a command and not a path, so it is handed on unchanged.
        pc::set_env("DUNSK_DEV_" + name, v, false);
      } else if (v.rfind("pdf:", 0) == 0) {  // a folder keeps its trailing '/'
        pc::set_env("DUNSK_DEV_" + name, "pdf:" + pc::absolute_host_path(v.substr(4), config_dir), false);
      } else {
        errors.push_back(ini.at(line) + "devices: " + k + " must be file:PATH or pipe:COMMAND");
      }
    }
  }
}

std::string user_config_file() { return pc::xdg_directory("XDG_CONFIG_HOME", ".config") + "/appraise/dunsk.ini"; }
std::string user_data_folder() { return pc::xdg_directory("XDG_DATA_HOME", ".local/share") + "/appraise"; }

// Copies the template line by line and makes relative drive, file: and pdf: paths absolute under
// data_folder. With the folder "/srv/app", "C = disk" under [drives] becomes "C = /srv/app/disk",
// while "C = /disk" keeps its path.
std::string installed_config(std::string_view template_ini, std::string_view data_folder) {
  std::string out, section;
  const std::string base(data_folder);
  const auto absolute = [&](std::string_view v) { return v.starts_with("/") ? std::string(v) : base + "/" + std::string(v); };
  for (std::string_view text = template_ini; !text.empty();) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    const std::string_view t = trim_line(line);
    const auto eq = t.find('=');
    if (t.starts_with("[") && t.ends_with("]")) section = lower(trim_line(t.substr(1, t.size() - 2)));
    if (!t.empty() && t[0] != ';' && t[0] != '#' && eq != std::string_view::npos &&
        (section == "drives" || section == "devices")) {
      const std::string_view key = trim_line(t.substr(0, eq)), value = trim_line(t.substr(eq + 1));
      std::string mapped(value);
      if (section == "drives") mapped = absolute(value);
      else if (value.starts_with("file:")) mapped = "file:" + absolute(value.substr(5));
      else if (value.starts_with("pdf:")) mapped = "pdf:" + absolute(value.substr(4));  // keeps a folder's '/'
      // Rewritten lines lose their outer blanks and any '\r'; the lines copied below keep theirs.
      out += std::string(key) + " = " + mapped + "\n";
      continue;
    }
    out += std::string(line) + "\n";
  }
  return out;
}

std::vector<std::pair<std::string_view, std::string>> block_locations(std::span<const std::uint8_t> block) {
  std::vector<std::pair<std::string_view, std::string>> out;
  auto str = [&](int off, std::size_t room) {
    const char* p = reinterpret_cast<const char*>(block.data() + sess::kSessionStart + off);
    // strnlen stops at the field's width, so a field without a NUL does not run on into the next
    // one.
    return std::string(p, strnlen(p, room));
  };
  for (auto& loc : kLocations) {
    std::string drive = str(loc.offset, 3), dir = str(loc.offset + 3, 64);
    // Drive and directory are replaced independently. With MASPATH "C:\APPRAISE\",
    // "0:\APPRAISE\DATA\" gives "C:\APPRAISE\DATA\", and "D:0:" gives "D:\APPRAISE\".
    if (drive == "0:") drive = str(sess::MASPATH, 3);
    if (dir == "0:") dir = str(sess::MASPATH + 3, 64);
    if (dir.empty()) continue;  // the current folder of the drive
    out.emplace_back(loc.key, drive + dir);
  }
  return out;
}

std::vector<std::string> config_candidates() {
  std::vector<std::string> out;
  // A non-empty DUNSK_CONFIG is the sole candidate; otherwise the current directory comes before
  // the user's own file. Whether a file exists is not checked here.
  if (auto c = pc::get_env("DUNSK_CONFIG"); c && !c->empty()) {
    out.push_back(*c);
    return out;
  }
  out.push_back(pc::host_current_directory() + "/dunsk.ini");
  out.push_back(user_config_file());
  return out;
}

namespace {
// Follows the "0:" rule of block_locations but keeps an empty directory, so a program stored as
// "C:EDFORM.EXE" comes back in that form.
std::string entry_path(std::span<const std::uint8_t> block, int entry) {
  auto str = [&](int off, std::size_t room) {
    const char* p = reinterpret_cast<const char*>(block.data() + sess::kSessionStart + off);
    return std::string(p, strnlen(p, room));
  };
  std::string drive = str(entry, 3), dir = str(entry + sess::kEntryDir, 64);
  if (drive == "0:") drive = str(sess::MASPATH, 3);
  if (dir == "0:") dir = str(sess::MASPATH + 3, 64);
  return drive + dir + str(entry + sess::kEntryFile, 34);
}
}  // namespace

std::string form_program_command(std::span<const std::uint8_t> block) {
  return entry_path(block, sess::kFormEntry);
}

std::string selector_command(std::span<const std::uint8_t> block) {
  // Any value but zero selects the opener, and so does the default of 1.
  return block[sess::kSessionStart + sess::kSelectorChoice] ? "opener.exe" : "pick.exe";
}

}  // namespace launcher
