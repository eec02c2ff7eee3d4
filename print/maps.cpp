// The print maps of the form's pages 1 to 3, resolved to the field records
// on first use.
#include <array>
#include <vector>

#include "form/fields.h"
#include "print/page.h"

namespace prt {
namespace {

// One map entry as written: the field by its code.
struct Place {
  std::uint8_t row, first, last, code;
  const char* field;
};

#include "print/maps_data.inc"

std::vector<MapEntry> resolve(const Place* places) {
  std::vector<MapEntry> map;
  for (const Place* p = places; p->code != kMapEnd; ++p) {
    FieldRecord* f = p->field ? find_field(p->field).record : nullptr;
    map.push_back(MapEntry{p->row, p->first, p->last, p->code, f});
  }
  return map;
}

const std::array<std::vector<MapEntry>, 3>& maps() {
  static const std::array<std::vector<MapEntry>, 3> the_maps = {resolve(kPage1), resolve(kPage2),
                                                                 resolve(kPage3)};
  return the_maps;
}

}  // namespace

std::span<const MapEntry> print_map(int page) {
  if (page < 1 || page > static_cast<int>(maps().size())) return {};
  return maps()[page - 1];
}

}  // namespace prt
