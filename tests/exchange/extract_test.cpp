// Extraction from another report: reading a report by ordinal, the dialogue,
// a section, and comparables of the market data grid.
#include <gtest/gtest.h>

#include <string>

#include "addendum/store.h"
#include "exchange/exchange.h"
#include "exchange_fixture.h"
#include "rules/grid_layout.h"

namespace {

using namespace extest;
namespace grid = rules::grid;

// The values written to the other report are derived from their ordinals, so a value found in the
// form afterwards tells which record it was read from.
class Extract : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    addendum::reset_store();
  }
  // Every record of the other report holds a text naming its ordinal (cut to
  // the field's length); saved with the report writer, then the form is emptied.
  void write_other(const std::string& name = "OTHER") {
    for (int o = 0; o < kRecordCount; ++o) {
      FieldRecord& r = record_at(o);
      std::string t = "v" + std::to_string(o);
      // Only ever shortens, so the copy fits the buffer: ordinal 1234 in a field of length 3
      // becomes "v12".
      t.resize(std::min<std::size_t>(t.size(), static_cast<std::size_t>(r.length)));
      std::strcpy(r.value, t.c_str());
    }
    ASSERT_EQ(save_report("E:\\DATA\\" + name + ".C73"), 0);
    // With the form emptied, any text found later was brought in by the extraction.
    clear_values();
  }
  // Must cut exactly as write_other does, or short fields would compare unequal.
  static std::string value_of(int ordinal) {
    std::string t = "v" + std::to_string(ordinal);
    t.resize(std::min<std::size_t>(t.size(), static_cast<std::size_t>(record_at(ordinal).length)));
    return t;
  }
  // A report file written byte by byte: the header, the marker, the values.
  void write_raw(const std::string& file, const std::string& tag, int version, int values,
                 const std::vector<Insertion>& skip = {}) {
    // The tag starts at byte 0, the version is byte 6, and the 0x1A marker follows the 128 header
    // bytes. After it come zero-terminated values.
    std::string b(128, '\0');
    b.replace(0, tag.size(), tag);
    b[6] = static_cast<char>(version);
    b += '\x1A';
    std::size_t next = 0;
    int left = skip.empty() ? 0 : skip[0].count;
    for (int o = 0; o < values; ++o) {
      // Leaves out the ordinals an older version did not have. With position 10 and count 2,
      // ordinals 10 and 11 are skipped and "w12" follows "w9". The count of values includes the
      // skipped ones; the list must be in rising order with counts of at least 1.
      if (next < skip.size() && skip[next].position <= o) {
        if (--left == 0 && ++next < skip.size()) left = skip[next].count;
        continue;
      }
      b += "w" + std::to_string(o);
      b += '\0';
    }
    touch("DATA/" + file, b);
  }
  // The cursor on a page, the page on screen.
  void on_page(char letter, int number, int field = 0) {
    int p = find_page(letter, number);
    open_page(p);
    auto& ed = rules::editor();
    ed.section = letter;
    // The editor counts pages within a section from 0, while callers pass the printed number: page
    // 3 of B is stored as 2.
    ed.page = number - 1;
    ed.fields = page_entry(p).fields;
    ed.field = field;
    ed.stop_limit = count_fields(ed.fields);
    ed.draw = true;
  }
  // An ordinal counts records through the whole form, so it is the table's start plus the index
  // within the table.
  static int ordinal_of(FieldRecord* table, int index) { return table_start(table_of(table)) + index; }
};

// ---- reading another report ----

TEST_F(Extract, OtherReportByOrdinal) {
  write_other();
  exchange::OtherReport r;
  // Opening places the reader at the given ordinal, and each read moves on by one.
  ASSERT_TRUE(r.open("E:\\DATA\\OTHER.C73", 100));
  EXPECT_EQ(r.read_value(), value_of(100));
  EXPECT_EQ(r.read_value(), value_of(101));
  ASSERT_TRUE(r.open("E:\\DATA\\OTHER.C73", kRecordCount - 1));
  EXPECT_EQ(r.read_value(), value_of(kRecordCount - 1));
  // Reading past the last value gives no value and also closes the report, which is_open then
  // shows.
  EXPECT_EQ(r.read_value(), std::nullopt);
  EXPECT_FALSE(r.is_open());
  EXPECT_FALSE(r.open("E:\\DATA\\OTHER.C73", kRecordCount + 1));
  EXPECT_FALSE(r.open("E:\\DATA\\NONE.C73", 0));
}

