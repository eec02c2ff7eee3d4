// The form program from start to hand-over: where a report opens, what the
// ending leaves the launcher, and the files it leaves on disk.
#include <gtest/gtest.h>

#include "form_e2e.h"
#include "session/session.h"

using namespace fe;

namespace {

const std::string kPrint = "C:\\APPRAISE\\PRFORM.EXE SMITH.C73";
// Names the form program with the same report, so that the launcher can return to it after the
// print or review program.
const std::string kBack = "C:\\APPRAISE\\EDFORM.EXE SMITH.C73";

// No report file exists yet, so there is no saved place to go to and no menu first: the cursor
// waits in the first field of A-1.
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
  // Both slots are emptied first, so the commands read back can come only from this run.
  f.set_slots("", "");
  auto r = f.run("<F1><A-p>");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.next(), kPrint);
  EXPECT_EQ(f.ret(), kBack);
  EXPECT_EQ(r.last().rows[23].substr(0, 24), "Loading Print Program...");
  // Even an untouched new report is written with its full set of 1372 values.
  EXPECT_EQ(f.values().size(), 1372u);
}

TEST(FormHandover, CommandTooLongForTheSlotIsRefusedNotCut) {
  Form f;
  // The old return command is a marker: a refused hand-over must leave it in place instead of
  // writing half of a pair.
  f.set_slots("", "OLD RETURN");
  // 2 + 63 + 33 + 1 + 9 characters and a long report name: over 124.
  f.session_text(sess::kPrintEntry + sess::kEntryDir, "\\" + std::string(61, 'P') + "\\");
  f.session_text(sess::kPrintEntry + sess::kEntryFile, std::string(29, 'Q') + ".EXE");
  // The report name has 31 characters, which makes 2 + 63 + 33 + 1 + 31 = 130. With the usual
  // 9-character name the sum would be 108 and would fit.
  auto r = f.run("<F1><A-p><Enter>", {"LONGNAME1234567890123456789.C73"});
  EXPECT_EQ(r.exit_code, 1);
  // The slot stays empty; a command cut to the limit would start the wrong program or open the
  // wrong report.
  EXPECT_EQ(f.next(), "");
  EXPECT_EQ(f.ret(), "OLD RETURN");
  EXPECT_NE(r.last().rows[23].find("too long"), std::string::npos) << r.last().rows[23];
  EXPECT_TRUE(fs::exists(f.data("LONGNAME1234567890123456789.C73")));  // the work is saved all the same
}

