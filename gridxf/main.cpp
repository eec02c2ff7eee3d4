// The comparables exchange program: imports sales from MLS exports into the
// report's market grid, or exports the report's comparables (-A).
#include "gridxf/startup.h"

int main(int argc, char** argv) { return gridxf::run(argc, argv); }
