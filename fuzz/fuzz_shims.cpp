// The fuzz targets link the storage modules alone. A fatal stop inside the
// reader is a finding, so it aborts with its message; files come only from
// memory.
#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "session/session.h"

namespace pc {
std::FILE* dos_fopen(std::string_view, const char*) { return nullptr; }
}  // namespace pc

namespace sess {
void exit_with_message(int code, std::string_view text) {
  std::fprintf(stderr, "fatal stop %d: %.*s\n", code, static_cast<int>(text.size()), text.data());
  std::abort();
}
}  // namespace sess
