// libFuzzer target for the terminal key decoder (fuzz/run.sh builds it).
// The first byte picks the terminal flavour; every byte 0xFF then stands for a
// pause long enough to settle a pending ESC. Checked: every key is a character
// or a scan code, nothing stays pending once time passes, and the keys do
// not depend on how the bytes were split between reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/keydecode.h"

namespace {
bool plausible(key::Code k) {
  const unsigned lo = k & 0xFF, hi = k >> 8;
  if (hi == 0) return lo != 0;        // a character
  return lo == 0 && hi >= 0x03 && hi <= 0x84;  // a scan code
}

std::vector<key::Code> run(const std::uint8_t* data, std::size_t size, bool chunked) {
  const auto flavour = static_cast<pc::TermFlavour>(size > 0 ? data[0] % 3 : 0);
  pc::KeyDecoder d(flavour, 25);
  std::vector<key::Code> out;
  std::int64_t now = 0;
  std::size_t i = 1;
  while (i < size) {
    if (data[i] == 0xFF) {
      now += 30;
      d.tick(now, out);
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < size && data[j] != 0xFF) ++j;
    if (chunked) {
      d.feed(std::string_view(reinterpret_cast<const char*>(data + i), j - i), now, out);
    } else {
      for (std::size_t k = i; k < j; ++k) d.feed(data[k], now, out);
    }
    i = j;
  }
  d.tick(now + 30, out);
  if (d.pending() || d.wait_ms(now + 30) != -1) std::abort();
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto whole = run(data, size, true);
  for (key::Code k : whole)
    if (!plausible(k)) std::abort();
  if (run(data, size, false) != whole) std::abort();
  return 0;
}
