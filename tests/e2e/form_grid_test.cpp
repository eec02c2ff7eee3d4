// The page editor on the market data grid: the comparables keys, ZAP,
// column exchange, jumps between comparables and the "=" carry commands.
#include <gtest/gtest.h>

#include <fstream>

#include "form_e2e.h"
#include "session/session.h"

using namespace fe;

namespace {

// The return command that the hand-over tests expect beside the next one: the form program itself
// with the same report, so the other program can come back to it.
const std::string kBack = "C:\\APPRAISE\\EDFORM.EXE SMITH.C73";

// Ordinal of a record of the first grid's tables (I-1, I-2) by page and index.
int grid_ordinal(int page, int index) { return ordinal("I-" + std::to_string(page) + "-1") + index; }

// An inclusive run of zero-based field indexes on one page, while the codes on screen count from
// 1: index 19 is shown as J-1-20.
struct Column {
  int page, first, last;  // page 1 or 2 of the grid, field indexes
};
// Comparable 1 and 2 (slots 2 and 3) on both pages of the first grid.
constexpr Column kComp1[] = {{1, 19, 49}, {2, 16, 47}};
// Both comparables have columns of equal size, 31 fields on page 1 (19 to 49, 50 to 80) and 32 on
// page 2 (16 to 47, 48 to 79). The exchange test depends on this, because it pairs fields by their
// offset from the first one.
constexpr Column kComp2[] = {{1, 50, 80}, {2, 48, 79}};
// The subject's columns are shorter, 19 and 16 fields, so a comparable's row cannot be turned into
// a subject field by offset alone.
constexpr Column kSubject[] = {{1, 0, 18}, {2, 0, 15}};

// An existing report with a distinct value in every field; J from the menu opens J-1.
void write_patterns(Form& f) { write_file(f.data(), report_bytes(5, patterns(1372))); }

// ---- hand-over keys of the grid ------------------------------------------------------

struct GridKeyCase {
  const char* name;
  const char* keys;
  // Includes the default answer after the question mark, so a changed default fails the test too.
  const char* asked;
  const char* next;
  const char* message;
};

class GridHandover : public ::testing::TestWithParam<GridKeyCase> {};

// The report is new and has no file at the start, so the file found at the end shows that the
// hand-over saved the work first.
TEST_P(GridHandover, OnAComparableTheKeyIsConfirmedAndHandsOver) {
  const auto& c = GetParam();
  Form f;
  auto r = f.run(std::string("<F10>J") + c.keys);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(find_screen(r, c.asked), nullptr) << c.asked;
  EXPECT_EQ(f.next(), c.next);
  EXPECT_EQ(f.ret(), kBack);
  // Compared as a prefix, since the screen row is longer than the message.
  EXPECT_EQ(r.last().rows[23].substr(0, std::string(c.message).size()), c.message);
  EXPECT_TRUE(fs::exists(f.data()));
}

// The answers differ on purpose: Enter takes the default Y, and y works in either case. Import and
// export name the same program and differ in the trailing -A.
INSTANTIATE_TEST_SUITE_P(
    Form, GridHandover,
    ::testing::Values(GridKeyCase{"CompsImport", "<A-c><dump><Enter>", "Import Market Grid Data from Comps? Y",
                                  "C:\\APPRAISE\\GRIDXF.EXE SMITH.C73", "Loading Comps Import Program..."},
                      GridKeyCase{"CompsExport", "<A-e><dump>y", "Export Market Grid Data to Comps? Y",
                                  "C:\\APPRAISE\\GRIDXF.EXE SMITH.C73 -A", "Loading Comps Export Program..."},
                      GridKeyCase{"DataService", "<A-m><dump>Y", "Import Market Grid Data from Data Service? Y",
                                  "C:\\APPRAISE\\DSVC.EXE SMITH.C73 J", "Loading Data Service Program..."}),
    [](const auto& info) { return std::string(info.param.name); });

// After N the question must be gone and the cursor still on the first field of the column, J-1-20.
TEST(FormGrid, NToTheTransferStaysOnTheField) {
  Form f;
  auto r = f.run("<F10>J<A-c>N<dump>");
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(code_shown(r.screens[0]), "J-1-20");
  EXPECT_FALSE(r.screens[0].contains("Import Market Grid Data"));
}

// The keys are pressed on A-1, where a new report opens. The print program in the next slot shows
// that none of the three ended the run before Alt-P did.
TEST(FormGrid, TheGridKeysDoNothingOffTheGrid) {
  Form f;
  auto r = f.run("<A-c><A-e><A-m><dump><F1><A-p>");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.next(), "C:\\APPRAISE\\PRFORM.EXE SMITH.C73");
  EXPECT_FALSE(r.screens[0].contains("Import Market Grid Data"));
}

