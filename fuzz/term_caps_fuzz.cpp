// The terminal description a launcher hands on, read back by the programs it
// starts: any text either decodes whole (and then encodes to itself) or is
// refused, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/console_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kTerm = "xterm";
  if (auto caps = pc::term::decode_caps(text, kTerm)) {
    const std::string again = pc::term::encode_caps(*caps, kTerm);
    auto twice = pc::term::decode_caps(again, kTerm);
    if (!twice || pc::term::encode_caps(*twice, kTerm) != again) std::abort();
  }
  return 0;
}
