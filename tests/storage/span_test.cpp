// The span paths of the coder, the run-length layer and the container
// against their byte paths and the plain reference: the same bytes, the
// same end, error and table answers after every step of a reader, and the
// same byte refused when a write fails. Files come with and without span
// calls, and reads and writes in chunks of every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mem_file.h"
#include "reference.h"
#include "storage/cf.h"
#include "storage/lzwc.h"
#include "storage/rle.h"

namespace {

using namespace storage;
using memfs::Bytes;

Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Longer and longer strings of one byte, each ended by another: a table
// of long strings, spelled from many leaves.
Bytes staircase(int steps) {
  Bytes b;
  for (int k = 1; k <= steps; ++k) {
    b.insert(b.end(), static_cast<std::size_t>(k), 'a');
    b.push_back(static_cast<unsigned char>('b' + k % 3));
  }
  return b;
}

struct Input {
  const char* name;
  Bytes data;
};

// All but the short ones fill the table and go well past it.
const std::vector<Input>& inputs() {
  static const std::vector<Input> all = {
      {"empty", {}},
      {"one", {'x'}},
      {"short text", ref::text(100, 41)},
      {"text", ref::text(150000, 42)},
      {"random", ref::random(90000, 43)},
      {"runs", ref::runs(150000, 44)},
      {"zeros", Bytes(70000, 0)},
      {"all bytes", ref::all_bytes(200)},
      {"staircase", staircase(400)},
      {"mixed", cat(cat(ref::text(30000, 45), ref::random(20000, 46)), ref::runs(40000, 47))},
  };
  return all;
}

const FileOps& opsFor(bool spans) { return spans ? memfs::bulk_ops() : memfs::ops(); }

// Chunk sizes from 1 to `most`, the same for the same seed.
class Chunks {
 public:
  Chunks(unsigned seed, std::size_t most) : gen_(seed), most_(most) {}
  std::size_t next() { return 1 + gen_() % most_; }
  bool coin() { return gen_() % 2 == 0; }

