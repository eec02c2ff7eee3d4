// The fields of one comparable's grid column that sales fill, with the names
// the mapping file uses and the header spellings MLS exports commonly give.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace comps {

struct CompField {
  std::string_view name;     // key in COMPS.MAP's [columns]
  int page;                  // grid page 0 or 1
  int index;                 // comparable 1's record on that page (from 0)
  int subject;               // the subject column's record, -1 when it has none
  std::array<std::string_view, 8> headers;  // usual spellings, first one written on export
};

constexpr int kAddress = 0, kProject = 1, kProximity = 2, kPrice = 3, kSource = 4, kDate = 5,
              kAge = 10, kLivingArea = 15;
constexpr int kFieldCount = 34;
extern const std::array<CompField, kFieldCount> kCompFields;

// Two export-only columns: the report's file number and date.
constexpr std::array<std::string_view, 4> kFileNumberHeaders{"File No", "File Number", "File #", "Report File"};
constexpr std::array<std::string_view, 3> kReportDateHeaders{"Report Date", "Date of Report", "Appraisal Date"};

// Index in kCompFields of a mapping name (case-blind), nullopt when none.
std::optional<int> field_named(std::string_view name);
// The field whose usual spellings hold this header, nullopt when none.
std::optional<int> field_for_header(std::string_view header);
// Headers compared without case, blanks and punctuation: "Sq. Ft" is "SQFT".
std::string header_key(std::string_view header);
// Whether a header names the year built rather than an age.
bool year_header(std::string_view header);

}  // namespace comps
