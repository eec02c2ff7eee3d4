// The form definition: page table, field tables and their counts, codes,
// value buffers, choice groups.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>

#include "form/fields.h"

namespace {

// Compares the form's page table and field tables with lists kept here, then checks rules that
// must hold for every record. Pages and tables are numbered separately: there are 43 pages but 33
// tables, because J, K and L show I's records and S and T show R's. Lookups therefore go from a
// page name to a page index and from there to a table. The last test also allocates the value
// buffers that all records point to, and must free them again.
struct PageRow {
  const char* page;
  int records;
};
// Every page in page-table order with the number of records of its table.
constexpr PageRow kPages[kPageCount] = {
    {"A-1", 27},  {"B-1", 49},  {"B-2", 61},  {"B-3", 2},   {"C-1", 30},  {"C-2", 8},
    {"D-1", 53},  {"D-2", 25},  {"E-1", 56},  {"E-2", 41},  {"F-1", 48},  {"F-2", 26},
    {"G-1", 28},  {"H-1", 19},  {"I-1", 125}, {"I-2", 125}, {"J-1", 125}, {"J-2", 125},
    {"K-1", 125}, {"K-2", 125}, {"L-1", 125}, {"L-2", 125}, {"M-1", 22},  {"O-1", 12},
    {"O-2", 12},  {"N-1", 123}, {"P-1", 35},  {"Q-1", 17},  {"R-1", 125}, {"R-2", 125},
    {"S-1", 125}, {"S-2", 125}, {"T-1", 125}, {"T-2", 125}, {"U-1", 1},   {"U-2", 1},
    {"U-3", 1},   {"U-4", 1},   {"V-1", 43},  {"V-2", 43},  {"V-3", 43},  {"W-1", 25},
    {"X-1", 20}};

// Tables in report order with their first ordinal.
struct TableRow {
  const char* page;
  // The sum of the sizes of all tables before it: B-1 starts at 27 because A-1 has 27 records, and
  // B-2 at 27 + 49 = 76.
  int start;
};
constexpr TableRow kTables[kTableCount] = {
    {"A-1", 0},    {"B-1", 27},   {"B-2", 76},   {"B-3", 137},  {"C-1", 139},  {"C-2", 169},
    {"D-1", 177},  {"D-2", 230},  {"E-1", 255},  {"E-2", 311},  {"F-1", 352},  {"F-2", 400},
    {"G-1", 426},  {"H-1", 454},  {"I-1", 473},  {"I-2", 598},  {"M-1", 723},  {"O-1", 745},
    {"O-2", 757},  {"N-1", 769},  {"P-1", 892},  {"Q-1", 927},  {"R-1", 944},  {"R-2", 1069},
    {"U-1", 1194}, {"U-2", 1195}, {"U-3", 1196}, {"U-4", 1197}, {"V-1", 1198}, {"V-2", 1241},
    {"V-3", 1284}, {"W-1", 1327}, {"X-1", 1352}};

// page_in_section() counts from 0 and the printed number from 1, so the third B page, with 2,
// becomes B-3.
std::string name_of(int page) {
  return std::string(1, page_entry(page).letter) + "-" + std::to_string(page_in_section(page) + 1);
}

TEST(FormTables, PageTableHas43PagesInOrderThenAnEndEntry) {
  for (int p = 0; p < kPageCount; ++p) {
    EXPECT_EQ(name_of(p), kPages[p].page) << p;
    EXPECT_EQ(count_fields(page_entry(p).fields), kPages[p].records) << kPages[p].page;
    EXPECT_NE(page_entry(p).texts, nullptr);
    EXPECT_NE(page_entry(p).frame, nullptr);
    EXPECT_NE(page_entry(p).windows, nullptr);
  }
  // One entry past the last page may be read; its zero letter marks the end.
  EXPECT_EQ(page_entry(kPageCount).letter, 0);
}

TEST(FormTables, ThirtyThreeTablesHold1372RecordsInReportOrder) {
  int total = 0;
  for (int t = 0; t < kTableCount; ++t) {
    // Turns a name such as U-4 into its letter and number. This reads a single digit, so page
    // numbers in the list must stay below 10.
    const int p = find_page(kTables[t].page[0], kTables[t].page[2] - '0');
    ASSERT_GE(p, 0) << kTables[t].page;
    EXPECT_EQ(table_of_page(p), t) << kTables[t].page;
    EXPECT_EQ(field_table(t), page_entry(p).fields);
    EXPECT_EQ(table_start(t), kTables[t].start) << kTables[t].page;
    // Two indexes are at work here: kPages goes by page p, while the tables go by t. They part
    // after I-2, where the shared grid pages add pages but no tables.
    EXPECT_EQ(table_size(t), kPages[p].records);
    total += table_size(t);
  }
  EXPECT_EQ(total, kRecordCount);
  // Asking for the start of the table after the last is allowed and gives the total.
  EXPECT_EQ(table_start(kTableCount), kRecordCount);
  EXPECT_EQ(&record_at(0), &field_table(0)[0]);
  // O-2 starts at 757, and 768 - 757 = 11 is its twelfth record; likewise 1371 - 1352 = 19 is the
  // last one of X-1.
  EXPECT_EQ(&record_at(768), &field_table(18)[11]);  // O-2-12
  EXPECT_EQ(&record_at(1371), &field_table(32)[19]);  // X-1-20
}

// Compares addresses, not contents: the shared pages must use the very same records, so a change
// to a record of I-1 is also seen on J-1.
TEST(FormTables, GridPagesShareTheirTables) {
  for (const char* shared : {"J", "K", "L"})
    for (int n = 1; n <= 2; ++n)
      EXPECT_EQ(page_entry(find_page(shared[0], n)).fields, page_entry(find_page('I', n)).fields);
  for (const char* shared : {"S", "T"})
    for (int n = 1; n <= 2; ++n)
      EXPECT_EQ(page_entry(find_page(shared[0], n)).fields, page_entry(find_page('R', n)).fields);
  EXPECT_NE(page_entry(find_page('R')).fields, page_entry(find_page('I')).fields);
  std::set<const FieldRecord*> distinct;
  for (int p = 0; p < kPageCount; ++p) distinct.insert(page_entry(p).fields);
  // Ten of the 43 pages borrow a table, which leaves 33 different addresses.
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kTableCount));
}

