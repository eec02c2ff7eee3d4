// The print program's state-line argument (and a queue run's state line).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_env.h"
#include "print/replace.h"
#include "print/state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setup();
  fuzz::arm_print_stops();
  prt::reset_state();
  const std::string line(reinterpret_cast<const char*>(data), size);
  prt::stateline_keys(line);
  prt::st().stateline = line;
  fuzz::push_keys(8);
  fuzz::catching_print_stops([] { prt::get_stateline_data(); });
  fuzz::clear_keys();
  return 0;
}
