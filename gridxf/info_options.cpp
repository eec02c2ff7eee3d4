// --help and --version, answered before the session is looked at.
#include <cstdio>
#include <cstring>

#include "gridxf/startup.h"

namespace gridxf {

// Returns true once something was printed, so the caller can leave at once. Arguments are tried
// from left to right and the first match ends the search: "--version --help" prints only the
// version. argv[0] is skipped, being the program's own name.
bool answer_info_options(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "usage: gridxf REPORT [-A]\n"
          "Comparables exchange of the appraisal package, started by dunsk.\n"
          "  REPORT   imports sales from the *.CSV files of the comparables location\n"
          "           (COMPATH; columns per COMPS.MAP) into the report's market grid\n"
          "  -A       exports the report's subject and comparables to COMPS.CSV there\n");
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("gridxf 1.63\n");
      return true;
    }
  }
  return false;
}

}  // namespace gridxf
