// The headless key script: every item, key name and error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  pc::script::Parsed p = pc::script::parse(text);
  for (const auto& item : p.items)
    if (item.end > size) __builtin_trap();
  pc::script::named_key(text.substr(0, 16));
  return 0;
}
