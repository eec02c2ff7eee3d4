// The shared block as the PSP words show it: DUNSK_BLOCK and DUNSK_BLOCK_OFFSET.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/process.h"
#include "tests/platform/dos_fixture.h"

namespace {

using dos_test::EnvGuard;
using dos_test::read_all;
using dos_test::TempTree;

TEST(Block, NoVariableNoBlock) {
  EnvGuard unset("DUNSK_BLOCK", std::nullopt);
  EXPECT_EQ(pc::psp_block_segment(), 0);
  EXPECT_TRUE(pc::shared_block().empty());
  // A variable that is set but empty counts the same as one that is not set.
  EnvGuard empty("DUNSK_BLOCK", "");
  EXPECT_EQ(pc::psp_block_segment(), 0);
}

TEST(Block, MissingOrShortFilesGiveSegmentZero) {
  TempTree tree;
  // 2047 bytes is one short of a full block, the largest file that must still be refused.
  tree.file("short.blk", std::string(2047, '\0'));
  tree.dir("folder.blk");
  for (const char* name : {"missing.blk", "short.blk", "folder.blk"}) {
    EnvGuard path("DUNSK_BLOCK", tree.path(name));
    EXPECT_EQ(pc::psp_block_segment(), 0) << name;
    EXPECT_TRUE(pc::shared_block().empty()) << name;
  }
}

TEST(Block, TheFileIsMappedShared) {
  TempTree tree;
  tree.file("a.blk", std::string(2048, '\0'));
  EnvGuard path("DUNSK_BLOCK", tree.path("a.blk"));
  EXPECT_NE(pc::psp_block_segment(), 0);
  // The span is taken once and used to the end. Bytes stored through it must show up in the file,
  // and bytes written to the file must show up in it, which a private copy would fail in both
  // directions.
  auto block = pc::shared_block();
  ASSERT_EQ(block.size(), 2048u);
  block[0] = 'G';
  block[252] = 0xAA;
  std::string on_disk = read_all(tree.path("a.blk"));
  EXPECT_EQ(on_disk[0], 'G');
  EXPECT_EQ(static_cast<unsigned char>(on_disk[252]), 0xAA);
  // A separate descriptor plays the other process; the span is not fetched again before the check.
  int fd = open(tree.path("a.blk").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "\xAB", 1, 253), 1);  // what the launcher writes, the module sees
  close(fd);
  EXPECT_EQ(block[253], 0xAB);
}

TEST(Block, ALongerFileMapsItsFirst2048Bytes) {
  TempTree tree;
  tree.file("b.blk", std::string(4096, 'b'));
  EnvGuard path("DUNSK_BLOCK", tree.path("b.blk"));
  // Extra length is no error: the span still has 2048 elements, so index 2047 is the last one.
  EXPECT_EQ(pc::shared_block().size(), 2048u);
  EXPECT_EQ(pc::shared_block()[2047], 'b');
}

TEST(Block, AnotherPathMapsAnotherFile) {
  TempTree tree;
  tree.file("one.blk", std::string(2048, '1'));
  tree.file("two.blk", std::string(2048, '2'));
  EnvGuard one("DUNSK_BLOCK", tree.path("one.blk"));
  auto first = pc::shared_block();
  EXPECT_EQ(first[0], '1');
  // The path is looked at again on each call, yet the earlier mapping has to survive the change,
  // since callers may still hold its span.
  EnvGuard two("DUNSK_BLOCK", tree.path("two.blk"));
  EXPECT_EQ(pc::shared_block()[0], '2');
  EXPECT_EQ(first[0], '1');  // what was handed out stays valid
}

TEST(Block, OffsetWord) {
  struct Case {
    const char* text;  // nullptr: unset
    std::uint16_t word;
  };
  // Unset and empty mean 0, and decimal and hex are both read. Negative, too large or partly
  // numeric text gives 0xFFFF, which is also what a valid 65535 gives, so a caller cannot tell the
  // two apart.
  const Case cases[] = {{nullptr, 0}, {"", 0},        {"0", 0},          {"16", 16},
                        {"0x10", 16}, {"65535", 65535}, {"65536", 0xFFFF}, {"-1", 0xFFFF},
                        {"abc", 0xFFFF}, {"12x", 0xFFFF}};
  for (auto& c : cases) {
    EnvGuard off("DUNSK_BLOCK_OFFSET", c.text ? std::optional<std::string>(c.text) : std::nullopt);
    EXPECT_EQ(pc::psp_block_offset(), c.word) << (c.text ? c.text : "(unset)");
  }
}

}  // namespace
