/*
 * Checks the session layer from both sides: directly in this process for the built-in block, and
 * through a small probe program for whatever ends the process or writes into a shared block file.
 * Each probe case prepares a sandbox, usually writes a valid block and patches bytes in it, runs
 * the probe with scripted keys, then judges the exit code, the captured screens or the block bytes
 * read back. In that block two command slots of 126 bytes come first, then the marker at 252, the
 * module id at 253 and the session data from 254. Patches must come after write_block, because
 * they alter the file it creates.
 */
#include "session/session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

const std::string kProbe = "../tests/session_probe";

// The sandbox's own block is only the default: a caller that sets DUNSK_BLOCK itself keeps its
// value, which is how the runs without a block are made.
e2e::Result probe(e2e::Sandbox& sb, std::vector<std::string> args, std::string keys = "",
                  std::map<std::string, std::string> env = {}) {
  e2e::Options o;
  o.args = std::move(args);
  o.keys = std::move(keys);
  o.env = std::move(env);
  if (!o.env.count("DUNSK_BLOCK")) o.env["DUNSK_BLOCK"] = (sb.root() / "block").string();
  return sb.run(kProbe, std::move(o));
}

// Only the first eight characters count and case does not matter, so DEFAULTS2 still matches,
// while DEFAULT is one letter short and is treated as an ordinary report.
TEST(ReportLocation, DefaultsComparedOverEightCharacters) {
  EXPECT_EQ(sess::report_location("SMITH"), sess::DATPATH);
  EXPECT_EQ(sess::report_location("DEFAULTS"), sess::DEFPATH);
  EXPECT_EQ(sess::report_location("defaults"), sess::DEFPATH);
  EXPECT_EQ(sess::report_location("DEFAULTS2"), sess::DEFPATH);
  EXPECT_EQ(sess::report_location("DEFAULT"), sess::DATPATH);
}

TEST(BuiltInSession, ResetGivesTheBuiltInBlockBack) {
  const std::uint8_t before = sess::attribute(3);
  // The 0x11 flips one bit in the foreground half and one in the background half, so the colour is
  // certain to differ from the built-in one until the reset.
  sess::session()[sess::kColours + 3] = static_cast<std::uint8_t>(before ^ 0x11);
  sess::reset_session();
  EXPECT_EQ(sess::attribute(3), before);
  EXPECT_FALSE(sess::attached());
}

TEST(BuiltInSession, ColoursReadableBeforeTheHandshake) {
  EXPECT_FALSE(sess::attached());
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t a = sess::attribute(i);
    // Foreground and background are the low and high four bits; equal halves would make text
    // disappear. The shift binds tighter than the mask, so the right side is the high half.
    EXPECT_NE(a & 0x0F, a >> 4 & 0x0F) << "colour " << i << " is invisible";
  }
  // Colour numbers wrap at 16, so 25 reads the same entry as 9.
  EXPECT_EQ(sess::attribute(9 + 16), sess::attribute(9));
  EXPECT_EQ(sess::release_version(), "1.63.??");
}

// ---- handshake --------------------------------------------------------------

struct HandshakeCase {
  const char* name;
  int offset_env;  // DUNSK_BLOCK_OFFSET, -1 unset
  // These go to bytes 252 and 253 of the block, right behind the two command slots.
  int marker, id;
  bool block;
  const char* message;  // empty: attaches
};

class Handshake : public testing::TestWithParam<HandshakeCase> {};

