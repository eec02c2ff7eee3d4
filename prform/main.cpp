// The print program's entry.
#include "print/startup.h"

int main(int argc, char** argv) { prt::prform_main(argc, argv); }
