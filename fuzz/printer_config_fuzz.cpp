// The printer configuration and its paper tables.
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
  prt::release_config();
  fuzz::write_file("PAK/torb.pcd", data, size);
  fuzz::push_keys(8);
  fuzz::catching_print_stops([] {
    prt::load_config();
    // Paper tables are loaded for printers 1 to printer_count, while the array counts from 0,
    // hence t - 1. A stop in load_config or in one loadpt skips the tables still to come.
    for (int t = 1; t <= prt::config().printer_count; ++t) prt::loadpt(prt::config().printers[t - 1].paper_table);
  });
  fuzz::clear_keys();
  prt::release_config();
  return 0;
}
