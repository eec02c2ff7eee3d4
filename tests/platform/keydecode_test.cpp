// The terminal key decoder, from the bytes terminals send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keydecode.h"

namespace {
using pc::KeyDecoder;
using pc::TermFlavour;
using Codes = std::vector<key::Code>;
constexpr key::Code PrtSc = pc::kPrintScreenKey;

// All bytes at once, then enough time for a pending ESC to settle.
Codes decode(std::string_view bytes, TermFlavour flavour = TermFlavour::Xterm) {
  KeyDecoder d(flavour, 25);
  Codes out;
  d.feed(bytes, 1000, out);
  // The last byte came at 1000 and the delay is 25, so this is the first moment at which a lone
  // ESC counts as a key.
  d.tick(1000 + 25, out);
  EXPECT_FALSE(d.pending()) << bytes;
  return out;
}

struct Case {
  std::string_view bytes;
  Codes keys;
};

void check(const std::vector<Case>& cases, TermFlavour flavour = TermFlavour::Xterm) {
  for (const Case& c : cases) {
    std::string shown;
    // ESC is spelled out so that a failure message doesn't send the sequence to the terminal
    // showing it.
    for (char ch : c.bytes) shown += (ch == 27) ? std::string("\\e") : std::string(1, ch);
    EXPECT_EQ(decode(c.bytes, flavour), c.keys) << shown;
  }
}

TEST(KeyDecode, PlainBytes) {
  // Both line ends give Enter and both 0x7F and 0x08 give Backspace. The NUL case states its
  // length, because a string_view made from the bare literal would be empty.
  check({
      {"a", {'a'}},          {"Z9 ~", {'Z', '9', ' ', '~'}},
      {"\r", {13}},          {"\n", {13}},
      {"\x7f", {8}},         {"\x08", {8}},
      {"\t", {9}},           {std::string_view("\0", 1), {0x0300}},
      {"\x03", {3}},         {"\x04\x05\x18", {4, 5, 24}},
      {"\xc3\xa9", {0x82}},  {"\xe2\x94\x80", {0xC4}},    // é, ─
      {"\xe2\x98\x83", {}},                                 // ☃ has no CP437 character
  });
}

TEST(KeyDecode, EscapeAndAlt) {
  // Literals are split after \x1b because a hex escape swallows every hex digit that follows, as
  // the a in "\x1ba" would be. 0xE1 is 'a' plus 0x80 but may also start a three-byte character, so
  // it becomes Alt-a only when no valid continuation comes.
  check({
      {"\x1b", {27}},
      {"\x1b\x1b", {27, 27}},
      {"\x1b" "a", {0x1E00}},        {"\x1b" "P", {0x1900}},
      {"\x1b" "1", {0x7800}},        {"\x1b" "0", {0x8100}},
      {"\x1b" "=", {0x8300}},        {"\x1b" "-", {0x8200}},
      {"\x1b" "O", {0x1800}},        // Alt-O, once nothing follows
      {"\x1b\x1b" "x", {27, 0x2D00}},
      {"\x1b" ",", {}},              // Alt with a key that has no code: dropped
      {"\x1b\xc3\xa9", {}},          // Alt-é: dropped whole
      {"\xe1", {0x1E00}},            // meta bit: Alt-a
      {"\xb1", {0x7800}},            // meta bit: Alt-1
      {"\xe1x", {0x1E00, 'x'}},      // a lead byte that is not UTF-8 after all
  });
}

TEST(KeyDecode, FunctionKeysXterm) {
  // The number after the semicolon is 1 plus Shift 1, Alt 2 and Ctrl 4. So 7 is Ctrl and Alt,
  // where Alt wins (0x7100), and 6 is Ctrl and Shift, where Ctrl wins (0x6700). An extra ESC in
  // front also means Alt. F6 is 17, not 16, since the terminal numbering has gaps.
  check({
      {"\x1bOP", {0x3B00}},          {"\x1bOS", {0x3E00}},
      {"\x1b[15~", {0x3F00}},        {"\x1b[21~", {0x4400}},
      {"\x1b[11~", {0x3B00}},        {"\x1b[[A", {0x3B00}},    // PuTTY/rxvt, Linux console
      {"\x1b[[E", {0x3F00}},
      {"\x1b[1;2P", {0x5400}},       {"\x1b[1;5P", {0x5E00}},  {"\x1b[1;3P", {0x6800}},
      {"\x1b[1;2S", {0x5700}},       {"\x1b[15;2~", {0x5800}}, {"\x1b[17;2~", {0x5900}},
      {"\x1b[21;2~", {0x5D00}},      {"\x1b[17;5~", {0x6300}}, {"\x1b[15;5~", {0x6200}},
      {"\x1b[17;3~", {0x6D00}},      {"\x1b[21;7~", {0x7100}}, {"\x1b[21;6~", {0x6700}},
      {"\x1bO2P", {0x5400}},         {"\x1bO5Q", {0x5F00}},    // old xterm, konsole
      {"\x1b\x1bOP", {0x6800}},      {"\x1b\x1b[17~", {0x6D00}},
      {"\x1b[23~", {}},              // F11: nothing the BIOS reports
      {"\x1b[25~", {0x5600}},        {"\x1b[34~", {0x5D00}},   // F13..F20 as Shift-F3..F10
      {"\x1b[24~", {PrtSc}},         {"\x1b[24;2~", {PrtSc}},  {"\x1b[24;5~", {PrtSc}},
  });
}

TEST(KeyDecode, FunctionKeysLinuxConsole) {
  // The same bytes mean other keys here: 25 is Shift-F1 (0x5400), where the xterm flavour takes it
  // as Shift-F3 (0x5600).
  check(
      {
          {"\x1b[[A", {0x3B00}},    {"\x1b[17~", {0x4000}},  {"\x1b[23~", {}},
          {"\x1b[24~", {PrtSc}},    {"\x1b[25~", {0x5400}},  {"\x1b[26~", {0x5500}},
          {"\x1b[32~", {0x5900}},   {"\x1b[34~", {0x5B00}},
      },
      TermFlavour::Linux);
  EXPECT_EQ(pc::flavour_for_term("linux"), TermFlavour::Linux);
}

TEST(KeyDecode, FunctionKeysRxvtAndPutty) {
  // A final ^ means Ctrl and a final $ means Shift. A plain 23 is Shift-F1 in this flavour, so 23^
  // gives Ctrl-F1 (0x5E00), while 23$ is taken as F11 and dropped.
  check(
      {
          {"\x1b[11~", {0x3B00}},    {"\x1b[23~", {0x5400}},  {"\x1b[24~", {0x5500}},
          {"\x1b[25~", {0x5600}},    {"\x1b[34~", {0x5D00}},  {"\x1b[11^", {0x5E00}},
          {"\x1b[21^", {0x6700}},    {"\x1b[23^", {0x5E00}},  {"\x1b[12$", {0x5500}},
          {"\x1b[24^", {PrtSc}},     {"\x1b[24$", {PrtSc}},   {"\x1b[23$", {}},
          {"\x1b\x1b[11~", {0x6800}}, {"\x1b[[B", {0x3C00}},
      },
      TermFlavour::Rxvt);
  // Terminal names with suffixes still select their flavour, and names such as tmux fall to Xterm.
  EXPECT_EQ(pc::flavour_for_term("rxvt-unicode-256color"), TermFlavour::Rxvt);
  EXPECT_EQ(pc::flavour_for_term("putty-256color"), TermFlavour::Rxvt);
  EXPECT_EQ(pc::flavour_for_term("xterm-256color"), TermFlavour::Xterm);
  EXPECT_EQ(pc::flavour_for_term("tmux-256color"), TermFlavour::Xterm);
}

TEST(KeyDecode, CursorPad) {
  // Ctrl changes the code of Left, Right, Home, End, PgUp and PgDn. Where no separate code is
  // reported, the plain key comes through: Ctrl-Up is still 0x4800 and Shift-Left still 0x4B00.
  // ESC O D is Ctrl-Left, whereas ESC [ D is Left.
  check({
      {"\x1b[A", {0x4800}},    {"\x1b[B", {0x5000}},    {"\x1b[C", {0x4D00}},    {"\x1b[D", {0x4B00}},
      {"\x1b[H", {0x4700}},    {"\x1b[F", {0x4F00}},    {"\x1bOH", {0x4700}},    {"\x1bOF", {0x4F00}},
      {"\x1b[1~", {0x4700}},   {"\x1b[4~", {0x4F00}},   {"\x1b[7~", {0x4700}},   {"\x1b[8~", {0x4F00}},
      {"\x1b[2~", {0x5200}},   {"\x1b[3~", {0x5300}},   {"\x1b[5~", {0x4900}},   {"\x1b[6~", {0x5100}},
      {"\x1b[Z", {0x0F00}},
      {"\x1b[1;5D", {0x7300}}, {"\x1b[1;5C", {0x7400}}, {"\x1b[1;5H", {0x7700}}, {"\x1b[1;5F", {0x7500}},
      {"\x1b[5;5~", {0x8400}}, {"\x1b[6;5~", {0x7600}}, {"\x1b[1;5A", {0x4800}}, {"\x1b[1;2D", {0x4B00}},
      {"\x1b[7^", {0x7700}},   {"\x1b[8^", {0x7500}},   {"\x1b[5^", {0x8400}},   {"\x1b[6^", {0x7600}},
      {"\x1bOd", {0x7300}},    {"\x1bOc", {0x7400}},    {"\x1b[d", {0x4B00}},    // rxvt
      {"\x1bOD", {0x7300}},    {"\x1bOC", {0x7400}},    // PuTTY Ctrl-arrows
      {"\x1b[1;3B", {0x5000}}, {"\x1b[3;5~", {0x5300}},
      {"\x1bOM", {13}},        {"\x1bOp", {'0'}},       {"\x1bOk", {'+'}},
  });
}

TEST(KeyDecode, UnknownSequencesAreDroppedWhole) {
  // None of a sequence's bytes may leak out as typed text, yet what follows its final byte must
  // survive, as the x after 99~ does. A sequence cut short is dropped without giving an Esc, and a
  // control byte that breaks one off, such as \r, still counts as a key.
  check({
      {"\x1b[M", {}},            {"\x1b[200~", {}},        {"\x1b[?1;2c", {}},
      {"\x1b[99~x", {'x'}},      {"\x1b[1;5E", {}},        {"\x1bOz", {}},
      {"\x1b[", {}},             {"\x1b[1;", {}},          // cut off, then time passes
      {"\x1b[1\x1b[A", {0x4800}},  // broken off by a new sequence
      {"\x1b[12\r", {13}},
      {"\x1b[[Z", {}},
  });
  // An endless parameter string is dropped up to its final byte.
  EXPECT_EQ(decode("\x1b[" + std::string(100, '1') + "~q"), (Codes{'q'}));
}

TEST(KeyDecode, EscapeDelay) {
  KeyDecoder d(TermFlavour::Xterm, 25);
  Codes out;
  d.feed("\x1b", 0, out);
  EXPECT_TRUE(out.empty());
  // ESC arrived at 0 and settles at 25, so at 10 there are 15 ms left to wait. Once nothing is
  // pending the answer is -1.
  EXPECT_EQ(d.wait_ms(10), 15);
  d.tick(24, out);
  EXPECT_TRUE(out.empty());
  d.tick(25, out);
  EXPECT_EQ(out, (Codes{27}));
  EXPECT_EQ(d.wait_ms(30), -1);
  // A byte after the delay is a key of its own, not Alt.
  out.clear();
  d.feed("\x1b", 100, out);
  // No tick comes between the two, so feed itself must settle the old ESC before it takes the new
  // byte.
  d.feed("a", 200, out);
  EXPECT_EQ(out, (Codes{27, 'a'}));
  // Within the delay, it is Alt.
  out.clear();
  d.feed("\x1b", 300, out);
  d.feed("a", 310, out);
  EXPECT_EQ(out, (Codes{0x1E00}));
  // The delay counts from the last byte: a slow sequence still decodes.
  out.clear();
  // The gaps are 20 ms each, under the delay of 25, though the whole sequence takes 40.
  d.feed("\x1b[1", 400, out);
  d.feed(";5", 420, out);
  d.feed("D", 440, out);
  EXPECT_EQ(out, (Codes{0x7300}));
}

TEST(KeyDecode, SplitAnywhereGivesTheSameKeys) {
  const std::string stream = "ab\x1b[1;5D\x1bOP\xc3\xa9\x1b[24~\x1bx\r";
  const Codes whole = decode(stream);
  // Checked first, since each split below is compared with this result.
  ASSERT_EQ(whole, (Codes{'a', 'b', 0x7300, 0x3B00, 0x82, PrtSc, 0x2D00, 13}));
  // Both ends are included, so one of the two feeds is empty at the first and last cut.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    KeyDecoder d;
    Codes out;
    d.feed(std::string_view(stream).substr(0, cut), 0, out);
    // The 5 ms gap must stay below the decoder's default delay, or a cut right after an ESC would
    // turn it into a key of its own.
    d.feed(std::string_view(stream).substr(cut), 5, out);
    d.tick(100, out);
    EXPECT_EQ(out, whole) << cut;
  }
}
}  // namespace
