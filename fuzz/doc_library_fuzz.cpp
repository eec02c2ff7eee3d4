// Document and scrap libraries and block files: counted, every document read,
// a document appended and the first replaced (each rewrite reads the old file).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "addendum/docfile.h"
#include "fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setup();
  const char* lib = "C:\\DOCS\\A-1-4.C7D";
  fuzz::write_file("DOCS/A-1-4.C7D", data, size);
  fuzz::push_keys(20);
  const int n = std::min(addendum::count_docs(lib), 40);
  for (int k = 1; k <= n + 1; ++k) addendum::read_doc(lib, k);
  addendum::write_doc(lib, {"appended", "second"}, 0);
  addendum::write_doc(lib, {"replacing the first"}, 1);
  addendum::read_doc(lib, 1);
  fuzz::clear_keys();
  return 0;
}
