// Pick list, screen-file viewer, message line and print screen, each in a
// headless run of the toolkit probe.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

const std::string kProbe = "../tests/toolkit_probe";
constexpr int kColour = 0x10;  // the probe's attribute for colour index 0

// Runs the probe once in the given sandbox. The first argument picks the probe's mode, and files
// written to the sandbox beforehand are there for the run to open.
e2e::Result probe(e2e::Sandbox& sb, std::vector<std::string> args, std::string keys,
                  std::map<std::string, std::string> env = {}) {
  e2e::Options o;
  o.args = std::move(args);
  o.keys = std::move(keys);
  o.env = std::move(env);
  return sb.run(kProbe, std::move(o));
}

struct PickCase {
  int start;
  const char* keys;
  int chosen;  // -1 for none
};

class PickList : public testing::TestWithParam<PickCase> {};

TEST_P(PickList, Chooses) {
  e2e::Sandbox sb;
  const PickCase& c = GetParam();
  const auto r = probe(sb, {"pick", std::to_string(c.start)}, c.keys);
  // The probe exits with the chosen index plus one, so that no choice, -1, becomes 0 and the third
  // item becomes 3.
  EXPECT_EQ(r.exit_code, c.chosen + 1) << c.keys;
  // A run adds one snapshot at its end, after those the script asks for with <dump>. The last one
  // therefore shows the screen after the list has closed.
  ASSERT_FALSE(r.screens.empty());
  EXPECT_TRUE(r.last().contains("under the list"));
  EXPECT_FALSE(r.last().contains("Apple")) << "the list's rectangle was not restored";
}

// The bar stops at both ends and does not wrap: Up from 0 stays on 0, and Down from 3 stays on 3.
// F9, Ctrl-X and F5 act as down, down and up, which ends on 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickList,
    testing::Values(PickCase{0, "<Enter>", 0}, PickCase{0, "<Down><Down><Enter>", 2},
                    PickCase{0, "<Up><Enter>", 0}, PickCase{3, "<Down><Enter>", 3},
                    PickCase{0, "<F9><C-x><F5><Enter>", 1}, PickCase{1, "<C-e><Enter>", 0},
                    PickCase{0, "<End><Enter>", 3}, PickCase{3, "<Home><Enter>", 0},
                    PickCase{0, "c<Enter>", 2}, PickCase{3, "b<Enter>", 1},  // first hot key B
                    PickCase{2, "z<Enter>", 2},                               // no such hot key
                    PickCase{2, "<Esc>", -1}, PickCase{2, "<F3>", -1}, PickCase{0, "x<Esc>", -1}));

TEST(PickListScreen, ItemsHighlightAndShadow) {
  e2e::Sandbox sb;
  const auto r = probe(sb, {"pick", "1"}, "<dump><Down><dump><Enter>");
  ASSERT_EQ(r.exit_code, 3);
  ASSERT_GE(r.screens.size(), 3u);
  // The probe opens the list with left 10, top 5, right 40 and bottom 12. Item 0 is thus on row 8
  // from column 12, and its 27 padded cells end at column 38.
  const e2e::Snapshot& first = r.screens[0];
  // Item i at row top + i + 3, column left + 2, without its hot key.
  EXPECT_NE(first.rows[8].find("Apple"), std::string::npos);
  EXPECT_EQ(first.rows[8].find("AApple"), std::string::npos);
  EXPECT_NE(first.rows[9].find("Banana"), std::string::npos);
  // Colour 5 marks the row with the bar and colour 4 the other items. After Down, row 9 must be
  // back to 4 and row 10 must have 5.
  EXPECT_EQ(first.attr(8, 12), kColour + 4);
  EXPECT_EQ(first.attr(9, 12), kColour + 5);
  EXPECT_EQ(first.attr(9, 38), kColour + 5);  // padded to right - left - 3
  EXPECT_EQ(first.attr(9, 39), kColour + 11);
  EXPECT_NE(first.rows[5].find("Fruit"), std::string::npos);
  // Row 13 is the one just below the list. The shadow shows the attribute with its two nibbles
  // swapped.
  EXPECT_EQ(first.attr(13, 20), 0x31);  // shadow of colour 3 (0x13)
  const e2e::Snapshot& second = r.screens[1];
  EXPECT_EQ(second.attr(9, 12), kColour + 4);
  EXPECT_EQ(second.attr(10, 12), kColour + 5);
}

// A screen file: pages of 8 skipped bytes and 80 x 25 cells of character and colour index.
void write_screen_file(const std::filesystem::path& p, int pages, std::size_t extra = 0) {
  std::string bytes;
  for (int page = 0; page < pages; ++page) {
    // With its cells, a page takes 8 + 2000 * 2 = 4008 bytes. The bell case with 4007 extra bytes
    // is just one short of that.
    bytes += std::string(8, 'H');
    for (int cell = 0; cell < 2000; ++cell) {
      bytes += static_cast<char>('A' + page);
      bytes += static_cast<char>(0x30 + page + 1);  // only the low nibble counts
    }
  }
  bytes += std::string(extra, 'x');
  std::ofstream(p, std::ios::binary) << bytes;
}

