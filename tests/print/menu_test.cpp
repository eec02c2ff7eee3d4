// The print menus driven by pushed keys: slots, the status line, the
// single-page menu's screens and the configuration menu.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "print/menus.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "print/state.h"
#include "tests/print/print_env.h"
#include "toolkit/keys.h"

using namespace prt;

namespace {

// The path is taken from the source folder itself, so callers name the data folder too.
std::string source(const std::string& rel) {
  std::ifstream in(std::string(APPRAISE_SOURCE_DIR) + "/" + rel, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A PAK of `n` visible blocks (one hidden block first when asked).
std::string pak_of(int n, bool hidden_first = false) {
  std::string t = "V 071387\nT Test PAK\n";
  if (hidden_first) t += "H Hidden start\nN 0 1 0 0 0\nC 1\n*\n";
  // Page i prints the single byte i + 64, so page 1 prints 65, an A, and page 2 a B.
  for (int i = 1; i <= n; ++i) t += "T Page " + std::to_string(i) + "\nN " + std::to_string(i) + " 1 0 0 0\nC " + std::to_string(i + 64) + "\n*\n";
  return t;
}

void push(std::initializer_list<Key> keys) {
  std::vector<Key> v(keys);
  // push_key puts a key in front of those already waiting, so the list is pushed from its end and
  // is then read in the order written.
  for (auto it = v.rbegin(); it != v.rend(); ++it) push_key(*it);
}

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    ptest::reset();
    // Removes the optional PAKs an earlier test may have written, so that each test decides which
    // slots exist.
    for (const char* f : {"1073-B.PAK", "1073-C.PAK", "1073-D.PAK", "1073-E.PAK"}) ptest::remove_file(std::string("PAK/") + f);
    ptest::write_file("PAK/torb.pcd", source("data/printers/torb.pcd"));
    ptest::write_file("PAK/1073-A.PAK", source("data/pak/1073-A.PAK"));
    st().report_name = "SMITH.C73";
  }
  // Not part of SetUp, because a test may first write its own PAKs, which discover_paks then has
  // to find. The configuration is loaded before a printer is selected from it.
  void ready() {
    load_config();
    discover_paks();
    select_printer(1);
  }
  std::vector<std::string> args{"prform", "SMITH.C73"};
};

TEST_F(Menus, SlotKeysWrapOverExistingSlots) {
  ptest::write_file("PAK/1073-E.PAK", pak_of(1));
  ready();
  // A, B (single page of A), E: Up from A wraps to E, Down from E to A.
  push({key::Up, key::F3, 'Y'});
  main_menu(args);
  EXPECT_EQ(st().slot, 'E');
  // Continues from E: the first Down wraps to A, the second goes to B, and E selects the last slot
  // again. C is refused, N declines to leave after Esc, and F3 with Enter leaves.
  push({key::Down, key::Down, 'E', 'C', key::Esc, 'N', key::F3, key::Enter});
  main_menu(args);
  EXPECT_EQ(st().slot, 'E');  // C does not exist: a beep, E stays
  EXPECT_NE(ptest::row(4).find("A Complete report"), std::string::npos);
  // No file for slot B exists; its line comes from the PAK in slot A.
  EXPECT_NE(ptest::row(5).find("B Single page menu for above item A."), std::string::npos);
  EXPECT_NE(ptest::row(8).find("E Test PAK"), std::string::npos);
  EXPECT_EQ(ptest::row(6).substr(10, 1), " ");
}

TEST_F(Menus, StatusLineShowsTheUnlockedSettings) {
  ready();
  // Copies 'L' and stage 'd' are locked values, so both must be missing from the status line while
  // the order is shown.
  st().copies_f = 'L';
  st().stage_f = 'd';
  push({key::F3, 'Y'});
  main_menu(args);
  std::string status = ptest::row(3);
  EXPECT_NE(status.find("Order NORM"), std::string::npos);
  EXPECT_EQ(status.find("Stage"), std::string::npos);
  EXPECT_EQ(status.find("Copies"), std::string::npos);
  EXPECT_NE(ptest::row(17).find("CURRENT PRINTER CONFIGURATION (PRINTER / FEED / PAPER):"), std::string::npos);
  EXPECT_NE(ptest::row(18).find("1 Plain text file / Sheet / Blank paper"), std::string::npos);
}

TEST_F(Menus, ConfigurationMenuChangesWhatIsUnlocked) {
  ready();
  st().copies_f = 'L';
  // Two O keys take the order from N to A, S sets the stage, and P followed by 3 chooses the
  // printer. Esc is the key that ends the menu and is returned.
  push({'O', 'O', 'S', 'C', 'P', '3', key::Esc});
  EXPECT_EQ(config_menu(true), key::Esc);
  EXPECT_EQ(st().order_f, 'A');
  EXPECT_EQ(st().stage_f, 'D');
  EXPECT_EQ(st().default_copies, '1');  // copies locked: C only beeps
  EXPECT_EQ(st().current_printer, 3);
  EXPECT_FALSE(st().config_check);
  push({key::F3, 'Y'});
  EXPECT_EQ(config_menu(true), key::F3);
  // Called with false, the menu does not end at F3; it goes on to the Esc, which is returned
  // instead.
  push({key::F3, key::Esc});
  EXPECT_EQ(config_menu(false), key::Esc);
}

TEST_F(Menus, SinglePageMenuNumbersVisibleBlocksOverScreens) {
  ptest::write_file("PAK/1073-A.PAK", pak_of(30, true));
  ready();
  st().slot = 'B';
  // PgDn shows the second screen, where B is its second item, block 28. One page is then selected
  // when Esc leaves the menu.
  push({key::PgDn, 'B', key::Esc});
  EXPECT_EQ(dopmenu2(), key::Esc);
  pak();  // still loaded
  SinglePageMenu m;
  number_items(m);
  EXPECT_EQ(m.count, 30);
  // A screen has letters A to Z, so 30 pages need two: pages 1 to 26 on the first and 27 to 30 on
  // the second.
  EXPECT_EQ(m.screens, 2);
  // The hidden block comes first in the PAK. It has no letter and is not in the count of 30, yet
  // it is marked to print.
  EXPECT_EQ(m.items[0].letter, 0);
  EXPECT_TRUE(m.items[0].print);
  EXPECT_EQ(m.items[26].letter, 'Z');
  EXPECT_EQ(m.items[27].letter, 'A');
  EXPECT_EQ(m.items[27].screen, 2);
  EXPECT_NE(ptest::row(19).find("Menu screen 2 of 2"), std::string::npos);
  EXPECT_NE(ptest::row(19).find("Selected:   1 out of  30"), std::string::npos);
  EXPECT_EQ(st().sp_select[0], '@');  // selections go when the menu is left
}

TEST_F(Menus, SinglePageMenuWithoutPagesWarns) {
  ptest::write_file("PAK/1073-A.PAK", "V 071387\nT Only hidden\nH Start\nN 0 1 0 0 0\nC 1\n*\n");
  ready();
  st().slot = 'B';
  // No key is queued: with nothing to select, the menu must return at once without waiting for
  // one.
  EXPECT_EQ(dopmenu2(), key::Esc);
  EXPECT_EQ(ptest::last(MsgKind::kWarning), "WARNING: No single pages to select from this PAK.");
}

}  // namespace
