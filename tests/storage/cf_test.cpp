// The container and its run-length layer.
#include "storage/cf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fatal_stop.h"
#include "mem_file.h"
#include "reference.h"
#include "storage/lzwc.h"
#include "storage/rle.h"
#include "platform/dos.h"

namespace {

using namespace storage;
using memfs::Bytes;

// The first argument is taken by value, so constants such as kBinaryHeader can be extended without
// being changed.
Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Cf : public ::testing::Test {
 protected:
  // The memory files are emptied before the containers are initialised, so nothing a previous test
  // left open or stored reaches this one.
  void SetUp() override {
    memfs::reset();
    cfInit();
  }
  void TearDown() override { cfInit(); }

  // Puts the container on the memory files instead of the platform's streams, so tests can look at
  // raw bytes, limit writes and count open handles.
  static CfFile* open(const char* name, const char* mode) { return cfOpen(name, mode, memfs::ops()); }

  // The bytes are fetched only after the close, which writes out whatever the layers still hold
  // back. The helpers use EXPECT because the fatal ASSERT forms work only in functions returning
  // void.
  static Bytes pack(const Bytes& in, const char* name = "OUT.CFP") {
    CfFile* f = open(name, "wb");
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(cfWrite(in.data(), 1, in.size(), f), in.size());
    EXPECT_EQ(cfClose(f), 0);
    return memfs::file(name);
  }
  // The cap of 16,777,216 bytes turns a stream that never ends into a failed check instead of a
  // hang.
  static Bytes drain(CfFile* f, std::size_t cap = 1 << 24) {
    Bytes out;
    for (int c; out.size() < cap && (c = cfGetc(f)) >= 0;) out.push_back(static_cast<unsigned char>(c));
    EXPECT_LT(out.size(), cap);
    return out;
  }
  static Bytes unpack(const Bytes& file) {
    memfs::file("IN.CFP") = file;
    CfFile* f = open("IN.CFP", "rb");
    EXPECT_NE(f, nullptr);
    if (!f) return {};
    Bytes out = drain(f);
    EXPECT_EQ(cfEof(f), 1);
    EXPECT_EQ(cfError(f), 0);
    EXPECT_EQ(cfClose(f), 0);
    return out;
  }
  // The run-length stream inside a container file.
  static Bytes inner(const Bytes& file) {
    // Removes only the outer compression, so a test can compare the run-length bytes, header
    // included, without the reader under test.
    memfs::file("INNER.LZW") = file;
    LzwcStream* s = lzwcOpen("INNER.LZW", "rb", memfs::ops());
    Bytes out;
    for (int c; (c = lzwcGetChar(s)) >= 0;) out.push_back(static_cast<unsigned char>(c));
    lzwcClose(s);
    return out;
  }
  // A container file holding exactly these run-length bytes.
  static Bytes outer(const Bytes& stream) { return ref::lzw(stream); }
  // A run-length stream on a plain (memory) file.
  static Bytes rlePlain(const Bytes& in, const char* mode) {
    // Skips the outer compression altogether; what lands in the file is the header and the
    // run-length stream as written.
    RleStream* s = rleOpen("PLAIN.RLE", mode, memfs::ops());
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(rleWrite(in.data(), 1, in.size(), s), in.size());
    EXPECT_EQ(rleClose(s), 0);
    return memfs::file("PLAIN.RLE");
  }
};

// A header is five characters: two hex digits, two more for the escape byte (ff here), and T for
// counts stored as one byte or F for counts stored as two hex digits.
const Bytes kBinaryHeader = memfs::bytes("10ffT");
const Bytes kHexHeader = memfs::bytes("10ffF");

// Opening and closing without a write still yields a valid file, as the header does not wait for
// the first data byte.
TEST_F(Cf, EmptyContainerIsTheHeaderAlone) {
  const Bytes file = pack({});
  EXPECT_EQ(inner(file), kBinaryHeader);
  EXPECT_EQ(file, ref::lzw(kBinaryHeader));
  EXPECT_TRUE(unpack(file).empty());
}

// Runs of up to three stay as they are, since escape, count and byte take three bytes themselves.
// The escape value is the exception: even a single 255 is written as a run of one, or the reader
// would take it for the start of a run.
TEST_F(Cf, BinaryRunForms) {
  const struct {
    const char* name;
    Bytes in, stored;
  } cases[] = {
      {"three zeros", Bytes(3, 0), {0, 0, 0}},
      {"four zeros", Bytes(4, 0), {0xFF, 4, 0}},
      {"one 255", {0xFF}, {0xFF, 1, 0xFF}},
      {"two 255", {0xFF, 0xFF}, {0xFF, 2, 0xFF}},
      {"300 equal", Bytes(300, 'x'), {0xFF, 255, 'x', 0xFF, 45, 'x'}},
      {"255 equal", Bytes(255, 'x'), {0xFF, 255, 'x'}},
      {"256 equal", Bytes(256, 'x'), {0xFF, 255, 'x', 'x'}},
      {"mixed", memfs::bytes("abbcccdddde"), memfs::bytes("abbccc\xff\x04" "de")},
  };
  // A count holds at most 255, so 300 splits into 255 and 45. With 256 the one byte left over is
  // too short for a run and is stored plainly.
  for (const auto& k : cases) {
    const Bytes file = pack(k.in);
    EXPECT_EQ(inner(file), cat(kBinaryHeader, k.stored)) << k.name;
    EXPECT_EQ(unpack(file), k.in) << k.name;
  }
}

// Here a run costs four bytes (escape, two digits, byte), so it pays only from five on. For 300
// the counts are ff and 2d, that is 255 + 45.
TEST_F(Cf, HexadecimalRunFormsOnAPlainFile) {
  const struct {
    const char* name;
    Bytes in, stored;
  } cases[] = {
      {"four equal", Bytes(4, 'q'), memfs::bytes("qqqq")},
      {"five equal", Bytes(5, 'q'), memfs::bytes("\xff" "05q")},
      {"300 equal", Bytes(300, 0), {0xFF, 'f', 'f', 0, 0xFF, '2', 'd', 0}},
      {"one 255", {0xFF}, {0xFF, '0', '1', 0xFF}},
  };
  for (const auto& k : cases) {
    const Bytes file = rlePlain(k.in, "wa");
    EXPECT_EQ(file, cat(kHexHeader, k.stored)) << k.name;
    RleStream* r = rleOpen("PLAIN.RLE", "rb", memfs::ops());  // the header letter decides
    ASSERT_NE(r, nullptr);
    // One byte more than the data is asked for, so the read has to run into the end. That sets the
    // end flag checked below, and the spare byte is dropped before the comparison.
    Bytes out(k.in.size() + 1);
    EXPECT_EQ(rleRead(out.data(), 1, out.size(), r), k.in.size()) << k.name;
    out.pop_back();
    EXPECT_EQ(out, k.in) << k.name;
    EXPECT_EQ(rleEof(r), 1);
    rleClose(r);
  }
}

// The expected bytes come from a separate encoder in reference.h; a round trip alone would miss an
// error that writer and reader share.
TEST_F(Cf, WrittenStreamsMatchTheReference) {
  for (const Bytes& data : {ref::runs(20000, 1), ref::text(20000, 2), ref::random(5000, 3), ref::all_bytes(3)}) {
    EXPECT_EQ(inner(pack(data)), ref::rle(data, false));
    EXPECT_EQ(rlePlain(data, "wa"), ref::rle(data, true));
    EXPECT_EQ(rlePlain(data, "w"), ref::rle(data, false));
  }
}

// The first pair may be at most 10 in hex, so 00 and 0a pass and 11 fails. Hex digits may have
// either case, but the closing letter must be a capital T or F, and nothing may precede the
// header.
TEST_F(Cf, HeaderChecks) {
  const struct {
    const char* header;
    bool ok;
  } cases[] = {{"10ffT", true},  {"10ffF", true},  {"10FFT", true},  {"0aAbT", true},   {"0A00F", true},
               {"00ffT", true},  {"11ffT", false}, {"ffffT", false}, {"10fft", false},  {"10ffX", false},
               {"1gffT", false}, {"10f T", false}, {"10ff", false},  {"", false},       {" 10ffT", false}};
  for (const auto& k : cases) {
    const Bytes stream = cat(memfs::bytes(k.header), memfs::bytes("data"));
    memfs::file("IN.CFP") = outer(stream);
    CfFile* f = open("IN.CFP", "rb");
    EXPECT_EQ(f != nullptr, k.ok) << k.header;
    if (f) {
      EXPECT_EQ(drain(f), memfs::bytes("data"));
      cfClose(f);
    }
    memfs::file("PLAIN.RLE") = stream;
    RleStream* r = rleOpen("PLAIN.RLE", "r", memfs::ops());
    EXPECT_EQ(r != nullptr, k.ok) << k.header;
    if (r) rleClose(r);
    // A refused header must also close the file beneath it, otherwise each bad file would cost a
    // handle.
    EXPECT_EQ(memfs::open_handles(), 0) << k.header;
  }
}

// The reader takes the escape from the header: with 1000T the bytes 0, 3, x give xxx and 255 is
// plain data. The hex count 1A gives 26 bytes. A count of zero still yields its byte once.
TEST_F(Cf, ReaderUsesTheHeadersEscapeAndCountForm) {
  const struct {
    const char* name;
    Bytes stream, out;
  } cases[] = {
      {"escape 00", cat(memfs::bytes("1000T"), {'a', 0, 3, 'x', 0xFF}), {'a', 'x', 'x', 'x', 0xFF}},
      {"hex counts", cat(memfs::bytes("10ffF"), {0xFF, '1', 'A', 'z'}), Bytes(26, 'z')},
      {"count 0 gives one byte", cat(kBinaryHeader, {0xFF, 0, 'k', 'm'}), {'k', 'm'}},
      {"hex count 00", cat(kHexHeader, {0xFF, '0', '0', 'k'}), {'k'}},
  };
  for (const auto& k : cases) {
    memfs::file("IN.CFP") = outer(k.stream);
    CfFile* f = open("IN.CFP", "rb");
    ASSERT_NE(f, nullptr) << k.name;
    EXPECT_EQ(drain(f), k.out) << k.name;
    EXPECT_EQ(cfEof(f), 1);
    cfClose(f);
  }
}

// The x cannot be part of a hex count, so the stream stops there and the rest is not delivered.
// End and error are both set, repeated reads keep failing, and the close still succeeds.
TEST_F(Cf, InvalidHexCountEndsTheStreamWithTheErrorFlag) {
  memfs::file("IN.CFP") = outer(cat(kHexHeader, {'k', 0xFF, 'x', '1', 'a', 'b'}));
  CfFile* f = open("IN.CFP", "rb");
  EXPECT_EQ(cfGetc(f), 'k');
  EXPECT_EQ(cfError(f), 0);
  EXPECT_EQ(cfGetc(f), -1);
  EXPECT_EQ(cfError(f), 1);
  EXPECT_EQ(cfEof(f), 1);
  EXPECT_EQ(cfGetc(f), -1);
  char buf[4];
  EXPECT_EQ(cfRead(buf, 1, 4, f), 0u);
  EXPECT_EQ(cfClose(f), 0);
}

// The file stops right after the escape or right after the count. That counts as a plain end,
// without the error flag, and no partial run is delivered.
TEST_F(Cf, CutInsideAnEscapeEndsTheStream) {
  for (const Bytes& tail : {Bytes{0xFF}, Bytes{0xFF, 7}}) {
    memfs::file("IN.CFP") = outer(cat(kBinaryHeader, tail));
    CfFile* f = open("IN.CFP", "rb");
    EXPECT_EQ(cfGetc(f), -1);
    EXPECT_EQ(cfEof(f), 1);
    EXPECT_EQ(cfError(f), 0);
    cfClose(f);
  }
}

TEST_F(Cf, RoundTrips) {
  // The sizes crowd around 3 to 5, where runs begin to be packed, and around 255, where a count is
  // full. The large ones give the outer compression enough data to work on.
  for (std::size_t n : {1, 2, 3, 4, 5, 100, 254, 255, 256, 257, 511, 4096, 10000, 123457, 400000}) {
    for (const Bytes& data : {ref::random(n, static_cast<unsigned>(n)), ref::text(n, 5), ref::runs(n, 6),
                              Bytes(n, 0xFF), Bytes(n, 0)}) {
      ASSERT_EQ(unpack(pack(data)), data) << n;
    }
  }
}

// 0x7FFFFFFF contains three 255 bytes, so the transfer also goes through the escape. The single z
// behind the four numbers does not fill a fifth item: the read reports 4 and has reached the end.
TEST_F(Cf, ItemTransfers) {
  CfFile* w = open("T.CFP", "wb");
  const int values[] = {1, 0, 0, 0x7FFFFFFF};
  EXPECT_EQ(cfWrite(values, sizeof(int), 4, w), 4u);
  EXPECT_EQ(cfPutc('z', w), 'z');
  ASSERT_EQ(cfClose(w), 0);
  CfFile* r = open("T.CFP", "rb");
  int back[5] = {};
  EXPECT_EQ(cfRead(back, sizeof(int), 5, r), 4u);
  EXPECT_EQ(std::memcmp(values, back, sizeof values), 0);
  EXPECT_EQ(cfEof(r), 1);
}

// With all slots taken the next open fails, and the handle count shows that it left no file open.
// Closing one slot makes exactly that room available again.
TEST_F(Cf, ThreeContainersAtOnce) {
  CfFile* f[kCfFiles];
  for (int i = 0; i < kCfFiles; ++i) ASSERT_NE(f[i] = open(("C" + std::to_string(i)).c_str(), "wb"), nullptr);
  EXPECT_EQ(open("C9", "wb"), nullptr);
  EXPECT_EQ(memfs::open_handles(), kCfFiles);
  EXPECT_EQ(cfClose(f[1]), 0);
  EXPECT_NE(open("C9", "wb"), nullptr);
}

// A closed container must be refused by each call. End and error both read 1, so a loop that waits
// for either one stops.
TEST_F(Cf, ClosedContainer) {
  CfFile* f = open("T.CFP", "wb");
  ASSERT_EQ(cfClose(f), 0);
  char buf[4];
  EXPECT_EQ(cfClose(f), -1);
  EXPECT_EQ(cfGetc(f), -1);
  EXPECT_EQ(cfPutc('a', f), -1);
  EXPECT_EQ(cfRead(buf, 1, 4, f), 0u);
  EXPECT_EQ(cfWrite(buf, 1, 4, f), 0u);
  EXPECT_EQ(cfEof(f), 1);
  EXPECT_EQ(cfError(f), 1);
  EXPECT_EQ(cfEof(nullptr), 1);
}

TEST_F(Cf, FailedOpensLeaveNothingOpen) {
  memfs::file("IN.CFP") = outer(memfs::bytes("xxxxxx"));
  for (const char* mode : {"ra", "wa", "w+", "r+", "a", "ab", "x", "rbb", ""}) EXPECT_EQ(open("T.CFP", mode), nullptr) << mode;
  EXPECT_EQ(open("MISSING", "rb"), nullptr);
  // The content passes the outer layer but is no run-length header, so each open fails only after
  // a coder slot is taken. Thirty failures would use up the slots if one were not given back.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(open("IN.CFP", "rb"), nullptr);
  EXPECT_EQ(memfs::open_handles(), 0);
  // every coder slot is still free
  for (int i = 0; i < kLzwcStreams; ++i) EXPECT_NE(lzwcOpen("L" + std::to_string(i), "wb", memfs::ops()), nullptr);
}

// Opening and writing are judged separately: w+ and the append modes open, yet refuse the byte and
// leave the file empty. Where writing works, the size is 6, five for the header and one for the
// letter.
TEST_F(Cf, RunLengthModesOnAPlainFile) {
  const struct {
    const char* mode;
    bool opens, writes;
  } cases[] = {{"w", true, true},   {"wb", true, true},  {"wa", true, true},   {"w+", true, false},
               {"a", true, false},  {"ab", true, false}, {"aa+", true, false}, {"wx", false, false},
               {"wbb", false, false}, {"w+b", false, false}, {"", false, false}, {"q", false, false}};
  for (const auto& k : cases) {
    RleStream* s = rleOpen("PLAIN.RLE", k.mode, memfs::ops());
    EXPECT_EQ(s != nullptr, k.opens) << k.mode;
    if (!s) continue;
    EXPECT_EQ(rlePutc('a', s) == 'a', k.writes) << k.mode;
    EXPECT_EQ(rleClose(s), 0) << k.mode;
    EXPECT_EQ(memfs::file("PLAIN.RLE").size(), k.writes ? 6u : 0u) << k.mode;
  }
}

// Tries each length from nothing to the complete file. A cut may lose data but must end with a
// flag set and never produce more than was packed.
TEST_F(Cf, TruncatedContainersEndCleanly) {
  const Bytes data = cat(ref::runs(3000, 8), ref::text(3000, 9));
  const Bytes file = pack(data);
  for (std::size_t n = 0; n <= file.size(); ++n) {
    memfs::file("IN.CFP") = Bytes(file.begin(), file.begin() + static_cast<long>(n));
    CfFile* f = open("IN.CFP", "rb");
    if (!f) continue;  // cut inside the header
    const Bytes out = drain(f);
    ASSERT_TRUE(cfEof(f) == 1 || cfError(f) == 1) << n;
    ASSERT_LE(out.size(), data.size());
    cfClose(f);
  }
}

TEST_F(Cf, CorruptAndRandomContainersEndCleanly) {
  const Bytes good = pack(cat(ref::runs(20000, 10), ref::text(20000, 11)));
  for (unsigned seed = 0; seed < 300; ++seed) {
    Bytes file = good;
    const Bytes noise = ref::random(12, seed);
    // Two noise bytes pick the position and a third supplies the change; the | 1 keeps that change
    // from being zero, so each step really alters the byte it hits.
    for (int k = 0; k < 6; ++k) file[(noise[2 * k] * 257u + noise[2 * k + 1] * (seed + 1)) % file.size()] ^= noise[k] | 1;
    // Four kinds of damage per seed: the altered good file, noise behind each of the two valid
    // headers to get past the open, and pure noise, which is empty for seed 0.
    for (const Bytes& f : {file, outer(cat(kBinaryHeader, ref::random(2000, seed))),
                           outer(cat(kHexHeader, ref::random(2000, seed))), ref::random(seed * 5, seed)}) {
      memfs::file("IN.CFP") = f;
      CfFile* c = open("IN.CFP", "rb");
      if (!c) continue;
      // A reader that only watches the end test must come to an end too.
      std::size_t reads = 0;
      while (!cfEof(c) && reads < (1u << 24)) {
        cfGetc(c);
        ++reads;
      }
      ASSERT_LT(reads, 1u << 24) << seed;
      // Once the end test is true, a further read must give -1 and not find more data.
      EXPECT_EQ(cfGetc(c), -1);
      cfClose(c);
    }
  }
}

// Random bytes hardly compress, so 4,000 of them are sure to pass the 20 bytes allowed even with
// buffering. The error then stays: later writes and the close fail too, but the handle is still
// released.
TEST_F(Cf, WriteFailureIsSticky) {
  CfFile* f = open("T.CFP", "wb");
  memfs::set_write_budget(20);
  const Bytes data = ref::random(4000, 1);
  EXPECT_LT(cfWrite(data.data(), 1, data.size(), f), data.size());
  EXPECT_EQ(cfError(f), 1);
  EXPECT_EQ(cfPutc('a', f), -1);
  EXPECT_EQ(cfClose(f), -1);
  EXPECT_EQ(memfs::open_handles(), 0);
}

// Two bytes are fewer than the five of the header, so the open itself must fail and close the file
// it had just created.
TEST_F(Cf, HeaderWriteFailureFailsTheOpen) {
  memfs::set_write_budget(2);
  RleStream* s = rleOpen("PLAIN.RLE", "w", memfs::ops());
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(memfs::open_handles(), 0);
}

// The flush writes the pending six as a run, and the two that follow start a new one, too short to
// pack. Without it the eight would be stored as ff 08 a. Reading joins both parts again.
TEST_F(Cf, FlushSplitsARunButKeepsTheBytes) {
  RleStream* s = rleOpen("PLAIN.RLE", "wb", memfs::ops());
  rleWrite("aaaaaa", 1, 6, s);
  EXPECT_EQ(rleFlushAll(), 1);
  rleWrite("aa", 1, 2, s);
  EXPECT_EQ(rleFlush(s), 0);
  EXPECT_EQ(rleCloseAll(), 1);
  EXPECT_EQ(memfs::file("PLAIN.RLE"), cat(kBinaryHeader, memfs::bytes("\xff\x06" "aaa")));
  RleStream* r = rleOpen("PLAIN.RLE", "rb", memfs::ops());
  char line[16];
  ASSERT_NE(rleGets(line, sizeof line, r), nullptr);
  EXPECT_STREQ(line, "aaaaaaaa");
  EXPECT_EQ(rleGets(line, sizeof line, r), nullptr);
  EXPECT_EQ(rleFlush(r), 0);
  // The return value is the number of streams closed, so a second call gives 0, and the old
  // pointer is then refused.
  EXPECT_EQ(rleCloseAll(), 1);
  EXPECT_EQ(rleCloseAll(), 0);
  EXPECT_EQ(rleFlush(r), -1);
}

// The five line ends in a row are stored as a packed run, so reading by lines has to stop inside
// it and go on from there. Putting a text adds no line end of its own.
TEST_F(Cf, PutsAndGetsThroughTheRunLengthLayer) {
  RleStream* s = rleOpen("PLAIN.RLE", "w", memfs::ops());
  EXPECT_EQ(rlePuts("line one\n\n\n\n\nend", s), 0);
  rleClose(s);
  RleStream* r = rleOpen("PLAIN.RLE", "r", memfs::ops());
  char buf[32];
  std::string all;
  while (rleGets(buf, sizeof buf, r)) all += buf;
  EXPECT_EQ(all, "line one\n\n\n\n\nend");
  EXPECT_EQ(rleError(r), 0);
  rleClose(r);
  EXPECT_EQ(rleError(r), 1);
  EXPECT_EQ(rleEof(r), 1);
}

// One -1 stands for the whole call, but a failed close must not stop the others: no handle may
// remain.
TEST_F(Cf, CloseAllReportsFailure) {
  rleOpen("A.RLE", "w", memfs::ops());
  rleOpen("B.RLE", "w", memfs::ops());
  memfs::set_close_fails(true);
  EXPECT_EQ(rleCloseAll(), -1);
  EXPECT_EQ(memfs::open_handles(), 0);
}

// The five letters are still pending when cfTerm is called, and reading them back proves that it
// closes properly and does not just drop the slots. The plain run-length stream is closed as well.
TEST_F(Cf, TermClosesContainersSoTheirDataLands) {
  CfFile* a = open("A.CFP", "wb");
  cfWrite("hello", 1, 5, a);
  open("B.CFP", "wb");
  rleOpen("PLAIN.RLE", "w", memfs::ops());
  cfTerm();
  EXPECT_EQ(memfs::open_handles(), 0);
  EXPECT_EQ(unpack(memfs::file("A.CFP")), memfs::bytes("hello"));
  // All slots must be free again, including the one of B.CFP, to which nothing was ever written.
  for (int i = 0; i < kCfFiles; ++i) EXPECT_NE(open("A.CFP", "rb"), nullptr);
}

using CfDeath = Cf;

TEST_F(CfDeath, TermStopsWhenAContainerFailsToClose) {
  // In this style the child process runs the test again from its start, so it opens its own
  // container and sets the failing close before it reaches cfTerm.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FatalStop stop;
  open("A.CFP", "wb");
  memfs::set_close_fails(true);
  EXPECT_EXIT(cfTerm(), testing::ExitedWithCode(1), "");
  // The call ended the child, not this process, so the message is read back through the FatalStop
  // object.
  EXPECT_NE(stop.screen().find("Unable to close files in cf.c:cfTerm()"), std::string::npos);
}

}  // namespace

