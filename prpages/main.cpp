// The page program's entry.
#include "platform/cmdline.h"
#include "prpages/pages.h"

int main(int argc, char** argv) {
  static constexpr pc::cli::Program kProgram{
      "prpages", "REPORT OUTPUT",
      "The page program: writes the addendum and dimension list pages of a report for a print job.", {},
      "It is run by a print script of the print program (the demo's \"Complete report (PDF)\")."};
  // A non-negative exit code means the parse has already settled the run and is returned at once;
  // a negative one lets pages_main read the same arguments.
  if (const int code = pc::cli::parse(kProgram, argc, argv).exit_code; code >= 0) return code;
  return pages::pages_main(argc, argv);
}
