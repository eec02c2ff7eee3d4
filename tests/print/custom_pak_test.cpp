// The custom PAK builder: the written file, driven from the single-page menu
// by pushed keys, loaded again with the PAK loader.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "print/custom_pak.h"
#include "print/menus.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "print/state.h"
#include "tests/print/print_env.h"
#include "toolkit/keys.h"

using namespace prt;

namespace {

// Reads a file from the source tree byte for byte. A file that cannot be opened gives an empty
// string, not an error.
std::string source(const std::string& rel) {
  std::ifstream in(std::string(APPRAISE_SOURCE_DIR) + "/" + rel, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A hidden block first, then `n` pages.
std::string pak_of(int n) {
  std::string t = "V 071387\nT Source PAK\nH Hidden start\nN 0 1 0 0 0\nC 1\n*\n";
  for (int i = 1; i <= n; ++i)
    t += "T Page " + std::to_string(i) + "\nN " + std::to_string(i) + " 1 0 0 0\nC " +
         std::to_string(i + 64) + "\n*\n";
  return t;
}

// Pushed keys come back last in, first out, so the list is pushed from its end and then read in
// the order written.
void push(std::initializer_list<Key> keys) {
  std::vector<Key> v(keys);
  for (auto it = v.rbegin(); it != v.rend(); ++it) push_key(*it);
}

// Builds the title line expected for a PAK made now. tm_mon counts from 0, hence the + 1, while
// tm_year is passed as years since 1900, the form custom_title_line takes.
std::string today(std::string_view title) {
  std::time_t now = std::time(nullptr);
  std::tm tm = *std::localtime(&now);
  return custom_title_line(title, tm.tm_mon + 1, tm.tm_mday, tm.tm_year);
}

// Titles of the loaded table in table order.
std::vector<std::string> titles() {
  std::vector<std::string> out;
  for (int b = 0; b < block_count(); ++b) out.push_back(*pak().blocks[b].title);
  return out;
}

class CustomPak : public ::testing::Test {
 protected:
  void SetUp() override {
    ptest::reset();
    clear_pushed();
    // discover_paks fills the slots from the files present, so a PAK left by an earlier test would
    // change which slot is free.
    for (const char* f : {"1073-B.PAK", "1073-C.PAK", "1073-D.PAK", "1073-E.PAK"})
      ptest::remove_file(std::string("PAK/") + f);
    ptest::write_file("PAK/torb.pcd", source("data/printers/torb.pcd"));
    ptest::write_file("PAK/1073-A.PAK", pak_of(5));
    st().report_name = "SMITH.C73";
  }
  // Keys a test leaves unread would otherwise be taken as input by whatever reads next.
  void TearDown() override { clear_pushed(); }
  // Loads the configuration, the PAKs and the printer, which tests do after placing their files.
  // Slot B is chosen because A's PAK takes two slots: A for itself and B for its single-page menu.
  void ready() {
    load_config();
    discover_paks();
    select_printer(1);
    st().slot = 'B';
  }
  // Runs the single-page menu of A with `keys`, then leaves it.
  void run(std::initializer_list<Key> keys) {
    // The keys have to be queued before the menu starts, as it takes its input from them. The list
    // must end with one that leaves the menu, such as Esc.
    push(keys);
    dopmenu2();
  }
  // Loads a written PAK and returns its block titles.
  std::vector<std::string> load(const std::string& file) {
    // Normal order makes the titles come back as they stand in the file, even after a test that
    // built its PAK in inverse order.
    st().order_f = 'N';
    loadpak(pak_path(file));
    return titles();
  }
};

const Key kAltB = key::alt_letter('b');

TEST_F(CustomPak, NormalOrderWritesHiddenThenPagesAndOffersSlotC) {
  ready();
  // B and E select pages 2 and 5, Alt-B asks for the build, Y agrees, and Enter ends the title
  // Mine. The hidden block is written although nobody selected it. The result goes to C, and D
  // becomes its single-page menu.
  run({'B', 'E', kAltB, 'Y', 'M', 'i', 'n', 'e', key::Enter, key::Esc});
  std::string text = ptest::read_file("PAK/1073-C.PAK");
  std::string head = "V 071387\n\n  THIS CUSTOM PAK MADE BY BUILD-PAK FROM PRINT.\n\n" + today("Mine") +
                     "\n\nH Hidden start\nN 0 1 0 0 0\nC 1 \n*\n\nT Page 2\nN 2 1 0 0 0\nC 66 \n*\n\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(load("1073-C.PAK"), (std::vector<std::string>{"Hidden start", "Page 2", "Page 5"}));
  const PakSlot& c = st().slots[2];
  EXPECT_TRUE(c.exists);
  EXPECT_FALSE(c.single_page);
  // A slot's title lacks the leading "T " of the file's title line, so two characters are cut off.
  EXPECT_EQ(c.title, today("Mine").substr(2));
  EXPECT_EQ(c.path, custom_pak_path('C'));
  EXPECT_EQ(c.printer, st().slots[0].printer);
  EXPECT_TRUE(st().slots[3].single_page);
  EXPECT_EQ(st().slots[3].title, "Single page menu for above item C.");
  EXPECT_EQ(pushed_count(), 0);  // C is not the PAK this menu lists
}

TEST_F(CustomPak, InverseOrderWritesTheCurrentOrder) {
  ready();
  st().order_f = 'I';
  // Inverted, the menu lists Page 5 as A ... Page 1 as E.
  run({'A', 'D', kAltB, 'Y', 'X', key::Enter, key::Esc});
  // A is Page 5 and D is Page 2 here. load() reads in normal order, so this is the order in the
  // file itself, with the hidden block last.
  EXPECT_EQ(load("1073-C.PAK"), (std::vector<std::string>{"Page 5", "Page 2", "Hidden start"}));
}

TEST_F(CustomPak, CancellingChangesNothing) {
  ready();
  ptest::write_file("PAK/1073-E.PAK", pak_of(1));
  // Run again because ready() looked for PAKs before E was written; the last check needs slot E to
  // hold its title.
  discover_paks();
  std::string before = ptest::read_file("PAK/1073-E.PAK");
  const Key ctrlE = key::ctrl('E');
  // Five ways out, in turn: N at the question, Esc at the question, Esc in the title, then for the
  // existing target E an N and an Esc at the overwrite question. The last Esc leaves the menu.
  run({'B', kAltB, 'N', kAltB, key::Esc, kAltB, 'Y', 'T', key::Esc, kAltB, ctrlE, 'Y', 'T',
       key::Enter, 'N', kAltB, ctrlE, 'Y', 'T', key::Enter, key::Esc, key::Esc});
  EXPECT_FALSE(ptest::exists("PAK/1073-C.PAK"));
  EXPECT_EQ(ptest::read_file("PAK/1073-E.PAK"), before);
  EXPECT_FALSE(st().slots[2].exists);
  EXPECT_EQ(st().slots[4].title, "Source PAK");
}

TEST_F(CustomPak, OverwriteAfterYesAndTargetShownOnTheMessageRow) {
  ready();
  ptest::write_file("PAK/1073-E.PAK", pak_of(1));
  // The first Y agrees to the build, the second, after the title, to replacing the existing file.
  run({'C', kAltB, key::ctrl('E'), 'Y', 'N', 'e', 'w', key::Enter, 'Y', key::Esc});
  EXPECT_EQ(load("1073-E.PAK"), (std::vector<std::string>{"Hidden start", "Page 3"}));
  EXPECT_EQ(st().slots[4].title, today("New").substr(2));
}

TEST_F(CustomPak, QuestionRowsAndTitleEntry) {
  ready();
  // build_a_pak is called directly, so the menu state that dopmenu2 would otherwise provide is set
  // by hand.
  st().menu = kSinglePageMenu;
  number_items(single_page(0));
  push({key::ctrl('G'), key::Esc});
  build_a_pak();
  EXPECT_NE(ptest::row(21).find("BUILD CUSTOM PAK: " + custom_pak_path('G')), std::string::npos);
  EXPECT_NE(ptest::row(22).find("  (Y/N) Build custom PAK from selected pages?"), std::string::npos);
  // Backspace takes back, control keys beep, 40 characters at most.
  std::vector<Key> keys{'a', 'b', key::BS, 'c', 1, key::BS, key::BS};
  for (int i = 0; i < 45; ++i) keys.push_back('x');
  keys.push_back(key::Enter);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) push_key(*it);
  EXPECT_EQ(read_custom_title(22, 20), std::string(40, 'x'));
  push({'a', key::BS, key::Enter});
  EXPECT_EQ(read_custom_title(22, 20), "");
  // Column 20 shows the mark where the a was taken back, and column 21 still holds an x of the
  // previous title: a new entry does not clear the row.
  EXPECT_EQ(ptest::row(22).substr(20, 2), "_x");
  push({'q', key::Esc});
  // Esc gives no value at all, which callers can tell from the empty title that Enter accepts.
  EXPECT_EQ(read_custom_title(22, 20), std::nullopt);
}

TEST_F(CustomPak, BuildingIntoAReplacesAAndReopensTheMenu) {
  ready();
  // No Esc is queued here, unlike in the other tests: replacing the PAK on display makes the
  // builder push its own keys to close and reopen the menu.
  push({'A', kAltB, key::ctrl('A'), 'Y', 'O', 'n', 'e', key::Enter, 'Y'});
  EXPECT_EQ(dopmenu2(), key::Esc);  // the pushed Esc closes it
  EXPECT_EQ(peek_pushed(), key::Enter);  // and Return reopens it from the main menu
  clear_pushed();
  EXPECT_EQ(st().slots[0].title, today("One").substr(2));
  EXPECT_TRUE(st().slots[1].single_page);
  EXPECT_EQ(st().slots[1].title, "Single page menu for above item A.");
  EXPECT_EQ(load("1073-A.PAK"), (std::vector<std::string>{"Hidden start", "Page 1"}));
}

TEST_F(CustomPak, CommandLinesRewriteTheStoredForms) {
  struct Case {
    std::string stored, line;
  };
  // In X only the first byte 255 is written as 0; a later one stays 255. A takes eight numbers, so
  // a ninth is dropped and a missing one becomes 0, as does the second of P. The strings of J are
  // parted by byte 0x7F, and quotes inside them are doubled.
  const Case cases[] = {
      {"C\x1b" "E\xff", "C 27 69 255 "},
      {"X\xff", "X 0 "},
      {"X\xff\x05\xff", "X 0 5 255 "},
      {std::string("A\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10), "A 1 2 3 4 5 6 7 8 "},
      {std::string("A\x01\x02\x03\x04\x05\x06\x07", 8), "A 1 2 3 4 5 6 7 0 "},
      {"P\x03\x0a", "P 3 10"},
      {"P\x03", "P 3 0"},
      {"J" "N\x7f" "a \"q\" b\x7f==\x7fYES\x7flabel", "J \"N\" \"a \"\"q\"\" b\" \"==\" \"YES\" \"label\""},
      {"I" "one", "I \"one\""},
      {"Dlpt1", "D lpt1"},
      {":top", ": top"},
      {"G top", "G  top"},
  };
  for (const Case& c : cases) EXPECT_EQ(command_line(c.stored), c.line) << c.line;
}

TEST_F(CustomPak, WrittenCommandsLoadBackUnchanged) {
  ptest::write_file("PAK/1073-A.PAK",
                    "V 071387\nT Commands\nT Every kind\nN 1 2 3 4 5\nC 27 'E' 0FFH\nX 0\n"
                    "A 1 2 3 4 5 6 7 8\nP 3 0\nJ \"N\" \"a \"\"q\"\" b\" \"==\" \"YES\" \"lbl\"\n"
                    "I \"x\"\n: lbl\nD LPT1:\nG lbl\n*\n");
  ready();
  loadpak(pak_path("1073-A.PAK"));
  // A copy, because loading 1073-E.PAK below replaces the table this block lives in.
  PakBlock original = pak().blocks[0];
  SinglePageMenu m;
  number_items(m);
  m.items[0].print = true;
  ptest::write_file("PAK/1073-E.PAK", custom_pak_text(m, "T [CUSTOM 1-2-126] Same"));
  loadpak(pak_path("1073-E.PAK"));
  const PakBlock& again = pak().blocks[0];
  EXPECT_EQ(*again.title, "Every kind");
  EXPECT_EQ(again.ord, 1);
  EXPECT_EQ(again.final_ptype, 5);
  for (int j = 0; j < kCommandSlots; ++j) EXPECT_EQ(again.com[j].text, original.com[j].text) << j;
  EXPECT_EQ(again.com[1].text, "X\xff");
  int printer;
  EXPECT_EQ(read_pak_header(pak_path("1073-E.PAK"), printer), "[CUSTOM 1-2-126] Same");
}

TEST_F(CustomPak, PrintableRunsAreQuotedAndLongCommandsSplit) {
  // A run of printable characters is quoted, with its inner quotes doubled, while the escape byte
  // stays a number. The single E in the table test above was written as 69.
  EXPECT_EQ(command_line("C\x1b(s3B\"x\""), "C 27 \"(s3B\"\"x\"\"\" ");
  EXPECT_EQ(command_line("X\xff" "Done now"), "X 0 \"Done now\" ");
  ptest::write_file("PAK/1073-A.PAK", "V 071387\nT Long\nT Page\nN 1 1 0 0 0\nC 1\nX 0\n*\n");
  ready();
  loadpak(pak_path("1073-A.PAK"));
  std::string bytes = "C";
  // Mixes the costly cases so that lines must be split: each seventh byte is 200 and needs a
  // number, other multiples of five are quotes and get doubled, and the rest are letters.
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i % 7 == 0 ? 200 : i % 5 == 0 ? '"' : 'a' + i % 26);
  pak().blocks[0].com[0].text = bytes;
  SinglePageMenu m;
  number_items(m);
  m.items[0].print = true;
  std::string text = custom_pak_text(m, "T [CUSTOM 1-2-26] Long");
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end + 1 - start, 120u);
  ptest::write_file("PAK/1073-E.PAK", text);
  loadpak(pak_path("1073-E.PAK"));
  std::string again;
  int j = 0;
  // The long command comes back as several C commands. Joining them without their leading C must
  // give the original bytes, and the X that followed must come right after the last piece.
  for (; pak().blocks[0].com[j].text[0] == 'C'; ++j) again += pak().blocks[0].com[j].text.substr(1);
  EXPECT_GT(j, 1);
  EXPECT_EQ("C" + again, bytes);
  EXPECT_EQ(pak().blocks[0].com[j].text, "X\xff");
}

TEST_F(CustomPak, TargetPathIsTheSlotFileInThePakLocation) {
  for (char s = 'A'; s <= 'I'; ++s)
    EXPECT_EQ(custom_pak_path(s), pak_path(std::string("1073-") + s + ".PAK"));
  // The year is cut to two digits: 126 gives 26 and 105 gives 05, with its zero. Month and day are
  // not padded.
  EXPECT_EQ(custom_title_line("T", 3, 4, 89), "T [CUSTOM 3-4-89] T");
  EXPECT_EQ(custom_title_line("T", 12, 25, 126), "T [CUSTOM 12-25-26] T");
  EXPECT_EQ(custom_title_line("T", 1, 2, 105), "T [CUSTOM 1-2-05] T");
}

}  // namespace