TEST_F(Extract, OlderVersionsCountInsertedValuesAsEmpty) {
  auto list = conversion_list(4);
  ASSERT_TRUE(list && !list->empty());
  write_raw("OLD.C73", "1073:", 4, kRecordCount, *list);
  const Insertion first = list->front();
  exchange::OtherReport r;
  // Ordinals are those of the current form, even for an older file. Starting one before the first
  // insertion gives a stored value, then one empty text for each inserted record, although the
  // file holds nothing for them.
  ASSERT_TRUE(r.open("E:\\DATA\\OLD.C73", first.position - 1));
  EXPECT_EQ(r.read_value(), "w" + std::to_string(first.position - 1));
  for (int i = 0; i < first.count; ++i) EXPECT_EQ(r.read_value(), "") << i;
  EXPECT_EQ(r.read_value(), std::nullopt);  // the insertions run to the end
}

TEST_F(Extract, RefusedFiles) {
  // One file for each reason to refuse: a foreign tag, a version that is too old, a file shorter
  // than its header, and one with another byte where the marker belongs.
  write_raw("TAG.C73", "URA:", 5, 10);
  write_raw("VER.C73", "1073:", 1, 10);
  touch("DATA/SHORT.C73", "1073:");
  std::string no_marker(128, '\0');
  no_marker.replace(0, 5, "1073:");
  no_marker[6] = 5;
  touch("DATA/MARK.C73", no_marker + "x");
  exchange::OtherReport r;
  for (const char* f : {"TAG", "VER", "SHORT", "MARK"})
    EXPECT_FALSE(r.open(std::string("E:\\DATA\\") + f + ".C73", 0)) << f;
}

TEST_F(Extract, ReportNameToPath) {
  // Missing parts are filled from the data location: a bare name gets drive and folder, a drive
  // alone gets the folder, and a given folder is kept. An extension is replaced by that of the
  // form.
  EXPECT_EQ(exchange::other_report_path("JONES"), "E:\\DATA\\JONES.C73");
  EXPECT_EQ(exchange::other_report_path("jones.old"), "E:\\DATA\\jones.C73");
  EXPECT_EQ(exchange::other_report_path("A:JONES"), "A:\\DATA\\JONES.C73");
  EXPECT_EQ(exchange::other_report_path("E:\\WORK\\JONES"), "E:\\WORK\\JONES.C73");
}

// ---- the dialogue ----

TEST_F(Extract, Answers) {
  struct Case {
    exchange::Ask kind;
    std::vector<Key> keys;
    int answer;
  };
  // A refused entry takes Enter, a key to dismiss the error, then a new answer, which starts from
  // an empty entry. Giving up is -1 for Comparable and Adjustments but 0 for Addendum. The preset
  // N has to be deleted before another letter is typed.
  const Case cases[] = {
      {exchange::Ask::Comparable, typed("s"), 0},
      {exchange::Ask::Comparable, typed("5"), 5},
      {exchange::Ask::Comparable, typed("9", {key::Enter, ' ', '2', key::Enter}), 2},
      {exchange::Ask::Comparable, {key::Enter}, -1},
      {exchange::Ask::Comparable, {key::Esc}, -1},
      {exchange::Ask::Adjustments, {key::Enter}, 0},  // N is preset
      {exchange::Ask::Adjustments, {key::Del, 'y', key::Enter}, 1},
      {exchange::Ask::Adjustments, {key::Del, key::Enter}, -1},
      {exchange::Ask::Placement, typed("r"), 2},
      {exchange::Ask::Placement, typed("a"), 1},
      {exchange::Ask::Placement, typed("x", {key::Enter, ' ', 'I', key::Enter}), 0},
      {exchange::Ask::Addendum, {key::Esc}, 0},
      {exchange::Ask::Addendum, typed("Y"), 1},
  };
  for (const Case& c : cases) {
    keys(c.keys);
    EXPECT_EQ(exchange::extract_prompt(c.kind), c.answer) << static_cast<int>(c.kind) << " " << c.keys[0];
    // A key left over would be read as the start of the next case's answer.
    EXPECT_EQ(pushed_count(), 0);
  }
}

TEST_F(Extract, MissingReportIsAskedAgain) {
  write_other();
  // Unlike the one-letter answers, a refused name stays in the entry, so four backspaces remove
  // "NOPE" before the new name is typed.
  keys(typed("NOPE", {key::Enter, ' ', key::BS, key::BS, key::BS, key::BS, 'O', 'T', 'H', 'E', 'R', key::Enter}));
  EXPECT_EQ(exchange::extract_prompt(exchange::Ask::ReportName), 1);
  EXPECT_EQ(exchange::extract_path(), "E:\\DATA\\OTHER.C73");
  keys({key::Esc});
  EXPECT_EQ(exchange::extract_prompt(exchange::Ask::ReportName), 0);
}

