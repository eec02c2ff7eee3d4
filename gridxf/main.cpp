// The comparables exchange program: imports sales from MLS exports into the
// report's market grid, or exports the report's comparables (-A).
#include "gridxf/startup.h"
#include "platform/cmdline.h"

int main(int argc, char** argv) {
  static constexpr pc::cli::Program kProgram{
      "gridxf", "REPORT [-A]",
      "The comparables exchange: imports sales from MLS exports into the report's market grid.", {},
      "REPORT imports sales from the *.CSV files of the comparables location (COMPATH;\n"
      "columns per COMPS.MAP there); -A exports the report's subject and comparables to\n"
      "COMPS.CSV there. It is started by the form program through the launcher: run dunsk,\n"
      "see dunsk(1)."};
  if (const int code = pc::cli::parse(kProgram, argc, argv).exit_code; code >= 0) return code;
  return gridxf::run(argc, argv);
}
