// The form program's start-up handshake, run headless as the launcher would.
#include <gtest/gtest.h>

#include "harness.h"

using namespace e2e;

namespace {

// One way for the handshake to fail, with the text expected on row 23. The marker sits one byte
// before the identifier in the block, the reverse of the field order here.
struct HandshakeCase {
  const char* name;
  int offset_word;         // DUNSK_BLOCK_OFFSET
  int identifier;          // block byte 253
  int marker;              // block byte 252
  bool block;              // DUNSK_BLOCK set at all
  const char* message;
};

class Handshake : public ::testing::TestWithParam<HandshakeCase> {};

TEST_P(Handshake, FailsWithMessageAndWaitsForEnter) {
  const auto& c = GetParam();
  Sandbox box;
  auto block = box.write_block();
  // Two bytes written from 252 on: the marker lands at 252 and the identifier at 253.
  box.patch_block("block", 252, {static_cast<std::uint8_t>(c.marker), static_cast<std::uint8_t>(c.identifier)});
  Options o;
  o.args = {"SMITH.C73"};
  // Had x or Esc ended the wait, the exit code checked below could not tell; the test that follows
  // covers that with a script lacking Enter.
  o.keys = "x<Esc><Enter>";  // only Enter ends the wait
  if (c.block) o.env["DUNSK_BLOCK"] = block.string();
  // Zero leaves the variable unset rather than set to "0".
  if (c.offset_word) o.env["DUNSK_BLOCK_OFFSET"] = std::to_string(c.offset_word);
  auto r = box.run("edform", o);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(r.exit_code, 1);
  const auto& s = r.last();
  EXPECT_EQ(s.rows[23].substr(0, std::string(c.message).size()), c.message);
  EXPECT_EQ(s.rows[24].substr(0, 21), "Hit RETURN when ready");
}

// Each row departs in one value from a set block, offset 0, marker 0xAA and identifier 171, so the
// message can be put down to that value.
INSTANTIATE_TEST_SUITE_P(
    Edform, Handshake,
    ::testing::Values(HandshakeCase{"NoBlock", 0, 171, 0xAA, false, "MUST RUN WITH DUNSK"},
                      HandshakeCase{"NonZeroOffset", 16, 171, 0xAA, true, "MUST RUN WITH DUNSK"},
                      HandshakeCase{"NoMarker", 0, 171, 0x00, true, "MUST RUN WITH DUNSK"},
                      HandshakeCase{"WrongIdentifier", 0, 170, 0xAA, true, "Improper Logon"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Edform, WaitsOnlyForEnterAfterAFailedHandshake) {
  Sandbox box;
  Options o;
  o.args = {"SMITH.C73"};
  o.keys = "abc<Esc>";
  auto r = box.run("edform", o);
  EXPECT_EQ(r.exit_code, 99);  // script used up while waiting
}

TEST(Edform, NoArgumentLoadsThePreviousProgramAndLeavesTheSlots) {
  Sandbox box;
  auto block = box.write_block();
  // Each slot is 126 bytes, at 0 and 126, so the second ends at 251, just below the marker. The
  // zero fill ends the text and overwrites the whole slot.
  std::vector<std::uint8_t> next(126, 0), ret(126, 0);
  std::string n = "C:\\APPRAISE\\PRFORM.EXE OLD.C73", rt = "C:\\APPRAISE\\EDFORM.EXE OLD.C73";
  std::copy(n.begin(), n.end(), next.begin());
  std::copy(rt.begin(), rt.end(), ret.begin());
  box.patch_block("block", 0, next);
  box.patch_block("block", 126, ret);
  Options o;
  o.env["DUNSK_BLOCK"] = block.string();
  auto r = box.run("edform", o);
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_FALSE(r.screens.empty());
  EXPECT_EQ(r.last().rows[23].substr(0, 27), "Loading Previous Program...");
  // No keys are scripted, so this path must finish without the Enter prompt.
  EXPECT_EQ(r.last().rows[24].find("Hit RETURN"), std::string::npos);
  EXPECT_EQ(box.slot("block", 0), n);
  EXPECT_EQ(box.slot("block", 126), rt);
}

}  // namespace
