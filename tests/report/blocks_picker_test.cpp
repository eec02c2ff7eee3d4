// The block-file picker: the name rule, the typing rules, the listing and
// the pop-up driven by keys.
#include "report/blocks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace {

namespace fs = std::filesystem;

// Tests the picker for block files, from its rules for names, typing and listing up to the pop-up
// itself. The fixture builds a temporary folder tree, maps drives E: and A: onto it through
// environment variables and fills the shared session bytes the picker reads. Pop-up tests queue
// all their keys first and then call pick_block_name(), which works through them until Enter gives
// a path or Esc cancels. What was on screen is read back from the character cells, either
// afterwards or through a probe that runs before each key.
void set_location(int offset, const char* drive, const char* dir) {
  std::uint8_t* s = sess::session();
  std::memset(s + offset, 0, sess::kLocationBytes);
  std::memcpy(s + offset, drive, std::strlen(drive));
  std::memcpy(s + offset + 3, dir, std::strlen(dir));
}

// Reads characters from the screen cells without their colours.
std::string row_text(int row, int col, int n) {
  std::string s;
  for (int c = col; c < col + n; ++c) s += static_cast<char>(cell_char(row, c));
  return s;
}

class Blocks : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/blocks_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    fs::create_directories(root / "DOCS" / "SUB");
    fs::create_directories(root / "A");
    setenv("DUNSK_DRIVE_E", root.c_str(), 1);
    setenv("DUNSK_DRIVE_A", (root / "A").c_str(), 1);
    // Four bytes, so the terminating zero is copied too.
    std::memcpy(sess::session() + sess::kFormCode, "C73", 4);
    for (int i = 0; i < 16; ++i) sess::session()[sess::kColours + i] = static_cast<std::uint8_t>(0x10 + i);
    // The drive fills the first two bytes of the location, the third stays zero and the folder
    // starts at the fourth, so each is a terminated string of its own.
    set_location(sess::DOCPATH, "E:", "\\DOCS\\");
    clear_pushed();
  }
  void TearDown() override {
    // Keys a test left unread would otherwise be taken by the next pop-up.
    clear_pushed();
    fs::remove_all(root);
  }
  void touch(const fs::path& p) { std::ofstream(root / p).put('x'); }
  // Plain characters come from the text, and keys without a character, such as Enter, from the
  // tail. The 0 added at the end closes the list for push_keys(), so it must stay last.
  static void keys(std::string_view text, std::vector<Key> tail = {}) {
    std::vector<Key> k(text.begin(), text.end());
    k.insert(k.end(), tail.begin(), tail.end());
    k.push_back(0);
    push_keys(k.data());
  }
  fs::path root;
  const std::string listing = "E:\\DOCS\\*.C7D";
};

// ---- the name rule ----------------------------------------------------------------------------

struct PathCase {
  const char* listing;
  const char* typed;
  const char* path;
};

class BlockPath : public Blocks, public ::testing::WithParamInterface<PathCase> {};

