// Whole headless runs of the text probe: a key script in, screen snapshots,
// the edited text and the exit code out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

const std::string kProbe = "../tests/text_probe";
// The checks add a colour index to this base, so index 6 is expected as 0x16.
constexpr int kAttr = 0x10;  // the probe's attribute for colour index 0

// Starts the probe once in the given sandbox. Files stay there between runs, so a test that calls
// this twice with one sandbox can check what the first run left for the second.
e2e::Result probe(e2e::Sandbox& sb, std::vector<std::string> args, std::string keys,
                  std::map<std::string, std::string> env = {}) {
  e2e::Options o;
  o.args = std::move(args);
  o.keys = std::move(keys);
  o.env = std::move(env);
  return sb.run(kProbe, std::move(o));
}

// The defaults stand when a result line is missing: an index of -1 cannot be mistaken for a cursor
// position.
struct Outcome {
  std::string text;
  int index = -1;
  bool full = false;
};
// Reads the text, the cursor index and the full flag from three lines, in that order. It has to be
// called after the run it belongs to, and an absent file gives an empty text instead of an error.
Outcome result(const e2e::Sandbox& sb) {
  std::ifstream in(sb.c() / "APPRAISE" / "RESULT.TXT");
  Outcome o;
  std::string line;
  std::getline(in, o.text);
  if (std::getline(in, line)) o.index = std::stoi(line);
  if (std::getline(in, line)) o.full = line == "1";
  return o;
}

// The column is used as a byte offset, so what stands left of it in the row must be ASCII too. A
// column beyond the end of the row makes substr throw.
std::string cut(const e2e::Snapshot& s, int row, int col, int n) {
  // Rows are UTF-8; the cells checked here are ASCII.
  return s.rows[static_cast<std::size_t>(row)].substr(static_cast<std::size_t>(col), static_cast<std::size_t>(n));
}

// A field of 112 characters starting at row 6, column 22: the first row takes 20 and the following
// rows 46 from column 22, and 20 + 46 + 46 = 112.
const std::vector<std::string> kW112 = {"field", "112", "6", "22", "20", "20", "22", "46"};

