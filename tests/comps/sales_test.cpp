// Header spellings, the mapping file, amounts and dates as MLS files write
// them, and the sales built from a file.
#include <gtest/gtest.h>

#include <string>

#include "comps/comp_fields.h"
#include "comps/comps_map.h"
#include "comps/sales.h"

namespace {

using comps::field_for_header;
using comps::kCompFields;

// The field's value doubles as its index into kCompFields, so the two must keep the same order.
// Headers that match no field give "-", which the table below can compare like any name.
std::string field_name(std::string_view header) {
  auto f = field_for_header(header);
  return f ? std::string(kCompFields[static_cast<std::size_t>(*f)].name) : std::string("-");
}

// Case, blanks, underscores and full stops do not matter in these spellings: "sold_price" matches
// like "Sold Price", and "Sq. Ft." like "SqFt".
TEST(HeaderSpellings, UsualMlsHeadersAreRecognised) {
  const std::vector<std::pair<const char*, const char*>> table = {
      {"Address", "address"},        {"Street Address", "address"}, {"STREET ADDRESS", "address"},
      {"Sale Price", "price"},       {"Sold Price", "price"},       {"sold_price", "price"},
      {"Close Date", "date"},        {"Sold Date", "date"},         {"Living Area", "living_area"},
      {"SqFt", "living_area"},       {"Sq. Ft.", "living_area"},    {"GLA", "living_area"},
      {"Beds", "bedrooms"},          {"Baths", "baths"},            {"Year Built", "age"},
      {"HOA Fee", "monthly_assessment"}, {"MLS #", "source"},       {"Total Rooms", "rooms"},
      {"Remarks", "-"},              {"", "-"},
  };
  for (auto [header, want] : table) EXPECT_EQ(field_name(header), want) << header;
  // "Year Built" fills the age field, so the reader has to know that its value is a year and not
  // yet an age.
  EXPECT_TRUE(comps::year_header("Year Built"));
  EXPECT_TRUE(comps::year_header("Yr Built"));
  EXPECT_FALSE(comps::year_header("Age"));
}

// Section and field names match in any case, and quotes and outer blanks are taken off the header
// text. Entries count under [Columns], and a bad line is reported without stopping the lines after
// it, such as file_number.
TEST(ColumnMap, ReadsTheColumnsSectionAndNamesItsProblems) {
  auto map = comps::read_column_map(
      "\xEF\xBB\xBF; comment\r\n[other]\r\naddress = Wrong\r\n[Columns]\r\nADDRESS = Street\r\n"
      "price=\"Sold $\"\r\n# also a comment\r\nliving_area =  Sq Ft  \r\nnonsense = X\r\njunk line\r\n"
      "file_number = File\r\n");
  EXPECT_EQ(map.headers[comps::kAddress], "Street");
  EXPECT_EQ(map.headers[comps::kPrice], "Sold $");
  EXPECT_EQ(map.headers[comps::kLivingArea], "Sq Ft");
  EXPECT_EQ(map.file_number_header, "File");
  ASSERT_EQ(map.problems.size(), 2u);
  // Comments and section lines count too: the byte order mark's line is 1, [Columns] is 4, and
  // `nonsense` is 9.
  EXPECT_EQ(map.problems[0], "line 9: unknown field \"nonsense\"");
  EXPECT_EQ(map.problems[1], "line 10: no '='");
  EXPECT_TRUE(map.any());
  // A section without entries is the same as no mapping.
  EXPECT_FALSE(comps::read_column_map("[columns]\n").any());
}

TEST(Amounts, AsMlsFilesWriteThem) {
  EXPECT_EQ(comps::read_amount("$245,000"), 245000);
  EXPECT_EQ(comps::read_amount(" 1,050 "), 1050);
  // One half is exact in binary, so the comparison needs no tolerance.
  EXPECT_EQ(comps::read_amount("245000.50"), 245000.5);
  EXPECT_EQ(comps::read_amount("$ 99"), 99);
  // A sign, a leading comma, a second point or a lone dollar sign makes the whole text unreadable;
  // no part of it is used.
  for (const char* bad : {"", "CALL", "12a", "1.2.3", "-5", ",100", "$"}) EXPECT_FALSE(comps::read_amount(bad)) << bad;
}

// A key is the date as one number, year * 10000 + month * 100 + day, so larger means later: 2026,
// 3, 6 gives 20260306. Zero stands for a date that cannot be read.
TEST(Dates, SortKeysAndYears) {
  EXPECT_EQ(comps::date_key("03/06/2026"), 20260306);
  EXPECT_EQ(comps::date_key("3/6/26"), 20260306);
  // Two-digit years fall in two centuries: 26 is read as 2026, but 92 as 1992.
  EXPECT_EQ(comps::date_key("3/6/92"), 19920306);
  EXPECT_EQ(comps::date_key("2026-03-06"), 20260306);
  EXPECT_EQ(comps::date_key("2026-03-06T00:00:00"), 20260306);
  EXPECT_EQ(comps::date_key("13/01/2026"), 0);
  EXPECT_EQ(comps::date_key("soon"), 0);
  EXPECT_EQ(comps::year_of("Signed 1992"), 1992);
  EXPECT_EQ(comps::year_of("06/03/92"), 1992);
  EXPECT_EQ(comps::year_of(""), 0);
}

// Rows with an unreadable price or living area stay in the list and carry a reason, while the row
// of empty fields makes no sale. That leaves four sales from five rows.
TEST(Sales, DefaultHeadersSortingAgesAndReasons) {
  comps::SaleList list;
  comps::add_csv_sales(
      "Address,Sold Price,Sold Date,SqFt,Year Built\n"
      "1 A ST,\"$100,000\",01/02/2025,900,1990\n"
      "2 B ST,CALL,03/04/2025,900,1990\n"
      "3 C ST,90000,05/06/2025,lots,1990\n"
      ",,,,\n"
      "4 D ST,80000,someday,800,1990\n",
      "X.CSV", nullptr, 2026, list);
  // Newest first: May, March, January, then the sale without a readable date.
  comps::sort_by_date(list);
  ASSERT_EQ(list.sales.size(), 4u);
  EXPECT_EQ(list.sales[0].value(comps::kAddress), "3 C ST");
  EXPECT_EQ(list.sales[0].reason, "living area \"lots\" is not a number");
  EXPECT_EQ(list.sales[1].reason, "sale price \"CALL\" is not a number");
  // The year passed in less the year built: 2026 - 1990 = 36.
  EXPECT_EQ(list.sales[2].value(comps::kAge), "36");
  EXPECT_EQ(list.sales[2].reason, "");
  EXPECT_EQ(list.sales[2].line, 2u);
  EXPECT_EQ(list.sales[3].value(comps::kAddress), "4 D ST");  // no readable date: last
  EXPECT_TRUE(list.notes.empty());
}

// Both calls use the same file name and lack the same column, so the second must not repeat the
// note. The sale itself still says what it lacks.
TEST(Sales, AMappedColumnMissingFromTheFileIsNamedOnce) {
  auto map = comps::read_column_map("[columns]\naddress = Street\nprice = Price\nliving_area = Area\n");
  comps::SaleList list;
  comps::add_csv_sales("Street,Price\n1 A ST,5\n", "ONE.CSV", &map, 2026, list);
  comps::add_csv_sales("Street,Price\n2 B ST,6\n", "ONE.CSV", &map, 2026, list);
  ASSERT_EQ(list.notes.size(), 1u);
  EXPECT_EQ(list.notes[0], "Column \"Area\" (living_area) is not in ONE.CSV");
  EXPECT_EQ(list.sales[0].reason, "no living area");
}

}  // namespace
