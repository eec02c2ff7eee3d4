// &-token substitution, photo tokens and the state line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "form/fields.h"
#include "platform/dos.h"
#include "print/pconfig.h"
#include "print/printdata.h"
#include "print/replace.h"
#include "print/state.h"
#include "tests/print/print_env.h"
#include "toolkit/keys.h"

using namespace prt;
using ptest::fatal_of;

namespace {

// Tests two things that share the print state in st(): replacing & tokens in command text, and
// packing that state into one line of ~-separated parts and reading it back. The fixture resets
// the state and empties the form fields, a test sets what it needs, and sub() folds the result
// code and text of replace() into one string to compare. Replacement takes two passes: names the
// first pass does not know are left for the second, which handles the photo tokens and fails on
// the rest. Field texts go straight into the shared records, so values must be allocated before a
// field is set.
void set_field(const std::string& code, const std::string& text) {
  FieldRef r = find_field(code);
  ASSERT_TRUE(r) << code;
  ASSERT_LE(static_cast<int>(text.size()), r.record->length) << code;
  std::strcpy(r.record->value, text.c_str());
}

// Empties the texts in place and keeps their storage. Records without a value pointer are passed
// over.
void clear_fields() {
  for (int i = 0; i < kRecordCount; ++i)
    if (record_at(i).value) record_at(i).value[0] = 0;
}

class Replace : public ::testing::Test {
 protected:
  // Field values are allocated once and then outlive the test, so texts set by an earlier test
  // must be cleared here. TEMP is removed because a value from the host would change what &TEMP&
  // gives.
  void SetUp() override {
    ptest::reset();
    if (!values_allocated()) allocate_values();
    clear_fields();
    st().report_name = "SMITH.C73";
    config().paper.device = "LPT1";
    unsetenv("TEMP");
  }
  // The destination of a substitution, or "<nothing>", "<failed>", "<second failed>".
  std::string sub(std::string_view text, int size = kReplaceSize, Quoting q = Quoting::kNone) {
    std::string out;
    switch (replace(text, out, size, q)) {
      case Replaced::kNothing: return "<nothing>";
      case Replaced::kDone: return out;
      case Replaced::kFailed: return "<failed>";
      // A failure in the second pass must also leave the destination empty. Leftover text shows up
      // as "<not emptied>", which no test expects.
      case Replaced::kSecondFailed: return out.empty() ? "<second failed>" : "<not emptied>";
      case Replaced::kRefused: return "<refused>";
    }
    return "?";
  }
};

struct TokenCase {
  const char* text;
  const char* expect;
};
class Tokens : public Replace, public ::testing::WithParamInterface<TokenCase> {};
// One setup serves the whole table. IDs that stay zero give no text, so the five-ID row reads 12,
// 7, nothing, nothing, 65535 and comes out as "12-7---65535". The order letter 'i' is raised to
// "I", and the print line is written in decimal.
TEST_P(Tokens, FirstPass) {
  st().ids[kClient] = 12;
  st().ids[kAppr] = 7;
  st().ids[kRvwr2] = 65535;
  st().order_f = 'i';
  st().prtline = 66;
  config().paper.commands[kAlignStart] = "Cstart";
  config().paper.commands[kAlignMark] = "CX+";
  EXPECT_EQ(sub(GetParam().text), GetParam().expect);
}
// A closing & directly followed by an opening one is not read as a pair, so "&PIC&&APIC&" is two
// tokens. Outside a token each pass turns "&&" into "&", which is why "a&&&&b" becomes "a&&b" and
// then "a&b". An unclosed name fails in the first pass, while a closed but unknown one passes
// through and fails in the second.
INSTANTIATE_TEST_SUITE_P(
    Table, Tokens,
    ::testing::Values(
        TokenCase{"K C:\\X.TXT", "<nothing>"},
        TokenCase{"B &FILE&.TXT", "B SMITH.TXT"},
        TokenCase{"&OUTDEV&", "LPT1"},
        TokenCase{"&CLIENT&-&APPR&-&RAPPR&-&RVWR1&-&RVWR2&", "12-7---65535"},
        TokenCase{"&MASPATH&", "C:\\"},
        TokenCase{"&DATPATH&&FILE&.C73", "C:\\DATA\\SMITH.C73"},
        TokenCase{"&DEFPATH&|&DOCPATH&|&TEXTPATH&", "C:\\DEFAULTS\\|C:\\DOCS\\|C:\\TEXT\\"},
        TokenCase{"&PIMPATH&&ADDPATH&", "C:\\PICTURES\\C:\\DATA\\"},
        TokenCase{"&PAKPATH&&COMPATH&&COPYPATH&&ARCPATH&",
                  "C:\\PAK\\C:\\COMPS\\C:\\COPY\\C:\\ARCHIVE\\"},
        TokenCase{"&ORDER&", "I"},
        TokenCase{"&LTYPE&/&INA&", "start/X"},
        TokenCase{"&PRTLINE&", "66"},
        TokenCase{"&PIC&&APIC&&PP3&", "N1FALSE"},
        TokenCase{"a&&&&b", "a&b"},               // four '&' give one
        TokenCase{"&&FILE&", "<second failed>"},  // "&FILE&" is left for the second pass
        TokenCase{"E &XYZ", "<failed>"},          // never closed
        TokenCase{"E &XYZ& x", "<second failed>"},
        TokenCase{"&file&", "<second failed>"},   // names are upper case
        TokenCase{"&FILE", "<failed>"}));

TEST_F(Replace, WarningsNameBlockAndCommand) {
  st().cur_block = 3;
  st().cur_com = 4;
  EXPECT_EQ(sub("K &XYZ"), "<failed>");
  EXPECT_EQ(ptest::last(MsgKind::kWarning), "WARNING: replace() block 3, com 4 <K &XYZ>.");
  // The warning quotes just the first 35 characters of the command: the 8 of "S &XYZ& " and 27 of
  // the 60 y's. The name hard_replace() in it marks the second pass.
  EXPECT_EQ(sub("S &XYZ& " + std::string(60, 'y')), "<second failed>");
  EXPECT_EQ(ptest::last(MsgKind::kWarning),
            "WARNING: hard_replace() block 3, com 4 <S &XYZ& " + std::string(27, 'y') + ">.");
  // A first-pass failure means the command is skipped, but a second-pass failure does not,
  // although its text is empty.
  EXPECT_TRUE(skip_command(Replaced::kFailed));
  EXPECT_FALSE(skip_command(Replaced::kSecondFailed));
  EXPECT_FALSE(skip_command(Replaced::kDone));
}

TEST_F(Replace, ValuesForProgramsStayInsideTheirWord) {
  st().report_name = "A B;rm x.C73";
  // An argument vector: the value is one word, whatever blanks it holds.
  EXPECT_EQ(sub("W &PAKPATH&TOOL.EXE &FILE&.TXT /Q", kReplaceSize, Quoting::kArgument),
            "W \"C:\\PAK\\\"TOOL.EXE \"A B;rm x\".TXT /Q");
  // The command shell: single quotes, a quote inside closed and escaped.
  st().report_name = "it's.C73";
  // The four & in the literal text shrink to one over the two passes, so the shell receives ">&1".
  // A command that needs a real & must therefore carry four of them.
  EXPECT_EQ(sub("S echo &FILE& >&&&&1", kReplaceSize, Quoting::kShell), "S echo 'it'\\''s' >&1");
  // An empty value adds no empty word.
  EXPECT_EQ(sub("Z X.EXE &CLIENT& Y", kReplaceSize, Quoting::kArgument), "Z X.EXE  Y");
  // A double quote cannot be kept inside one argument: the command is refused.
  st().report_name = "A\"B.C73";
  EXPECT_EQ(sub("O X.EXE &FILE&", kReplaceSize, Quoting::kArgument), "<refused>");
  EXPECT_TRUE(skip_command(Replaced::kRefused));
  // No block or command was set in this test, so both positions are still -1 in the warning.
  EXPECT_EQ(ptest::last(MsgKind::kWarning), "WARNING: replace() unquotable value block -1, com -1 <O X.EXE &FILE&>.");
}

// A client ID of 0 drops out without leaving a digit: 1073 followed by nothing gives 1073.PAK, and
// with client 12 the digits run together as 107312.PAK.
TEST_F(Replace, ClientZeroGivesNothing) {
  EXPECT_EQ(sub("1073&CLIENT&.PAK"), "1073.PAK");
  st().ids[kClient] = 12;
  EXPECT_EQ(sub("1073&CLIENT&.PAK"), "107312.PAK");
}

// The report name is compared without regard to case and need only begin with DEFAULTS: DEFAULTS2
// is still sent to the defaults location, while DEFAULT, one letter short, stays in the data
// location.
TEST_F(Replace, DefaultsReportUsesTheDefaultsLocation) {
  st().report_name = "defaults.C73";
  EXPECT_EQ(sub("&DATPATH&&FILE&.C73"), "C:\\DEFAULTS\\defaults.C73");
  EXPECT_EQ(sub("&DATPATH&x"), "C:\\DATA\\x");  // only right before &FILE&
  st().report_name = "DEFAULTS2.C73";
  EXPECT_EQ(sub("&DATPATH&&FILE&"), "C:\\DEFAULTS\\DEFAULTS2");
  st().report_name = "DEFAULT.C73";
  EXPECT_EQ(sub("&DATPATH&&FILE&"), "C:\\DATA\\DEFAULT");
}

// Unlike &DATPATH&, these two tokens switch location only when the matching file is really there:
// .C7P for pictures and .C7A for addenda, each checked on its own. Both files are removed first so
// that leftovers cannot decide the result. As before, the token must stand right before &FILE&.
TEST_F(Replace, PictureAndAddendumLocationsOfTheDefaultsReport) {
  st().report_name = "DEFAULTS.C73";
  ptest::remove_file("DEFAULTS/DEFAULTS.C7P");
  ptest::remove_file("DEFAULTS/DEFAULTS.C7A");
  EXPECT_EQ(sub("&PIMPATH&&FILE&"), "C:\\PICTURES\\DEFAULTS");
  ptest::write_file("DEFAULTS/DEFAULTS.C7P", "sketch");
  EXPECT_EQ(sub("&PIMPATH&&FILE&"), "C:\\DEFAULTS\\DEFAULTS");
  EXPECT_EQ(sub("&ADDPATH&&FILE&"), "C:\\DATA\\DEFAULTS");
  ptest::write_file("DEFAULTS/DEFAULTS.C7A", "addenda");
  EXPECT_EQ(sub("&ADDPATH&&FILE&"), "C:\\DEFAULTS\\DEFAULTS");
  EXPECT_EQ(sub("&PIMPATH&"), "C:\\PICTURES\\");
  st().report_name = "SMITH.C73";
  EXPECT_EQ(sub("&PIMPATH&&FILE&"), "C:\\PICTURES\\SMITH");
}

TEST_F(Replace, TempVariable) {
  setenv("TEMP", "D:\\TMP", 1);
  EXPECT_EQ(sub("K &TEMP&\\x"), "K D:\\TMP\\x");
  setenv("TEMP", "", 1);  // empty counts as unset
  // the host's temporary directory under drive C: (the test maps C: to a folder of it)
  setenv("TMPDIR", ptest::host("OUT").c_str(), 1);
  EXPECT_EQ(sub("K &TEMP&\\x"), "K C:\\OUT\\x");
  unsetenv("TEMP");
  EXPECT_EQ(temp_path().path, "C:\\OUT");
  // no drive holds it: the command is not run at all
  setenv("TMPDIR", "/proc", 1);
  EXPECT_FALSE(temp_path().ok);
  EXPECT_EQ(sub("K &TEMP&\\x"), "<failed>");
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  unsetenv("TMPDIR");
}

TEST_F(Replace, SizeLimits) {
  // An output size of 128 stops with a fatal error, while the 122 used below is accepted.
  EXPECT_EQ(fatal_of([&] { sub("&FILE&", 128); }), "ERROR: replace() hstr[] to small.");
  std::string text = "&FILE&" + std::string(115, 'x');  // 5 + 115 = 120 = 122 - 2
  EXPECT_EQ(sub(text, 122), "SMITH" + std::string(115, 'x'));
  // One more x makes 121 characters, past the limit of 120 for this size.
  EXPECT_EQ(sub(text + "x", 122), "<failed>");
  EXPECT_EQ(sub(std::string(200, 'x') + "&&"), "<failed>");
  // At the default size the first pass can hold 125 characters. Here 125 x's and one & make 126
  // and fail; 123 x's with four & make 125 and fit, then shrink to 124 in the second pass. With
  // 124 x's, four & make 126 and fail, but two make 125 and get as far as the second pass.
  EXPECT_EQ(sub(std::string(125, 'x') + "&&"), "<failed>");
  EXPECT_EQ(sub(std::string(123, 'x') + "&&&&"), std::string(123, 'x') + "&");
  EXPECT_EQ(sub(std::string(124, 'x') + "&&&&"), "<failed>");
  EXPECT_EQ(sub(std::string(124, 'x') + "&&"), "<second failed>");  // one '&' alone is no token
  // Text in this field turns the token from FALSE, as in the table above, to TRUE.
  set_field("R-1-20", "3 Elm St");
  EXPECT_EQ(sub("&PP3&"), "TRUE");
}

// ---- photo tokens ---------------------------------------------------------------------------

TEST_F(Replace, PhotoLayoutAndBackground) {
  // With no field set the foreground is empty, but the background still has a value, 102.
  EXPECT_EQ(sub("&PHOTOFG1&|&PHOTOBG1&"), "|102");
  set_field("V-1-6", "X");
  EXPECT_EQ(sub("&PHOTOFG1&|&PHOTOBG1&"), "|101");  // no layout field set
  // Layout field 3 gives 102 together with field 6 and 105 together with field 7. Field 6 also
  // turns the background to 101.
  set_field("V-1-3", "X");
  EXPECT_EQ(sub("&PHOTOFG1&|&PHOTOBG1&"), "102|101");
  set_field("V-1-6", "");
  set_field("V-1-7", "X");
  EXPECT_EQ(sub("&PHOTOFG1&|&PHOTOBG1&"), "105|102");
  // Field 5 overrides the others: fields 3 and 7 are still set, yet both numbers become 100.
  set_field("V-1-5", "X");
  EXPECT_EQ(sub("&PHOTOFG1&|&PHOTOBG1&"), "100|100");
  set_field("V-2-2", "X");
  set_field("V-2-6", "X");
  set_field("V-2-7", "X");
  // With fields 6 and 7 both set, field 6 decides.
  EXPECT_EQ(sub("&PHOTOFG2&"), "101");
  set_field("V-3-4", "X");
  set_field("V-3-7", "X");
  EXPECT_EQ(sub("&PHOTOFG3&&PHOTOBG3&"), "106102");
}

TEST_F(Replace, PhotoTokenWritesThePhotoDataFile) {
  // A file left by an earlier run would spoil the check that an untitled photo writes none.
  ptest::remove_file("DATA/SMITH.C7!");
  set_field("V-2-2", "X");
  set_field("V-2-6", "X");
  EXPECT_EQ(sub("W PHOTO.EXE &PHOTO2&"), "W PHOTO.EXE FALSE");  // no title, no caption
  EXPECT_FALSE(ptest::exists("DATA/SMITH.C7!"));
  set_field("V-2-20", "Front view");
  EXPECT_EQ(sub("W PHOTO.EXE &PHOTO2&"), "W PHOTO.EXE TRUE");
  std::string file = ptest::read_file("DATA/SMITH.C7!");
  EXPECT_NE(file.find("Front view"), std::string::npos);
  EXPECT_EQ(sub("&PHOTO1&"), "FALSE");
  EXPECT_EQ(sub("&&PHOTO1&"), "FALSE");  // "&&" leaves "&PHOTO1&" for the second pass
}

// ---- state line -------------------------------------------------------------------------------

constexpr const char* kQueueA =
    "F~A1~0101NF1F01TN0000FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4";

class StateLine : public Replace {};

// Numbers in the line are hexadecimal, so the "30" in "130" is block 48, and FF in the D block
// place reads as kNoD. The second part holds the keys, which play_keystrokes() queues for
// get_key(); an empty queue at the end shows that nothing else was pushed.
TEST_F(StateLine, BuiltInQueueLine) {
  st().stateline = kQueueA;
  EXPECT_EQ(std::strlen(kQueueA), 73u);
  get_stateline_data();
  const PrintState& s = st();
  EXPECT_EQ(s.order_f, 'N');
  EXPECT_FALSE(s.infinite);
  EXPECT_EQ(s.default_copies, '1');
  EXPECT_EQ(s.stage_f, 'F');
  EXPECT_EQ(s.current_printer, 1);
  EXPECT_TRUE(s.first_copy);
  EXPECT_TRUE(s.config_check);
  EXPECT_EQ(s.cur_block, 0);
  EXPECT_EQ(s.d_block, kNoD);
  EXPECT_EQ(s.copy_number, 1);
  EXPECT_EQ(s.sp_block, 48);
  EXPECT_EQ(s.reps_left, 1);
  EXPECT_FALSE(s.developer);
  EXPECT_EQ(s.sp_screen, 1);
  EXPECT_EQ(stateline_keys(kQueueA), "A1");
  play_keystrokes();
  EXPECT_EQ(get_key(), 'A');
  EXPECT_EQ(get_key(), '1');
  EXPECT_EQ(pushed_count(), 0);
}

TEST_F(StateLine, BuildAndReadBack) {
  PrintState& s = st();
  s.menu = kSinglePageMenu;
  s.slot = 'C';
  s.copies_key = '3';
  s.state1 = 1;
  s.prtline = 0x42;
  s.order_f = 'a';
  s.infinite = true;
  s.default_copies = '2';
  s.stage_f = 'd';
  s.current_printer = 4;
  s.first_copy = false;
  s.config_check = false;
  s.cur_block = 104;
  s.cur_com = 33;
  s.d_block = 2;
  s.d_com = 5;
  s.sp_copy = 2;
  s.sp_block = 17;
  s.loop_done = true;
  s.loop_count = 3;
  s.reps_left = 200;
  s.remembered_block = 9;
  s.verbose = false;
  s.sp_menu = 1;
  s.sp_screen = 2;
  s.sp_select[1] = '@' | 2;
  build_stateline('J');
  // The values can be traced in the text: block 104 is 68, command 33 is 21, 200 repeats are C8
  // and block 17 is 11. Flags do not share one letter: infinite travels as N, loop_done as T.
  EXPECT_EQ(s.stateline,
            "J~C^3~0142aN2d04FF68210205~1~211~T03C809~FF~12@B@@@@@@@@@@@@@@@@@@@@@@@@~4");
  // s refers to the live state, so the line has to be copied before the reset. After it, the
  // values read back can have come from the line alone.
  PrintState before = s;
  reset_state();
  st().stateline = before.stateline;
  get_stateline_data();
  EXPECT_EQ(st().order_f, 'a');
  EXPECT_EQ(st().stage_f, 'd');
  EXPECT_TRUE(st().infinite);
  EXPECT_EQ(st().current_printer, 4);
  EXPECT_EQ(st().cur_block, 104);
  EXPECT_EQ(st().cur_com, 33);
  EXPECT_EQ(st().d_block, 2);
  EXPECT_EQ(st().d_com, 5);
  EXPECT_EQ(st().prtline, 0x42);
  EXPECT_EQ(st().sp_copy, 2);
  EXPECT_EQ(st().sp_block, 17);
  EXPECT_TRUE(st().loop_done);
  EXPECT_EQ(st().reps_left, 200);
  EXPECT_EQ(st().remembered_block, 9);
  EXPECT_EQ(st().sp_menu, 1);
  EXPECT_EQ(st().sp_screen, 2);
  EXPECT_EQ(st().sp_select[1], 'B');
  EXPECT_EQ(stateline_keys(st().stateline), "C^3");
}

// From the main menu the single-page values are not carried over: sp_copy 5 and sp_block 3 go out
// as 1 and 30 hex, the starting values, while copy number 4 is kept. The eight F's are block,
// command, D block and D command, two digits each.
TEST_F(StateLine, MainMenuResetsTheSinglePageLoop) {
  st().menu = kMainMenu;
  st().sp_copy = 5;
  st().sp_block = 3;
  st().copy_number = 4;
  build_stateline('Q');
  EXPECT_NE(st().stateline.find("~4~130~"), std::string::npos) << st().stateline;
  EXPECT_NE(st().stateline.find("FFFFFFFF~"), std::string::npos)
      << "before the first block the position travels as FF";
  st().menu = kConfigMenu;
  EXPECT_EQ(fatal_of([] { build_stateline('J'); }), "ERROR: build_stateline() st.menu bad.");
  // The menu must be valid again, or its own error would come before the one for the number. 256
  // needs three hex digits and each number has two, so 255 is the largest that fits.
  st().menu = kMainMenu;
  st().reps_left = 256;
  EXPECT_EQ(fatal_of([] { build_stateline('J'); }), "ERROR: to_hex().");
}

struct BadLine {
  std::string line;
  std::string error;
};
class BadLines : public StateLine, public ::testing::WithParamInterface<BadLine> {};
// An empty expected error means the line is accepted, since no fatal error is raised.
TEST_P(BadLines, Fatal) {
  st().stateline = GetParam().line;
  EXPECT_EQ(fatal_of([] { get_stateline_data(); }), GetParam().error);
}
// Overwrites characters in place, so the length and the later offsets stay as in kQueueA.
std::string with(std::size_t at, const std::string& s) {
  std::string l = kQueueA;
  l.replace(at, s.size(), s);
  return l;
}
// Length is checked first, then characters, then the closing version digit and the number of ~.
// The first row would fail the version check too, yet reports its size. Messages from reading
// quote the rest of the line from the point of failure. Block 69 hex is 105, one above the 104
// accepted earlier. A D block of 07 needs a D command, so "07FF" fails and "0700" passes. Three
// keys make 74 characters, which is still within the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, BadLines,
    ::testing::Values(
        BadLine{std::string(kQueueA) + "xx", "ERROR: ck_stateline() oversized."},
        BadLine{std::string(kQueueA).substr(0, 72) + "3", "ERROR: ck_stateline() bad ver <" +
                                                              std::string(kQueueA).substr(0, 72) + "3>."},
        BadLine{"F~A1 x", "ERROR: ck_stateline() bad char/s < x>."},
        BadLine{"F~A1\x7F", "ERROR: ck_stateline() bad char/s <\x7F>."},
        BadLine{"F~A1~4", "ERROR: ck_stateline # of ~ <F~A1~4>."},
        BadLine{with(24, "~F"), "ERROR: get_stateline_data() bad <~F1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4>."},
        BadLine{with(5, "0G"), "ERROR: get_stateline_data() bad <0G01NF1F01TN0000FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4>."},
        BadLine{with(13, "06"), "ERROR: get_stateline_data() bad <06TN0000FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4>."},
        BadLine{with(17, "69"), "ERROR: get_stateline_data() bad <6900FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4>."},
        BadLine{with(21, "07FF"), "ERROR: get_stateline_data() bad <FF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4>."},
        BadLine{with(21, "0700"), ""},
        BadLine{with(15, "X"), "ERROR: get_stateline_data() bad <XN0000FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4>."},
        BadLine{with(43, "21"), "ERROR: get_stateline_data() bad <21@@@@@@@@@@@@@@@@@@@@@@@@@@~4>."},
        BadLine{"F~A1~0101NF1F01TN0000FFFF~1~130~F000100~FF~01" + std::string(25, '@') + "~4",
                "ERROR: get_stateline_data() bad <~4>."},
        BadLine{"F~A12~0101NF1F01TN0000FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4", ""},
        BadLine{std::string("F") + kQueueA,
                "ERROR: get_stateline_data() bad <" + std::string(kQueueA).substr(1) + ">."}));