TEST_P(BlockPath, TypedTextToFullPath) {
  const PathCase& c = GetParam();
  EXPECT_EQ(block_path(c.listing, c.typed), c.path) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(
    Names, BlockPath,
    ::testing::Values(PathCase{"E:\\DOCS\\*.C7D", "SMITH", "E:\\DOCS\\SMITH.C7D"},
                      PathCase{"E:\\DOCS\\*.C7D", "REPORT.TXT", "E:\\DOCS\\REPORT.C7D"},
                      PathCase{"E:\\DOCS\\*.C7D", "OLD.X2D", "E:\\DOCS\\OLD.X2D"},
                      PathCase{"E:\\DOCS\\*.C7D", "NAME.", "E:\\DOCS\\NAME.C7D"},
                      PathCase{"E:\\DOCS\\*.C7D", "S*", "E:\\DOCS\\S*.C7D"},
                      PathCase{"E:\\DOCS\\*.C7D", "SUB\\", "SUB\\*.C7D"},  // a path of its own: from the current directory
                      PathCase{"E:\\DOCS\\*.C7D", "\\X\\", "\\X\\*.C7D"},
                      PathCase{"E:\\DOCS\\*.C7D", "C:\\TEXT\\MEMO", "C:\\TEXT\\MEMO.C7D"},
                      PathCase{"E:\\DOCS\\*.C7D", "A:.", "A:.\\*.C7D"},
                      PathCase{"E:\\DOCS\\*", "MEMO", "E:\\DOCS\\MEMO.??D"},
                      PathCase{"", "MEMO", "E:\\DOCS\\MEMO.??D"},
                      PathCase{"E:\\DOCS\\*.C7D", "", ""}));

// ---- the typing rules -----------------------------------------------------------------------------

struct TypeCase {
  const char* typed;
  char key;
  // True when a plain name is wanted, as in write mode; dots, dashes and other path characters are
  // then refused.
  bool names_only;
  bool accepted;
};

class Typing : public Blocks, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(Typing, DosRules) {
  const TypeCase& c = GetParam();
  EXPECT_EQ(block_char_accepted(c.typed, c.key, c.names_only), c.accepted) << c.typed << " + " << c.key;
}

// A colon is accepted just after a single letter at the start, so "A" takes one but "AB", "1" and
// "A:" do not. After ".." a backslash is the one key accepted here. The long path is 8 + 1 + 8 + 1
// + 2 = 20 characters, which fills the entry line. A small 'a' is refused at this level, although
// the pop-up accepts small letters and shows capitals.
INSTANTIATE_TEST_SUITE_P(
    Keys, Typing,
    ::testing::Values(TypeCase{"", 'S', true, true}, TypeCase{"ABCDEFG", 'H', true, true},
                      TypeCase{"ABCDEFGH", 'I', true, false},  // a ninth name character
                      TypeCase{"AB", '.', true, false},        // names only: no extension
                      TypeCase{"AB", '-', true, false}, TypeCase{"AB", '-', false, true},
                      TypeCase{"AB", '*', false, true}, TypeCase{"AB.TX", 'T', false, true},
                      TypeCase{"AB.TXT", 'X', false, false},  // a fourth extension character
                      TypeCase{"A", ':', false, true}, TypeCase{"A:", ':', false, false},  // a second ':'
                      TypeCase{"AB", ':', false, false}, TypeCase{"1", ':', false, false},
                      TypeCase{"A:\\", '\\', false, false}, TypeCase{"A:\\X", '\\', false, true},
                      TypeCase{"..", 'X', false, false}, TypeCase{"..", '\\', false, true},
                      TypeCase{".", '.', false, true}, TypeCase{"..", '.', false, false},
                      TypeCase{"ABCDEFGH\\ABCDEFGH\\AB", 'C', false, false},  // 20 typed
                      TypeCase{"ABCDEFGH.TXT", 'X', false, false}, TypeCase{"AB", 'a', true, false},
                      TypeCase{"AB", '!', false, false}));

// ---- the listing -------------------------------------------------------------------------------------

TEST_F(Blocks, ListingLeavesOutScrapOddNamesAndFolders) {
  for (const char* n : {"ZED.C7D", "alpha.c7d", "SCRAP.C7D", "BAD_ONE.C7D", "MID.C7D", "OTHER.TXT", "MY-NOTE.C7D"})
    touch(fs::path("DOCS") / n);
  // A folder whose name fits the pattern must still be left out.
  fs::create_directory(root / "DOCS" / "DIR.C7D");
  std::vector<std::string> names;
  for (const BlockName& b : list_block_names(listing, true)) names.push_back(b.name);
  // Names come back in capitals, sorted and without extension. BAD_ONE is dropped for its
  // underscore in both modes, MY-NOTE for its dash only when plain names are asked for.
  EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "MID", "ZED"}));
  names.clear();
  for (const BlockName& b : list_block_names(listing, false)) names.push_back(b.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "MID", "MY-NOTE", "ZED"}));
  // The last part of the path decides, without its extension and in either case. A folder called
  // SCRAP does not make its files scrap.
  EXPECT_TRUE(names_scrap("E:\\DOCS\\SCRAP.C7D"));
  EXPECT_TRUE(names_scrap("scrap"));
  EXPECT_FALSE(names_scrap("E:\\SCRAP\\NOTES.C7D"));
}

TEST_F(Blocks, AtMostThreeHundredNames) {
  // Starting at 1000 gives all 310 names the same length, N1000 to N1309; ten more than the list
  // takes.
  for (int i = 0; i < 310; ++i) touch(fs::path("DOCS") / ("N" + std::to_string(1000 + i) + ".C7D"));
  EXPECT_EQ(list_block_names(listing, true).size(), 300u);
}

