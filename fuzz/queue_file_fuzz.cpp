// A queue file of reports to print: every line read, each named report
// tried, the marks set and cleared again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "form/fields.h"
#include "fuzz/fuzz_env.h"
#include "print/startup.h"
#include "print/state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setup();
  fuzz::arm_print_stops();
  if (!values_allocated()) allocate_values();
  prt::reset_state();
  fuzz::write_file("DATA/FUZZ.C7Q", data, size);
  std::vector<std::string> args{"prform", "FUZZ.C7Q"};
  fuzz::push_keys(8);
  fuzz::catching_print_stops([&] { prt::run_queue(args, "C:\\DATA\\FUZZ.C7Q"); });
  fuzz::clear_keys();
  return 0;
}