// Lines that start with K, in either case, may lack the version digit and the usual number of ~,
// but the length limit still holds: 75 characters are too many.
TEST_F(StateLine, KeystrokeLinesNeedNoFields) {
  st().stateline = "KAB";
  EXPECT_EQ(fatal_of([] { ck_stateline(); }), "");
  st().stateline = "k~B2";
  play_keystrokes();
  EXPECT_EQ(get_key(), 'B');
  EXPECT_EQ(get_key(), '2');
  st().stateline = std::string(75, 'K');
  EXPECT_EQ(fatal_of([] { ck_stateline(); }), "ERROR: ck_stateline() oversized.");
}

TEST_F(StateLine, VerboseShowsTheLine) {
  st().verbose = true;
  st().stateline = "K~A1";
  ck_stateline();
  EXPECT_EQ(ptest::last(MsgKind::kWarning), "WARNING: --SL K~A1.");
}

TEST_F(StateLine, DeveloperVariableUnlocks) {
  // Offset 9 holds the order letter. With the variable set, the small letters in order_f and
  // spawn_f are raised to capitals; in the read-back test above, without it, 'a' stays 'a'.
  st().stateline = with(9, "a");
  setenv("PRINT_KVQ", "1", 1);
  st().spawn_f = 'n';
  get_stateline_data();
  unsetenv("PRINT_KVQ");
  EXPECT_TRUE(st().developer);
  EXPECT_TRUE(st().verbose);
  EXPECT_EQ(st().order_f, 'A');
  EXPECT_EQ(st().spawn_f, 'N');
  EXPECT_EQ(st().copies_f, 'N');
}

}  // namespace
