// The help file: shown page by page in the screen viewer, left with Esc.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_env.h"
#include "toolkit/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setup();
  fuzz::write_file("HELP.TXT", data, size);
  for (int page : {0, 1, 8}) {
    fuzz::push_keys(40);
    view_screen_file("C:\\HELP.TXT", page);
    fuzz::clear_keys();
  }
  return 0;
}
