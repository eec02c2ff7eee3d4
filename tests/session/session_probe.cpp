// A small module for the session tests: handshake, command slots and the exit
// routine, each as a whole headless run against a block file.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/process.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace {

void release_marker() { write_text(0, 0, "released", 1); }
void hooks_marker() {
  remove_hooks();
  write_text(1, 0, "hooks removed", 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  const std::string_view arg = argc > 2 ? argv[2] : "";
  if (mode == "attach") {
    sess::attach_session(sess::kModuleForm);
    write_text(0, 0, sess::release_version(), 1);
    write_text(2, 0, sess::attached() ? "attached" : "detached", 1);
    pc::terminate(0);
  }
  if (mode == "next" || mode == "return") {
    if (argc > 3) sess::attach_session(sess::kModuleForm);  // a third word: attach first
    const bool stored = mode == "next" ? sess::set_next_command(arg) : sess::set_return_command(arg);
    pc::terminate(stored ? 1 : 0);
  }
  if (mode == "exit") {
    install_hooks();
    sess::on_exit_remove_hooks(hooks_marker);
    sess::on_exit_release(release_marker);
    set_cursor_type(15, 0);
    sess::exit_with_message(std::atoi(std::string{arg}.c_str()), argc > 3 ? argv[3] : "");
  }
  pc::terminate(100);
}
