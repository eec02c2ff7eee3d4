#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "launcher/config.h"
#include "session/session.h"

using namespace launcher;

namespace {

std::array<std::uint8_t, 2048> block_from(std::string_view ini_text, bool mono = false,
                                          std::vector<std::string>* errors_out = nullptr) {
  auto parsed = parse_ini(ini_text, "t.ini");
  std::array<std::uint8_t, 2048> b{};
  fill_block(parsed.ini, mono, b, parsed.errors);
  if (errors_out) *errors_out = parsed.errors;
  return b;
}

std::string str(const std::array<std::uint8_t, 2048>& b, int session_offset) {
  return reinterpret_cast<const char*>(b.data() + sess::kSessionStart + session_offset);
}

TEST(Ini, ReportsBadLinesWithTheirNumbersAndKeepsTheRest) {
  auto r = parse_ini("[options]\nautosave = 3\nthis line has no equals\n[broken\nkeep_backup=0\n", "x.ini");
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0], "x.ini:3: expected KEY = VALUE");
  EXPECT_EQ(r.errors[1], "x.ini:4: section heading without ']'");
  ASSERT_NE(r.ini.find("OPTIONS", "AutoSave"), nullptr);
  EXPECT_EQ(*r.ini.find("options", "autosave"), "3");
}

TEST(Ini, BinaryGarbageNeverBreaksTheParser) {
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) & 0xFF);
  auto r = parse_ini(junk, "junk.ini");
  std::array<std::uint8_t, 2048> b{};
  fill_block(r.ini, false, b, r.errors);
  EXPECT_EQ(b[sess::kMarker], sess::kMarkerValid);
}

TEST(Block, DefaultsGiveAWorkingSession) {
  auto b = block_from("");
  EXPECT_EQ(b[sess::kMarker], 0xAA);
  EXPECT_EQ(b[sess::kModuleId], 171);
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
  EXPECT_EQ(b[254 + sess::kAbbrevs], 'A');
  EXPECT_EQ(str(b, sess::kAbbrevs + 1), "AVERAGE");
  EXPECT_EQ(b[254 + sess::kAbbrevs + 15], 'G');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 254 + sess::kFormCode)), "ABC");
}

TEST(Block, BadValuesAreReportedAndLeftAtTheirDefaults) {
  std::vector<std::string> errors;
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
  EXPECT_EQ(str(b, sess::kZeroTexts), "0");
  EXPECT_EQ(str(b, sess::kZeroTexts + 8), "0");        // printed as shown by default
  EXPECT_EQ(str(b, sess::kZeroTexts + 16), "N/A");
  EXPECT_EQ(str(b, sess::kZeroTexts + 24), "NONE");
  EXPECT_EQ(str(b, sess::kZeroTexts + 48), "A VERY ");  // 7 characters and the NUL
  EXPECT_EQ(b[254 + sess::kInsertMode], 1);
}

TEST(Block, MonochromeTakesItsOwnColourTable) {
  auto colour = block_from("[mono_colours]\n5 = 0x70\n[colours]\n5 = 0x2F\n");
  auto mono = block_from("[mono_colours]\n5 = 0x70\n[colours]\n5 = 0x2F\n", true);
  EXPECT_EQ(colour[254 + sess::kColours + 5], 0x2F);
  EXPECT_EQ(mono[254 + sess::kColours + 5], 0x70);
}

}  // namespace
