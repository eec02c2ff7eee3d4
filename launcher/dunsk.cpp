// dunsk: fills the session block from its configuration and runs the modules
// one after another, as the resident launcher did.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/config.h"
#include "platform/host.h"
#include "platform/process.h"
#include "platform/video.h"
#include "session/session.h"

namespace {

constexpr int kScriptUsedUp = 99;
constexpr int kMaxRuns = 10000;  // a chain that never ends is a fault, not a session

std::string slot_text(std::span<std::uint8_t> block, int offset) {
  const char* p = reinterpret_cast<const char*>(block.data() + offset);
  return std::string(p, strnlen(p, sess::kCommandSlot));
}

void clear_slot(std::span<std::uint8_t> block, int offset) {
  std::memset(block.data() + offset, 0, sess::kCommandSlot);
}

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

std::string first_word(const std::string& command) {
  auto words = pc::split_command(command);
  return words.empty() ? std::string{} : words.front();
}

int usage() {
  std::fprintf(stderr, "usage: dunsk [REPORT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)))
    return usage();

  std::string config_path, text;
  for (auto& candidate : launcher::config_candidates()) {
    if (read_file(candidate, text)) {
      config_path = candidate;
      break;
    }
  }
  if (config_path.empty()) {
    std::string where;
    for (auto& c : launcher::config_candidates()) where += "\n  " + c;
    std::fprintf(stderr, "dunsk: no configuration file found; looked for:%s\n", where.c_str());
    return 1;
  }
  auto parsed = launcher::parse_ini(text, config_path);
  auto slash = config_path.rfind('/');
  std::string config_dir = slash == std::string::npos ? pc::host_current_directory()
                                                      : pc::absolute_host_path(config_path.substr(0, slash),
                                                                               pc::host_current_directory());
  launcher::export_maps(parsed.ini, config_dir, parsed.errors);

  auto block_file = pc::create_block_file();
  if (!block_file) {
    std::fprintf(stderr, "dunsk: cannot create the session block file\n");
    return 1;
  }
  launcher::fill_block(parsed.ini, pc::bios_video_mode() == 7, block_file->bytes, parsed.errors);
  for (auto& e : parsed.errors) std::fprintf(stderr, "dunsk: %s\n", e.c_str());

  pc::set_env("DUNSK_BLOCK", block_file->path);
  pc::unset_env("DUNSK_BLOCK_OFFSET");

  auto block = block_file->bytes;
  std::string command = argc == 2 ? launcher::form_program_command(block) + " " + argv[1]
                                  : launcher::selector_command(block);
  int status = 0;
  for (int run = 0; run < kMaxRuns && !command.empty(); ++run) {
    clear_slot(block, sess::kNextCommand);
    int code = -1;
    if (pc::resolve_program(first_word(command)).empty()) {
      pc::launcher_say("dunsk: " + first_word(command) + " is not installed");
    } else {
      code = pc::run_program(command);
      if (code < 0) pc::launcher_say("dunsk: cannot start " + first_word(command));
    }
    if (code == kScriptUsedUp && pc::headless()) {
      status = kScriptUsedUp;
      break;
    }
    std::string next = code < 0 ? std::string{} : slot_text(block, sess::kNextCommand);
    if (!next.empty()) {
      command = next;
      continue;
    }
    command = slot_text(block, sess::kReturnCommand);
    clear_slot(block, sess::kReturnCommand);
  }
  pc::release_block_file(*block_file);
  return status;
}
