// Terminal back end (placeholder until the writer lands).
#include <string>

#include "platform/console_backend.h"

namespace pc::detail {
bool terminal_start() { return false; }
bool terminal_active() { return false; }
void terminal_refresh() {}
void terminal_bell() {}
bool terminal_read(std::string&, int) { return false; }
void terminal_suspend() {}
void terminal_resume() {}
void terminal_restore() {}
bool terminal_has_colour() { return true; }
}  // namespace pc::detail
