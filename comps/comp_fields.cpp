/*
 * Holds the fixed table of comparable fields and turns mapping names and CSV headers into
 * positions in it. A field is known by its index in kCompFields, so the order of the rows must
 * agree with the constants in comp_fields.h, such as kDate = 5 for the date row. Both lookups
 * reduce text through header_key before comparing, field_named against the name column and
 * field_for_header against the spellings, and both give nullopt when nothing fits. Where two rows
 * could match, the earlier one wins.
 */
#include "comps/comp_fields.h"

#include <algorithm>

namespace comps {

// Record indices count from 0 (field code number - 1) on the grid pages.
const std::array<CompField, kFieldCount> kCompFields{{
    {"address", 0, 19, 0, {"Address", "Street Address", "Property Address", "Full Address", "Addr", "Location Address"}},
    {"project", 0, 20, 1, {"Project Name", "Project", "Complex", "Complex Name", "Building Name", "Subdivision"}},
    {"proximity", 0, 21, -1, {"Proximity", "Distance", "Proximity to Subject"}},
    {"price", 0, 22, 2, {"Sale Price", "Sold Price", "Sales Price", "Close Price", "Closed Price", "Price"}},
    {"source", 0, 24, 4, {"Data Source", "Source", "MLS #", "MLS Number", "MLS No", "Listing ID", "ML #"}},
    {"date", 0, 25, 5, {"Close Date", "Sold Date", "Sale Date", "Date of Sale", "Closing Date", "Closed Date"}},
    {"location", 0, 27, 6, {"Location"}},
    {"site_view", 0, 29, 7, {"View", "Site/View", "Site View"}},
    {"design", 0, 31, 8, {"Design", "Style", "Design and Appeal", "Architectural Style"}},
    {"quality", 0, 33, 9, {"Quality", "Quality of Construction", "Construction Quality"}},
    {"age", 0, 35, 10, {"Age", "Year Built", "Yr Built", "YearBuilt", "Built"}},
    {"condition", 0, 37, 11, {"Condition"}},
    {"rooms", 0, 39, 12, {"Total Rooms", "Rooms", "Room Count", "Rooms Total"}},
    {"bedrooms", 0, 40, 13, {"Beds", "Bedrooms", "BR", "Bedrooms Total", "Beds Total", "Bdrms"}},
    {"baths", 0, 41, 14, {"Baths", "Bathrooms", "BA", "Baths Total", "Bathrooms Total", "Bths"}},
    {"living_area", 0, 43, 15, {"Living Area", "SqFt", "GLA", "Square Feet", "Living SqFt", "Approx SqFt", "Gross Living Area"}},
    {"basement", 0, 46, 17, {"Basement"}},
    {"basement_rooms", 0, 48, 18, {"Basement Rooms", "Bsmt Finished Rooms", "Basement Finished"}},
    {"functional_utility", 1, 16, 0, {"Functional Utility"}},
    {"air_conditioning", 1, 18, 1, {"Air Conditioning", "Cooling", "A/C", "AC"}},
    {"storage", 1, 20, 2, {"Storage"}},
    {"parking", 1, 22, 3, {"Parking", "Parking Facilities", "Garage"}},
    {"common_elements_1", 1, 24, 4, {"Common Elements", "Amenities", "Recreation Facilities"}},
    {"common_elements_2", 1, 26, 5, {"Common Elements 2", "Amenities 2"}},
    {"common_elements_3", 1, 28, 6, {"Common Elements 3", "Amenities 3"}},
    {"monthly_assessment", 1, 30, 7, {"HOA Fee", "HOA Dues", "HOA", "Association Fee", "Monthly Assessment", "Condo Fee"}},
    {"leasehold_fee", 1, 32, 8, {"Leasehold/Fee", "Ownership", "Fee Simple/Leasehold", "Property Rights"}},
    {"energy_1", 1, 34, 9, {"Energy Items", "Energy Efficient Items", "Energy"}},
    {"energy_2", 1, 36, 10, {"Energy Items 2"}},
    {"other_1", 1, 38, 11, {"Other", "Other Items", "Features"}},
    {"other_2", 1, 40, 12, {"Other 2", "Features 2"}},
    {"other_3", 1, 42, 13, {"Other 3", "Features 3"}},
    {"concessions_1", 1, 44, 14, {"Concessions", "Sales Concessions", "Seller Concessions", "Financing"}},
    {"concessions_2", 1, 46, 15, {"Concessions 2", "Financing Concessions"}},
}};

// Keeps A-Z, 0-9 and '#', makes a-z upper case by subtracting 32 (the ASCII distance between the
// cases) and drops the rest, so "Site/View" and "site view" both give SITEVIEW. '#' stays so that
// "MLS #" gives MLS# and not a bare MLS. Text with none of these characters gives an empty key.
std::string header_key(std::string_view header) {
  std::string key;
  for (char c : header) {
    if (c >= 'a' && c <= 'z') key += static_cast<char>(c - 32);
    else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#') key += c;
  }
  return key;
}

// Underscores fall away in the key too, so "living_area" and "Living Area" both find index 15.
std::optional<int> field_named(std::string_view name) {
  std::string key = header_key(name);
  for (int i = 0; i < kFieldCount; ++i)
    if (header_key(kCompFields[static_cast<std::size_t>(i)].name) == key) return i;
  return std::nullopt;
}

namespace {
using SpellingKeys = std::array<std::array<std::string, 8>, kFieldCount>;

// Row f of the result belongs to kCompFields[f]. Rows with fewer than eight spellings have empty
// views at their end, and these become empty keys that the lookup has to pass over.
SpellingKeys make_spelling_keys() {
  SpellingKeys k;
  for (std::size_t f = 0; f < kCompFields.size(); ++f)
    for (std::size_t i = 0; i < kCompFields[f].headers.size(); ++i) k[f][i] = header_key(kCompFields[f].headers[i]);
  return k;
}
}  // namespace

std::optional<int> field_for_header(std::string_view header) {
  static const SpellingKeys keys = make_spelling_keys();  // made once
  std::string key = header_key(header);
  // A header of blanks or punctuation alone names no field.
  if (key.empty()) return std::nullopt;
  for (std::size_t f = 0; f < keys.size(); ++f)
    for (const std::string& k : keys[f])
      if (!k.empty() && k == key) return static_cast<int>(f);
  return std::nullopt;
}

// YEAR and YR may stand anywhere in the key, as in "Yr Built", while BUILT must be the whole key;
// "Age" gives false.
bool year_header(std::string_view header) {
  std::string key = header_key(header);
  return key.find("YEAR") != std::string::npos || key.find("YR") != std::string::npos ||
         key == "BUILT";
}

}  // namespace comps
