// Sketch programs: names, command lines, and the two imports into N-1.
#include <gtest/gtest.h>

#include <array>

#include "exchange/exchange.h"
#include "exchange_fixture.h"
#include "storage/cf.h"

namespace {

using namespace extest;

// Adds sketch building to the exchange fixture. The import tests write a container, queue the
// answers with keys(), call import_dimensions and read page N-1 through n1(), which counts fields
// from 0 where the codes count from 1: n1(15) is N-1-16.
class Sketch : public ExchangeTest {
 protected:
  // A sketch container at a DOS path, made with the container library.
  void write_sketch(const std::string& dos_path, const std::vector<std::uint8_t>& bytes) {
    storage::cfInit();
    storage::CfFile* f = storage::cfOpen(dos_path, "wb");
    ASSERT_NE(f, nullptr);
    // With an item size of 1 the returned count is in bytes, so a short write stops here and does
    // not show up later as a puzzling import result.
    ASSERT_EQ(storage::cfWrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(storage::cfClose(f), 0);
    storage::cfTerm();
  }
  // Each share pair is an index into the area table and a percentage: {{1, 50}, {2, 50}} is half F
  // and half S with the letters below. Sides are in hundredths.
  static SketchLine line(int first, int second, std::vector<std::pair<int, int>> shares, bool triangle = false) {
    SketchLine l;
    l.first = first;
    l.second = second;
    for (auto [j, s] : shares) l.shares[static_cast<std::size_t>(j)] = s;
    l.triangle = triangle ? 1 : 0;
    return l;
  }
  // Area table: entry 1 F, 2 S, 3 B, 4 G, 5 L, 6 X (other).
  const std::string letters = "?FSBGLX";
};

// ---- names and words ----

struct WordCase {
  const char* word;
  bool safe;
};
// These words end up in space-separated command lines, so blanks, quotes and shell characters are
// refused, and so is an empty word.
TEST(SketchWords, OnlyWordsThatCannotSplitOrInject) {
  const WordCase cases[] = {{"E:\\SKETCH\\SKETCH.EXE", true}, {"SMITH", true}, {"SMITH.C73", true},
                            {"", false},  {"SMITH JONES", false}, {"A\"B", false}, {"A;rm", false},
                            {"A|B", false}, {"A&B", false}, {"A$(x)", false}, {"A`x`", false},
                            {"A\tB", false}, {"A>B", false}};
  for (const WordCase& c : cases) EXPECT_EQ(exchange::safe_word(c.word), c.safe) << c.word;
}

// The drive is optional, but when present it must be a letter.
TEST(SketchWords, DirectoryPathsOnly) {
  EXPECT_TRUE(exchange::directory_path("C:\\VRTX\\"));
  EXPECT_TRUE(exchange::directory_path("\\TOOLS\\VRTX3\\"));
  EXPECT_FALSE(exchange::directory_path("C:\\VRTX & DEL *.*"));
  EXPECT_FALSE(exchange::directory_path("VRTX;X"));
  EXPECT_FALSE(exchange::directory_path("1:\\VRTX"));
  EXPECT_FALSE(exchange::directory_path(""));
}

TEST_F(Sketch, FileNames) {
  EXPECT_EQ(exchange::sketch_file("SMITH.C73"), "E:\\PICTURES\\SMITH.C7P");
  EXPECT_EQ(exchange::sketch_file("DEFAULTS"), "E:\\DEFAULTS\\DEFAULTS.C7P");
  EXPECT_EQ(exchange::default_sketch_file(), "E:\\PICTURES\\DEFAULTS.C7P");
  // Once the file exists in the DEFAULTS directory it takes precedence; until then the PICTURES
  // path is the answer.
  touch("DEFAULTS/DEFAULTS.C7P");
  EXPECT_EQ(exchange::default_sketch_file(), "E:\\DEFAULTS\\DEFAULTS.C7P");
  EXPECT_EQ(exchange::outside_directory(), "\\VRTX\\");
  EXPECT_EQ(exchange::outgoing_exchange_file("SMITH.C73"), "\\VRTX\\SMITH.API");
}

TEST_F(Sketch, Vrtx3NamesDirectoryAndReturnFile) {
  // Lower case and a missing final backslash are both accepted: the directory comes back as
  // "E:\TOOLS\". The semicolon separates the two settings.
  setenv("VRTX3", "dir:e:\\tools;ex:e:\\work\\back.api", 1);
  EXPECT_EQ(exchange::outside_directory(), "E:\\TOOLS\\");
  EXPECT_EQ(exchange::returning_exchange_file(), "E:\\WORK\\BACK.API");
  setenv("VRTX3", "DIR:E:\\VRTX\\", 1);
  EXPECT_EQ(exchange::outside_directory(), "E:\\VRTX\\");
  unsetenv("VRTX3");
  std::string back = exchange::returning_exchange_file();
  // The directory depends on the environment here, so only the last 12 characters, the backslash
  // and the file name, are compared.
  EXPECT_EQ(back.substr(back.size() - 12), "\\XCHANGE.API");
}

// ---- starting ----

TEST_F(Sketch, FirstProgramMissing) {
  exchange::Launch l = exchange::first_sketch_launch("SMITH");
  EXPECT_EQ(l.error, "Error...Cannot find Draw program");
  EXPECT_TRUE(l.next.empty());
}

TEST_F(Sketch, FirstProgramCommands) {
  touch("SKETCH/SKETCH.EXE");
  exchange::Launch l = exchange::first_sketch_launch("SMITH");
  EXPECT_EQ(l.error, "");
  EXPECT_EQ(l.next, "E:\\SKETCH\\SKETCH.EXE E:\\PICTURES\\SMITH.C7P E:\\PICTURES\\DEFAULTS.C7P");
  EXPECT_EQ(l.ret, "E:\\EDFORM.EXE SMITH DRAW");
}

TEST_F(Sketch, ReportNamesThatWouldSplitTheCommandAreRefused) {
  // The program exists, so a refusal can only come from the report name.
  touch("SKETCH/SKETCH.EXE");
  for (const char* name : {"SMITH X", "A;B", "A\"B", "A|B"})
    EXPECT_FALSE(exchange::first_sketch_launch(name).error.empty()) << name;
}

TEST_F(Sketch, OverlongCommandsAreRefusedNotCut) {
  std::string deep = "\\" + std::string(60, 'D') + "\\";
  // Directory and program both exist, which leaves the length of the command as the reason for the
  // error.
  fs::create_directories(root / std::string(60, 'D'));
  set_location(sess::PIMPATH, "E:", deep.c_str());
  touch("SKETCH/SKETCH.EXE");
  exchange::Launch l = exchange::first_sketch_launch("SMITH");
  EXPECT_FALSE(l.error.empty());
}

TEST_F(Sketch, OutsideProgramCommands) {
  setenv("VRTX3", "DIR:E:\\VRTX", 1);
  // While the program is missing, the error is the full path that was looked for. It also shows
  // that the final backslash, absent from VRTX3, was added.
  EXPECT_EQ(exchange::outside_sketch_launch("SMITH").error, "E:\\VRTX\\VRTX.EXE");
  touch("VRTX/VRTX.EXE");
  exchange::Launch l = exchange::outside_sketch_launch("SMITH.C73");
  ASSERT_EQ(l.error, "");
  // The working directory in the middle varies from machine to machine, so the fixed text on
  // either side of it is checked: the prefix here and the ten characters " NUL SMITH" at the end.
  std::string cwd = l.next.substr(std::string("E:\\VRTX\\VRTX.EXE SMITH._C7 -x ").size());
  EXPECT_EQ(l.next.rfind("E:\\VRTX\\VRTX.EXE SMITH._C7 -x ", 0), 0u) << l.next;
  EXPECT_EQ(cwd.substr(cwd.size() - 10), " NUL SMITH");
  EXPECT_EQ(l.ret, "E:\\EDFORM.EXE SMITH.C73 VRTX");
}

TEST_F(Sketch, Vrtx3ThatIsNotADirectoryStartsNothing) {
  touch("VRTX/VRTX.EXE");
  setenv("VRTX3", "DIR:E:\\VRTX\\ & calc", 1);
  EXPECT_FALSE(exchange::outside_sketch_launch("SMITH").error.empty());
}

// ---- the first program's import ----

TEST_F(Sketch, DimensionsOnly) {
  std::vector<SketchLine> lines{
      line(2000, 3000, {{1, 100}}),                          // F
      line(1000, 1200, {{1, 50}, {2, 50}}, true),            // half and half, triangle
      line(1550, 1000, {}),                                  // no shares
      line(900, 900, {{4, 100}}),                            // G
  };
  // A record of type 7 goes in between the triangle and the line without shares. It must leave no
  // gap: the 15.50 line still lands on fields 6 to 8.
  SketchLine skipped = line(5000, 5000, {{1, 100}});
  skipped.type = 7;
  lines.insert(lines.begin() + 2, skipped);
  lines.push_back(line(1000, 1000, {{6, 25}}));  // other category letter with a share
  write_sketch("E:\\PICTURES\\SMITH.C7P", sketch_bytes(letters, {}, lines));
  // The list is 30 lines of three fields each, two sides and the area letters, which makes 90
  // fields.
  for (int i = 0; i < 90; ++i) page_entry(find_page('N', 1)).fields[i].value[0] = 0;
  // This is index 15, the first field after the five imported lines. It must come back empty, or
  // old dimensions would be added to the new sketch.
  put("N-1-16", "99.00");  // an older line after the imported ones
  put("N-1-91", "S");
  keys({'d'});
  EXPECT_TRUE(exchange::import_dimensions("draw"));
  EXPECT_EQ(n1(0), "  20.00");
  EXPECT_EQ(n1(1), "  30.00");
  EXPECT_EQ(n1(2), "F");
  EXPECT_EQ(n1(3), "  10.00");
  // The text is exactly 14 characters, the most the field takes, so both decimals survive.
  EXPECT_EQ(n1(5), "F0.50/TS0.50/T");  // fits: kept as the sketch gives it
  EXPECT_EQ(n1(6), "  15.50");
  EXPECT_EQ(n1(8), "");
  EXPECT_EQ(n1(11), "G");
  EXPECT_EQ(n1(14), "X0.25");
  EXPECT_EQ(n1(15), "");
  EXPECT_EQ(n1(89), "");
  EXPECT_EQ(get("N-1-91"), "S");  // print flags untouched without P
  EXPECT_TRUE(rules::editor().draw);
  // The list's totals: a half-and-half triangle counts a quarter for each floor.
  auto number = [](const std::string& code) { return std::stod(get(code)); };
  // F is 20 x 30 = 600 plus 30 from the triangle: 10 x 12 / 2 = 60, half of it for each floor. S
  // gets the other 30, G is 9 x 9 = 81, and the 660 total is F plus S without G.
  EXPECT_EQ(number("N-1-103"), 630);
  EXPECT_EQ(number("N-1-105"), 30);
  EXPECT_EQ(number("N-1-111"), 81);
  EXPECT_EQ(number("N-1-123"), 660);
  EXPECT_EQ(number("E-1-5"), 660);  // fed into the unit description
}

TEST_F(Sketch, FactorsTooLongForTheFieldAreRoundedNeverCut) {
  write_sketch("E:\\PICTURES\\SMITH.C7P",
               sketch_bytes(letters, {}, {line(1000, 1000, {{1, 33}, {2, 33}, {3, 17}, {4, 17}}),
                                          line(1000, 1000, {{1, 25}, {2, 25}, {3, 25}, {4, 25}}, true)}));
  keys({'d'});
  EXPECT_TRUE(exchange::import_dimensions("DRAW"));
  // One decimal brings it down to 12 characters: .33 becomes .3 and .17 becomes .2. In the
  // triangle below, .25 becomes .3 and a single /T closes the text, 14 characters in all.
  EXPECT_EQ(n1(2), "F.3S.3B.2G.2");  // F.33S.33B.17G.17 has 16 characters
  EXPECT_EQ(n1(5), "F.3S.3B.3G.3/T");
}

// The numbers run parallel to the letters. F appears first with 1 and again at the end with 3, so
// N-1-91 shows which entry counts.
TEST_F(Sketch, PrintControlsAndDimensions) {
  write_sketch("E:\\PICTURES\\SMITH.C7P",
               sketch_bytes("FSBGLXFFFFF", {1, 2, 3, 9, 2, 1, 3, 3, 3, 3, 3}, {line(1000, 1000, {{1, 100}})}));
  keys({'P'});
  EXPECT_TRUE(exchange::import_dimensions("DRAW"));
  EXPECT_EQ(get("N-1-91"), "L");  // the later F entry wins
  EXPECT_EQ(get("N-1-92"), "S");
  EXPECT_EQ(get("N-1-94"), "L");
  EXPECT_EQ(get("N-1-95"), "D");
  EXPECT_EQ(get("N-1-101"), "S");
  EXPECT_EQ(get("N-1-93"), "I");
}

TEST_F(Sketch, ThirtyLinesAtMostAndAHundredRecords) {
  std::vector<SketchLine> many(35, line(1000, 2000, {{1, 100}}));
  write_sketch("E:\\PICTURES\\SMITH.C7P", sketch_bytes(letters, {}, many));
  keys({'D'});
  EXPECT_TRUE(exchange::import_dimensions("DRAW"));
  EXPECT_EQ(n1(87), "  10.00");
  EXPECT_EQ(n1(89), "F");

  SketchLine other = line(1, 1, {});
  other.type = 0;
  // Records of another type are skipped but still count toward the hundred, so the one usable line
  // comes too late. The import still succeeds, and it clears the lines left by the first half of
  // the test.
  std::vector<SketchLine> skipped(100, other);
  skipped.push_back(line(1000, 2000, {{1, 100}}));  // record 101: not read
  write_sketch("E:\\PICTURES\\SMITH.C7P", sketch_bytes(letters, {}, skipped));
  keys({'D'});
  EXPECT_TRUE(exchange::import_dimensions("DRAW"));
  EXPECT_EQ(n1(0), "");
}

TEST_F(Sketch, DefaultsReportFallsBackToPictures) {
  set_report_name("DEFAULTS");
  write_sketch("E:\\PICTURES\\DEFAULTS.C7P", sketch_bytes(letters, {}, {line(1000, 1000, {{2, 100}})}));
  keys({'D'});
  EXPECT_TRUE(exchange::import_dimensions("DRAW"));
  EXPECT_EQ(n1(2), "S");
  // The PICTURES copy still exists, so getting G and not S proves that the DEFAULTS directory is
  // tried first.
  write_sketch("E:\\DEFAULTS\\DEFAULTS.C7P", sketch_bytes(letters, {}, {line(1000, 1000, {{4, 100}})}));
  keys({'D'});
  EXPECT_TRUE(exchange::import_dimensions("DRAW"));
  EXPECT_EQ(n1(2), "G");
}

TEST_F(Sketch, DecliningChangesNothing) {
  write_sketch("E:\\PICTURES\\SMITH.C7P", sketch_bytes(letters, {}, {line(1000, 1000, {{1, 100}})}));
  put("N-1-1", "  55.00");
  keys({'N'});
  // Declining is not a failure: the result is true and the old dimension stays.
  EXPECT_TRUE(exchange::import_dimensions("DRAW"));
  EXPECT_EQ(n1(0), "  55.00");
}

TEST_F(Sketch, MissingOrDamagedSketchFails) {
  keys({' '});  // the failure box waits for a key
  EXPECT_FALSE(exchange::import_dimensions("DRAW"));
  // The single key was used up by the failure box, so with no sketch file the import question is
  // not asked at all.
  EXPECT_EQ(pushed_count(), 0);

  // A record cut short: the lines before it stay, the import fails.
  auto bytes = sketch_bytes(letters, {}, {line(1000, 1000, {{1, 100}}), line(2000, 1000, {{1, 100}})});
  // Ten bytes less cuts into the second line's record and leaves the first one whole.
  bytes.resize(bytes.size() - 10);
  write_sketch("E:\\PICTURES\\SMITH.C7P", bytes);
  keys({'D', ' '});
  EXPECT_FALSE(exchange::import_dimensions("DRAW"));
  EXPECT_EQ(n1(0), "  10.00");

  touch("PICTURES/SMITH.C7P", "not a container");
  keys({'D', ' '});
  EXPECT_FALSE(exchange::import_dimensions("DRAW"));
}

// ---- the outside program's import ----

TEST_F(Sketch, OutsideAreas) {
  // EX: names the returned file. Each area becomes a line of the area x 1.00 with its letter:
  // 1200.5 gives F, the 0 for S gives none, then come O, B and G with 400. The x and y lines
  // between the areas leave no trace.
  setenv("VRTX3", "EX:E:\\WORK\\XCHANGE.API", 1);
  touch("WORK/XCHANGE.API", "head\r\n1200.5\r\n0\r\n150\r\nx\r\n800\r\ny\r\n400\r\n");
  put("N-1-28", "  12.00");
  keys({'y'});
  EXPECT_TRUE(exchange::import_dimensions("VRTX"));
  EXPECT_EQ(n1(0), "1200.50");
  EXPECT_EQ(n1(1), "   1.00");
  EXPECT_EQ(n1(2), "F");
  EXPECT_EQ(n1(5), "O");  // no S line: the other area takes the next line
  EXPECT_EQ(n1(8), "B");
  EXPECT_EQ(n1(9), " 400.00");
  EXPECT_EQ(n1(11), "G");
  // The older value at N-1-28 is gone, so this import clears the rest of the list too.
  EXPECT_EQ(n1(27), "");
  EXPECT_FALSE(exists("WORK/XCHANGE.API"));
}

TEST_F(Sketch, OutsideDeclinedOrShort) {
  setenv("VRTX3", "EX:E:\\WORK\\XCHANGE.API", 1);
  touch("WORK/XCHANGE.API", "head\r\n100\r\n");
  keys({'n'});
  EXPECT_TRUE(exchange::import_dimensions("VRTX"));
  // A declined import keeps the file, so the user can still accept it later, as the next step
  // does.
  EXPECT_TRUE(exists("WORK/XCHANGE.API"));
  put("N-1-1", "  55.00");
  keys({'Y'});
  EXPECT_TRUE(exchange::import_dimensions("VRTX"));
  // Accepting uses up the file even when it ends too early to import. The third call therefore
  // finds none and fails, and its space closes the failure box.
  EXPECT_FALSE(exists("WORK/XCHANGE.API"));
  EXPECT_EQ(n1(0), "  55.00");  // an early end imports nothing
  keys({' '});
  EXPECT_FALSE(exchange::import_dimensions("VRTX"));  // no file now
  EXPECT_EQ(pushed_count(), 0);
}

}  // namespace
