// The form drawn beneath print pages 1-3 when they go onto blank paper: a
// table per page of labels, titles, rules, boxes and check squares on the
// page image's grid (made by form/tools/gen_sheets.py from the print maps
// and the field catalogue).
#pragma once
#include "platform/printer.h"

namespace prt {

// The drawn form of a print page; no marks for a page without one.
pc::FormSheet form_sheet(int page);

}  // namespace prt
