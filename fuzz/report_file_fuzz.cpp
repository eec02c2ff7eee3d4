// The report file reader: any file named as a report.
#include <cstddef>
#include <cstdint>

#include "form/fields.h"
#include "fuzz/fuzz_env.h"
#include "report/report_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setup();
  if (!values_allocated()) allocate_values();
  fuzz::write_file("DATA/FUZZ.C73", data, size);
  fuzz::push_keys(8);
  load_report("C:\\DATA\\FUZZ.C73");
  fuzz::clear_keys();
  return 0;
}