// ---- the pop-up -------------------------------------------------------------------------------------

TEST_F(Blocks, TypingANameInWriteModeGivesItsPathInDocpath) {
  std::string result;
  keys("smith", {key::Enter});
  // The return value is the length of the path, so 0 can stand for a cancelled pick.
  EXPECT_EQ(pick_block_name(result, kWriteBlockPrompt, true), static_cast<int>(std::strlen("E:\\DOCS\\SMITH.C7D")));
  EXPECT_EQ(result, "E:\\DOCS\\SMITH.C7D");
}

TEST_F(Blocks, TheScreenIsPutBackAndEscCancels) {
  clear_screen(11);
  // This text lies where the pop-up is drawn, so it survives only if the cells beneath are saved
  // and put back.
  write_text(12, 30, "UNDER THE BOX", 7);
  // The old content shows that Esc empties the result and does not just leave it alone.
  std::string result = "old";
  keys("AB", {key::Esc});
  EXPECT_EQ(pick_block_name(result, kReadBlockPrompt, false), 0);
  EXPECT_EQ(result, "");
  EXPECT_EQ(row_text(12, 30, 13), "UNDER THE BOX");
}

// What the pop-up showed before each key.
struct Shot {
  std::string title, prompt, entry, page_hint;
  std::vector<std::string> list;  // rows 13-22, columns 33-45
};
// Kept outside the fixture because the probe is a plain function and cannot reach a test object.
std::vector<Shot> shots;
void take_shot() {
  Shot s;
  s.title = row_text(8, 26, 26);
  s.prompt = row_text(10, 27, 24);
  s.entry = row_text(11, 29, 20);
  s.page_hint = row_text(23, 34, 9);
  for (int r = 13; r <= 22; ++r) s.list.push_back(row_text(r, 33, 13));
  shots.push_back(s);
}
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class Pop : public Blocks {
 protected:
  void SetUp() override {
    Blocks::SetUp();
    shots.clear();
    // Set after the base setup, and taken off again before the base teardown, so that no later
    // test runs with it.
    set_block_picker_probe(take_shot);
  }
  void TearDown() override {
    set_block_picker_probe(nullptr);
    Blocks::TearDown();
  }
  void files(int n) {
    for (int i = 1; i <= n; ++i) {
      char name[16];
      // Two digits keep the order by name equal to the order by number: B02 comes before B10.
      std::snprintf(name, sizeof name, "B%02d.C7D", i);
      touch(fs::path("DOCS") / name);
    }
  }
  static std::string first_name(const Shot& s) { return trimmed(s.list[0]); }
  // Walks up from the bottom row to the first one with text, so a short page works as well.
  static std::string last_name(const Shot& s) {
    for (auto it = s.list.rbegin(); it != s.list.rend(); ++it)
      if (!trimmed(*it).empty()) return trimmed(*it);
    return "";
  }
};

TEST_F(Pop, PromptEntryLineAndTheFirstTenNames) {
  files(25);
  std::string result;
  keys("", {key::Esc});
  pick_block_name(result, kWriteBlockPrompt, true);
  // One key was queued and the probe runs before each key, so there is one picture, taken before
  // Esc.
  ASSERT_EQ(shots.size(), 1u);
  const Shot& s = shots[0];
  EXPECT_NE(s.title.find("*.C7D"), std::string::npos) << s.title;
  EXPECT_NE(s.prompt.find("Write Block Name:"), std::string::npos);
  EXPECT_EQ(s.entry, std::string(20, '_'));
  EXPECT_EQ(s.page_hint, "PGUP/PGDN");
  EXPECT_EQ(first_name(s), "B01");
  EXPECT_EQ(last_name(s), "B10");
  // A row holds eight name columns, a blank and then the extension, so column 9 is where an
  // extension would start.
  EXPECT_EQ(s.list[0].substr(9), "    ");  // the pattern's own extension is not shown
}

