#include "edform/startup.h"

#include <cstdio>
#include <string>

#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "toolkit/utils.h"

namespace edform {
namespace {

constexpr std::size_t kLineBufferBytes = 1000;

// Working buffers the program keeps for its whole run.
struct Buffers {
  char* line = nullptr;
} buffers;

void allocate_buffers() {
  buffers.line = static_cast<char*>(alloc_or_die(kLineBufferBytes));
  buffers.line[0] = 0;
  reset_arena();
}

// Until the form engine lands: a screen that shows the report and the keys read.
[[noreturn]] void interim_session(const char* report) {
  clear_screen(11);
  write_text_centred(1, "Condominium Appraisal Report-FNMA 1073", 0);
  std::string line = std::string("Report: ") + report;
  write_text(3, 2, line, 1);
  write_text(5, 2, "Press keys; F3 or Esc leaves for the file selector.", 4);
  for (;;) {
    set_cursor(7, 2);
    Key k = get_key();
    char code[40];
    std::snprintf(code, sizeof code, "Key: 0x%04X   ", static_cast<unsigned>(k));
    write_text(7, 2, code, 7);
    if (k == key::F3 || k == key::Esc) break;
  }
  sess::set_next_command(sess::byte(sess::kSelectorChoice) ? "opener.exe" : "pick.exe");
  sess::exit_with_message(0, "Loading File Selector...");
}

}  // namespace

int run(int argc, char** argv) {
  install_hooks();
  init_video();
  sess::attach_session(sess::kModuleForm);
  allocate_buffers();
  if (argc < 2) sess::exit_with_message(0, "Loading Previous Program...");
  interim_session(argv[1]);
}

}  // namespace edform