 private:
  std::mt19937 gen_;
  std::size_t most_;
};

class Spans : public ::testing::Test {
 protected:
  void SetUp() override {
    memfs::reset();
    cfInit();
  }
  void TearDown() override { cfInit(); }
};

// ---- writing --------------------------------------------------------------------

TEST_F(Spans, CoderWritesMatchTheReference) {
  for (const Input& in : inputs()) {
    const Bytes want = ref::lzw(in.data);
    for (bool spans : {false, true})
      for (std::size_t most : {1, 7, 4096, 70000}) {
        LzwcStream* s = lzwcOpen("OUT.LZW", "wb", opsFor(spans));
        ASSERT_NE(s, nullptr);
        Chunks chunks(static_cast<unsigned>(most), most);
        for (std::size_t i = 0; i < in.data.size();) {
          const std::size_t n = std::min(chunks.next(), in.data.size() - i);
          if (n == 1 && chunks.coin())
            ASSERT_EQ(lzwcPutChar(in.data[i], s), in.data[i]);
          else
            ASSERT_EQ(lzwcWrite(in.data.data() + i, 1, n, s), n);
          i += n;
        }
        ASSERT_EQ(lzwcClose(s), 0);
        EXPECT_EQ(memfs::file("OUT.LZW"), want) << in.name << " spans " << spans << " chunks " << most;
      }
  }
}

TEST_F(Spans, ContainerAndRunLengthWritesMatchTheReference) {
  for (const Input& in : inputs()) {
    const Bytes binary = ref::rle(in.data, false), hex = ref::rle(in.data, true);
    for (bool spans : {false, true})
      for (std::size_t most : {1, 300, 70000}) {
        CfFile* f = cfOpen("OUT.CFP", "wb", opsFor(spans));
        RleStream* r = rleOpen("PLAIN.RLE", "wa", opsFor(spans));
        ASSERT_NE(f, nullptr);
        ASSERT_NE(r, nullptr);
        Chunks chunks(static_cast<unsigned>(most) + 1, most);
        for (std::size_t i = 0; i < in.data.size();) {
          const std::size_t n = std::min(chunks.next(), in.data.size() - i);
          if (n == 1 && chunks.coin()) {
            ASSERT_EQ(cfPutc(in.data[i], f), in.data[i]);
            ASSERT_EQ(rlePutc(in.data[i], r), in.data[i]);
          } else {
            ASSERT_EQ(cfWrite(in.data.data() + i, 1, n, f), n);
            ASSERT_EQ(rleWrite(in.data.data() + i, 1, n, r), n);
          }
          i += n;
        }
        ASSERT_EQ(cfClose(f), 0);
        ASSERT_EQ(rleClose(r), 0);
        EXPECT_EQ(memfs::file("OUT.CFP"), ref::lzw(binary)) << in.name << " spans " << spans << " chunks " << most;
        EXPECT_EQ(memfs::file("PLAIN.RLE"), hex) << in.name << " spans " << spans << " chunks " << most;
      }
  }
}

// ---- reading --------------------------------------------------------------------

// Two readers of the same file, one byte at a time through a file without
// span calls, the other in chunks through one with them; after every step
// both must have given the same bytes and answer the tests alike.
template <class Stream, class Open, class Get, class Read, class Check>
void readAlike(const Bytes& file, unsigned seed, Open open, Get get, Read read, Check check) {
  memfs::file("IN") = file;
  Stream* a = open(false);
  Stream* b = open(true);
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  Chunks chunks(seed, 5000);
  Bytes got(5000);
  for (std::size_t steps = 0; steps < 100000; ++steps) {
    const std::size_t want = chunks.coin() ? 1 : chunks.next();
    std::size_t n;
    if (want == 1 && chunks.coin()) {
      const int c = get(b);
      n = c < 0 ? 0 : 1;
      if (c >= 0) got[0] = static_cast<unsigned char>(c);
    } else {
      n = read(got.data(), want, b);
    }
    for (std::size_t k = 0; k < n; ++k) ASSERT_EQ(get(a), got[k]) << "byte " << k << " of step " << steps;
    if (n < want) {
      ASSERT_EQ(get(a), -1) << "step " << steps;
    }
    check(a, b);
    if (n == 0) return;
  }
  FAIL() << "reader did not end";
}

void readCoderAlike(const Bytes& file, unsigned seed) {
  readAlike<LzwcStream>(
      file, seed, [](bool spans) { return lzwcOpen("IN", "rb", opsFor(spans)); }, lzwcGetChar,
      [](unsigned char* to, std::size_t n, LzwcStream* s) { return lzwcRead(to, 1, n, s); },
      [](LzwcStream* a, LzwcStream* b) {
        ASSERT_EQ(lzwcEof(a), lzwcEof(b));
        ASSERT_EQ(lzwcError(a), lzwcError(b));
        ASSERT_EQ(lzwcTableCount(a), lzwcTableCount(b));
      });
  lzwcInit();
}

void readContainerAlike(const Bytes& file, unsigned seed) {
  readAlike<CfFile>(
      file, seed, [](bool spans) { return cfOpen("IN", "rb", opsFor(spans)); }, cfGetc,
      [](unsigned char* to, std::size_t n, CfFile* f) { return cfRead(to, 1, n, f); },
      [](CfFile* a, CfFile* b) {
        ASSERT_EQ(cfEof(a), cfEof(b));
        ASSERT_EQ(cfError(a), cfError(b));
      });
  cfInit();
}

// Whole, cut short, and with bytes changed.
std::vector<Bytes> damaged(const Bytes& file, unsigned seed) {
  std::vector<Bytes> out = {file};
  if (file.empty()) return out;
  std::mt19937 gen(seed);
  for (std::size_t cut : {file.size() - 1, file.size() - 2, file.size() / 2, std::size_t{4}})
    if (cut < file.size()) out.emplace_back(file.begin(), file.begin() + static_cast<long>(cut));
  for (int k = 0; k < 3; ++k) {
    Bytes f = file;
    for (int j = 0; j < 4; ++j) f[gen() % f.size()] ^= static_cast<unsigned char>(1 + gen() % 255);
    out.push_back(f);
  }
  return out;
}

TEST_F(Spans, CoderReadersAgreeAtEveryStep) {
  unsigned seed = 1;
  for (const Input& in : inputs()) {
    const Bytes file = ref::lzw(in.data);
    for (const Bytes& f : damaged(file, seed)) {
      SCOPED_TRACE(in.name);
      readCoderAlike(f, ++seed);
    }
    // and the whole stream comes back
    memfs::file("IN") = file;
    LzwcStream* s = lzwcOpen("IN", "rb", memfs::bulk_ops());
    Bytes back(in.data.size() + 10);
    EXPECT_EQ(lzwcRead(back.data(), 1, back.size(), s), in.data.size()) << in.name;
    back.resize(in.data.size());
    EXPECT_EQ(back, in.data) << in.name;
    EXPECT_EQ(lzwcEof(s), 1);
    EXPECT_EQ(lzwcError(s), 0);
    lzwcClose(s);
  }
}

TEST_F(Spans, ContainerReadersAgreeAtEveryStep) {
  unsigned seed = 100;
  for (const Input& in : inputs()) {
    for (bool hex : {false, true}) {
      const Bytes file = ref::lzw(ref::rle(in.data, hex));
      for (const Bytes& f : damaged(file, seed)) {
        SCOPED_TRACE(in.name);
        readContainerAlike(f, ++seed);
      }
      memfs::file("IN") = file;
      CfFile* c = cfOpen("IN", "rb", memfs::bulk_ops());
      Bytes back(in.data.size() + 10);
      EXPECT_EQ(cfRead(back.data(), 1, back.size(), c), in.data.size()) << in.name;
      back.resize(in.data.size());
      EXPECT_EQ(back, in.data) << in.name;
      EXPECT_EQ(cfEof(c), 1);
      EXPECT_EQ(cfError(c), 0);
      cfClose(c);
    }
  }
}

// ---- write failures ------------------------------------------------------------------

// Budgets before, around and after the table fills (text fills it after
// about 6 KB of coded output).
const std::vector<long> kBudgets = {0, 1, 2, 3, 4, 5, 6, 7, 100, 1001, 5000, 6200, 6500, 7000, 9001, 14000};

// The byte path fails at some byte: the span path must take exactly the
// bytes before it and leave the same file.
template <class Stream, class Open, class Put, class Write, class Close, class Count>
void failAlike(const Bytes& data, long budget, Open open, Put put, Write write, Close close, Count count) {
  memfs::reset();
  Stream* a = open("A", false);
  ASSERT_NE(a, nullptr);
  memfs::set_write_budget(budget);
  std::size_t taken = 0;
  while (taken < data.size() && put(data[taken], a) >= 0) ++taken;
  const int countA = count(a);
  close(a);
  const Bytes fileA = memfs::file("A");

  memfs::set_write_budget(-1);
  Stream* b = open("B", true);
  ASSERT_NE(b, nullptr);
  memfs::set_write_budget(budget);
  EXPECT_EQ(write(data.data(), data.size(), b), taken) << "budget " << budget;
  EXPECT_EQ(count(b), countA) << "budget " << budget;
  close(b);
  EXPECT_EQ(memfs::file("B"), fileA) << "budget " << budget;
}

TEST_F(Spans, CoderWriteFailureStopsAtTheSameByte) {
  const Bytes data = cat(ref::text(20000, 51), ref::random(4000, 52));
  for (long budget : kBudgets)
    failAlike<LzwcStream>(
        data, budget, [](const char* name, bool spans) { return lzwcOpen(name, "wb", opsFor(spans)); },
        lzwcPutChar, [](const unsigned char* in, std::size_t n, LzwcStream* s) { return lzwcWrite(in, 1, n, s); },
        lzwcClose, [](LzwcStream* s) { return lzwcTableCount(s) * 2 + lzwcError(s); });
}

TEST_F(Spans, RunLengthWriteFailureStopsAtTheSameByte) {
  const Bytes data = cat(ref::runs(20000, 53), ref::text(5000, 54));
  for (const char* mode : {"wb", "wa"})
    for (long budget : kBudgets)
      failAlike<RleStream>(
          data, budget + 5, [mode](const char* name, bool spans) { return rleOpen(name, mode, opsFor(spans)); },
          rlePutc, [](const unsigned char* in, std::size_t n, RleStream* s) { return rleWrite(in, 1, n, s); },
          rleClose, rleError);
}

TEST_F(Spans, ContainerWriteFailureStopsAtTheSameByte) {
  const Bytes data = cat(cat(ref::runs(30000, 55), ref::text(20000, 56)), ref::random(3000, 57));
  for (long budget : kBudgets)
    failAlike<CfFile>(
        data, budget, [](const char* name, bool spans) { return cfOpen(name, "wb", opsFor(spans)); }, cfPutc,
        [](const unsigned char* in, std::size_t n, CfFile* f) { return cfWrite(in, 1, n, f); }, cfClose, cfError);
}

}  // namespace