TEST_F(Extract, ErrorTextOnRow13) {
  // Any key dismisses the error and clears its row; then Esc cancels.
  keys({'7', key::Enter, key::F10, key::Esc});
  EXPECT_EQ(exchange::extract_prompt(exchange::Ask::Comparable), -1);
  EXPECT_EQ(row_text(13, 22, 34), std::string(34, ' '));
}

// ---- a section ----

TEST_F(Extract, SectionCopiesEveryPageOfTheSection) {
  write_other();
  on_page('A', 1);
  keys(typed("OTHER"));
  exchange::extract_section();
  EXPECT_EQ(pushed_count(), 0);
  FieldRecord* a1 = page_entry(find_page('A', 1)).fields;
  // A sample of fields, each compared with the value stored at its own ordinal in the other
  // report.
  for (int i : {0, 2, 7, 9}) EXPECT_EQ(std::string(a1[i].value), value_of(ordinal_of(a1, i))) << i;
  auto& ed = rules::editor();
  // The extraction goes through the pages of the section and must come back to the one the user
  // was on.
  EXPECT_EQ(ed.section, 'A');
  EXPECT_EQ(ed.page, 0);
  EXPECT_TRUE(ed.draw);
  // A-1-8 is on screen: its value is drawn.
  const FieldRecord& f = a1[7];
  EXPECT_EQ(row_text(f.value_row, f.value_col, static_cast<int>(value_of(ordinal_of(a1, 7)).size())),
            value_of(ordinal_of(a1, 7)));
  // Nothing of another section.
  FieldRecord* c1 = page_entry(find_page('C', 1)).fields;
  EXPECT_EQ(std::string(c1[0].value), "");
}

TEST_F(Extract, SectionOfAnOlderReportLeavesNewFieldsEmpty) {
  auto list = conversion_list(4);
  ASSERT_TRUE(list && !list->empty());
  const Insertion ins = list->back();
  // The inserted record is known only by its ordinal, so the pages are searched for the one that
  // holds it; the first match wins if several share the record.
  FieldRecord& at = record_at(ins.position);
  char letter = 0;
  int number = 0;
  for (int p = 0; p < kPageCount; ++p)
    for (int i = 0; i < count_fields(page_entry(p).fields); ++i)
      if (&page_entry(p).fields[i] == &at && !letter) {
        letter = page_entry(p).letter;
        number = page_in_section(p) + 1;
      }
  ASSERT_NE(letter, 0);
  write_raw("OLD.C73", "1073:", 4, kRecordCount, *list);
  on_page('A', 1);
  auto& ed = rules::editor();
  // Moves just the section and page on from A 1, as extract_section takes its section from the
  // editor state.
  ed.section = letter;
  ed.page = number - 1;
  keys(typed("OLD"));
  exchange::extract_section();
  EXPECT_EQ(std::string(at.value), "");
  FieldRecord& before = record_at(ins.position - 1);
  // A filled neighbour shows that the empty field comes from the insertion and not from an
  // extraction that copied nothing. Hidden and very short fields are left out of this check.
  if (before.kind() != kHidden && before.length >= 5) {
    EXPECT_EQ(std::string(before.value).substr(0, 1), "w");
  }
}

TEST_F(Extract, TiedAddendumSectionsAskOnce) {
  write_other();
  on_page('B', 1);
  // B-3-1 and B-3-2 both name addendum sections: one question.
  keys(typed("OTHER", {key::Enter, 'N', key::Enter}));
  exchange::extract_section();
  EXPECT_EQ(pushed_count(), 0);
  FieldRecord* b3 = page_entry(find_page('B', 3)).fields;
  EXPECT_EQ(std::string(b3[0].value), value_of(ordinal_of(b3, 0)));
}

TEST_F(Extract, BadReportKeepsWhatWasCopied) {
  // The file ends five values into page A 1: indexes 0 to 4 can be read and index 5 cannot. What
  // was copied before the error stays, and the cursor keeps its field.
  write_raw("CUT.C73", "1073:", 5, table_start(table_of(page_entry(find_page('A', 1)).fields)) + 5);
  on_page('A', 1, 3);
  keys(typed("CUT", {key::Enter, ' '}));
  exchange::extract_section();
  EXPECT_EQ(pushed_count(), 0);
  FieldRecord* a1 = page_entry(find_page('A', 1)).fields;
  EXPECT_EQ(std::string(a1[0].value).substr(0, 1), "w");
  EXPECT_EQ(std::string(a1[6].value), "");
  EXPECT_EQ(rules::editor().field, 3);
}

