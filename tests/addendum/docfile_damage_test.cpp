// Document files that are damaged, truncated, oversized, binary or not
// writable: the messages, and no lost documents.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "addendum/docfile.h"
#include "tests/addendum/store_fixture.h"

namespace {

using namespace addendum;
using namespace store_test;

// Puts malformed libraries on the host disk, then checks what counting, reading and writing answer
// and which bytes are left. The helpers header() and doc() build a file piece by piece, so a test
// can give a wrong marker, a false count or a document without its end. Where a message is
// expected, a key is queued first, and an empty queue afterwards shows that the message waited for
// it.
class DamagedDocs : public StoreFiles {
 protected:
  const std::string lib = "D:\\DOCS\\SCRAP.C7D";
  fs::path lib_host() const { return host("DOCS", "SCRAP.C7D"); }
  Bytes bytes() const { return read_bytes(lib_host()); }
  // The default marker 511 is 0x01FF, stored low byte first as FF 01. The count is written as
  // given and need not match the documents that follow.
  static Bytes header(int count, int marker = 511) {
    return {static_cast<std::uint8_t>(marker & 0xFF), static_cast<std::uint8_t>(marker >> 8),
            static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8)};
  }
  static void doc(Bytes& b, std::initializer_list<std::string_view> strings) {
    for (std::string_view s : strings) {
      append(b, s);
      b.push_back(0);
    }
    b.push_back(0x1A);
  }
};

TEST_F(DamagedDocs, WrongMarkerSaysSoAndChangesNothing) {
  Bytes b = header(2, 0x1234);
  doc(b, {"a"});
  write_bytes(lib_host(), b);
  EXPECT_EQ(count_docs(lib), 0);
  push({'x'});
  // Fills the bottom row with a known pattern, so the test can see that the message restored what
  // it covered.
  write_text(24, 0, std::string(80, '='), 7);
  EXPECT_EQ(read_doc(lib, 1), std::nullopt);
  EXPECT_EQ(pushed_count(), 0);  // waited for a key
  EXPECT_EQ(row_text(24, 0, 5), "=====");  // and put the row back
  push({'x'});
  EXPECT_EQ(write_doc(lib, {"new"}, 0), -1);
  EXPECT_EQ(pushed_count(), 0);
  EXPECT_EQ(bytes(), b);
}

// Three bytes are one short of a header. An existing file of no bytes is refused as well, unlike a
// missing file, which an append creates.
TEST_F(DamagedDocs, ShortHeaders) {
  write_bytes(lib_host(), {0xFF, 0x01, 0x05});
  EXPECT_EQ(count_docs(lib), 0);
  EXPECT_EQ(read_doc(lib, 1), std::nullopt);
  EXPECT_EQ(write_doc(lib, {"x"}, 0), -1);
  EXPECT_EQ(bytes(), (Bytes{0xFF, 0x01, 0x05}));
  write_bytes(lib_host(), {});
  EXPECT_EQ(write_doc(lib, {"x"}, 0), -1);
}

// The header claims five documents but the file holds two, so number 4 is within the count and
// still reads as none. The write goes after the second document, answers position 2 and sets the
// count to 3.
TEST_F(DamagedDocs, ACountAboveTheDocumentsHeld) {
  Bytes b = header(5);
  doc(b, {"one"});
  doc(b, {"two"});
  write_bytes(lib_host(), b);
  EXPECT_EQ(count_docs(lib), 5);
  EXPECT_EQ(read_doc(lib, 2), DocList{"two"});
  EXPECT_EQ(read_doc(lib, 4), std::nullopt);  // the file ends first
  // Replacing a document the file does not hold appends, numbered as the
  // file really is, and the header follows.
  EXPECT_EQ(write_doc(lib, {"three"}, 4), 2);
  EXPECT_EQ(count_docs(lib), 3);
  EXPECT_EQ(read_doc(lib, 3), DocList{"three"});
  EXPECT_EQ(read_doc(lib, 1), DocList{"one"});
}

TEST_F(DamagedDocs, ATruncatedLastDocumentIsClosedBeforeAnAppend) {
  Bytes b = header(2);
  doc(b, {"whole"});
  append(b, "half");  // no NUL, no 0x1A
  write_bytes(lib_host(), b);
  EXPECT_EQ(read_doc(lib, 2), DocList{});  // the incomplete string is not a string
  EXPECT_EQ(write_doc(lib, {"appended"}, 0), 2);
  EXPECT_EQ(count_docs(lib), 3);
  EXPECT_EQ(read_doc(lib, 1), DocList{"whole"});
  EXPECT_EQ(read_doc(lib, 3), DocList{"appended"});
  const Bytes after = bytes();
  // The search starts after the four header bytes, because the append changes the count there from
  // 2 to 3.
  EXPECT_NE(std::search(after.begin(), after.end(), b.begin() + 4, b.end()), after.end());  // "half" kept
}

