/*
 * Ends the program through one replaceable routine, held in a pointer that is never null because
 * setting null restores the aborting default.
 */
#include "storage/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace storage {
namespace {

void abort_with_message(int code, std::string_view text) {
  // The precision bounds the print, since a string_view need not end in a null.
  std::fprintf(stderr, "fatal stop %d: %.*s\n", code, static_cast<int>(text.size()), text.data());
  std::abort();
}

FatalExit fatal_exit_fn = abort_with_message;

}  // namespace

void set_fatal_exit(FatalExit exit) { fatal_exit_fn = exit ? exit : abort_with_message; }

void fatal_exit(std::string_view text) {
  fatal_exit_fn(1, text);
  std::abort();  // an exit routine that returned
}

}  // namespace storage