// ---- comparables ----

TEST_F(Extract, ComparableFiveIntoComparableTwo) {
  write_other();
  on_page('K', 1);
  // Each grid holds three comparables, so 2 is the middle one of the first grid and 5 the middle
  // one of the second. Both therefore start at the same index: 19 + 31 = 50 on the first page, 16
  // + 32 = 48 on the second.
  keys(typed("OTHER", {key::Enter, '5', key::Enter, key::Enter}));  // adjustments: N
  exchange::extract_comps();
  EXPECT_EQ(pushed_count(), 0);
  for (int page = 0; page < 2; ++page) {
    FieldRecord* target = grid::grid_table(grid::kFirstGrid, page);
    FieldRecord* source = grid::grid_table(grid::kSecondGrid, page);
    int start = page == 0 ? 50 : 48, n = page == 0 ? 31 : 32;
    for (int i = 0; i < n; ++i) {
      const FieldRecord& f = target[start + i];
      // Computed and hidden fields are not expected to hold a plain copy, so they are not
      // compared.
      if (f.kind() == kComputed || f.kind() == kHidden) continue;
      // Index 30 of the first page counts as an adjustment whatever its kind; with the answer N,
      // adjustments stay empty.
      bool adjustment = f.kind() == kAdjust || (page == 0 && i == 30);
      std::string want = adjustment ? "" : value_of(ordinal_of(source, start + i));
      EXPECT_EQ(std::string(f.value), want) << page << " " << i;
    }
  }
}

TEST_F(Extract, SubjectIntoAComparable) {
  write_other();
  on_page('J', 1);
  std::vector<Key> k = typed("OTHER");
  // typed already ends the name with Enter. S picks the subject, then the preset N is deleted and
  // replaced by Y.
  k.insert(k.end(), {'S', key::Enter, key::Del, 'Y', key::Enter});
  keys(k);
  exchange::extract_comps();
  EXPECT_EQ(pushed_count(), 0);
  FieldRecord* p1 = grid::grid_table(grid::kFirstGrid, 0);
  FieldRecord* p2 = grid::grid_table(grid::kFirstGrid, 1);
  // Address and sales price of the subject.
  EXPECT_EQ(std::string(p1[19].value), value_of(ordinal_of(p1, 0)));
  // Subject and comparable fields do not run in step: subject field 2 goes to comparable field 3.
  EXPECT_EQ(std::string(p1[19 + 3].value), value_of(ordinal_of(p1, 2)));
  // Proximity (comparable field 2) has no subject counterpart.
  EXPECT_EQ(std::string(p1[19 + 2].value), "");
  // Second page: each pair's description (row 2k) gets subject field k, its adjustment nothing.
  EXPECT_EQ(std::string(p2[16 + 0].value), value_of(ordinal_of(p2, 0)));
  EXPECT_EQ(std::string(p2[16 + 2].value), value_of(ordinal_of(p2, 1)));
  // Stays empty although adjustments were asked for, because the subject column has none to give.
  EXPECT_EQ(std::string(p2[16 + 1].value), "");
}

TEST_F(Extract, AllComparablesFromTheSubjectPage) {
  write_other();
  on_page('I', 1);
  set_grid_slot(1);
  // From this page no comparable is asked for, so the adjustments question follows the name
  // directly.
  keys(typed("OTHER", {key::Enter, key::Del, 'y', key::Enter}));
  exchange::extract_comps();
  EXPECT_EQ(pushed_count(), 0);
  for (int g : {grid::kFirstGrid, grid::kSecondGrid}) {
    FieldRecord* p1 = grid::grid_table(g, 0);
    // The first fields of the three comparables, 31 apart; each is copied to the same place in the
    // same grid.
    for (int start : {19, 50, 81}) EXPECT_EQ(std::string(p1[start].value), value_of(ordinal_of(p1, start))) << g;
    // The subject column stays as it was.
    EXPECT_EQ(std::string(p1[0].value), "");
  }
}

TEST_F(Extract, CancelChangesNothing) {
  write_other();
  on_page('K', 1);
  // Esc comes at the second question, when the report has been named but nothing has been copied.
  keys(typed("OTHER", {key::Enter, key::Esc}));
  exchange::extract_comps();
  EXPECT_EQ(std::string(grid::grid_table(grid::kFirstGrid, 0)[50].value), "");
}

}  // namespace