// With +1513 the comparables program runs as a child and the report is read again.
TEST(FormGrid, TheComparablesProgramAsAChildAndTheReportReloaded) {
  Form f;
  f.session(sess::kCompsAsChild, {1});
  auto values = patterns(1372);
  // A value that exists only in the replacement report, so seeing it on the page proves the file
  // was read again after the child ended.
  values[static_cast<std::size_t>(ordinal("J-1-20"))] = "FROM COMPS";
  write_file(f.box().c() / "APPRAISE" / "NEW.C73", report_bytes(5, values));
  const fs::path program = f.box().c() / "APPRAISE" / "GRIDXF.EXE";
  // A shell script plays the comparables program. It records its arguments and replaces the
  // report, and its relative paths work only if the child is started in the APPRAISE directory.
  std::ofstream(program) << "#!/bin/sh\necho \"$@\" > ARGS.TXT\ncp NEW.C73 DATA/SMITH.C73\n";
  fs::permissions(program, fs::perms::owner_all);
  auto r = f.run("<F10>J<A-e>Y<dump>");
  ASSERT_FALSE(r.screens.empty());
  // The child gets the same arguments as in the hand-over command, the report name and -A; the
  // newline comes from echo.
  EXPECT_EQ(read_file(f.box().c() / "APPRAISE" / "ARGS.TXT"), (Bytes{'S', 'M', 'I', 'T', 'H', '.', 'C', '7', '3',
                                                                     ' ', '-', 'A', '\n'}));
  const FieldRecord& addr = rec("J-1-20");
  EXPECT_EQ(code_shown(r.screens[0]), "J-1-20");
  EXPECT_EQ(cells(r.screens[0], addr.value_row, addr.value_col, 10), "FROM COMPS");
}

TEST(FormGrid, AReportThatCannotBeReadAfterTheChildEndsTheProgram) {
  Form f;
  f.session(sess::kCompsAsChild, {1});
  const fs::path program = f.box().c() / "APPRAISE" / "GRIDXF.EXE";
  // The child leaves a few bytes of text in place of the report, far less than the 128-byte
  // header, so the reload has to fail.
  std::ofstream(program) << "#!/bin/sh\necho broken > DATA/SMITH.C73\n";
  fs::permissions(program, fs::perms::owner_all);
  auto r = f.run("<F10>J<A-c>Y<Enter>");
  // The run ends with its own exit code, 2, where a normal hand-over gives 0.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.last().rows[23].substr(0, 30), "Unable to reload report file: ");
}

// ---- ZAP -----------------------------------------------------------------------------

