// The form program from start to hand-over: where a report opens, what the
// ending leaves the launcher, and the files it leaves on disk.
#include <gtest/gtest.h>

#include "form_e2e.h"
#include "session/session.h"

using namespace fe;

namespace {

const std::string kPrint = "C:\\APPRAISE\\PRFORM.EXE SMITH.C73";
const std::string kBack = "C:\\APPRAISE\\EDFORM.EXE SMITH.C73";

TEST(FormStart, NewReportOpensAtA1) {
  Form f;
  auto r = f.run("<dump>");
  ASSERT_FALSE(r.screens.empty());
  const auto& s = r.screens.front();
  EXPECT_EQ(code_shown(s), "A-1-1");
  EXPECT_EQ(trimmed(s.rows[1]), "**** LENDER INFORMATION ****");
  EXPECT_EQ(s.cursor_row, rec("A-1-1").value_row);
  EXPECT_EQ(s.cursor_col, rec("A-1-1").value_col);
  EXPECT_FALSE(fs::exists(f.data()));  // nothing saved before a save is asked for
}

TEST(FormHandover, AltPInTheMenuNamesThePrintProgramAndComesBack) {
  Form f;
  f.set_slots("", "");
  auto r = f.run("<F1><A-p>");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.next(), kPrint);
  EXPECT_EQ(f.ret(), kBack);
  EXPECT_EQ(r.last().rows[23].substr(0, 24), "Loading Print Program...");
  EXPECT_EQ(f.values().size(), 1372u);
}