// Tells the page from the letter that fills it, or gives -1 when there is none. Row 12 is clear of
// rows 0 and 1, where the probe writes its own texts.
int page_shown(const e2e::Snapshot& s) {
  const char c = s.rows[12].empty() ? 0 : s.rows[12][0];
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

TEST(ScreenFile, PagesUpAndDown) {
  e2e::Sandbox sb;
  write_screen_file(sb.c() / "APPRAISE" / "FORM.HLP", 3);
  const auto r = probe(sb, {"view", "FORM.HLP", "0"},
                       "<dump><PgDn><dump><Down><dump><Down><dump><Up><dump><PgUp><dump><PgUp><dump>q");
  // The probe returns window_level() + 1, so 0 means that the level is back at -1.
  EXPECT_EQ(r.exit_code, 0);  // every saved window restored
  ASSERT_EQ(r.screens.size(), 8u);
  // Up and Down turn whole pages just as PgUp and PgDn do. The ends hold: the second Down stays on
  // page 2 and the second PgUp on page 0.
  const int expected[] = {0, 1, 2, 2, 1, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(page_shown(r.screens[static_cast<std::size_t>(i)]), expected[i]) << i;
  // Page 1 stores 0x32 in its cells, which shows as colour index 2. The first and last cells
  // together show that the page reaches both corners of the screen.
  EXPECT_EQ(r.screens[1].attr(0, 0), kColour + 2);
  EXPECT_EQ(r.screens[1].attr(24, 79), kColour + 2);
  EXPECT_FALSE(r.screens[0].cursor_on);
  EXPECT_EQ(r.screens[0].bells, 0);
  const e2e::Snapshot& last = r.last();
  EXPECT_TRUE(last.contains("before the viewer"));
  EXPECT_TRUE(last.contains("after the viewer"));
  EXPECT_TRUE(last.cursor_on);
}

TEST(ScreenFile, StartPage) {
  e2e::Sandbox sb;
  write_screen_file(sb.c() / "APPRAISE" / "FORM.HLP", 3);
  auto r = probe(sb, {"view", "FORM.HLP", "2"}, "<dump>q");
  ASSERT_GE(r.screens.size(), 1u);
  EXPECT_EQ(page_shown(r.screens[0]), 2);
  // Only a start beyond the count falls back to page 0. A start equal to the count just beeps, as
  // the last bell case shows.
  r = probe(sb, {"view", "FORM.HLP", "5"}, "<dump>q");  // past the count: page 0
  ASSERT_GE(r.screens.size(), 1u);
  EXPECT_EQ(page_shown(r.screens[0]), 0);
}

struct BellCase {
  const char* name;
  int pages;
  std::size_t extra;
  int start;
};

class ScreenFileBell : public testing::TestWithParam<BellCase> {};

// Each only beeps: no key is read (the empty script would end the run with 99).
TEST_P(ScreenFileBell, OnlyBeeps) {
  e2e::Sandbox sb;
  const BellCase& c = GetParam();
  // A count of -1 writes no file at all, while 0 still creates one, empty or with only the extra
  // bytes.
  if (c.pages >= 0) write_screen_file(sb.c() / "APPRAISE" / "FORM.HLP", c.pages, c.extra);
  const auto r = probe(sb, {"view", "FORM.HLP", std::to_string(c.start)}, "");
  EXPECT_EQ(r.exit_code, 0) << c.name;
  // The script has no <dump>, so the one snapshot is the one from the end of the run.
  ASSERT_EQ(r.screens.size(), 1u) << c.name;
  EXPECT_EQ(r.last().bells, 1) << c.name;
  EXPECT_TRUE(r.last().contains("before the viewer")) << c.name;
  EXPECT_TRUE(r.last().cursor_on) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenFileBell,
                         testing::Values(BellCase{"missing", -1, 0, 0},
                                         BellCase{"shorter than a page", 0, 4007, 0},
                                         BellCase{"empty", 0, 0, 0},
                                         BellCase{"page count as start", 2, 0, 2}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // blanks in the case names are replaced.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

TEST(MessageWait, ShowsAndRestoresRowTwentyFour) {
  e2e::Sandbox sb;
  const auto r = probe(sb, {"message"}, "<dump>q");
  // The exit code is 1 only if the probe finds the s of its status line back in cell (24, 0) after
  // the wait.
  EXPECT_EQ(r.exit_code, 1);
  ASSERT_GE(r.screens.size(), 2u);
  // Searching backwards from position 0 can match only at the start of the row, so this tests for
  // a prefix.
  EXPECT_EQ(r.screens[0].rows[24].rfind("Press a key", 0), 0u);
  EXPECT_EQ(r.screens[0].rows[24].find("status"), std::string::npos);
  EXPECT_EQ(r.screens[0].attr(24, 0), kColour + 9);
  // Column 40 lies past the end of the message, so the rest of the row gets a colour of its own.
  EXPECT_EQ(r.screens[0].attr(24, 40), kColour + 11);
  EXPECT_EQ(r.last().rows[24].rfind("status line", 0), 0u);
}

TEST(PrintScreen, RunsWhileWaitingBeforeTheKeyReturns) {
  e2e::Sandbox sb;
  const auto printer = sb.root() / "prn.txt";
  // The probe is given the same path that the printer output goes to, so it can look into the file
  // itself as soon as the key returns.
  const auto r = probe(sb, {"prtsc", printer.string()}, "<PrtSc>a",
                       {{"DUNSK_DEV_PRN", "file:" + printer.string()}});
  // The code is 1 for text already in the file when get_key returned, plus 2 for the key being a.
  // PrtSc itself must not come back as a key.
  EXPECT_EQ(r.exit_code, 3) << r.err;
}

}  // namespace