TEST_F(Pop, PagingShowsTheLastTenAndBack) {
  files(25);
  std::string result;
  // Picture n shows the screen after n keys. The first visible name goes from 1 to 11, then to 16
  // and not 21, because the last page stays full: 25 - 10 + 1 = 16. Going back, 16 - 10 gives 6,
  // and the next step stops at 1.
  keys("", {key::PgDn, key::PgDn, key::PgUp, key::PgUp, key::PgUp, key::Esc});
  pick_block_name(result, kReadBlockPrompt, false);
  ASSERT_EQ(shots.size(), 6u);
  EXPECT_EQ(first_name(shots[1]), "B11");
  EXPECT_EQ(first_name(shots[2]), "B16");  // names 16 to 25
  EXPECT_EQ(last_name(shots[2]), "B25");
  EXPECT_EQ(first_name(shots[3]), "B06");  // then 6 to 15
  EXPECT_EQ(last_name(shots[3]), "B15");
  EXPECT_EQ(first_name(shots[4]), "B01");
  EXPECT_EQ(first_name(shots[5]), "B01");  // not below the first
}

TEST_F(Pop, TypingEchoesAndBackspaceTakesBack) {
  std::string result;
  keys("ab", {key::BS, 'c', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', key::Enter});
  pick_block_name(result, kWriteBlockPrompt, true);
  EXPECT_EQ(trimmed(shots[2].entry), "AB__________________");
  EXPECT_EQ(shots[3].entry.substr(0, 2), "A_");
  EXPECT_EQ(result, "E:\\DOCS\\ACDEFGHI.C7D");  // a ninth character only beeps
}

TEST_F(Pop, APatternWithAnotherExtensionShowsEachNamesExtension) {
  touch("DOCS/ONE.X2D");
  touch("DOCS/TWO.X2D");
  std::string result;
  keys("*.X2D", {key::Enter, 'M', 'E', 'M', 'O', key::Enter});
  pick_block_name(result, kPrintBlockPrompt, false);
  // The pattern has five characters and Enter is the sixth key, so picture 6 is the first one
  // taken with the new listing.
  const Shot& after = shots[6];
  EXPECT_NE(after.title.find("*.X2D"), std::string::npos) << after.title;
  EXPECT_EQ(after.entry, std::string(20, '_'));  // cleared after the Enter
  EXPECT_EQ(trimmed(after.list[0]), "ONE      X2D");
  // The name typed next takes its extension from the new pattern, X2D, not from the C7D the pop-up
  // opened with.
  EXPECT_EQ(result, "E:\\DOCS\\MEMO.X2D");
}

TEST_F(Blocks, ScrapIsRefusedInEveryMode) {
  std::string result;
  // Enter on the scrap name does not close the pop-up, and the entry line starts empty again:
  // otherwise the O and K typed next would not give OK.C7D.
  keys("SCRAP", {key::Enter, 'O', 'K', key::Enter});
  pick_block_name(result, kWriteBlockPrompt, true);
  EXPECT_EQ(result, "E:\\DOCS\\OK.C7D");
  keys("SCRAP.C7D", {key::Enter, key::Esc});
  EXPECT_EQ(pick_block_name(result, kReadBlockPrompt, false), 0);
}

TEST_F(Blocks, ADriveLetterListsThatDrive) {
  touch("A/FROM_A.C7D");
  touch("A/ONA.C7D");
  std::string result;
  keys("A:", {key::Enter, 'O', 'N', 'A', key::Enter});
  pick_block_name(result, kReadBlockPrompt, false);
  // The drive alone lists its current folder, and the "." stays in the path that is returned.
  EXPECT_EQ(result, "A:.\\ONA.C7D");
}

TEST_F(Blocks, AFolderNameOrPatternChangesTheListing) {
  touch("DOCS/SUB/INNER.C7D");
  std::string result;
  // SUB exists as a folder, so Enter moves the listing into it instead of returning SUB.C7D, and
  // the next name is looked for there.
  keys("SUB", {key::Enter, 'I', 'N', 'N', 'E', 'R', key::Enter});
  pick_block_name(result, kReadBlockPrompt, false);
  EXPECT_EQ(result, "E:\\DOCS\\SUB\\INNER.C7D");
  keys("*.TXT", {key::Enter, 'M', 'E', 'M', 'O', key::Enter});
  pick_block_name(result, kPrintBlockPrompt, false);
  EXPECT_EQ(result, "E:\\DOCS\\MEMO.C7D") << "an extension not ending in D gives way to the block extension";
}

}  // namespace