TEST(FormHandover, CommandTooLongForTheSlotIsRefusedNotCut) {
  Form f;
  f.set_slots("", "OLD RETURN");
  // 2 + 63 + 33 + 1 + 9 characters and a long report name: over 124.
  f.session_text(sess::kPrintEntry + sess::kEntryDir, "\\" + std::string(61, 'P') + "\\");
  f.session_text(sess::kPrintEntry + sess::kEntryFile, std::string(29, 'Q') + ".EXE");
  auto r = f.run("<F1><A-p><Enter>", {"LONGNAME1234567890123456789.C73"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(f.next(), "");
  EXPECT_EQ(f.ret(), "OLD RETURN");
  EXPECT_NE(r.last().rows[23].find("too long"), std::string::npos) << r.last().rows[23];
  EXPECT_TRUE(fs::exists(f.data("LONGNAME1234567890123456789.C73")));  // the work is saved all the same
}

TEST(FormStart, ReportSavedOnD2Field5ReopensThere) {
  Form f;
  // A-1's question, D, D-1's question, PgDn to D-2 (question asked), N, down to field 5.
  auto first = f.run("<F10>D<F10><PgDn>N" + downs_to("D-2-5") + "<dump><F1><A-p>");
  ASSERT_EQ(first.exit_code, 0);
  ASSERT_NE(find_screen(first, "D-2-5"), nullptr);
  auto h = f.header();
  ASSERT_EQ(h.size(), 128u);
  EXPECT_EQ(h[18], 'D');
  EXPECT_EQ(h[19], 1);
  EXPECT_EQ(h[20], 4);

  auto again = f.run("<dump>");
  ASSERT_FALSE(again.screens.empty());
  const auto& s = again.screens.front();
  EXPECT_EQ(code_shown(s), "D-2-5");
  EXPECT_EQ(s.cursor_row, rec("D-2-5").value_row);
  EXPECT_EQ(s.cursor_col, rec("D-2-5").value_col);
}

struct SelectorCase {
  int choice;  // session +818
  const char* program;
};

class EscAndY : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(EscAndY, LeavesWithoutSavingAndNamesTheFileSelector) {
  Form f;
  f.session(sess::kSelectorChoice, {static_cast<std::uint8_t>(GetParam().choice)});
  f.set_slots("", "PENDING RETURN");
  auto r = f.run("Borrower<Esc><dump>Y");
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_NE(find_screen(r, "You Are About To Exit Without Saving"), nullptr);
  EXPECT_FALSE(fs::exists(f.data()));
  EXPECT_EQ(f.next(), GetParam().program);
  EXPECT_EQ(f.ret(), "PENDING RETURN");
  EXPECT_EQ(r.last().rows[23].substr(0, 24), "Loading File Selector...");
}

INSTANTIATE_TEST_SUITE_P(Form, EscAndY, ::testing::Values(SelectorCase{1, "opener.exe"}, SelectorCase{0, "pick.exe"}));

TEST(FormHandover, EscThenNReturnsToTheFieldWithSavingOn) {
  Form f;
  auto r = f.run(downs_to("A-1-4") + "<Esc>N<dump><F1><A-p>");
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(code_shown(r.screens[0]), "A-1-4");
  EXPECT_EQ(f.next(), kPrint);
  EXPECT_TRUE(fs::exists(f.data()));
}

struct BackupCase {
  int keep;  // session +1423
  bool backup;
};

class Backup : public ::testing::TestWithParam<BackupCase> {};

TEST_P(Backup, TheEndingSaveKeepsThePreviousFileUnderTheKName) {
  Form f;
  f.session(sess::kKeepBackup, {static_cast<std::uint8_t>(GetParam().keep)});
  const Bytes before = report_bytes(5, patterns(1372));
  write_file(f.data(), before);
  // An existing report without a saved place opens with the menu; A opens A-1.
  auto r = f.run("A" + enters_to("A-1-4") + "NEW<Enter><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.value("A-1-4").substr(0, 3), "NEW");
  if (GetParam().backup) {
    EXPECT_EQ(read_file(f.data("SMITH.C7K")), before);
  } else {
    EXPECT_FALSE(fs::exists(f.data("SMITH.C7K")));
  }
}

INSTANTIATE_TEST_SUITE_P(Form, Backup, ::testing::Values(BackupCase{1, true}, BackupCase{0, false}));

TEST(FormHandover, F2AndAutosaveDoNotKeepABackup) {
  Form f;
  f.session(sess::kKeepBackup, {1});
  f.session(sess::kAutosave, {1});
  write_file(f.data(), report_bytes(5, patterns(1372)));
  auto r = f.run("A<F2><PgDn><PgDn>");
  EXPECT_EQ(r.exit_code, 99);
  EXPECT_FALSE(fs::exists(f.data("SMITH.C7K")));
}

}  // namespace

// ---- saves that fail ----------------------------------------------------------------

struct SaveFailCase {
  const char* name;
  int autosave;      // session +1496
  const char* keys;  // <dump> where the failure is to be seen
  int row;           // where it is said
  const char* text;
};

class SaveFails : public ::testing::TestWithParam<SaveFailCase> {};

TEST_P(SaveFails, TheUserIsToldTheReportIsNotSaved) {
  const auto& c = GetParam();
  Form f;
  f.session(sess::kAutosave, {static_cast<std::uint8_t>(c.autosave)});
  fs::create_directory(f.data("SMITH.C7$"));  // where the new file is written first
  auto r = f.run(c.keys);
  const auto* s = find_screen(r, c.text);
  ASSERT_NE(s, nullptr) << c.text;
  EXPECT_NE(s->rows[static_cast<std::size_t>(c.row)].find(c.text), std::string::npos);
  EXPECT_FALSE(fs::exists(f.data()));
}

INSTANTIATE_TEST_SUITE_P(
    Form, SaveFails,
    ::testing::Values(
        SaveFailCase{"F2OnAPage", 0, "<F2><dump>", 24, "Error writing SMITH.C73: not saved"},
        SaveFailCase{"F2InTheMenu", 0, "<F1><F2><dump>", 24, "Error writing SMITH.C73: not saved"},
        SaveFailCase{"AutosaveAsks", 1, "<PgDn><dump>", 23, "SMITH.C73:  A=Abort/R=Retry"},
        SaveFailCase{"AutosaveAbandoned", 1, "<PgDn>A<dump>", 24, "Error writing SMITH.C73: not saved"},
        SaveFailCase{"EndingAsks", 0, "<F1><A-p><dump>", 23, "SMITH.C73:  A=Abort/R=Retry"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormHandover, AbandoningTheEndingSaveStillHandsOver) {
  Form f;
  fs::create_directory(f.data("SMITH.C7$"));
  auto r = f.run("<F1><A-p>RA");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.next(), kPrint);
  EXPECT_FALSE(fs::exists(f.data()));
}
