// The custom page file of the form: its lines name and label the page's fields.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "form/fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!values_allocated()) allocate_values();
  apply_custom_form_text(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