TEST(FormGrid, ZapCompClearsTheColumnOnBothPagesOfTheGrid) {
  Form f;
  write_patterns(f);
  // No F10 is needed before J here: a report that already exists opens with the menu.
  auto r = f.run("J<A-z><dump>y<F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.screens[0].rows[24].substr(0, 17), "ZAP Comp <Y/N>? N");
  auto saved = f.values();
  ASSERT_EQ(saved.size(), 1372u);
  for (const Column& c : kComp1)
    for (int i = c.first; i <= c.last; ++i) {
      const int k = grid_ordinal(c.page, i);
      // Computed fields are left out because the program fills them itself, so they need not be
      // empty after the column is cleared.
      if (record_at(k).kind() != kComputed) {
        EXPECT_EQ(saved[static_cast<std::size_t>(k)], "") << c.page << "/" << i;
      }
    }
  // Comparable 2 is the control: its patterns must come through unchanged, which would fail if the
  // clearing ran past index 49 on page 1 or 47 on page 2.
  for (const Column& c : kComp2)
    for (int i = c.first; i <= c.last; ++i) {
      const int k = grid_ordinal(c.page, i);
      if (record_at(k).kind() != kComputed) {
        EXPECT_EQ(saved[static_cast<std::size_t>(k)], pattern(k)) << c.page << "/" << i;
      }
    }
}

struct ZapCase {
  const char* answer;
  bool cleared;
};

class ZapScreen : public ::testing::TestWithParam<ZapCase> {};

// Off the grid the same key offers to clear the page instead of a column. The first dump catches
// the question, the second the page after the answer.
TEST_P(ZapScreen, ClearsThePageOnlyOnY) {
  Form f;
  write_patterns(f);
  auto r = f.run(std::string("A<A-z><dump>") + GetParam().answer + "<dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.screens[0].rows[24].substr(0, 19), "ZAP Screen <Y/N>? N");
  const int a1 = ordinal("A-1-1");
  auto saved = f.values();
  // Checks the 27 fields from A-1-1 on; a refused ZAP must leave every one of them with its
  // pattern.
  for (int i = 0; i < 27; ++i)
    EXPECT_EQ(saved[static_cast<std::size_t>(a1 + i)], GetParam().cleared ? "" : pattern(a1 + i)) << i;
  // The first field of another page shows that the clearing stays on the page it was asked for.
  EXPECT_EQ(saved[static_cast<std::size_t>(ordinal("B-1-1"))], pattern(ordinal("B-1-1")));
}

// Enter takes the default, which is N here, so a hasty Enter loses nothing.
INSTANTIATE_TEST_SUITE_P(Form, ZapScreen,
                         ::testing::Values(ZapCase{"Y", true}, ZapCase{"N", false}, ZapCase{"<Enter>", false}));

// ---- exchange and jumps -----------------------------------------------------------------

TEST(FormGrid, AltDigitExchangesTwoComparablesOnBothPages) {
  Form f;
  write_patterns(f);
  auto r = f.run("J<A-2><A-1><F1><A-p>");  // Alt-1 on comparable 1 itself does nothing
  ASSERT_EQ(r.exit_code, 0);
  auto saved = f.values();
  ASSERT_EQ(saved.size(), 1372u);
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i <= kComp1[p].last - kComp1[p].first; ++i) {
      // For p = 0 and i = 0 these are indexes 19 and 50 of page 1, the fields shown as J-1-20 and
      // K-1-51.
      const int one = grid_ordinal(kComp1[p].page, kComp1[p].first + i);
      const int two = grid_ordinal(kComp2[p].page, kComp2[p].first + i);
      if (record_at(one).kind() == kComputed) continue;  // the totals are recalculated
      // Both directions are checked, since a plain copy from one column to the other would pass
      // just one of them.
      EXPECT_EQ(saved[static_cast<std::size_t>(one)], pattern(two)) << p << "/" << i;
      EXPECT_EQ(saved[static_cast<std::size_t>(two)], pattern(one)) << p << "/" << i;
    }
}

TEST(FormGrid, AltDigitOnTheSubjectRingsTheBellAndChangesNothing) {
  Form plain, f;
  write_patterns(plain);
  write_patterns(f);
  plain.run("I<F1><A-p>");  // the same visit without the key: the page rules run alike
  auto r = f.run("I<A-2><dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.screens[0].bells, 1);
  // Compares the whole report with that of the plain visit rather than with the patterns, because
  // opening and leaving the page may change values by itself.
  EXPECT_EQ(f.values(), plain.values());
}

struct JumpCase {
  const char* keys;
  const char* code;
  bool menu;  // opened through the menu
};

class Jump : public ::testing::TestWithParam<JumpCase> {};

// Each jump starts on comparable 1. The cases that stay in the first grid open the page directly,
// and those that cross to or from the second grid, such as J to R, show the menu line.
TEST_P(Jump, CtrlFunctionKeysOpenAnotherComparable) {
  Form f;
  auto r = f.run(std::string("<F10>J") + GetParam().keys + "<dump>");
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(code_shown(r.screens[0]), GetParam().code);
  // The word MENU is looked for in row 24 from column 10, four cells wide.
  EXPECT_EQ(cells(r.screens[0], 24, 10, 4) == "MENU", GetParam().menu);
}

// The codes 20, 51 and 82 lie 31 apart, the size of a comparable's column on page 1.
INSTANTIATE_TEST_SUITE_P(Form, Jump,
                         ::testing::Values(JumpCase{"<C-F2>", "K-1-51", false}, JumpCase{"<C-F3>", "L-1-82", false},
                                           JumpCase{"<C-F4>", "R-1-20", true}, JumpCase{"<C-F6>", "T-1-82", true},
                                           JumpCase{"<C-F4><C-F1>", "J-1-20", true},
                                           // At the end-of-page question too.
                                           JumpCase{"<F10><C-F3>", "L-1-82", false}));

// ---- the column rules working with the editor and the navigator ------------------------

int stops_between(const std::string& page_code, int first, int last) {
  FieldRecord* fields = page_entry(find_field(page_code).page).fields;
  int n = 0;
  for (int i = first; i <= last; ++i) {
    const int k = fields[i].kind();
    // Fields of these four kinds are passed over by the cursor; counting them would send too many
    // Enters, and the extra ones would answer the question.
    if (k != kMember && k != kComputed && k != kDisplay && k != kHidden) ++n;
  }
  return n;
}

std::string keys(int n, const std::string& key) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

struct ColumnCase {
  const char* name;
  // A string, not a pointer, because two cases join their keys at run time and the case has to own
  // the result.
  std::string keys;
  const char* code;  // shown afterwards
  bool asked;        // with the end-of-page question
};

class ColumnMoves : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnMoves, TheCursorStaysInItsColumnAcrossTheGridsPages) {
  Form f;
  auto r = f.run(GetParam().keys + "<dump>");
  ASSERT_FALSE(r.screens.empty());
  const auto& s = r.screens.back();
  EXPECT_EQ(code_shown(s), GetParam().code);
  // With 0 as the start position, rfind matches only at the beginning of the row.
  EXPECT_EQ(s.rows[24].rfind("Are these OK <Y/N>? Y", 0) == 0, GetParam().asked);
}

// The expected codes follow from the column bounds: J-1-50 is index 49, the last of comparable 1
// on page 1, J-2-17 is index 16, the first on page 2, and I-2-16 is index 15, the subject's last.
INSTANTIATE_TEST_SUITE_P(
    Form, ColumnMoves,
    ::testing::Values(
        ColumnCase{"NAtTheQuestionGoesToTheColumnsFirstField", "<F10>J<F10>N", "J-1-20", false},
        ColumnCase{"DigitAtTheQuestionCountsWithinTheColumn", "<F10>J<F10>5", "J-1-35", false},
        ColumnCase{"UpOnTheFirstFieldGoesToTheSubjectsPage2", "<F10>J<Up>", "I-2-16", false},
        ColumnCase{"UpOnTheSubjectsFirstFieldGoesToH1", "<F10>I<Up>", "H-1-20", true},
        ColumnCase{"EnterOnTheColumnsLastFieldAsks", "<F10>J" + keys(stops_between("J-1-1", 19, 49), "<Enter>"),
                   "J-1-50", true},
        ColumnCase{"AndYOpensTheColumnsPage2", "<F10>J" + keys(stops_between("J-1-1", 19, 49), "<Enter>") + "Y",
                   "J-2-17", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- "=" carry commands --------------------------------------------------------------------

struct CarryCase {
  const char* name;
  const char* code;   // the comparable field typed into
  const char* typed;
  // Exactly one of from and text is used: text is read when from is null.
  const char* from;   // the field whose value arrives, nullptr: the expected text
  const char* text;
};

class Carry : public ::testing::TestWithParam<CarryCase> {};

TEST_P(Carry, EnterCarriesTheValueIn) {
  const auto& c = GetParam();
  Form f;
  // An abbreviation is stored as its key letter followed by the expansion, so GGOOD turns G into
  // GOOD. The case that types a small g shows that the letter's case does not matter. The next
  // entry starts kAbbrevBytes further on.
  f.session_text(sess::kAbbrevs, "AAVERAGE");
  f.session_text(sess::kAbbrevs + sess::kAbbrevBytes, "GGOOD");
  auto values = patterns(1372);
  // The field starts empty, so what is found there afterwards can come only from the typed
  // command.
  values[static_cast<std::size_t>(ordinal(c.code))] = "";
  write_file(f.data(), report_bytes(5, values));
  // J from the menu opens J-1 at the first field of comparable 1's column.
  auto r = f.run(std::string("J") + c.typed + "<Enter><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  const std::string want = c.from ? values[static_cast<std::size_t>(ordinal(c.from))] : c.text;
  // The source may be longer than the field it is carried into, so the expected text is cut to the
  // length of the target.
  EXPECT_EQ(f.value(c.code), want.substr(0, static_cast<std::size_t>(rec(c.code).length)));
}

// J-1-20 is row 0 of comparable 1: the subject's row 0 is I-1-1.
INSTANTIATE_TEST_SUITE_P(
    Form, Carry,
    ::testing::Values(CarryCase{"EqualsTakesTheSubjects", "J-1-20", "=", "I-1-1", nullptr},
                      CarryCase{"EqualsDigitTakesAnotherComparables", "J-1-20", "=2", "K-1-51", nullptr},
                      CarryCase{"AnAbbreviationExpands", "J-1-20", "g", nullptr, "GOOD"}),
    [](const auto& info) { return std::string(info.param.name); });

// One command typed in the first row fills the comparable's column on both pages, and rows without
// a counterpart in the subject are emptied rather than left as they were.
TEST(FormGrid, DoubleEqualsCopiesTheSubjectColumn) {
  Form f;
  write_patterns(f);
  auto r = f.run("J<C-y>==<Enter><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  auto saved = f.values();
  // Rows 0 and 1 of page 1 map to subject fields 0 and 1; row 2 has none.
  EXPECT_EQ(saved[static_cast<std::size_t>(grid_ordinal(1, 19))], pattern(grid_ordinal(1, 0)));
  EXPECT_EQ(saved[static_cast<std::size_t>(grid_ordinal(1, 20))], pattern(grid_ordinal(1, 1)));
  // This field held a pattern before, so the empty value shows that the copy cleared it.
  EXPECT_EQ(saved[static_cast<std::size_t>(grid_ordinal(1, 21))], "");
  // Page 2: row 0 is subject field 0, row 1 none.
  EXPECT_EQ(saved[static_cast<std::size_t>(grid_ordinal(2, 16))], pattern(grid_ordinal(2, 0)));
  EXPECT_EQ(saved[static_cast<std::size_t>(grid_ordinal(2, 17))], "");
  // The copy goes one way: the subject's own fields must keep their patterns.
  for (const Column& c : kSubject)
    for (int i = c.first; i <= c.last; ++i) {
      const int k = grid_ordinal(c.page, i);
      EXPECT_EQ(saved[static_cast<std::size_t>(k)], pattern(k));
    }
}

}  // namespace
