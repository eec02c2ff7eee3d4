// libFuzzer target for the COMPS.MAP reader (see fuzz/run.sh).
// Checked: it ends, every header it keeps is text of the input, and the
// problems it names point at lines that exist.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "comps/comps_map.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  comps::ColumnMap map = comps::read_column_map(text);
  for (const std::string& h : map.headers) check(h.empty() || text.find(h) != std::string_view::npos);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  for (const std::string& p : map.problems) {
    check(p.rfind("line ", 0) == 0);
    check(static_cast<std::size_t>(std::stoul(p.substr(5))) <= lines);
  }
  (void)map.any();
  return 0;
}