// Two runs share one Form and so the same disk: the first saves the place in the header, the
// second has to find it there.
TEST(FormStart, ReportSavedOnD2Field5ReopensThere) {
  Form f;
  // A-1's question, D, D-1's question, PgDn to D-2 (question asked), N, down to field 5.
  auto first = f.run("<F10>D<F10><PgDn>N" + downs_to("D-2-5") + "<dump><F1><A-p>");
  ASSERT_EQ(first.exit_code, 0);
  ASSERT_NE(find_screen(first, "D-2-5"), nullptr);
  auto h = f.header();
  ASSERT_EQ(h.size(), 128u);
  // The place is kept in three bytes: the section letter, then page and field counted from zero,
  // so D-2-5 is stored as D, 1, 4.
  EXPECT_EQ(h[18], 'D');
  EXPECT_EQ(h[19], 1);
  EXPECT_EQ(h[20], 4);

  // No keys before the dump, so the program has to find the field by itself, without the menu.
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

// The return slot is not touched on this way out: a command already waiting there must survive.
TEST_P(EscAndY, LeavesWithoutSavingAndNamesTheFileSelector) {
  Form f;
  f.session(sess::kSelectorChoice, {static_cast<std::uint8_t>(GetParam().choice)});
  f.set_slots("", "PENDING RETURN");
  // Typing first gives the report a change that could be lost, and the missing file afterwards
  // shows that it was not saved.
  auto r = f.run("Borrower<Esc><dump>Y");
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_NE(find_screen(r, "You Are About To Exit Without Saving"), nullptr);
  EXPECT_FALSE(fs::exists(f.data()));
  EXPECT_EQ(f.next(), GetParam().program);
  EXPECT_EQ(f.ret(), "PENDING RETURN");
  EXPECT_EQ(r.last().rows[23].substr(0, 24), "Loading File Selector...");
}

INSTANTIATE_TEST_SUITE_P(Form, EscAndY, ::testing::Values(SelectorCase{1, "opener.exe"}, SelectorCase{0, "pick.exe"}));

// Esc followed by Y would leave without saving. N has to undo that fully, so the later hand-over
// writes the file as usual.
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

// The backup takes the report's name with the last letter of the extension replaced by K:
// SMITH.C73 becomes SMITH.C7K.
class Backup : public ::testing::TestWithParam<BackupCase> {};

TEST_P(Backup, TheEndingSaveKeepsThePreviousFileUnderTheKName) {
  Form f;
  f.session(sess::kKeepBackup, {static_cast<std::uint8_t>(GetParam().keep)});
  // Kept in memory so that the backup can be compared byte for byte with the file as it was before
  // the run.
  const Bytes before = report_bytes(5, patterns(1372));
  write_file(f.data(), before);
  // An existing report without a saved place opens with the menu; A opens A-1.
  auto r = f.run("A" + enters_to("A-1-4") + "NEW<Enter><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  // Only the typed characters are compared; what follows them in the field is not this test's
  // concern.
  EXPECT_EQ(f.value("A-1-4").substr(0, 3), "NEW");
  if (GetParam().backup) {
    EXPECT_EQ(read_file(f.data("SMITH.C7K")), before);
  } else {
    EXPECT_FALSE(fs::exists(f.data("SMITH.C7K")));
  }
}

INSTANTIATE_TEST_SUITE_P(Form, Backup, ::testing::Values(BackupCase{1, true}, BackupCase{0, false}));

// Backups are switched on, and the report is saved by F2 and while paging, but never by an ending.
// If these saves made backups too, the file from before the session would soon be replaced by a
// half-edited one.
TEST(FormHandover, F2AndAutosaveDoNotKeepABackup) {
  Form f;
  f.session(sess::kKeepBackup, {1});
  f.session(sess::kAutosave, {1});
  write_file(f.data(), report_bytes(5, patterns(1372)));
  auto r = f.run("A<F2><PgDn><PgDn>");
  // The keys stop without a command that ends the program, so no ending save takes place; 99 is
  // the exit code expected for that.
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

// The failure must be told on the screen whichever way the save was started, and no report file
// may appear.
class SaveFails : public ::testing::TestWithParam<SaveFailCase> {};

TEST_P(SaveFails, TheUserIsToldTheReportIsNotSaved) {
  const auto& c = GetParam();
  Form f;
  f.session(sess::kAutosave, {static_cast<std::uint8_t>(c.autosave)});
  // A directory under that name keeps the file from being created, so the save fails at its first
  // step and goes on failing when it is tried again.
  fs::create_directory(f.data("SMITH.C7$"));  // where the new file is written first
  auto r = f.run(c.keys);
  const auto* s = find_screen(r, c.text);
  ASSERT_NE(s, nullptr) << c.text;
  EXPECT_NE(s->rows[static_cast<std::size_t>(c.row)].find(c.text), std::string::npos);
  EXPECT_FALSE(fs::exists(f.data()));
}

// F2 only reports the failure, in row 24, while autosave and the ending save ask in row 23 whether
// to abort or retry. Answering A to the autosave question leads to the same message as F2.
INSTANTIATE_TEST_SUITE_P(
    Form, SaveFails,
    ::testing::Values(
        SaveFailCase{"F2OnAPage", 0, "<F2><dump>", 24, "Error writing SMITH.C73: not saved"},
        SaveFailCase{"F2InTheMenu", 0, "<F1><F2><dump>", 24, "Error writing SMITH.C73: not saved"},
        SaveFailCase{"AutosaveAsks", 1, "<PgDn><dump>", 23, "SMITH.C73:  A=Abort/R=Retry"},
        SaveFailCase{"AutosaveAbandoned", 1, "<PgDn>A<dump>", 24, "Error writing SMITH.C73: not saved"},
        SaveFailCase{"EndingAsks", 0, "<F1><A-p><dump>", 23, "SMITH.C73:  A=Abort/R=Retry"}),
    [](const auto& info) { return std::string(info.param.name); });

// R tries again and fails again because the directory is still there, then A gives up. The user
// has decided by then, so the program ends normally and still names the print program.
TEST(FormHandover, AbandoningTheEndingSaveStillHandsOver) {
  Form f;
  fs::create_directory(f.data("SMITH.C7$"));
  auto r = f.run("<F1><A-p>RA");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.next(), kPrint);
  EXPECT_FALSE(fs::exists(f.data()));
}

// ---- F3, Esc in the menu, review ----------------------------------------------------

struct LeaveCase {
  const char* name;
  const char* keys;
  bool saved;
};

class Leave : public ::testing::TestWithParam<LeaveCase> {};

// The file selector is named on each of these ways out; what differs is whether the report is on
// disk afterwards.
TEST_P(Leave, EndsWithTheFileSelectorSavingOnlyWhenAsked) {
  Form f;
  auto r = f.run(GetParam().keys);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.next(), "opener.exe");
  EXPECT_EQ(fs::exists(f.data()), GetParam().saved);
  EXPECT_EQ(r.last().rows[23].substr(0, 24), "Loading File Selector...");
}

// On a page F3 wants a confirmation, in the menu it acts at once. Pressed at the question after
// Esc it saves and leaves, where Y leaves without saving.
INSTANTIATE_TEST_SUITE_P(Form, Leave,
                         ::testing::Values(LeaveCase{"F3AndYOnAPage", "<F3>Y", true},
                                           LeaveCase{"F3AndEnterOnAPage", "<F3><Enter>", true},
                                           LeaveCase{"EscAndF3OnAPage", "<Esc><F3>", true},
                                           LeaveCase{"EscAndYInTheMenu", "<F1><Esc>Y", false},
                                           LeaveCase{"EscAndF3InTheMenu", "<F1><Esc><F3>", true},
                                           LeaveCase{"EscNThenF3InTheMenu", "<F1><Esc>N<F3>", true},
                                           LeaveCase{"F3InTheMenu", "<F1><F3>", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormHandover, F3OnAPageAsksAreYouSure) {
  Form f;
  auto r = f.run("<F3><dump>N<dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[0].rows[24].substr(0, 21), "Are you sure <Y/N>? Y");
  // The cursor starts on that field as well, so the code shows just that the page is being edited
  // again.
  EXPECT_EQ(code_shown(r.screens[1]), "A-1-1");  // N: back to the first field
}

struct ReviewCase {
  const char* name;
  const char* printer;  // PRINTER, empty: unset
  bool result_file;     // SMITH.$R$ exists before
  const char* keys;
  const char* next;
};

class Review : public ::testing::TestWithParam<ReviewCase> {};

// A review needs its result file afterwards, so the file must be there after the run if it was
// there before, and must not appear otherwise.
TEST_P(Review, NamesTheReviewProgramAndKeepsTheResultFile) {
  const auto& c = GetParam();
  Form f;
  f.set_slots("", "");
  // The content does not matter to the test; only the presence of the file is looked at.
  if (c.result_file) write_file(f.data("SMITH.$R$"), {'r'});
  auto r = f.run_env(c.keys, {kReport}, {{"PRINTER", c.printer}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.next(), c.next);
  EXPECT_EQ(f.ret(), kBack);
  EXPECT_EQ(r.last().rows[24].substr(0, 34), "On-Screen Revalyx...Please Wait...");
  EXPECT_EQ(r.last().cursor_col, 40);
  EXPECT_EQ(fs::exists(f.data("SMITH.$R$")), c.result_file);
}

// An empty printer type, one with a blank and one with a path all end the command after QX73_, so
// such text never becomes part of a program name. With a result file present, Enter chooses
// viewing, and A still starts a new analysis.
INSTANTIATE_TEST_SUITE_P(
    Form, Review,
    ::testing::Values(
        ReviewCase{"Analysis", "HP", false, "<F1><A-r>A",
                   "QX73_HP.COM C:\\APPRAISE\\DATA\\SMITH.C73 QXCNR.TXT FALSE VIEW"},
        // Without a printer type the command ends before the word.
        ReviewCase{"NoPrinterType", "", false, "<F1><A-r>a", "QX73_"},
        ReviewCase{"PrinterTypeNotAName", "HP X", false, "<F1><A-r>A", "QX73_"},
        ReviewCase{"PrinterTypeWithAPath", "..\\X", true, "<F1><A-r>A", "QX73_"},
        // Colours 7, 2 and 5 of the test block.
        ReviewCase{"Viewing", "HP", true, "<F1><A-r><Enter>",
                   "PAGEVU.EXE C:\\APPRAISE\\DATA\\SMITH.$R$ /S:3 /B /A1:31 /A2:63 /A3:47"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a result file there is nothing to view, so Enter has no default to take: the program
// asks for a selection and closes the panel.
TEST(FormHandover, ReviewWithoutAChoiceStaysInTheMenu) {
  Form f;
  auto r = f.run("<F1><A-r><dump><Enter><dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_TRUE(r.screens[0].contains("Press A to begin Analysis"));
  EXPECT_FALSE(r.screens[0].contains("Analysis Complete"));
  EXPECT_TRUE(r.screens[1].contains("Please Make a Selection < >"));
  EXPECT_FALSE(r.screens[1].contains("Press A to begin Analysis"));
}

// The three fields are the first rows of comparables 1 to 3 on page 1. The first two are emptied,
// so the third alone has to turn the argument from FALSE, as in the Analysis case with a new
// report, to TRUE.
TEST(FormHandover, AComparableAddressMakesPp3True) {
  Form f;
  auto values = patterns(1372);
  values[static_cast<std::size_t>(ordinal("I-1-20"))] = "";
  values[static_cast<std::size_t>(ordinal("I-1-51"))] = "  ";  // blank counts as empty
  values[static_cast<std::size_t>(ordinal("I-1-82"))] = "12 Oak St";
  write_file(f.data(), report_bytes(5, values));
  // The report exists and opens with the menu, so Alt-R comes without F1 before it.
  f.run_env("<A-r>A", {kReport}, {{"PRINTER", "LJ"}});
  EXPECT_EQ(f.next(), "QX73_LJ.COM C:\\APPRAISE\\DATA\\SMITH.C73 QXCNR.TXT TRUE VIEW");
}

// The counterpart of the review cases: a hand-over to the print program removes a result file left
// from earlier.
TEST(FormHandover, OtherHandOversDeleteTheReviewResultFile) {
  Form f;
  write_file(f.data("SMITH.$R$"), {'r'});
  auto r = f.run("<F1><A-p>");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(fs::exists(f.data("SMITH.$R$")));
}

// ---- the second argument ----------------------------------------------------------------

struct CreateCase {
  const char* word;
  std::uint8_t status;  // header byte 31 after the save
};

class Create : public ::testing::TestWithParam<CreateCase> {};

TEST_P(Create, StartsAtAAndMarksTheStatusOnlyForCreateInCapitals) {
  Form f;
  // The file carries a saved place, D-2-5, which would normally be reopened; starting at A-1-1
  // therefore shows that the second argument overrides it.
  Bytes file = report_bytes(5, patterns(1372), -1, 'D', 1, 4);
  // A status other than N, so that both outcomes can be told apart: replaced by N or left as Q.
  file[31] = 'Q';
  write_file(f.data(), file);
  auto r = f.run("<dump><F1><A-p>", {kReport, GetParam().word});
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(code_shown(r.screens.front()), "A-1-1");  // not the saved place, not the menu
  EXPECT_EQ(f.header()[31], GetParam().status);
}

// The comparison is exact: create and Create still start at A-1-1 but leave the status byte alone.
INSTANTIATE_TEST_SUITE_P(Form, Create, ::testing::Values(CreateCase{"CREATE", 'N'}, CreateCase{"create", 'Q'},
                                                         CreateCase{"Create", 'Q'}));