namespace {

// The default bottom layer: the platform's streams, opened by DOS path.
TEST(CfOnDosFiles, PackAndReadBackThroughTheDriveMap) {
  // This test has no fixture, so it must initialise the containers itself. It passes no file
  // operations, which selects the real files.
  storage::cfInit();
  const std::string dir = pc::dos_path_of(testing::TempDir());
  ASSERT_FALSE(dir.empty());
  // A second backslash is avoided when the directory already ends in one.
  const std::string name = dir + (dir.back() == '\\' ? "" : "\\") + "STORAGE.CFP";
  const ref::Bytes data = ref::runs(20000, 12);
  storage::CfFile* w = storage::cfOpen(name, "wb");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(storage::cfWrite(data.data(), 1, data.size(), w), data.size());
  ASSERT_EQ(storage::cfClose(w), 0);
  storage::CfFile* r = storage::cfOpen(name, "rb");
  ASSERT_NE(r, nullptr);
  ref::Bytes back(data.size() + 1);
  EXPECT_EQ(storage::cfRead(back.data(), 1, back.size(), r), data.size());
  back.pop_back();
  EXPECT_EQ(back, data);
  EXPECT_EQ(storage::cfEof(r), 1);
  // The reader is still open at this point; ending the layer closes it before the file is removed
  // below.
  storage::cfTerm();
  EXPECT_EQ(storage::cfOpen(dir + "\\NOSUCH.CFP", "rb"), nullptr);
  EXPECT_EQ(pc::dos_remove(name), 0);
}

}  // namespace