// The page number defaults to 1, and a page that does not exist gives -1. Letter 0 must give -1
// too, although the end entry of the page table carries that letter.
TEST(FormTables, PageLookup) {
  EXPECT_EQ(find_page('A'), 0);
  EXPECT_EQ(find_page('B', 3), 3);
  EXPECT_EQ(find_page('B', 4), -1);
  EXPECT_EQ(find_page('N'), 25);
  EXPECT_EQ(find_page('U', 4), 37);
  EXPECT_EQ(find_page('X'), 42);
  EXPECT_EQ(find_page('Y'), -1);
  EXPECT_EQ(find_page(0), -1);
  EXPECT_EQ(page_in_section(21), 1);  // L-2
  EXPECT_TRUE(is_grid_page(find_page('T', 2)));
  EXPECT_FALSE(is_grid_page(find_page('M')));
  EXPECT_EQ(page_title(0), "**** LENDER INFORMATION ****");
  EXPECT_EQ(page_title(find_page('V', 2)), "*** EXTRA PHOTO PAGES ***");
  EXPECT_EQ(page_title(find_page('K')), "");
}

// Expected contents of one record. The meaning of group depends on the kind: A-1-1 is a group head
// with one more box after it, while U-3-1 is a text that uses window 1 of its page.
struct RecordRow {
  const char* code;
  int kind, length, decimals, zero, group, colour;
  const char* label;
};
// Records across the catalogue: every kind letter and mark appears.
constexpr RecordRow kRecords[] = {
    {"A-1-1", kGroup, 1, 0, 0, 1, 6, "Condominium"},
    {"A-1-2", kMember, 1, 0, 0, 0, 6, nullptr},
    {"A-1-3", kText, 9, 0, 0, 0, 6, "File No.:"},
    {"A-1-14", kNumber, 15, 2, 0, 0, 6, "Taxes:"},
    {"A-1-25", kGroup, 1, 0, 0, 2, 6, "FNMA 1073A"},
    {"B-1-37", kNumber, 8, 0, 0, 0, 6, "Condominium   Price Range:"},
    {"B-1-49", kComputed, 4, 0, 0, 0, 8, nullptr},
    {"B-2-1", kGroupText, 13, 0, 0, 3, 6, "Adequacy Of Shopping:"},
    {"B-3-2", kText, 184, 0, 0, 2, 6, "Factors, Favorable Or Unfavorable Affecting Marketability:"},
    {"C-1-3", kBox, 1, 0, 0, 0, 6, "Corner Lot"},
    {"E-1-18", kRightText, 4, 2, 0, 0, 6, "Bath"},
    {"H-1-3", kComputed, 10, 0, 2, 0, 8, "Reproduction Cost New:"},
    {"H-1-14", kNumber, 10, 0, 2, 0, 6,
     "Add Land Value:.................................................."},
    {"I-1-15", kDisplay, 4, 0, 0, 0, 8, "*** Living Area Baths ***"},
    {"I-1-17", kHidden, 5, 0, 0, 0, 6, nullptr},
    {"I-1-27", kAdjust, 6, 0, 1, 0, 6, "*** Date of Sale and Time Adjustment ***"},
    {"I-1-46", kRightText, 6, 0, 1, 0, 6,
     "*** Gross Living Area (Sq.Ft.) [GLA Adj. $______/SF] ***"},
    {"I-1-125", kComputed, 7, 0, 0, 0, 8, nullptr},
    {"I-2-16", kText, 13, 0, 0, 0, 6, "*** Sales or Financing Concessions ***"},
    {"M-1-9", kText, 261, 0, 0, 2, 6, "Comments & Conditions Of Appraisal:"},
    {"N-1-1", kText, 7, 2, 0, 0, 6, "1"},
    {"N-1-100", kDisplay, 1, 0, 0, 0, 8, nullptr},
    {"N-1-123", kComputed, 9, 0, 0, 0, 8, nullptr},
    {"O-2-12", kHidden, 18, 0, 0, 0, 6, nullptr},
    {"P-1-18", kText, 5, 3, 0, 0, 6, "Tax @"},
    {"P-1-35", kHidden, 80, 0, 0, 0, 6, nullptr},
    {"R-1-1", kDisplay, 13, 0, 0, 0, 8, "*** Address-Unit No. ***"},
    {"R-1-3", kComputed, 12, 0, 0, 0, 8, "*** Sales Price ***"},
    {"U-3-1", kText, 864, 0, 0, 1, 6, nullptr},
    {"V-2-2", kChoice, 1, 0, 0, 3, 6, "Page Layout:"},
    {"V-3-43", kText, 24, 0, 0, 0, 6, "Photo 3"},
    {"W-1-4", kNumber, 6, 2, 0, 0, 6, "GLA Adjustment Factor:"},
    {"W-1-25", kHidden, 1, 0, 0, 0, 6, nullptr},
    {"X-1-20", kHidden, 50, 0, 0, 0, 6, nullptr},
};

