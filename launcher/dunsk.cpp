// dunsk: fills the session block from its configuration and runs the modules
// one after another, as the resident launcher did.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/config.h"
#include "platform/cmdline.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/process.h"
#include "platform/video.h"
#include "session/session.h"

namespace {

// Finds and parses the configuration, then either reports on it for --check or turns it into a
// session block and runs programs one at a time. The block is what those programs and this loop
// share: a program leaves its successor in the kNextCommand slot, and when that is empty the
// kReturnCommand slot is used once. The drive maps must be exported before the locations are
// resolved to host paths, and the locations must exist before the first program starts. From its
// creation on, the block file has to be released on every way out.
constexpr int kScriptUsedUp = 99;
constexpr int kMaxRuns = 10000;  // a chain that never ends is a fault, not a session

// strnlen stops at the slot's end, so a command that fills the slot without a closing zero does
// not run on into the next field. The caller must leave kCommandSlot bytes after offset.
std::string slot_text(std::span<std::uint8_t> block, int offset) {
  const char* p = reinterpret_cast<const char*>(block.data() + offset);
  return std::string(p, strnlen(p, sess::kCommandSlot));
}

void clear_slot(std::span<std::uint8_t> block, int offset) {
  std::memset(block.data() + offset, 0, sess::kCommandSlot);
}

// A blank command gives an empty word instead of reading front() of an empty list.
std::string first_word(const std::string& command) {
  auto words = pc::split_command(command);
  return words.empty() ? std::string{} : words.front();
}

constexpr pc::cli::Option kOptions[] = {
    {"check", "check the configuration: print its warnings, exit 1 if there are any"},
};
constexpr pc::cli::Program kProgram{
    "dunsk", "[REPORT]",
    "Starts the appraisal package: the file selector, or the form program on REPORT.", kOptions,
    "The configuration is $DUNSK_CONFIG, else ./dunsk.ini, else\n"
    "$XDG_CONFIG_HOME/appraise/dunsk.ini (see dunsk.ini(5)). An installed dunsk\n"
    "creates that file and the installation in $XDG_DATA_HOME/appraise on its first run."};

// The installed package's template installation, beside bin/.
std::string template_folder() { return pc::executable_directory() + "/../share/appraise/template"; }

// First run of an installed dunsk: the user's installation from the template,
// and its configuration. Empty when there is no template to start from.
std::string first_run_setup(std::vector<std::string>& said) {
  // An explicit DUNSK_CONFIG rules out the setup: if its file cannot be read, main names the
  // places it looked instead of quietly installing somewhere else.
  if (pc::get_env("DUNSK_CONFIG")) return {};
  const std::string from = template_folder(), ini = launcher::user_config_file();
  std::string text;
  if (!pc::host_is_directory(from) || !pc::host_read_file(from + "/dunsk.ini", text)) return {};
  const std::string data = launcher::user_data_folder();
  std::string error;
  const std::string config_dir = ini.substr(0, ini.rfind('/'));
  // Asked before the copy, because the template brings a dunsk.ini of its own and afterwards
  // nobody could tell whether the user already had one there.
  const bool had_ini = pc::host_file_exists(data + "/dunsk.ini");
  // The chain stops at the first failure, and error then describes that step. The configuration is
  // written last, so a failed copy does not leave one pointing at an incomplete installation.
  if (!pc::host_copy_tree(from, data, error) || !pc::host_make_directories(config_dir, error) ||
      !pc::host_write_file(ini, launcher::installed_config(text, data), error)) {
    std::fprintf(stderr, "dunsk: cannot set up your installation in %s: %s\n", data.c_str(), error.c_str());
    return {};
  }
  // The template's own INI is the user's now: one in the data folder would
  // win over it when dunsk is started there.
  if (!had_ini) std::remove((data + "/dunsk.ini").c_str());
  said.push_back("first run: your installation is " + data + ", its configuration " + ini);
  return ini;
}

// Each location the configuration names is there before any module needs it.
void make_locations(std::span<const std::uint8_t> block, bool create, std::vector<std::string>& problems) {
  // Problems are collected for all locations, so one start shows the whole list. With create false
  // nothing is made on disk; it is only asked whether the folder exists or could be made.
  for (auto& [key, dos] : launcher::block_locations(block)) {
    const std::string host = pc::host_path(dos);
    std::string error;
    if (host.empty())
      problems.push_back(std::string(key) + " " + dos + " is on no mapped drive (see [drives])");
    else if (!create && !pc::host_is_directory(host) && !pc::host_can_make_directories(host))
      problems.push_back(std::string(key) + " " + dos + " (" + host + ") cannot be created");
    else if (create && !pc::host_make_directories(host, error))
      problems.push_back(std::string(key) + " " + dos + ": cannot create " + host + ": " + error);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const pc::cli::Parsed cl = pc::cli::parse(kProgram, argc, argv);
  // A value of zero or more means the parser has already settled the run; a negative one means
  // carry on.
  if (cl.exit_code >= 0) return cl.exit_code;
  if (cl.args.size() > 1) {
    std::fprintf(stderr, "usage: dunsk [--check] [REPORT] (try --help)\n");
    return 2;
  }
  const bool check = cl.has("check");

  std::vector<std::string> notes;  // said once, before the screen
  std::string config_path, text;
  // The first candidate that can be read wins and later ones are not merged into it. One that
  // cannot be read is passed over.
  for (auto& candidate : launcher::config_candidates()) {
    if (pc::host_read_file(candidate, text)) {
      config_path = candidate;
      break;
    }
  }
  // --check never triggers the first-run setup, since it must not create an installation just to
  // report on one.
  if (config_path.empty() && !check) {
    config_path = first_run_setup(notes);
    if (!config_path.empty() && !pc::host_read_file(config_path, text)) config_path.clear();
  }
  if (config_path.empty()) {
    std::string where;
    for (auto& c : launcher::config_candidates()) where += "\n  " + c;
    std::fprintf(stderr, "dunsk: no configuration file found; looked for:%s\n", where.c_str());
    return 1;
  }
  // parsed.errors gathers the complaints of parsing, name checking, map export and block filling,
  // so all of them come out together.
  auto parsed = launcher::parse_ini(text, config_path);
  launcher::check_names(parsed.ini, parsed.errors);
  auto slash = config_path.rfind('/');
  // A bare file name has no folder part and stands for the current folder; "./dunsk.ini" gives
  // ".", which is then made absolute.
  std::string config_dir = slash == std::string::npos ? pc::host_current_directory()
                                                      : pc::absolute_host_path(config_path.substr(0, slash),
                                                                               pc::host_current_directory());
  launcher::export_maps(parsed.ini, config_dir, parsed.errors);

  if (check) {
    // The check fills a throwaway block in memory, so it needs neither a terminal nor a block
    // file. A single warning is enough for exit code 1.
    std::array<std::uint8_t, pc::kBlockBytes> scratch{};
    launcher::fill_block(parsed.ini, false, scratch, parsed.errors);
    make_locations(scratch, false, parsed.errors);
    for (auto& e : parsed.errors) std::printf("%s\n", e.c_str());
    if (parsed.errors.empty()) std::printf("%s: no warnings\n", config_path.c_str());
    return parsed.errors.empty() ? 0 : 1;
  }
  if (std::string why = pc::terminal_problem(); !why.empty()) {
    std::fprintf(stderr, "dunsk: %s\n", why.c_str());
    return 1;
  }

  auto block_file = pc::create_block_file();
  if (!block_file) {
    std::fprintf(stderr, "dunsk: cannot create the session block file\n");
    return 1;
  }
  // BIOS video mode 7 is the monochrome text mode.
  launcher::fill_block(parsed.ini, pc::bios_video_mode() == 7, block_file->bytes, parsed.errors);
  // Kept apart from parsed.errors because these stop the start, while the others are only shown
  // before it goes on.
  std::vector<std::string> missing;
  make_locations(block_file->bytes, true, missing);
  // Started from a folder on no drive (an installed dunsk, say): the modules
  // work in the package's own folder, where they find their files.
  if (pc::dos_path_of(pc::host_current_directory()).empty()) {
    const auto locations = launcher::block_locations(block_file->bytes);
    if (!locations.empty() && locations.front().first == "MASPATH")
      pc::host_change_directory(pc::host_path(locations.front().second));
  }
  for (auto& n : notes) std::fprintf(stderr, "dunsk: %s\n", n.c_str());
  for (auto& e : parsed.errors) std::fprintf(stderr, "dunsk: %s\n", e.c_str());
  if (!missing.empty()) {
    // A save into a folder that is not there would fail after the user's work.
    for (auto& m : missing) std::fprintf(stderr, "dunsk: %s\n", m.c_str());
    std::fprintf(stderr, "dunsk: fix the [locations] or [drives] of %s\n", config_path.c_str());
    pc::release_block_file(*block_file);
    return 1;
  }
  if (!notes.empty() || !parsed.errors.empty())
    pc::launcher_wait_for_enter(parsed.errors.empty() ? "Press Enter to start. "
                                                      : "dunsk --check lists these again. Press Enter to start. ");

  pc::set_env("DUNSK_BLOCK", block_file->path);
  pc::hand_over_terminal();
  // An offset inherited from the caller's environment must not reach the modules along with the
  // new block.
  pc::unset_env("DUNSK_BLOCK_OFFSET");

  auto block = block_file->bytes;
  std::string command = cl.args.size() == 1 ? launcher::form_program_command(block) + " " + cl.args[0]
                                  : launcher::selector_command(block);
  // Stays 0 unless a script runs out: the exit codes of the programs are otherwise not passed on
  // to the shell.
  int status = 0;
  pc::terminal_grow_window();
  for (int run = 0; run < kMaxRuns && !command.empty(); ++run) {
    // Emptied before each run, so a program that names no successor does not cause the previous
    // command to run again.
    clear_slot(block, sess::kNextCommand);
    // Stays negative both when the program is not found and when it cannot be started; the steps
    // below treat the two alike.
    int code = -1;
    if (const std::string program = pc::resolve_program(first_word(command)); program.empty()) {
      pc::launcher_say("dunsk: " + first_word(command) + " is not installed");
    } else {
      code = pc::run_program(command, program);
      if (code < 0) pc::launcher_say("dunsk: cannot start " + first_word(command));
    }
    // Code 99 has this meaning only in a headless run; otherwise it is an exit code like any
    // other.
    if (code == kScriptUsedUp && pc::headless()) {
      status = kScriptUsedUp;
      break;
    }
    // After a failed start the next slot is ignored and the return command gets its turn, or the
    // session ends if there is none.
    std::string next = code < 0 ? std::string{} : slot_text(block, sess::kNextCommand);
    if (!next.empty()) {
      command = next;
      continue;
    }
    command = slot_text(block, sess::kReturnCommand);
    // Cleared once taken, so a return command works one time. If A sets next B and return A, the
    // runs are A, B, A, and the session then ends unless A sets a slot again.
    clear_slot(block, sess::kReturnCommand);
  }
  pc::terminal_restore_window();
  pc::release_block_file(*block_file);
  return status;
}
