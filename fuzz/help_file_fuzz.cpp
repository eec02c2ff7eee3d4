// The help file: shown from pages 0, 1 and 8 in the screen viewer, paged
// up and down (the input's length picks how), then left with Esc.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_env.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setup();
  fuzz::write_file("HELP.TXT", data, size);
  for (int page : {0, 1, 8}) {
    fuzz::push_keys(1);
    for (std::size_t k = 0; k < 12; ++k) push_key(((size >> k) & 1) != 0 ? key::PgDn : key::Up);
    view_screen_file("C:\\HELP.TXT", page);
    fuzz::clear_keys();
  }
  return 0;
}
