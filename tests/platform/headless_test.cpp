// Key script parsing and the snapshot format of the headless back end.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/headless.h"
#include "platform/keycodes.h"

namespace {
using pc::script::ItemKind;

// Parses a script that must be free of errors and returns its key codes. Other items become
// 0xFFFF, so a stray dump spoils the comparison instead of vanishing.
std::vector<std::uint16_t> keys_of(std::string_view text) {
  const auto parsed = pc::script::parse(text);
  EXPECT_EQ(parsed.error, "") << text;
  std::vector<std::uint16_t> out;
  for (const auto& item : parsed.items) out.push_back(item.kind == ItemKind::Key ? item.code : 0xFFFF);
  return out;
}

TEST(KeyScript, NamedKeys) {
  struct Case {
    std::string_view name;
    std::uint16_t code;
  };
  // Keys with a character give its code, as Enter gives 13; the others have a scan code in the
  // high byte and zero below, as F1 gives 0x3B00. The 0x form passes a code straight through, and
  // the last two entries show that case is ignored.
  const Case cases[] = {
      {"Enter", 13},          {"Esc", 27},           {"Tab", 9},
      {"S-Tab", 0x0F00},      {"BS", 8},             {"Del", 0x5300},
      {"Ins", 0x5200},        {"Home", 0x4700},      {"End", 0x4F00},
      {"PgUp", 0x4900},       {"PgDn", 0x5100},      {"Up", 0x4800},
      {"Down", 0x5000},       {"Left", 0x4B00},      {"Right", 0x4D00},
      {"C-Left", 0x7300},     {"C-Right", 0x7400},   {"C-Home", 0x7700},
      {"C-End", 0x7500},      {"C-PgUp", 0x8400},    {"C-PgDn", 0x7600},
      {"F1", 0x3B00},         {"F10", 0x4400},       {"S-F1", 0x5400},
      {"S-F10", 0x5D00},      {"C-F1", 0x5E00},      {"C-F10", 0x6700},
      {"A-F1", 0x6800},       {"A-F10", 0x7100},     {"A-a", 0x1E00},
      {"A-p", 0x1900},        {"A-z", 0x2C00},       {"A-0", 0x8100},
      {"A-1", 0x7800},        {"A-9", 0x8000},       {"A-=", 0x8300},
      {"C-a", 1},             {"C-z", 26},           {"0x3B00", 0x3B00},
      {"0x41", 0x41},         {"enter", 13},         {"A-P", 0x1900},
  };
  for (const Case& c : cases) {
    auto code = pc::script::named_key(c.name);
    ASSERT_TRUE(code.has_value()) << c.name;
    EXPECT_EQ(*code, c.code) << c.name;
  }
  // Function keys run from 1 to 10 without leading zeros, and a hex code needs at least one digit
  // and must fit in 16 bits.
  for (std::string_view bad : {"F0", "F11", "F01", "S-F11", "A-!", "Foo", "", "0x", "0x12345", "0xZZ"})
    EXPECT_FALSE(pc::script::named_key(bad).has_value()) << bad;
}

TEST(KeyScript, CharactersLinesAndLiteralAngle) {
  // Line ends, with or without \r, type nothing, so Enter has to be named. A doubled < stands for
  // one, while > needs no doubling.
  EXPECT_EQ(keys_of("ab\n<<c\r\n"), (std::vector<std::uint16_t>{'a', 'b', '<', 'c'}));
  EXPECT_EQ(keys_of("a>b"), (std::vector<std::uint16_t>{'a', '>', 'b'}));
  // Non-ASCII text is typed in code page 437.
  EXPECT_EQ(keys_of("é½─"), (std::vector<std::uint16_t>{0x82, 0xAB, 0xC4}));
  EXPECT_EQ(keys_of("<F1>x<Enter>"), (std::vector<std::uint16_t>{0x3B00, 'x', 13}));
}

TEST(KeyScript, DumpAndPrintScreenAreNotKeys) {
  const auto parsed = pc::script::parse("a<dump><PrtSc>b");
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.items.size(), 4u);
  EXPECT_EQ(parsed.items[1].kind, ItemKind::Dump);
  EXPECT_EQ(parsed.items[2].kind, ItemKind::PrintScreen);
  // end is the offset just past the item: a ends at 1, <dump> at 7, <PrtSc> at 14 and b at 15.
  EXPECT_EQ(parsed.items[3].end, 15u);
}

TEST(KeyScript, ErrorsNameTheLine) {
  EXPECT_EQ(pc::script::parse("ab\n<Foo>").error, "line 2: unknown key <Foo>");
  EXPECT_NE(pc::script::parse("<Enter").error.find("line 1: '<' without"), std::string::npos);
  // A name may not run over a line end, so the > on the second line doesn't close it.
  EXPECT_NE(pc::script::parse("<Ent\ner>").error.find("without a closing"), std::string::npos);
  // The byte 0xFF occurs nowhere in UTF-8. The snowman below is valid UTF-8 but has no place in
  // the code page, so it gets a different error.
  EXPECT_NE(pc::script::parse("\xff").error.find("not UTF-8"), std::string::npos);
  EXPECT_NE(pc::script::parse("☃").error.find("no code page 437"), std::string::npos);
}

TEST(Snapshot, Format) {
  std::array<std::uint8_t, pc::kVideoBytes> cells{};
  for (int i = 0; i < pc::kVideoBytes; i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
  cells[0] = 0xC9, cells[1] = 0x1F;   // ╔ white on blue
  cells[2] = 'A', cells[3] = 0xAB;
  // Cell 24 * 80 + 79 is 1999, so its character byte is at 3998.
  cells[(24 * 80 + 79) * 2] = 0xFA;  // · in the last cell
  const std::string s = pc::script::snapshot(3, 2, cells, 24, 79, false);
  const std::string blank(80, ' ');
  std::string expect = "=== screen 3 bells 2 cursor 24,79 off\n";
  // Two columns are taken, so 78 blanks remain. The corner counts as one column though it is three
  // bytes in UTF-8.
  expect += "╔A" + blank.substr(2) + "\n";
  for (int r = 1; r < 24; ++r) expect += blank + "\n";
  expect += blank.substr(1) + "·\n--- attributes\n";
  std::string grey;
  for (int c = 0; c < 80; ++c) grey += "07";
  // The two changed cells replace four of the row's 160 hex digits.
  expect += "1FAB" + grey.substr(4) + "\n";
  for (int r = 1; r < 25; ++r) expect += grey + "\n";
  EXPECT_EQ(s, expect);
}
}  // namespace
