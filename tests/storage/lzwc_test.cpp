// The LZW coder: its bytes, its table, its failures.
#include "storage/lzwc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fatal_stop.h"
#include "mem_file.h"
#include "reference.h"

namespace {

using namespace storage;
using memfs::Bytes;

// Each test starts with an empty memory file store and a freshly initialised coder. Several tests
// leave streams open, and FiveStreamsAtOnce counts on finding every stream slot free.
class Lzwc : public ::testing::Test {
 protected:
  void SetUp() override {
    memfs::reset();
    lzwcInit();
  }
  void TearDown() override { lzwcInit(); }

  static LzwcStream* open(const char* name, const char* mode) {
    return lzwcOpen(name, mode, memfs::ops());
  }
  // The file is read from the store only after the close, because the last code is held back until
  // then. The file also stays in the store, so a test can reopen it by name.
  static Bytes encode(const Bytes& in, const char* name = "OUT.LZW") {
    LzwcStream* s = open(name, "wb");
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(lzwcWrite(in.data(), 1, in.size(), s), in.size());
    EXPECT_EQ(lzwcClose(s), 0);
    return memfs::file(name);
  }
  // Everything the stream gives, with a cap so that a runaway reader fails.
  static Bytes drain(LzwcStream* s, std::size_t cap = 1 << 24) {
    Bytes out;
    // The cap is tested before a byte is fetched, so the loop never drops one it has read; any
    // negative value ends it.
    for (int c; out.size() < cap && (c = lzwcGetChar(s)) >= 0;) out.push_back(static_cast<unsigned char>(c));
    EXPECT_LT(out.size(), cap);
    return out;
  }
  // Puts the bytes in the store under the given name, then reads to the end. It expects a clean
  // end, so damaged input needs open() and drain() instead.
  static Bytes decode(const Bytes& file, const char* name = "IN.LZW") {
    memfs::file(name) = file;
    LzwcStream* s = open(name, "rb");
    EXPECT_NE(s, nullptr);
    Bytes out = drain(s);
    EXPECT_EQ(lzwcEof(s), 1);
    EXPECT_EQ(lzwcError(s), 0);
    EXPECT_EQ(lzwcClose(s), 0);
    return out;
  }
};

// 0x800 is there for the rotation: doubled it is 0x1000, whose bit 12 comes back as bit 0, giving
// 0x1001 and slot 227. The prefix -1 marks a single byte.
TEST_F(Lzwc, HashFollowsTheRotateXorMultiply) {
  const struct {
    int prefix, c, slot;
  } cases[] = {{-1, 0, 1564}, {-1, 255, 3216}, {0, 0, 0}, {0x800, 0, 227}, {0x800, 0x41, 4060},
               {4095, 255, 2704}, {1775, 'a', 3424}};
  for (const auto& k : cases) EXPECT_EQ(lzwcHash(k.prefix, k.c), k.slot) << k.prefix << "," << k.c;
}

// With no byte written there is no pending code, so the close adds nothing and the file has
// neither header nor end mark.
TEST_F(Lzwc, EmptyStreamIsAnEmptyFile) {
  EXPECT_TRUE(encode({}).empty());
  LzwcStream* s = open("OUT.LZW", "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(lzwcGetChar(s), -1);
  EXPECT_EQ(lzwcEof(s), 1);
  EXPECT_EQ(lzwcError(s), 0);
  EXPECT_EQ(lzwcClose(s), 0);
}

TEST_F(Lzwc, KnownBytes) {
  // Single bytes: the slot of the one-byte string in two bytes. 0xFF collides
  // with 0xFE's hash slot and takes the next one.
  const struct {
    const char* name;
    Bytes in, out;
  } cases[] = {
      {"zero", {0x00}, {0x1C, 0x60}},
      {"A", {'A'}, {0x5D, 0x30}},
      {"FF", {0xFF}, {0x91, 0xC0}},
      {"aaa", {'a', 'a', 'a'}, {0xEF, 0x6D, 0x60}},
      {"ab", {'a', 'b'}, {0xEF, 0x6D, 0x0B}},
      {"abab", {'a', 'b', 'a', 'b'}, {0xEF, 0x6D, 0x0B, 0xB6, 0xF0}},
  };
  // Two 12-bit codes share three bytes. "abab" gives 1775 (0x6EF), 3339 (0xD0B) and 4022 (0xFB6):
  // the first two become EF 6D 0B, and the odd third takes B6 F0 with a zero nibble as padding.
  for (const auto& k : cases) {
    EXPECT_EQ(encode(k.in), k.out) << k.name;
    EXPECT_EQ(decode(k.out), k.in) << k.name;
  }
}

TEST_F(Lzwc, ThreeEqualBytesMeetTheirSecondCodeBeforeItIsInTheTable) {
  memfs::file("IN.LZW") = {0xEF, 0x6D, 0x60};
  LzwcStream* s = open("IN.LZW", "rb");
  ASSERT_EQ(lzwcTableCount(s), 256);
  EXPECT_EQ(GetIndex(s), 1775);
  EXPECT_EQ(lzwcGetChar(s), 'a');
  EXPECT_EQ(lzwcEof(s), 0);  // the second code waits
  // 3424 is the slot where "aa" will go, yet the entry is still free when the code is read. The
  // reader builds it from the previous string plus that string's own first byte, which raises the
  // count to 257 before the code is expanded.
  EXPECT_EQ(GetIndex(s), 3424);
  EXPECT_EQ(lzwcTableCount(s), 257);
  EXPECT_EQ(lzwcGetChar(s), 'a');
  EXPECT_EQ(lzwcGetChar(s), 'a');
  EXPECT_EQ(lzwcGetChar(s), -1);
  EXPECT_EQ(lzwcEof(s), 1);
}

// The zeros are the longest stretch of codes met before they are in the table: strings of 1, 2, 3
// and so on up to 373 bytes cover 69751 of the 70000, and a known string of 249 ends the file.
TEST_F(Lzwc, MatchesTheReferenceByteForByte) {
  const struct {
    const char* name;
    Bytes data;
  } cases[] = {
      {"text", ref::text(50000, 1)},   {"random", ref::random(30000, 2)}, {"runs", ref::runs(40000, 3)},
      {"all bytes", ref::all_bytes(40)}, {"zeros", Bytes(70000, 0)},      {"short text", ref::text(17, 4)},
  };
  for (const auto& k : cases) {
    const Bytes file = encode(k.data);
    EXPECT_EQ(file, ref::lzw(k.data)) << k.name;
    EXPECT_EQ(decode(file), k.data) << k.name;
  }
}

TEST_F(Lzwc, RoundTripsAtManySizes) {
  for (std::size_t n : {1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 100, 255, 256, 257, 1000, 4095, 4096, 4097,
                        9000, 65536, 300001}) {
    for (const Bytes& data : {ref::random(n, static_cast<unsigned>(n)), ref::text(n, 7), ref::runs(n, 9)}) {
      const Bytes file = encode(data);
      ASSERT_EQ(decode(file), data) << n;
      // Longer inputs are only round-tripped here; the reference is compared at greater lengths in
      // the tests before and after this one.
      if (n <= 9000) {
        ASSERT_EQ(file, ref::lzw(data)) << n;
      }
    }
  }
}

TEST_F(Lzwc, TableStopsGrowingAfter3840Additions) {
  const Bytes data = ref::random(200000, 11);
  LzwcStream* s = open("OUT.LZW", "wb");
  std::size_t i = 0;
  // The first loop stops at the byte that fills the table, so the second one codes the rest with a
  // table that may no longer change. The test on i ends the loop if the table never fills.
  for (; i < data.size() && lzwcTableCount(s) < kLzwcTableSize; ++i) ASSERT_EQ(lzwcPutChar(data[i], s), data[i]);
  ASSERT_EQ(lzwcTableCount(s), 256 + 3840);
  for (; i < data.size(); ++i) lzwcPutChar(data[i], s);
  EXPECT_EQ(lzwcTableCount(s), 4096);
  ASSERT_EQ(lzwcClose(s), 0);
  const Bytes file = memfs::file("OUT.LZW");
  EXPECT_EQ(file, ref::lzw(data));

  memfs::file("IN.LZW") = file;
  LzwcStream* r = open("IN.LZW", "rb");
  EXPECT_EQ(drain(r), data);
  // The reader has to stop at the same count as the writer, or the two would give later codes
  // different meanings.
  EXPECT_EQ(lzwcTableCount(r), 4096);
  lzwcClose(r);
}

TEST_F(Lzwc, ModesAreROrWWithAnOptionalB) {
  // The file exists beforehand, so a refused read mode cannot be mistaken for a missing file. The
  // memory files look only at the first letter of a mode, so it is the coder that has to turn down
  // "rt" or "ab".
  memfs::file("X") = {};
  const struct {
    const char* mode;
    bool ok;
  } cases[] = {{"r", true},   {"rb", true},  {"w", true},  {"wb", true}, {"a", false}, {"ab", false},
               {"r+", false}, {"rt", false}, {"wbb", false}, {"", false}, {"b", false}, {"rb+", false}};
  for (const auto& k : cases) {
    LzwcStream* s = open("X", k.mode);
    EXPECT_EQ(s != nullptr, k.ok) << k.mode;
    if (s) lzwcClose(s);
    // Checked after refusals too: a rejected mode must not leave the underlying file open.
    EXPECT_EQ(memfs::open_handles(), 0) << k.mode;
  }
  EXPECT_EQ(lzwcOpen("X", nullptr, memfs::ops()), nullptr);
}

TEST_F(Lzwc, FiveStreamsAtOnce) {
  LzwcStream* s[kLzwcStreams];
  for (int i = 0; i < kLzwcStreams; ++i) ASSERT_NE(s[i] = open(("F" + std::to_string(i)).c_str(), "wb"), nullptr);
  // With kLzwcStreams streams open the next open gives null, and closing any one makes room again.
  // The second close of s[2] comes before that new open, which may hand out the same slot.
  EXPECT_EQ(open("F9", "wb"), nullptr);
  EXPECT_EQ(lzwcClose(s[2]), 0);
  EXPECT_EQ(lzwcClose(s[2]), -1);  // already closed
  EXPECT_NE(open("F9", "wb"), nullptr);
  lzwcTerm();
  EXPECT_EQ(memfs::open_handles(), 0);
}

TEST_F(Lzwc, MissingFileDoesNotOpen) {
  EXPECT_EQ(open("NOSUCH", "rb"), nullptr);
  EXPECT_EQ(lzwcClose(nullptr), -1);
}

TEST_F(Lzwc, WriteFailureIsSticky) {
  const Bytes data = ref::text(5000, 5);
  LzwcStream* s = open("OUT.LZW", "wb");
  // Ten bytes hold three pairs of codes and one byte of the next, far less than 5000 bytes of text
  // need, so a write fails in the middle of the data.
  memfs::set_write_budget(10);
  std::size_t i = 0;
  while (i < data.size() && lzwcPutChar(data[i], s) >= 0) ++i;
  ASSERT_LT(i, data.size());
  EXPECT_EQ(lzwcError(s), 1);
  EXPECT_EQ(lzwcPutChar('x', s), -1);
  EXPECT_EQ(lzwcWrite("abc", 1, 3, s), 0u);
  // The underlying close succeeds here, so the -1 comes from the earlier write error; the file is
  // released all the same.
  EXPECT_EQ(lzwcClose(s), -1);
  EXPECT_EQ(memfs::open_handles(), 0);
}

TEST_F(Lzwc, FailingFinalCodeFailsTheClose) {
  LzwcStream* s = open("OUT.LZW", "wb");
  ASSERT_EQ(lzwcPutChar('a', s), 'a');
  // The code for 'a' waits until the close and needs two bytes, EF 60. The budget lets the first
  // through and fails the second.
  memfs::set_write_budget(1);
  EXPECT_EQ(lzwcClose(s), -1);
}

TEST_F(Lzwc, FailingFileCloseFailsTheClose) {
  LzwcStream* s = open("OUT.LZW", "wb");
  // Nothing was written, so the failure can only come from the close of the file below.
  memfs::set_close_fails(true);
  EXPECT_EQ(lzwcClose(s), -1);
}

TEST_F(Lzwc, WrongDirectionIsRefused) {
  memfs::file("IN.LZW") = {0x5D, 0x30};
  LzwcStream* r = open("IN.LZW", "rb");
  EXPECT_EQ(lzwcPutChar('x', r), -1);
  LzwcStream* w = open("OUT.LZW", "wb");
  EXPECT_EQ(lzwcGetChar(w), -1);
  EXPECT_EQ(GetIndex(w), -1);
  char buf[4];
  EXPECT_EQ(lzwcRead(buf, 1, 4, w), 0u);
  // The refused write leaves the reader usable: its one code, 0x35D, still gives 'A'.
  EXPECT_EQ(lzwcGetChar(r), 'A');
}

// A code naming a free entry: the error flag goes up and the stream stays
// dead; the codes behind it add nothing to the table.
TEST_F(Lzwc, CodeNamingAFreeEntryEndsTheStream) {
  // 'a' (1775), then the free slot 0, then more 'a' codes.
  memfs::file("IN.LZW") = {0xEF, 0x60, 0x00, 0xEF, 0x66, 0xEF, 0xEF, 0x66, 0xEF};
  LzwcStream* s = open("IN.LZW", "rb");
  EXPECT_EQ(lzwcGetChar(s), 'a');
  EXPECT_EQ(lzwcGetChar(s), -1);
  EXPECT_EQ(lzwcError(s), 1);
  EXPECT_EQ(lzwcEof(s), 1);
  // Taken after the failure, so that the ten reads, GetIndex and the line read below can be shown
  // to leave the table alone.
  const int count = lzwcTableCount(s);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lzwcGetChar(s), -1);
  EXPECT_EQ(GetIndex(s), -1);
  EXPECT_EQ(lzwcTableCount(s), count);
  char line[8];
  EXPECT_EQ(lzwcGets(line, 8, s), nullptr);
  EXPECT_EQ(lzwcEof(s), 1);
  EXPECT_EQ(lzwcClose(s), 0);  // nothing was lost on the way out
}

TEST_F(Lzwc, FirstCodeNamingAFreeEntry) {
  // Code 0 comes first, with no previous string to build an entry from, so the table keeps its 256
  // single bytes.
  memfs::file("IN.LZW") = {0x00, 0x00};
  LzwcStream* s = open("IN.LZW", "rb");
  EXPECT_EQ(lzwcGetChar(s), -1);
  EXPECT_EQ(lzwcError(s), 1);
  EXPECT_EQ(lzwcEof(s), 1);
  EXPECT_EQ(lzwcTableCount(s), 256);
}

TEST_F(Lzwc, TruncatedStreamsEndCleanly) {
  const Bytes data = ref::text(3000, 21);
  const Bytes file = ref::lzw(data);
  // Cuts the file at every length, inside codes as well: two bytes, for example, hold one whole
  // code and a third of the next. The reader may flag an error, but output without one has to be a
  // prefix of the text.
  for (std::size_t n = 0; n <= file.size(); ++n) {
    memfs::file("IN.LZW") = Bytes(file.begin(), file.begin() + static_cast<long>(n));
    LzwcStream* s = open("IN.LZW", "rb");
    const Bytes out = drain(s);
    ASSERT_EQ(lzwcEof(s), 1) << n;
    if (lzwcError(s) == 0) {
      ASSERT_TRUE(std::equal(out.begin(), out.end(), data.begin())) << n;
    }
    lzwcClose(s);
  }
}

TEST_F(Lzwc, RandomAndCorruptInputEndsWithEndOrError) {
  const Bytes good = ref::lzw(ref::text(20000, 3));
  for (unsigned seed = 0; seed < 400; ++seed) {
    Bytes file = seed % 2 ? ref::random(1 + seed * 7, seed) : good;
    if (seed % 2 == 0) {
      Bytes noise = ref::random(8, seed);
      // Two noise bytes pick the position and another gives the mask; setting its lowest bit keeps
      // the mask from being zero, so each step changes the byte it hits.
      for (int k = 0; k < 4; ++k) file[(noise[2 * k] * 131u + noise[2 * k + 1] * seed) % file.size()] ^= noise[k] | 1;
    }
    memfs::file("IN.LZW") = file;
    LzwcStream* s = open("IN.LZW", "rb");
    drain(s);
    // Damage may still yield codes that name used entries, so an error is not required, only that
    // reading ends and stays ended.
    ASSERT_EQ(lzwcEof(s), 1) << seed;
    EXPECT_EQ(lzwcGetChar(s), -1);
    lzwcClose(s);
  }
}

// The limit includes the closing zero: a buffer of 8 takes up to 7 characters and stops early
// after a newline. A limit of 1 gives an empty string and consumes nothing, so "ger lin" follows
// "two lon". Null comes only when no character is left.
TEST_F(Lzwc, GetsReadsLines) {
  encode(memfs::bytes("one\ntwo longer line\nend"), "T.LZW");
  LzwcStream* s = open("T.LZW", "rb");
  char buf[8];
  ASSERT_NE(lzwcGets(buf, sizeof buf, s), nullptr);
  EXPECT_STREQ(buf, "one\n");
  ASSERT_NE(lzwcGets(buf, sizeof buf, s), nullptr);
  EXPECT_STREQ(buf, "two lon");
  ASSERT_NE(lzwcGets(buf, 1, s), nullptr);
  EXPECT_STREQ(buf, "");
  ASSERT_NE(lzwcGets(buf, sizeof buf, s), nullptr);
  EXPECT_STREQ(buf, "ger lin");
  ASSERT_NE(lzwcGets(buf, sizeof buf, s), nullptr);
  EXPECT_STREQ(buf, "e\n");
  ASSERT_NE(lzwcGets(buf, sizeof buf, s), nullptr);
  EXPECT_STREQ(buf, "end");
  EXPECT_EQ(lzwcGets(buf, sizeof buf, s), nullptr);
}

TEST_F(Lzwc, ItemsCountOnlyWhenWhole) {
  LzwcStream* w = open("T.LZW", "wb");
  EXPECT_EQ(lzwcPuts("0123456789", w), 0);
  EXPECT_EQ(lzwcWrite("ab", 2, 1, w), 1u);
  EXPECT_EQ(lzwcWrite("x", 0, 5, w), 0u);
  ASSERT_EQ(lzwcClose(w), 0);
  LzwcStream* r = open("T.LZW", "rb");
  char buf[16] = {};
  EXPECT_EQ(lzwcRead(buf, 5, 3, r), 2u);  // 12 bytes: two whole items of 5
  // The two bytes of the unfinished third item are consumed and stored, though the count leaves
  // them out.
  EXPECT_EQ(std::string(buf, 12), "0123456789ab");
  EXPECT_EQ(lzwcEof(r), 1);
}

TEST_F(Lzwc, ReopenClosesThenOpensAgain) {
  LzwcStream* w = open("T.LZW", "wb");
  lzwcPuts("hello", w);
  // The writer has to be closed before the file is opened for reading, since the close writes the
  // last code of "hello".
  LzwcStream* r = lzwcReopen("T.LZW", "rb", w);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(drain(r), memfs::bytes("hello"));
  memfs::set_close_fails(true);
  EXPECT_EQ(lzwcReopen("T.LZW", "rb", r), nullptr);
}

TEST_F(Lzwc, EofWaitsForPendingBytes) {
  encode(memfs::bytes("abab"), "T.LZW");
  LzwcStream* r = open("T.LZW", "rb");
  EXPECT_EQ(lzwcEof(r), 0);
  std::string got;
  // The last code, 4022, stands for both 'a' and 'b'. The file has no more codes once it is read,
  // but the end may not be reported until 'b' has been handed out.
  while (!lzwcEof(r)) {
    const int c = lzwcGetChar(r);
    if (c >= 0) got += static_cast<char>(c);
  }
  EXPECT_EQ(got, "abab");
}

TEST_F(Lzwc, DumpTableListsEveryUsedEntry) {
  LzwcStream* w = open("T.LZW", "wb");
  // 'b' makes the writer emit 'a' and add "ab", so the table has 257 entries although the stream
  // is still open.
  lzwcPuts("ab", w);
  testing::internal::CaptureStdout();
  EXPECT_EQ(lzwcDumpTable(w), 0);
  const std::string dump = testing::internal::GetCapturedStdout();
  EXPECT_EQ(dump.rfind("Table Elements: 257\nTable Size: 4096\nTable: i, (Prefix-Index)  SuffixChar  FirstChar\n", 0), 0u);
  for (const char* line : {"\n1564 (  -1)  0x00  0x00  \"\\x00\"\n", "\n1124 (  -1)  0x80  0xffffff80  \"\\x80\"\n",
                           "\n3357 (  -1)  0x09  0x09  \"\\t\"\n", "\n 826 (  -1)  0x0a  0x0a  \"\\n\"\n",
                           "\n2144 (  -1)  '\\'   '\\'   \"\\\\\"\n", "\n1511 (  -1)  '\"'   '\"'   \"\"\"\n",
                           "\n1775 (  -1)  'a'   'a'   \"a\"\n", "\n4022 (1775)  'b'   'a'   \"ab\"\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line;
  // Three heading lines and one line per entry; this holds because the newline byte is printed as
  // an escape.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 3 + 257);
  lzwcClose(w);
  EXPECT_EQ(lzwcDumpTable(w), -1);
}

// Codes are slots, and colliding bytes such as 0xFE and 0xFF get theirs by order of insertion.
// Reader and writer must therefore add the single bytes in the same order.
TEST_F(Lzwc, SinglesAreBuiltTheSameOnBothSides) {
  // Every single byte, each once, then every pair: codes are hash slots.
  Bytes data = ref::all_bytes(1);
  for (int c = 255; c >= 0; --c) data.push_back(static_cast<unsigned char>(c));
  EXPECT_EQ(decode(encode(data)), data);
}

TEST_F(Lzwc, TermClosesEverything) {
  LzwcStream* a = open("A.LZW", "wb");
  open("B.LZW", "wb");
  lzwcPuts("xyz", a);
  lzwcTerm();
  EXPECT_EQ(memfs::open_handles(), 0);
  // Three codes: a pair in three bytes and the last in two, so lzwcTerm has to write out the
  // pending code and not merely close the file.
  EXPECT_EQ(memfs::file("A.LZW").size(), 5u);
}

TEST_F(Lzwc, OperationsTableDrivesTheCoder) {
  const FileOps ops = lzwcOpsOn(memfs::ops());
  // The coder's open receives the table of the file layer beneath it through ops.below.
  void* w = ops.open("T.LZW", "wb", ops.below);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ops.putc('a', w), 'a');
  EXPECT_EQ(ops.close(w), 0);
  void* r = ops.open("T.LZW", "rb", ops.below);
  EXPECT_EQ(ops.eof(r), 0);
  EXPECT_EQ(ops.getc(r), 'a');
  EXPECT_EQ(ops.getc(r), -1);
  EXPECT_EQ(ops.eof(r), 1);
  EXPECT_EQ(ops.error(r), 0);
  EXPECT_EQ(ops.close(r), 0);
}

using LzwcDeath = Lzwc;

TEST_F(LzwcDeath, GetIndexDuringAnEmissionStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FatalStop stop;
  memfs::file("IN.LZW") = {0xEF, 0x6D, 0x0B};
  LzwcStream* s = open("IN.LZW", "rb");
  ASSERT_EQ(GetIndex(s), 1775);
  // The threadsafe style runs the test again in a child process up to this call, so the stream is
  // rebuilt there. The child ends inside the call without destroying `stop`, which leaves the
  // screen file for the parent to read. The first code's 'a' is still waiting, which makes this
  // second GetIndex invalid.
  EXPECT_EXIT(GetIndex(s), testing::ExitedWithCode(1), "");
  EXPECT_NE(stop.screen().find("Invalid call to lzwc:GetIndex()"), std::string::npos);
}

TEST_F(LzwcDeath, TermStopsWhenACloseFails) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FatalStop stop;
  open("A.LZW", "wb");
  memfs::set_close_fails(true);
  EXPECT_EXIT(lzwcTerm(), testing::ExitedWithCode(1), "");
  EXPECT_NE(stop.screen().find("Unable to close all files in lzwcTerm()"), std::string::npos);
}

}  // namespace
