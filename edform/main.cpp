// The form program's entry: start-up, then the appraiser's session, then the
// hand-over through the exit routine.
#include "edform/startup.h"
#include "platform/cmdline.h"

int main(int argc, char** argv) {
  static constexpr pc::cli::Program kProgram{
      "edform", "REPORT [CREATE]",
      "The form program: fills in and checks the Condominium Appraisal Report (FNMA 1073) page by page.", {},
      "It is started by the launcher, which hands it the session: run dunsk, see dunsk(1)."};
  if (const int code = pc::cli::parse(kProgram, argc, argv).exit_code; code >= 0) return code;
  return edform::run(argc, argv);
}
