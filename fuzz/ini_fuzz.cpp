// The launcher's INI file: parsed and turned into the session block.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  launcher::ParseResult parsed = launcher::parse_ini(text, "fuzz.ini");
  std::array<std::uint8_t, 2048> block{};
  std::vector<std::string> errors;
  // An even input length selects the monochrome tables and an odd one the colour tables, so the
  // fuzzer reaches both halves of fill_block just by changing the size of its input.
  launcher::fill_block(parsed.ini, size % 2 == 0, block, errors);
  launcher::form_program_command(block);
  launcher::selector_command(block);
  return 0;
}