TEST_F(DamagedDocs, ReplacingAnUnterminatedLastDocument) {
  Bytes b = header(2);
  doc(b, {"whole"});
  // The explicit length 9 keeps the NUL inside the string; without it the string would stop after
  // "tail". Both pieces belong to the unterminated document and must go when it is replaced.
  append(b, std::string("tail\0more", 9));
  write_bytes(lib_host(), b);
  EXPECT_EQ(write_doc(lib, {"new last"}, 2), 1);
  Bytes expected = header(2);
  doc(expected, {"whole"});
  doc(expected, {"new last"});
  EXPECT_EQ(bytes(), expected);
}

// 0x1A ends a document in the file, so storing one inside a string would split the document and
// shift the numbers of those after it.
TEST_F(DamagedDocs, AnEndByteInsideAStringIsStoredAsABlank) {
  EXPECT_EQ(write_doc(lib, {std::string("split\x1A" "here")}, 0), 0);
  EXPECT_EQ(write_doc(lib, {"second"}, 0), 1);
  EXPECT_EQ(read_doc(lib, 1), DocList{"split here"});
  EXPECT_EQ(read_doc(lib, 2), DocList{"second"});
}

TEST_F(DamagedDocs, AnOversizedStringIsCutWhenRead) {
  Bytes b = header(2);
  doc(b, {std::string(200000, 'x')});
  doc(b, {"after"});
  write_bytes(lib_host(), b);
  const auto d = read_doc(lib, 1);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->size(), 1u);
  EXPECT_EQ((*d)[0].size(), kMaxDocString);
  EXPECT_EQ(kMaxDocString, 998u);  // what the edit buffer holds
  EXPECT_EQ(read_doc(lib, 2), DocList{"after"});
  // Writing another document keeps the long one whole.
  EXPECT_EQ(write_doc(lib, {"third"}, 0), 2);
  // The new document adds 7 bytes: five for "third", its NUL and the end byte. The limit on
  // reading must not shorten the 200000 characters when the file is rewritten.
  EXPECT_EQ(bytes().size(), b.size() + 7);
}

// The seeds are fixed, so a failure can be repeated. The counts run from 15 to 435, which stays
// under the limit of 512 and leaves room for the append.
TEST_F(DamagedDocs, BinaryFilesNeverCrash) {
  for (int seed = 1; seed < 30; ++seed) {
    Bytes b = header(seed * 15);
    unsigned x = static_cast<unsigned>(seed) * 2654435761u;
    for (int i = 0; i < 4000; ++i) {
      x = x * 1103515245u + 12345u;
      // Takes bits 16 to 23, because the low bits of such a generator repeat after short periods.
      b.push_back(static_cast<std::uint8_t>(x >> 16));
    }
    write_bytes(lib_host(), b);
    for (int k = 0; k <= seed * 15 + 1; k += 7) {
      const auto d = read_doc(lib, k);
      if (d) {
        EXPECT_LE(d->size(), 10u);
      }
    }
    const int n = write_doc(lib, {"appended"}, 0);
    ASSERT_GE(n, 0) << seed;
    EXPECT_EQ(read_doc(lib, n + 1), DocList{"appended"}) << seed;
  }
}

TEST_F(DamagedDocs, AReadOnlyLibraryIsReportedAndLeftAlone) {
  Bytes b = header(1);
  doc(b, {"kept"});
  write_bytes(lib_host(), b);
  chmod(lib_host().c_str(), 0444);
  push({'x'});
  EXPECT_EQ(write_doc(lib, {"new"}, 0), -2);
  EXPECT_EQ(pushed_count(), 0);  // the message waited for a key
  EXPECT_EQ(bytes(), b);
  EXPECT_EQ(read_doc(lib, 1), DocList{"kept"});  // reading still works
}

// The two calls report failure differently: write_doc answers -2, write_block_file answers 1.
TEST_F(DamagedDocs, ALibraryThatCannotBeCreatedAnswersMinusTwo) {
  EXPECT_EQ(write_doc("D:\\NO_SUCH_DIR\\SCRAP.C7D", {"x"}, 0), -2);
  EXPECT_EQ(write_block_file("D:\\NO_SUCH_DIR\\BLOCK.C7D", "x"), 1);
  EXPECT_EQ(count_docs("D:\\NO_SUCH_DIR\\SCRAP.C7D"), 0);
}

}  // namespace