TEST(FormTables, RecordsCarryKindLengthMarksAndLabel) {
  for (const RecordRow& row : kRecords) {
    const FieldRef ref = find_field(row.code);
    // A code that is not found ends the test here, before the record is dereferenced.
    ASSERT_TRUE(ref) << row.code;
    const FieldRecord& r = *ref.record;
    EXPECT_EQ(r.kind(), row.kind) << row.code;
    EXPECT_EQ(r.length, row.length) << row.code;
    EXPECT_EQ(r.decimals(), row.decimals) << row.code;
    EXPECT_EQ(r.zero_text(), row.zero) << row.code;
    EXPECT_EQ(r.group, row.group) << row.code;
    EXPECT_EQ(r.colour(), row.colour) << row.code;
    if (row.label)
      EXPECT_STREQ(r.label, row.label) << row.code;
    else
      EXPECT_EQ(r.label, nullptr) << row.code;
  }
}

TEST(FormTables, EveryRecordIsWellFormed) {
  for (int t = 0; t < kTableCount; ++t) {
    FieldRecord* table = field_table(t);
    const int n = table_size(t);
    for (int i = 0; i < n; ++i) {
      const FieldRecord& r = table[i];
      const int k = r.kind();
      EXPECT_TRUE(k <= 11 || k == 13) << t << ":" << i;
      EXPECT_GE(r.length, 1);
      // The colour follows from the kind alone, so changing a record to or from kComputed or
      // kDisplay means changing its colour as well.
      EXPECT_EQ(r.colour(), (k == kComputed || k == kDisplay) ? 8 : 6);
      if (k == kGroup || k == kGroupText || k == kChoice) {
        // Checked first, and fatally, so that the loop over the members cannot read past the
        // table.
        ASSERT_LE(i + r.group, n - 1);
        for (int m = 1; m <= r.group; ++m) EXPECT_EQ(table[i + m].kind(), kMember);
      }
      if (k == kMember) {
        // Walks back to the nearest record that is not a member, which must be the head; a table
        // therefore has to begin with something other than a member. With a group of 1, a member
        // at distance 1 belongs to it and one at distance 2 does not.
        int head = i;
        while (table[head].kind() == kMember) --head;
        EXPECT_LE(i - head, table[head].group) << "member outside its group " << t << ":" << i;
      }
    }
    EXPECT_EQ(table[n].type, kEndMark);
  }
}

