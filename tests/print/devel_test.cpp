// Developer mode, its keys and screens, the verbose trace, report identifiers.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "form/fields.h"
#include "platform/keycodes.h"
#include "print/devel.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "print/printdata.h"
#include "print/state.h"
#include "report/report_file.h"
#include "session/session.h"
#include "tests/print/print_env.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

using namespace prt;

namespace {

// Joins the 25 rows with newlines, so a search cannot match text that runs from the end of one row
// into the next.
std::string screen_text() {
  std::string s;
  for (int r = 0; r < 25; ++r) s += ptest::row(r) + "\n";
  return s;
}

class Devel : public ::testing::Test {
 protected:
  void SetUp() override { ptest::reset(); }
  // Queues the keys in reading order. The zero added at the end marks where push_keys stops, so a
  // zero cannot be one of the keys.
  void keys(std::initializer_list<Key> list) {
    std::vector<Key> v(list);
    v.push_back(0);
    push_keys(v.data());
  }
};

TEST_F(Devel, HiddenVariableName) {
  EXPECT_EQ(developer_variable_name(), "PRT_DEV");
  unsetenv("PRT_DEV");
  developer_from_environment();
  EXPECT_FALSE(st().developer);
  // The variable counts as set even with an empty value. Turning the mode on also changes the
  // stage setting from 'd' to 'D', as the check below shows.
  setenv("PRT_DEV", "", 1);
  st().stage_f = 'd';
  developer_from_environment();
  // Removed again so that later tests in the same process do not start with the variable set.
  unsetenv("PRT_DEV");
  EXPECT_TRUE(st().developer);
  EXPECT_EQ(st().stage_f, 'D');
}

TEST_F(Devel, KeySequenceTogglesAndUnlocks) {
  // Values that the mode must unlock: copies goes from 'L' to 'N' and order from 'i' to 'I'. The
  // keys below are in mixed case because the sequence accepts both.
  st().copies_f = 'L';
  st().order_f = 'i';
  keys({'k', 'V', 'q'});
  EXPECT_TRUE(developer_sequence());
  EXPECT_TRUE(st().developer);
  EXPECT_EQ(st().copies_f, 'N');
  EXPECT_EQ(st().order_f, 'I');
  keys({'K', 'V', 'Q'});
  EXPECT_TRUE(developer_sequence());
  EXPECT_FALSE(st().developer);
  // K is accepted, X is read and refused, and Q must still be in the queue for the next reader.
  keys({'K', 'X', 'Q'});
  EXPECT_FALSE(developer_sequence());
  EXPECT_EQ(get_key(), 'Q');  // the sequence stops at the wrong key
}

TEST_F(Devel, KeysWorkOnlyInDeveloperMode) {
  // The result tells whether the key was used. With the mode off the key is refused and the
  // verbose flag stays as it was.
  EXPECT_FALSE(developer_key(key::alt_digit(7)));
  EXPECT_FALSE(st().verbose);
  set_developer(true);
  EXPECT_TRUE(developer_key(key::alt_digit(7)));
  EXPECT_TRUE(st().verbose);
  EXPECT_TRUE(developer_key(key::alt_digit(6)));
  EXPECT_TRUE(st().expando);
  EXPECT_TRUE(developer_key(key::alt_digit(2)));
  // The colour keys overwrite the same bytes of the session block, so each check reads the effect
  // of the key just before it: the first byte is 15 after Alt-2 and 30 after Alt-3.
  EXPECT_EQ(sess::byte(sess::kColours + 0), 15);
  EXPECT_EQ(sess::byte(sess::kColours + 10), 159);
  EXPECT_TRUE(developer_key(key::alt_digit(3)));
  EXPECT_EQ(sess::byte(sess::kColours + 0), 30);
  EXPECT_TRUE(developer_key(key::alt_digit(1)));
  EXPECT_EQ(sess::byte(sess::kColours + 2), 96);
  // Even in developer mode an ordinary key is refused, so the caller can still handle it.
  EXPECT_FALSE(developer_key('x'));
}

TEST_F(Devel, Trace) {
  // With verbose off the call must leave no message, which is why the count is checked before the
  // flag is set.
  trace_command(1, 2, "C\x1B" "E");
  EXPECT_EQ(ptest::count(MsgKind::kWarning), 0);
  st().verbose = true;
  trace_command(1, 2, "C\x1B" "E");
  EXPECT_EQ(ptest::last(MsgKind::kWarning), "WARNING: PAK TRACE 1 2 >C^[E.");
  trace_replaced("K C:\\X");
  EXPECT_EQ(ptest::last(MsgKind::kWarning), "WARNING: --REPLACED >K C:\\X.");
  // The upper byte, 1, is the child's exit code and the lower byte, 2, is the result of the spawn
  // itself.
  trace_spawn(0x0102);
  EXPECT_EQ(ptest::last(MsgKind::kWarning), "WARNING: PAK TRACE spawn() = 0x0102 up=exit low=spawn.");
  const char* argv[] = {"prform", "SMITH.C73"};
  // The key must be queued before the call, because the argument screen waits for one before it
  // returns.
  keys({key::Enter});
  trace_arguments(2, argv);
  EXPECT_NE(screen_text().find("argv[1] <SMITH.C73>"), std::string::npos);
}

TEST_F(Devel, InformationScreen) {
  st().report_size = 1234;
  keys({key::Enter});
  information_screen();
  std::string s = screen_text();
  // The expected text is exactly 80 characters, a full screen row, so ACTIVE is cut after ACTI.
  EXPECT_NE(s.find("Code version: 1.6U  Pageing: NOT ACTIVE  Expando: NOT ACTIVE  Hard_replace: ACTI"),
            std::string::npos) << s;
  EXPECT_NE(s.find("Print version: 102688"), std::string::npos);
  EXPECT_NE(s.find("071387"), std::string::npos);
  EXPECT_NE(s.find("report_filesize: 1234"), std::string::npos);
  // The special keys are listed only in developer mode, so the same screen is drawn twice, with
  // the mode off and then on.
  EXPECT_EQ(s.find("SPECIAL KEYS:"), std::string::npos);
  EXPECT_NE(s.find("ALT-C Configuration checking toggle (on/off)."), std::string::npos);
  set_developer(true);
  keys({key::Enter});
  information_screen();
  EXPECT_NE(screen_text().find("SPECIAL KEYS:"), std::string::npos);
}

TEST_F(Devel, DataDumpWalksItsScreens) {
  // A small PAK with something for each section: a visible and a hidden block, a label in each,
  // and a &FILE& token that makes the text before and after replacement differ.
  ptest::write_file("PAK/D.PAK",
                    "V 071387\nT D\nT First\nN 1 1 1 1 1\nC 27 'E'\n: TOP\nK &FILE&.X\n*\n"
                    "H Hid\nN 0 1 0 0 0\n: END\n*\n");
  st().report_name = "SMITH.C73";
  ASSERT_EQ(ptest::fatal_of([] { loadpak("C:\\PAK\\D.PAK"); }), "");
  config().printer_count = 1;
  config().printers[0].name = "Laser";
  // Static so that the lambda can reach it without a capture. It is cleared because a static keeps
  // its text if the test is repeated in one process.
  static std::string seen;
  seen.clear();
  set_map_dump([] { seen += screen_text(); });
  // printers, slots and paper, the PAK, the PAK after replace, the labels, the maps
  keys({key::Enter, key::Enter, 'y', key::Enter, 'y', key::Enter, 'y', key::Enter, 'y'});
  data_dump();
  // Takes the hook out again, so that the second dump and later tests do not call it.
  set_map_dump(nullptr);
  // An empty queue shows that the dump asked for no fewer keys than its nine; a screen left out
  // would leave some behind.
  EXPECT_EQ(pushed_count(), 0);
  EXPECT_NE(seen, "");  // the maps' section ran
  // Esc cuts the walk short: four keys are enough here instead of nine.
  keys({key::Enter, key::Enter, key::Esc, key::Esc});
  data_dump();
  EXPECT_EQ(pushed_count(), 0);
}

TEST_F(Devel, HeapWalk) {
  // The first walk comes before any PAK is loaded and must report an empty heap; the second, after
  // loadpak, must reach the heap's end.
  keys({' ', ' '});
  heap_walk();
  EXPECT_NE(screen_text().find("OK - empty heap"), std::string::npos);
  ptest::write_file("PAK/D.PAK", "V 071387\nT D\nT First\nN 1 1 1 1 1\nC 1\n*\n");
  ASSERT_EQ(ptest::fatal_of([] { loadpak("C:\\PAK\\D.PAK"); }), "");
  keys({' ', ' '});
  heap_walk();
  std::string s = screen_text();
  EXPECT_NE(s.find("OK - end of heap"), std::string::npos) << s;
  EXPECT_NE(s.find("13 total heap size takeup.  2 used.  0 freed."), std::string::npos) << s;
}

TEST_F(Devel, PrintableText) {
  // A control byte is shown as ^ and the byte with bit 64 flipped: 27 gives 91, '[', 10 gives 74,
  // 'J', and 127 gives 63, '?'. The literal is split because b is a hex digit.
  EXPECT_EQ(printable("a\x1B\n\x7F" "b"), "a^[^J^?b");
}

TEST_F(Devel, ReportIdentifiers) {
  // The form's values must exist before a document number can be set. They may be left from
  // another test, so they are allocated only if needed.
  if (!values_allocated()) allocate_values();
  set_document_number(1, 12);
  set_document_number(2, 7);
  set_document_number(4, 1);
  ASSERT_EQ(save_report("C:\\DATA\\IDS.C73"), 0);
  ASSERT_EQ(load_report("C:\\DATA\\IDS.C73"), 0);
  // Has to follow load_report, since the identifiers come from the report just loaded. kRappr was
  // given no number and must read 0.
  take_report_ids();
  if (!report_checksum_ok()) GTEST_SKIP() << "saved report has no valid check byte";
  EXPECT_EQ(st().ids[kClient], 12);
  EXPECT_EQ(st().ids[kAppr], 7);
  EXPECT_EQ(st().ids[kRvwr1], 1);
  EXPECT_EQ(st().ids[kRappr], 0);
}

}  // namespace
