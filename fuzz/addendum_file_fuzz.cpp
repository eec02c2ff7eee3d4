// The addendum file reader: a report's addendum file and the default texts.
#include <cstddef>
#include <cstdint>

#include "addendum/store.h"
#include "fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setup();
  fuzz::write_file("DATA/FUZZ.C7A", data, size);
  fuzz::write_file("DEFAULTS/DEFAULTS.C7A", data, size);
  fuzz::push_keys(8);
  addendum::reset_store();
  addendum::open_addendum("FUZZ.C73", false);
  addendum::load_addendum(addendum::Source::Report, addendum::kAllSections, "C:\\DATA\\FUZZ.C7A", true);
  fuzz::clear_keys();
  return 0;
}
