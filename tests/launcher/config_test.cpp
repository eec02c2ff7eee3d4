/*
 * Checks how ini text becomes the 2048-byte block that describes a session. The text goes through
 * parse_ini, which returns the entries together with a list of errors; fill_block then writes
 * defaults and entries into the block and adds its complaints to a list it is given. Most tests
 * read the block back by byte offset, with the session data starting 254 bytes in. The
 * parameterised test at the end also runs check_names and export_maps and compares the whole list
 * of warnings, so the order of these calls is part of what it expects.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "launcher/config.h"
#include "session/session.h"

using namespace launcher;

namespace {

// The block starts out zeroed, so bytes that fill_block does not write read as 0. errors_out
// receives the parser's complaints and those of fill_block in one list.
std::array<std::uint8_t, 2048> block_from(std::string_view ini_text, bool mono = false,
                                          std::vector<std::string>* errors_out = nullptr) {
  auto parsed = parse_ini(ini_text, "t.ini");
  std::array<std::uint8_t, 2048> b{};
  fill_block(parsed.ini, mono, b, parsed.errors);
  if (errors_out) *errors_out = parsed.errors;
  return b;
}

// Reads up to the first NUL, so whatever a fixed-size field holds after its text is not checked.
std::string str(const std::array<std::uint8_t, 2048>& b, int session_offset) {
  return reinterpret_cast<const char*>(b.data() + sess::kSessionStart + session_offset);
}

TEST(Ini, ReportsBadLinesWithTheirNumbersAndKeepsTheRest) {
  auto r = parse_ini("[options]\nautosave = 3\nthis line has no equals\n[broken\nkeep_backup=0\n", "x.ini");
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0], "x.ini:3: expected KEY = VALUE");
  EXPECT_EQ(r.errors[1], "x.ini:4: section heading without ']'");
  // Section and key are looked up without regard to case: the text has [options] and autosave.
  ASSERT_NE(r.ini.find("OPTIONS", "AutoSave"), nullptr);
  EXPECT_EQ(*r.ini.find("options", "autosave"), "3");
}

TEST(Ini, BinaryGarbageNeverBreaksTheParser) {
  std::string junk;
  // 131 is odd, so each run of 256 steps yields every byte value once, NUL, line feed and brackets
  // included, and 4096 bytes repeat that 16 times.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) & 0xFF);
  auto r = parse_ini(junk, "junk.ini");
  std::array<std::uint8_t, 2048> b{};
  fill_block(r.ini, false, b, r.errors);
  // Even when the input gives nothing usable, the block must come out marked as valid.
  EXPECT_EQ(b[sess::kMarker], sess::kMarkerValid);
}

TEST(Block, DefaultsGiveAWorkingSession) {
  auto b = block_from("");
  EXPECT_EQ(b[sess::kMarker], 0xAA);
  EXPECT_EQ(b[sess::kModuleId], 171);
  // A path is stored in parts: the drive with its NUL takes 3 bytes, so the directory starts at
  // +3. Programs keep their file name separately at kEntryFile, and form_program_command joins the
  // three parts again.
  EXPECT_EQ(str(b, sess::MASPATH), "C:");
  EXPECT_EQ(str(b, sess::MASPATH + 3), "\\APPRAISE\\");
  EXPECT_EQ(str(b, sess::DATPATH), "0:");
  EXPECT_EQ(str(b, sess::DATPATH + 3), "\\APPRAISE\\DATA\\");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 254 + sess::kFormCode), 3), "C73");
  EXPECT_EQ(str(b, sess::kFormEntry + sess::kEntryFile), "EDFORM.EXE");
  EXPECT_EQ(form_program_command(b), "C:\\APPRAISE\\EDFORM.EXE");
  EXPECT_EQ(b[254 + sess::kInsertMode], 1);
  EXPECT_EQ(b[254 + sess::kAutosave], 5);
  EXPECT_EQ(str(b, sess::kZeroTexts + 16), "N/A");
}

TEST(Block, OptionsLocationsProgramsAndAbbreviationsLandAtTheirOffsets) {
  auto b = block_from(
      "[options]\nautosave=3\nkeep_backup=0\nfile_selector_opener=0\n"
      "[locations]\nDATPATH = D:\\REPORTS\n"
      "[programs]\nprint = E:\\PRINT\\PRFORM.EXE\n"
      "[abbreviations]\nA = AVERAGE\nG = GOOD\n"
      "[form]\ncode = abc\n");
  EXPECT_EQ(b[254 + sess::kAutosave], 3);
  EXPECT_EQ(b[254 + sess::kKeepBackup], 0);
  EXPECT_EQ(selector_command(b), "pick.exe");
  EXPECT_EQ(str(b, sess::DATPATH), "D:");
  EXPECT_EQ(str(b, sess::DATPATH + 3), "\\REPORTS\\");  // a directory always ends in a backslash
  EXPECT_EQ(str(b, sess::kPrintEntry), "E:");
  EXPECT_EQ(str(b, sess::kPrintEntry + 3), "\\PRINT\\");
  EXPECT_EQ(str(b, sess::kPrintEntry + sess::kEntryFile), "PRFORM.EXE");
  // Abbreviations are packed in the order they are listed, 15 bytes each, with the letter first
  // and its text from +1. G is the second one and so lands at +15, not at a place derived from its
  // letter.
  EXPECT_EQ(b[254 + sess::kAbbrevs], 'A');
  EXPECT_EQ(str(b, sess::kAbbrevs + 1), "AVERAGE");
  EXPECT_EQ(b[254 + sess::kAbbrevs + 15], 'G');
  // The code was given in lower case and is stored in capitals.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 254 + sess::kFormCode)), "ABC");
}

TEST(Block, BadValuesAreReportedAndLeftAtTheirDefaults) {
  std::vector<std::string> errors;
  // Five entries, one error each: a word for a number, 999 where a byte holds at most 255, a
  // colour name, a code of 7 characters where 4 is the limit, and an abbreviation key of two
  // letters.
  auto b = block_from("[options]\nautosave = lots\neconomic_life = 999\n[colours]\n3 = blue\n"
                      "[form]\ncode = TOOLONG\n[abbreviations]\nAB = X\n",
                      false, &errors);
  EXPECT_EQ(b[254 + sess::kAutosave], 5);
  EXPECT_EQ(b[254 + sess::kEconomicLife], 60);
  EXPECT_EQ(b[254 + sess::kColours + 3], 0x13);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 254 + sess::kFormCode)), "C73");
  EXPECT_EQ(errors.size(), 5u);
}

TEST(Block, ZeroTextsHoldTheScreenAndThePrintedTextAndStopBeforeTheOptionBytes) {
  auto b = block_from("[zero_texts]\n0 = 0\n1 = N/A\n3 = A VERY LONG ZERO TEXT\n7 = ignored\n"
                      "[print_zero_texts]\n1 = NONE\n[options]\ninsert_mode=1\n");
  // Entry n starts at n * 16, with 8 bytes for the screen text and 8 for the printed one. Entry 1
  // is therefore at 16 and 24, and entry 3 at 48.
  EXPECT_EQ(str(b, sess::kZeroTexts), "0");
  EXPECT_EQ(str(b, sess::kZeroTexts + 8), "0");        // printed as shown by default
  EXPECT_EQ(str(b, sess::kZeroTexts + 16), "N/A");
  EXPECT_EQ(str(b, sess::kZeroTexts + 24), "NONE");
  EXPECT_EQ(str(b, sess::kZeroTexts + 48), "A VERY ");  // 7 characters and the NUL
  // Key 7 has no entry in the table; the option byte is read back to show that neither it nor the
  // overlong text spilled over.
  EXPECT_EQ(b[254 + sess::kInsertMode], 1);
}

TEST(Block, MonochromeTakesItsOwnColourTable) {
  // Both blocks come from the same text, so only the mono flag can account for the different
  // colour.
  auto colour = block_from("[mono_colours]\n5 = 0x70\n[colours]\n5 = 0x2F\n");
  auto mono = block_from("[mono_colours]\n5 = 0x70\n[colours]\n5 = 0x2F\n", true);
  EXPECT_EQ(colour[254 + sess::kColours + 5], 0x2F);
  EXPECT_EQ(mono[254 + sess::kColours + 5], 0x70);
}

// Values without a drive letter leave the drive empty; nothing is read from
// an empty value (UBSan catches a copy from no pointer at all).
TEST(Block, ProgramsAndLocationsWithoutADriveLetter) {
  // The values leave out different parts: a bare file name, nothing at all, a directory without a
  // drive. The parts that are present must keep their fixed offsets, so "\\REPORTS\\" still sits
  // at +3 behind an empty drive.
  auto b = block_from("[programs]\nsketch = SKETCH.EXE\nprint =\n[locations]\nDATPATH = \\REPORTS\nDOCPATH =\n");
  EXPECT_EQ(str(b, sess::kSketchEntry), "");
  EXPECT_EQ(str(b, sess::kSketchEntry + 3), "");
  EXPECT_EQ(str(b, sess::kSketchEntry + sess::kEntryFile), "SKETCH.EXE");
  EXPECT_EQ(str(b, sess::kPrintEntry + sess::kEntryFile), "");
  EXPECT_EQ(str(b, sess::DATPATH), "");
  EXPECT_EQ(str(b, sess::DATPATH + 3), "\\REPORTS\\");
  EXPECT_EQ(str(b, sess::DOCPATH + 3), "");
}

// The warnings are listed in the order they are raised, which is not always the order of the lines
// in the text.
struct BadIni {
  const char* name;
  const char* text;
  std::vector<std::string> warnings;
};

class IniWarnings : public testing::TestWithParam<BadIni> {};

// Every warning names the file and the line it is about.
TEST_P(IniWarnings, NameTheFileAndLine) {
  auto parsed = parse_ini(GetParam().text, "d.ini");
  std::vector<std::string> all = parsed.errors;
  check_names(parsed.ini, all);
  std::array<std::uint8_t, 2048> b{};
  fill_block(parsed.ini, false, b, all);
  export_maps(parsed.ini, "/tmp", all);
  // Comparing whole lists also catches a surplus or repeated warning, and lets the clean case
  // require none.
  EXPECT_EQ(all, GetParam().warnings);
}

// The case name becomes part of the test name. GoogleTest accepts only letters, digits and
// underscores there and needs the names to be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWarnings,
    testing::Values(
        BadIni{"clean", "; comment\n[options]\nautosave = 3\n[locations]\ndatpath = C:\\D\\\n", {}},
        BadIni{"misspelt_key", "[options]\n\nautosav = 3\n", {"d.ini:3: unknown key 'autosav' in [options] is ignored"}},
        BadIni{"misspelt_location", "[locations]\nDATAPATH = C:\\X\\\n",
               {"d.ini:2: unknown key 'DATAPATH' in [locations] is ignored"}},
        BadIni{"unknown_section", "[option]\nautosave = 3\n", {"d.ini:1: unknown section [option] is ignored"}},
        BadIni{"outside_section", "autosave = 3\n[form]\ncode=C73\n",
               {"d.ini:1: key outside any section is ignored"}},
        BadIni{"bad_number", "[options]\neconomic_life = 300\n",
               {"d.ini:2: options: economic_life = 300 is not a number 0..255"}},
        BadIni{"bad_colour", "[colours]\n3 = blue\n16 = 0x1E\n",
               {"d.ini:3: unknown key '16' in [colours] is ignored", "d.ini:2: colours: 3 = blue is not an attribute"}},
        BadIni{"bad_code", "[form]\ncode = TOOLONG\n",
               {"d.ini:2: form code must have 1 to 4 characters; using C73"}},
        BadIni{"bad_drive", "[drives]\nCC = /tmp\n", {"d.ini:2: drives: 'CC' is not a drive letter"}},
        BadIni{"bad_device", "[devices]\nLPT9 = file:x\nPRN = lp\n",
               {"d.ini:2: devices: unknown device 'LPT9' (PRN, LPT1..LPT3, COM1, COM2, AUX)",
                "d.ini:3: devices: PRN must be file:PATH or pipe:COMMAND"}},
        BadIni{"bad_line", "[options]\nautosave\n", {"d.ini:2: expected KEY = VALUE"}}),
    [](const testing::TestParamInfo<BadIni>& i) { return std::string(i.param.name); });

}  // namespace
