// The form program's entry: start-up, then the appraiser's session, then the
// hand-over through the exit routine.
#include "edform/startup.h"

int main(int argc, char** argv) { return edform::run(argc, argv); }
