// A sale placed into a comparable's column: stored as typed, adjustments kept,
// the calculated fields computed with the grid rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "comps/grid_column.h"
#include "comps/sales.h"
#include "form/fields.h"

namespace {

// The code must name an existing field, as the record is used at once. The text comes back with
// its padding, which is why the expected values below count leading blanks.
std::string get(const char* code) { return find_field(code).record->value; }
void put(const char* code, const char* text) {
  FieldRecord& f = *find_field(code).record;
  std::strncpy(f.value, text, static_cast<std::size_t>(f.length));
  // strncpy writes no terminator when the text fills the field, so it is set here. The value needs
  // room for length + 1 bytes.
  f.value[f.length] = 0;
}

// The field records belong to the whole program, not to a test. They are allocated once and
// emptied before each test, so nothing placed by one test shows in the next.
class GridColumn : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!values_allocated()) allocate_values();
  }
  void SetUp() override {
    // A zero first byte is enough to empty a value that is read as a C string.
    for (int i = 0; i < kRecordCount; ++i) record_at(i).value[0] = 0;
  }
  // Puts a fixed header of seven columns above the row, so callers give seven fields in that
  // order, with empty ones for what is left out. The text must make exactly one sale.
  static comps::Sale sale(const char* csv) {
    comps::SaleList list;
    comps::add_csv_sales(std::string("Address,Sold Price,SqFt,Baths,Close Date,Remarks,Project Name\n") + csv, "T.CSV",
                         nullptr, 2026, list);
    EXPECT_EQ(list.sales.size(), 1u);
    return list.sales.at(0);
  }
};

TEST_F(GridColumn, StoredAsTypedWithTheCalculatedFieldsAndTheAdjustmentsKept) {
  put("I-1-29", "-2000");   // comparable 1's location adjustment
  put("I-1-21", "OLD PROJECT");
  comps::place_sale(1, sale("1 VERY LONG ADDRESS STREET NAME #12,\"$120,000\",\"1,200\",1.5,2026-01-02,x,"));
  EXPECT_EQ(get("I-1-20"), "1 VERY LONG ADDRESS S");  // cut to 21
  EXPECT_EQ(get("I-1-23"), "      120000");
  EXPECT_EQ(get("I-1-44"), "   1200");
  EXPECT_EQ(get("I-1-42"), "  1.5");
  EXPECT_EQ(get("I-1-26"), "2026-01-02");
  EXPECT_EQ(get("I-1-21"), "");  // the file's column is empty
  // Price over living area: 120000 / 1200 = 100.00.
  EXPECT_EQ(get("I-1-24"), "    100.00");
  EXPECT_EQ(get("I-1-29"), "-2000");
  EXPECT_EQ(get("I-1-114"), "  -2000");
  // The one adjustment is the whole total, and 120000 - 2000 gives the adjusted 118000 that M-1-14
  // repeats.
  EXPECT_EQ(get("I-1-117"), " 118000");
  EXPECT_EQ(get("M-1-14"), " 118000");
  EXPECT_TRUE(comps::column_has_data(1));
  EXPECT_FALSE(comps::column_has_data(2));
}

TEST_F(GridColumn, TheSecondGridTakesComparablesFourToSix) {
  comps::place_sale(6, sale("6 ELM,99000,990,2,01/02/2026,,TOWER"));
  EXPECT_EQ(get("R-1-82"), "6 ELM");
  EXPECT_EQ(get("R-1-83"), "TOWER");
  EXPECT_EQ(get("R-1-86"), "    100.00");
  // The field with the same number in the first grid stays empty.
  EXPECT_EQ(get("I-1-82"), "");
  EXPECT_EQ(comps::column_text(6, comps::kAddress), "6 ELM");
}

TEST_F(GridColumn, TextThatIsNoNumberStaysAsTyped) {
  FieldRecord& price = comps::column_field(2, comps::kPrice);
  comps::store_typed(price, "ABOUT 90K");
  EXPECT_STREQ(price.value, "ABOUT 90K");
  comps::store_typed(price, "90K");
  // Right-aligned in the 12-character field, while the words above stay at the left.
  EXPECT_STREQ(price.value, "         90K");
  comps::store_typed(price, "");
  EXPECT_STREQ(price.value, "");
}

}  // namespace