TEST_P(Handshake, AttachesOrEndsWithCodeOne) {
  const HandshakeCase& c = GetParam();
  e2e::Sandbox sb;
  sb.write_block();
  sb.patch_block("block", 252, {static_cast<std::uint8_t>(c.marker), static_cast<std::uint8_t>(c.id)});
  std::map<std::string, std::string> env;
  if (c.offset_env >= 0) env["DUNSK_BLOCK_OFFSET"] = std::to_string(c.offset_env);
  if (!c.block) env["DUNSK_BLOCK"] = "";
  const std::string message = c.message;
  // Other keys are ignored while the exit routine waits for Enter.
  const auto r = probe(sb, {"attach"}, message.empty() ? "" : "x<Esc><dump><Enter>", env);
  ASSERT_FALSE(r.screens.empty()) << c.name;
  if (message.empty()) {
    EXPECT_EQ(r.exit_code, 0) << c.name;
    EXPECT_TRUE(r.last().contains("attached")) << c.name;
    return;
  }
  EXPECT_EQ(r.exit_code, 1) << c.name;
  // One screen comes from the dump during the wait, the other from the end of the run.
  ASSERT_EQ(r.screens.size(), 2u) << c.name;
  const e2e::Snapshot& waiting = r.screens[0];
  // rfind with position 0 can match only at the start of the row, so this is a prefix test.
  EXPECT_EQ(waiting.rows[23].rfind(message, 0), 0u) << c.name;
  EXPECT_EQ(waiting.rows[24].rfind("Hit RETURN when ready", 0), 0u) << c.name;
  EXPECT_NE(waiting.attr(23, 0) & 0x0F, waiting.attr(23, 0) >> 4) << "unreadable message";
  EXPECT_FALSE(r.last().contains("attached")) << c.name;
}

// An offset of 0 counts the same as none, while 16 is refused even with a valid block. The marker
// and the id are told apart by their messages: a wrong marker reads as no block at all, a wrong id
// with a good marker as an improper logon.
INSTANTIATE_TEST_SUITE_P(
    Cases, Handshake,
    testing::Values(HandshakeCase{"valid", -1, 0xAA, 171, true, ""},
                    HandshakeCase{"offset_zero", 0, 0xAA, 171, true, ""},
                    HandshakeCase{"no_block", -1, 0xAA, 171, false, "MUST RUN WITH DUNSK"},
                    HandshakeCase{"non_zero_offset", 16, 0xAA, 171, true, "MUST RUN WITH DUNSK"},
                    HandshakeCase{"no_marker", -1, 0xAB, 171, true, "MUST RUN WITH DUNSK"},
                    HandshakeCase{"wrong_module", -1, 0xAA, 170, true, "Improper Logon"}),
    [](const auto& info) { return std::string{info.param.name}; });

// ---- release version from the map file ----------------------------------------

struct MapCase {
  const char* name;
  std::string form_code;  // 4 bytes at +819
  std::string file_name;
  std::string contents;
  const char* release;
};

// The literal is split after \x1A because the following 1 is a hex digit and would otherwise join
// the escape. Lines are counted from behind that mark, so the text passed in is the eighth.
std::string lines_then(const std::string& eighth) {
  return "map header\x1A" "1 rest of the first line\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n" + eighth;
}

class MapFile : public testing::TestWithParam<MapCase> {};

