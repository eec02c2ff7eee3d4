#pragma once
#include "edform/report_io.h"

namespace edform {
// Runs the appraiser's session on an opened report and hands over; never returns.
[[noreturn]] void main_loop(const Opened& opened, bool create_arg);
// Section A next, no resume remembered.
void reset_main_loop();
}