TEST(FormTables, ChoiceGroupsNameEveryGroupHead) {
  int heads = 0;
  for (int p = 0; p < kPageCount; ++p) {
    if (p > 0 && table_of_page(p) <= table_of_page(p - 1)) continue;  // a shared grid table
    FieldRecord* t = page_entry(p).fields;
    const char letter = page_entry(p).letter;
    for (int i = 0; i < count_fields(t); ++i) {
      const int k = t[i].kind();
      if (k != kGroup && k != kGroupText && k != kChoice) continue;
      ++heads;
      const ChoiceGroup* g = find_choice_group(field_code(letter, page_in_section(p), i));
      ASSERT_NE(g, nullptr) << field_code(letter, page_in_section(p), i);
      // boxes includes the head itself while group counts only the members after it, so A-1-1 with
      // group 1 needs two boxes.
      EXPECT_EQ(g->boxes, t[i].group + 1) << g->code;
    }
  }
  EXPECT_EQ(heads, choice_group_count());
  EXPECT_EQ(choice_group_count(), 78);
  const ChoiceGroup* made = find_choice_group("M-1-6");
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->caption[0], "\"As is\"");
  EXPECT_STREQ(find_choice_group("B-1-7")->caption[3], "Slow");
  // An empty caption is allowed: the box is then named by a text field standing to its right.
  EXPECT_STREQ(find_choice_group("E-2-1")->caption[2], "");
  EXPECT_EQ(find_choice_group("A-1-3"), nullptr);
}

TEST(FormTables, FieldCodesRoundTrip) {
  // Page and record are passed counting from 0 but printed counting from 1, so 0 and 19 become 1
  // and 20.
  EXPECT_STREQ(field_code('A', 0, 19), "A-1-20");
  const FieldRef lender = find_field("A-1-20");
  ASSERT_TRUE(lender);
  EXPECT_STREQ(lender.record->label, "Lender/Client:");
  for (int p = 0; p < kPageCount; ++p) {
    FieldRecord* t = page_entry(p).fields;
    for (int i = 0; i < count_fields(t); ++i) {
      const std::string code = field_code(page_entry(p).letter, page_in_section(p), i);
      const FieldRef ref = find_field(code);
      ASSERT_TRUE(ref) << code;
      // A shared record has one code per page that shows it, and each code must lead back to its
      // own page, not to the page that owns the table.
      EXPECT_EQ(ref.page, p);
      EXPECT_EQ(ref.index, i);
      EXPECT_EQ(ref.record, &t[i]);
    }
  }
  // J-1-20 is I-1-20's record on another page.
  EXPECT_EQ(find_field("J-1-20").record, find_field("I-1-20").record);
  EXPECT_EQ(find_field("J-1-20").page, 16);
  // A code must match in full: upper-case letter, existing page, existing record, nothing after
  // it. A-1-28 is one past the 27 records of A-1, and both numbers start at 1, so 0 is refused.
  for (const char* bad : {"", "A", "A-1", "A-1-", "A-1-0", "A-1-28", "A-0-1", "B-4-1", "Y-1-1",
                          "A-1-1x", "A1-1", "A-1-99999999", "a-1-1", "A--1-1"})
    EXPECT_FALSE(find_field(bad)) << bad;
}

TEST(FormTables, AddendFieldsAreMultiLineTexts) {
  for (int i = 0; i < kAddendCount; ++i) {
    const char* code = kAddendCodes[i];
    const FieldRef ref = find_field(code);
    ASSERT_TRUE(ref) << code;
    EXPECT_EQ(ref.record->kind(), kText) << code;
    // A field's addend index is its position in kAddendCodes, so reordering that list renumbers
    // the addends.
    EXPECT_EQ(addend_index(code), i);
  }
  EXPECT_EQ(addend_index("A-1-1"), -1);
}

TEST(FormTables, ValueBuffersForEveryRecord) {
  allocate_values();
  ASSERT_TRUE(values_allocated());
  for (int i = 0; i < kRecordCount; ++i) {
    FieldRecord& r = record_at(i);
    ASSERT_NE(r.value, nullptr) << i;
    EXPECT_STREQ(r.value, "");
    // Fills the buffer to its full length and adds the terminator, so each record needs length + 1
    // bytes. The lengths are checked in a second pass because a later buffer could still overwrite
    // an earlier one.
    std::memset(r.value, 'x', static_cast<std::size_t>(r.length));
    r.value[r.length] = '\0';
  }
  // Buffers do not overlap: each still holds its own full text.
  for (int i = 0; i < kRecordCount; ++i)
    EXPECT_EQ(std::strlen(record_at(i).value), static_cast<std::size_t>(record_at(i).length)) << i;
  // The first table starts at ordinal 0, so its record 3 is also record 3 of the whole form.
  EXPECT_EQ(field_value(field_table(0), 3), record_at(3).value);
  allocate_values();  // again: a fresh, empty set
  EXPECT_STREQ(record_at(5).value, "");
  // The buffers are shared by the whole process, so the test hands them back. Every value pointer
  // must return to null, leaving none that points to freed memory.
  free_values();
  EXPECT_FALSE(values_allocated());
  for (int i = 0; i < kRecordCount; ++i) EXPECT_EQ(record_at(i).value, nullptr);
}

}  // namespace