TEST_P(MapFile, ReleaseVersion) {
  const MapCase& c = GetParam();
  e2e::Sandbox sb;
  sb.write_block();
  std::vector<std::uint8_t> code(c.form_code.begin(), c.form_code.end());
  // The code field is four bytes wide: a three-letter code gets a zero at the end, a four-letter
  // one fills it with no terminator.
  code.resize(4, 0);
  // The form code's position is relative to the session data, which starts at 254, behind the
  // slots (2 x 126), the marker and the id.
  sb.patch_block("block", 254 + sess::kFormCode, code);
  if (!c.file_name.empty())
    std::ofstream(sb.c() / "APPRAISE" / c.file_name, std::ios::binary) << c.contents;
  const auto r = probe(sb, {"attach"});
  ASSERT_EQ(r.exit_code, 0) << c.name;
  ASSERT_FALSE(r.screens.empty());
  // Both sides are padded to 16 columns, so leftovers behind a short version would show. The
  // longest version has 15 characters, which makes the sixteenth column blank.
  EXPECT_EQ(r.last().rows[0].substr(0, 16), (std::string{c.release} + std::string(16, ' ')).substr(0, 16))
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapFile,
    testing::Values(
        MapCase{"no_file", "C73", "", "", "1.63.??"},
        MapCase{"eighth_line", "C73", "C73_MAP.FMI", lines_then("2.05.17 \t\r\n9\r\n"), "2.05.17"},
        MapCase{"last_line_unended", "C73", "C73_MAP.FMI", lines_then("3.1"), "3.1"},
        MapCase{"not_one_after_eof_mark", "C73", "C73_MAP.FMI",
                "x\x1A" "2\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n2.05.17\r\n", "1.63.??"},
        MapCase{"no_eof_mark", "C73", "C73_MAP.FMI", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n",
                "1.63.??"},
        MapCase{"long_line_cut", "C73", "C73_MAP.FMI", lines_then("1234567890ABCDEFGHIJ\r\n"),
                "1234567890ABCDE"},
        MapCase{"blank_eighth", "C73", "C73_MAP.FMI", lines_then("   \r\n"), "1.63.??"},
        MapCase{"too_few_lines", "C73", "C73_MAP.FMI", "x\x1A" "1\r\n2\r\n3\r\n", "1.63.??"},
        MapCase{"four_letter_code", "ABCD", "ABCD_MAP.FMI", lines_then("4.0\r\n"), "4.0"},
        MapCase{"case_blind_name", "c73", "C73_MAP.FMI", lines_then("5.0\r\n"), "5.0"}),
    [](const auto& info) { return std::string{info.param.name}; });

// ---- command slots ---------------------------------------------------------------

struct SlotCase {
  const char* name;
  const char* mode;
  std::size_t length;
  bool stored;
};

class CommandSlot : public testing::TestWithParam<SlotCase> {};

TEST_P(CommandSlot, StoresWholeCommandsOnly) {
  const SlotCase& c = GetParam();
  e2e::Sandbox sb;
  sb.write_block();
  // Both slots are filled with # so that every byte written later can be told from one left alone.
  sb.patch_block("block", 0, std::vector<std::uint8_t>(252, '#'));
  const bool next = std::string{c.mode} == "next";
  const int slot = next ? sess::kNextCommand : sess::kReturnCommand;
  std::string command;
  for (std::size_t i = 0; i < c.length; ++i) command += static_cast<char>('a' + i % 26);
  // The third word makes the probe attach before it stores the command. It exits with 1 when the
  // command was stored and 0 when it was refused.
  const auto r = probe(sb, {c.mode, command, "attach"});
  EXPECT_EQ(r.exit_code, c.stored ? 1 : 0) << c.name;
  const auto block = sb.read_block();
  const std::string slot_bytes(block.begin() + slot, block.begin() + slot + 126);
  if (c.stored) {
    EXPECT_EQ(slot_bytes.substr(0, c.length), command);
    EXPECT_EQ(slot_bytes[c.length], '\0');
    EXPECT_EQ(slot_bytes[c.length + 1], '\0');
    // The command and its two zero bytes take length + 2 of the 126, so 124 - length fill bytes
    // must remain. For 20 letters that is 104.
    EXPECT_EQ(slot_bytes.substr(c.length + 2), std::string(124 - c.length, '#'));
  } else {
    EXPECT_EQ(slot_bytes, std::string(126, '#')) << "a refused command wrote into its slot";
  }
  // The neighbouring slot, the marker and the id must survive in both outcomes; an overrun of the
  // first slot would show here.
  const int other = next ? sess::kReturnCommand : sess::kNextCommand;
  EXPECT_EQ(std::string(block.begin() + other, block.begin() + other + 126), std::string(126, '#'));
  EXPECT_EQ(block[252], 0xAA);
  EXPECT_EQ(block[253], 171);
}

