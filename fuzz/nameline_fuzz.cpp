// The installation's name line (NAMELINE.TXT in the PAK location), read as
// the print program sets up a report, beside the shipped configuration.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_env.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "print/startup.h"
#include "print/state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setup();
  fuzz::arm_print_stops();
  static const bool shipped = [] {
    fuzz::write_file("PAK/torb.pcd", fuzz::repository_file("data/printers/torb.pcd"));
    return true;
  }();
  (void)shipped;
  prt::reset_state();
  prt::st().report_name = "FUZZ.C73";
  fuzz::write_file("PAK/NAMELINE.TXT", data, size);
  fuzz::push_keys(8);
  fuzz::catching_print_stops([] { prt::p_init(); });
  fuzz::clear_keys();
  prt::release_pak();
  prt::release_config();
  return 0;
}
