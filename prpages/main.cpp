// The page program's entry.
#include "prpages/pages.h"

int main(int argc, char** argv) { return pages::pages_main(argc, argv); }
