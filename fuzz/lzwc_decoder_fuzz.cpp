// The LZW decoder on any bytes: it must end with the end or the error flag,
// never hang or overrun, and what it writes it must read back unchanged.
// Files with and without span calls must give the same bytes and flags.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "storage/lzwc.h"
#include "tests/storage/mem_file.h"

using namespace storage;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Reads a stream to its end in the way the first byte of the input picks.
memfs::Bytes drain(LzwcStream* s, unsigned style) {
  memfs::Bytes out;
  unsigned char buf[1000];
  char line[81];
  for (;;) {
    if (style == 0) {
      const std::size_t n = lzwcRead(buf, 1, sizeof buf, s);
      if (n == 0) break;
      out.insert(out.end(), buf, buf + n);
    } else if (style == 1) {
      const int c = lzwcGetChar(s);
      if (c < 0) break;
      out.push_back(static_cast<unsigned char>(c));
    } else {
      const char* got = lzwcGets(line, sizeof line, s);
      if (!got) break;
      for (; *got; ++got) out.push_back(static_cast<unsigned char>(*got));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  memfs::reset();
  lzwcInit();
  const unsigned style = size > 0 ? data[0] % 3 : 0;
  const memfs::Bytes input(data, data + size);

  // Any bytes as a coded file, through both kinds of file.
  memfs::file("IN") = input;
  memfs::Bytes decoded[2];
  int flags[2];
  for (int spans = 0; spans < 2; ++spans) {
    LzwcStream* r = lzwcOpen("IN", "rb", spans ? memfs::bulk_ops() : memfs::ops());
    check(r != nullptr);
    decoded[spans] = drain(r, style);
    check(lzwcEof(r) == 1);
    check(lzwcGetChar(r) == -1);
    check(decoded[spans].size() <= (size / 3 * 2 + 1) * kLzwcTableSize);
    flags[spans] = lzwcError(r) * 8192 + lzwcTableCount(r);
    check(lzwcClose(r) == 0);
  }
  check(decoded[0] == decoded[1] && flags[0] == flags[1]);

  // The same bytes as data: coded and decoded again.
  for (int spans = 0; spans < 2; ++spans) {
    const FileOps& ops = spans ? memfs::bulk_ops() : memfs::ops();
    LzwcStream* w = lzwcOpen("PACKED", "wb", ops);
    check(lzwcWrite(input.data(), 1, input.size(), w) == input.size());
    check(lzwcClose(w) == 0);
    LzwcStream* b = lzwcOpen("PACKED", "rb", ops);
    check(drain(b, style % 2) == input);  // lines would stop at a NUL
    check(lzwcError(b) == 0);
    lzwcClose(b);
  }
  return 0;
}
