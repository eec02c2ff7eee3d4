// How the storage layers stop on a fault they cannot recover from (a full
// table, a call out of order, files that will not close). The program passes
// its own exit routine in, so the coder stays a library that knows nothing of
// the program around it.
#pragma once
#include <string_view>

namespace storage {

// Must not return.
using FatalExit = void (*)(int code, std::string_view text);

// Until one is set, a stop writes its message to standard error and aborts.
void set_fatal_exit(FatalExit exit);
[[noreturn]] void fatal_exit(std::string_view text);

}  // namespace storage