// 124 is the longest command that leaves room for the two zeros, and 125 is refused whole instead
// of being cut. An empty command is valid and stores just the zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandSlot,
    testing::Values(SlotCase{"next_short", "next", 20, true}, SlotCase{"next_empty", "next", 0, true},
                    SlotCase{"next_124", "next", 124, true}, SlotCase{"next_125", "next", 125, false},
                    SlotCase{"next_300", "next", 300, false},
                    SlotCase{"return_124", "return", 124, true},
                    SlotCase{"return_125", "return", 125, false},
                    SlotCase{"return_200", "return", 200, false}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(CommandSlotNoBlock, WritesNothing) {
  e2e::Sandbox sb;
  const auto r = probe(sb, {"next", "PRFORM.EXE X"}, "", {{"DUNSK_BLOCK", ""}});
  EXPECT_EQ(r.exit_code, 0);
}

// No attach is asked for here, so the store itself has to notice the offset. The whole file is
// compared, not only the slot.
TEST(CommandSlotOffset, NonZeroOffsetWritesNothing) {
  e2e::Sandbox sb;
  sb.write_block();
  const auto before = sb.read_block();
  const auto r = probe(sb, {"next", "PRFORM.EXE X"}, "", {{"DUNSK_BLOCK_OFFSET", "16"}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(sb.read_block(), before);
}

// ---- exit routine ---------------------------------------------------------------------

TEST(ExitRoutine, CodeZeroEmptyMessagePrintsNothingAndDoesNotWait) {
  e2e::Sandbox sb;
  // No block file is written, so this also shows that the exit routine works without a session.
  const auto r = probe(sb, {"exit", "0"});
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_EQ(r.screens.size(), 1u);
  const e2e::Snapshot& s = r.last();
  EXPECT_EQ(s.rows[23].find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(s.rows[24].find_first_not_of(' '), std::string::npos);
  EXPECT_TRUE(s.contains("released"));
  EXPECT_TRUE(s.contains("hooks removed"));
  // The probe sets the cursor to start at 15 and end at 0 before it exits, so a visible cursor
  // proves that the exit routine restored the shape.
  EXPECT_TRUE(s.cursor_on);  // scan lines 6 to 7
}

TEST(ExitRoutine, CodeZeroMessageDoesNotWait) {
  e2e::Sandbox sb;
  sb.write_block();
  const auto r = probe(sb, {"exit", "0", "Loading Print Program..."});
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_EQ(r.screens.size(), 1u);
  EXPECT_EQ(r.last().rows[23].rfind("Loading Print Program...", 0), 0u);
  EXPECT_EQ(r.last().rows[24].find("Hit RETURN"), std::string::npos);
}

TEST(ExitRoutine, NonZeroWaitsForEnterOnly) {
  e2e::Sandbox sb;
  // The first dump is taken before any key and the second after four keys that must not end the
  // wait. With the final screen that makes three.
  const auto r = probe(sb, {"exit", "8", "Out of memory"}, "<dump>x<Esc> <F1><dump><Enter>");
  EXPECT_EQ(r.exit_code, 8);
  ASSERT_EQ(r.screens.size(), 3u);
  for (const auto& s : r.screens) {
    EXPECT_EQ(s.rows[23].rfind("Out of memory", 0), 0u);
    EXPECT_EQ(s.rows[24].rfind("Hit RETURN when ready", 0), 0u);
  }
  EXPECT_TRUE(r.screens[0].contains("released"));  // buffers go first
  // The hooks come off only after Enter, while the release routine has already run by the first
  // screen.
  EXPECT_FALSE(r.screens[1].contains("hooks removed"));
  EXPECT_TRUE(r.last().contains("hooks removed"));
}

TEST(ExitRoutine, NonZeroWithoutEnterNeverEnds) {
  e2e::Sandbox sb;
  const auto r = probe(sb, {"exit", "2", "Cannot reload"}, "xyz");
  // The 99 comes from the run itself and not from the probe, which was asked to exit with 2.
  EXPECT_EQ(r.exit_code, 99);  // the script ran out while it waited
}

}  // namespace