TEST(Probe, WindowOf112TakesASentence) {
  e2e::Sandbox sb;
  const auto r = probe(sb, kW112,
                       "The quick brown fox jumps over the lazy dog and keeps running "
                       "extraordinarily far<dump><Esc>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screens.size(), 1u);
  const e2e::Snapshot& s = r.screens[0];
  EXPECT_EQ(cut(s, 6, 22, 20), "The quick brown fox ");
  EXPECT_EQ(cut(s, 7, 21, 1), "-");  // the page's row markers stay
  EXPECT_EQ(cut(s, 8, 21, 1), "+");
  // These 42 characters fill columns 22 to 63, so the long word starts at 64. Nine of its letters
  // reach column 72 and the hyphen takes 73.
  EXPECT_EQ(cut(s, 7, 22, 42), "jumps over the lazy dog and keeps running ");
  // "extraordinarily" crosses column 68 and reaches the limit column 73.
  EXPECT_EQ(cut(s, 7, 64, 10), "extraordi-");
  // The hyphen is drawn in another colour than the letters before it because it belongs to the
  // layout; the result below has the word unbroken.
  EXPECT_EQ(s.attr(7, 73), kAttr + 6);
  EXPECT_EQ(s.attr(7, 72), kAttr + 7);
  // The last ten characters take columns 22 to 31; the underscore in 32 marks unused room and is
  // not in the text.
  EXPECT_EQ(cut(s, 8, 22, 11), "narily far_");
  EXPECT_EQ(s.attr(8, 33), kAttr + 6);
  const Outcome o = result(sb);
  EXPECT_EQ(o.text, "The quick brown fox jumps over the lazy dog and keeps running extraordinarily far");
  EXPECT_EQ(o.index, static_cast<int>(o.text.size()));
}

TEST(Probe, ArrowsMoveOverTheLaidOutText) {
  e2e::Sandbox sb;
  std::vector<std::string> args = kW112;
  args.push_back("The quick brown fox jumps over the lazy dog");
  // Down from 'q' lands under it on row 7; Ctrl-Right goes to the next word.
  const auto r = probe(sb, args, "<Right><Right><Right><Right><Down><dump><C-Right><dump>X<Esc>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[0].cursor_row, 7);
  // The cursor starts at index 0 in column 22, so four Rights give 26 and Down keeps that column,
  // landing on the "s" of "jumps".
  EXPECT_EQ(r.screens[0].cursor_col, 26);
  EXPECT_EQ(r.screens[1].cursor_row, 7);
  EXPECT_EQ(r.screens[1].cursor_col, 28);  // "over"
  EXPECT_EQ(result(sb).text, "The quick brown fox jumps Xover the lazy dog");
}

TEST(Probe, InsertModeOutlivesTheRun) {
  e2e::Sandbox sb;
  const auto block = sb.write_block();
  const std::map<std::string, std::string> env = {{"DUNSK_BLOCK", block.string()}};
  // Sets the insert flag in the block file, which has to be written first. The run finds the file
  // through the environment variable.
  sb.patch_block("block", 254 + 1495, {1});
  auto r = probe(sb, {"plain", "20", "abc"}, "<dump><Ins><dump><Esc>", env);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(cut(r.screens[0], 24, 1, 9), " INSERT  ");
  EXPECT_EQ(cut(r.screens[1], 24, 1, 8), "OVERTYPE");
  EXPECT_EQ(r.screens[1].attr(24, 1), kAttr + 1);
  // Ins cleared the flag and the run wrote it back to the file.
  EXPECT_EQ(sb.read_block()[254 + 1495], 0);
  // No Ins this time: the mode comes from the block alone, and X replaces the "a" instead of
  // pushing it on.
  r = probe(sb, {"plain", "20", "abc"}, "<dump>X<Esc>", env);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(cut(r.screens[0], 24, 1, 9), "OVERTYPE ");
  EXPECT_EQ(result(sb).text, "Xbc");
}

TEST(Probe, KeysThatDoNotApplyBeep) {
  e2e::Sandbox sb;
  // Ctrl-K is an addendum key: two beeps in a field; Alt-Q beeps once.
  const auto r = probe(sb, {"plain", "20", "abc"}, "<C-k><dump><A-q><dump><Esc>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[0].bells, 2);
  // Bells are counted from one dump to the next; a running total would be 3 here.
  EXPECT_EQ(r.screens[1].bells, 1);
  EXPECT_EQ(result(sb).text, "abc");
}

TEST(Probe, NothingGoesInAtIndex998) {
  e2e::Sandbox sb;
  const std::string full(998, 'a');
  // End puts the cursor at index 998, where x and Alt-T are both refused, giving the two beeps
  // before the dump. After Home a key is accepted again, and the length stays 998.
  const auto r = probe(sb, {"field", "998", "0", "0", "78", "78", "0", "78", full},
                       "<End>x<A-t><dump><Home>Z<Esc>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.screens[0].bells, 2);
  const Outcome o = result(sb);
  EXPECT_EQ(o.text.size(), 998u);
  EXPECT_EQ(o.text.front(), 'Z');
}

TEST(Probe, InitTextOf999FitsAndOf1000Stops) {
  e2e::Sandbox sb;
  auto r = probe(sb, {"init", "999"}, "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(result(sb).text, std::string(999, 'a'));
  // The message waits for a key, hence the Enter in the script; the probe then ends with code 2.
  r = probe(sb, {"init", "1000"}, "<Enter>");
  EXPECT_EQ(r.exit_code, 2);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_TRUE(r.last().contains("INIT_TEXT: String too long"));
}

TEST(Probe, WindowNeedingElevenPairsStops) {
  e2e::Sandbox sb;
  auto r = probe(sb, {"convert", "220", "20", "10"}, "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // One character more than the 220 that still fit calls for an eleventh pair.
  r = probe(sb, {"convert", "221", "20", "10"}, "<Enter>");
  EXPECT_EQ(r.exit_code, 2);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_TRUE(r.last().contains("SCREEN_CONVERT: Text field too large"));
}

TEST(Probe, AddendumLineShowsItsColumnAndEndsWhenFull) {
  e2e::Sandbox sb;
  // The script has no Esc: 76 characters and the two typed make 78, and the full line ends the
  // edit by itself.
  const auto r = probe(sb, {"addendum", std::string(76, 'w')}, "<End><dump>xy");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(cut(r.screens[0], 12, 5, 10), "Column: 76");
  EXPECT_EQ(r.screens[0].attr(12, 5), kAttr + 1);
  const Outcome o = result(sb);
  EXPECT_EQ(o.text, std::string(76, 'w') + "xy");
  EXPECT_TRUE(o.full);
}

TEST(Probe, RightStopShowsItsWord) {
  e2e::Sandbox sb;
  // The text ends at the stop and grows to the left. The 1 takes the last of 20 blanks, then the 2
  // moves it back by one, leaving 18 blanks and "12". The first Esc ends the alignment, the second
  // the edit.
  const auto r = probe(sb, {"addendum", "right", "20", std::string(20, ' ')}, "1<dump>2<Esc><dump><Esc>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(cut(r.screens[0], 24, 66, 5), "Right");
  EXPECT_EQ(r.screens[0].attr(24, 66), kAttr + 1);
  EXPECT_EQ(cut(r.screens[0], 14, 19, 2), " 1");
  // Esc ended the alignment: the border is back (seven '─').
  EXPECT_EQ(r.screens[1].rows[24].find("Right"), std::string::npos);
  EXPECT_EQ(r.screens[1].attr(24, 64), kAttr + 3);
  EXPECT_EQ(result(sb).text, std::string(18, ' ') + "12");
}

TEST(Probe, RulerLineTakesStopsInUpperCase) {
  e2e::Sandbox sb;
  const std::string dots(78, '\xF9');  // the probe hands the bytes on as they are
  // l sets L at index 0, q is ignored, d sets D at 1, Right skips 2 and R goes to 3. Home and Del
  // then turn index 0 back into a dot.
  const auto r = probe(sb, {"addendum", "ruler", dots}, "lqd<Right>R<Home><Del><Esc>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Outcome o = result(sb);
  ASSERT_EQ(o.text.size(), 78u);
  // The literal is split because a hex escape takes in every hex digit that follows, and D is one.
  EXPECT_EQ(o.text.substr(0, 4), "\xF9" "D\xF9R");
  EXPECT_EQ(r.last().bells, 0);  // other keys are ignored without a beep
}

}  // namespace
