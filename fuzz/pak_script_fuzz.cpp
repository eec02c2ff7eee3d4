// PAK scripts: loaded and their header read; a loader error is the fatal
// stop of the print program, which here unwinds.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_env.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "print/state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setup();
  fuzz::arm_print_stops();
  prt::reset_state();
  prt::release_pak();
  fuzz::write_file("PAK/F.PAK", data, size);
  prt::st().order_f = "NIA"[size % 3];
  fuzz::push_keys(8);
  fuzz::catching_print_stops([] { prt::loadpak("C:\\PAK\\F.PAK"); });
  fuzz::catching_print_stops([] {
    int printer = 0;
    prt::read_pak_header("C:\\PAK\\F.PAK", printer);
  });
  fuzz::clear_keys();
  prt::release_pak();
  return 0;
}
