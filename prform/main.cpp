// The print program's entry.
#include "platform/cmdline.h"
#include "print/startup.h"

// Lets the command-line parser answer first and returns its exit code when that is zero or more; a
// negative code leads into the print program.
int main(int argc, char** argv) {
  static constexpr pc::cli::Program kProgram{
      "prform", "REPORT [OPTIONS...]",
      "The print program: prints a report through the print scripts (PAKs) of its menus.", {},
      "It is started by the form program (Alt-P in the main menu): run dunsk, see dunsk(1)."};
  if (const int code = pc::cli::parse(kProgram, argc, argv).exit_code; code >= 0) return code;
  prt::prform_main(argc, argv);
}
