// The print maps of the form's pages.
#include "form/fields.h"
#include "print/page.h"

namespace prt {

std::span<const MapEntry> print_map(int) { return {}; }

}  // namespace prt
