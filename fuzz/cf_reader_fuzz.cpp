// The container reader on any bytes, three ways chosen by the first byte:
// the bytes as a container file; the bytes as the run-length stream inside
// one (header and escapes reached directly); the bytes as data, packed and
// read back. The reader must end with the end or error flag and never hang;
// bit 3 of the first byte picks files with span calls.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "storage/cf.h"
#include "storage/lzwc.h"
#include "tests/storage/mem_file.h"

using namespace storage;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

memfs::Bytes drain(CfFile* f, bool byBytes) {
  memfs::Bytes out;
  unsigned char buf[700];
  for (;;) {
    if (byBytes) {
      // a reader that only watches the end test
      if (cfEof(f)) break;
      const int c = cfGetc(f);
      if (c >= 0) out.push_back(static_cast<unsigned char>(c));
    } else {
      const std::size_t n = cfRead(buf, 1, sizeof buf, f);
      if (n == 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    check(out.size() < (1u << 26));
  }
  return out;
}

void readContainer(const FileOps& files, const char* name, bool byBytes, const memfs::Bytes* expect) {
  CfFile* f = cfOpen(name, "rb", files);
  if (!f) {
    check(expect == nullptr);
    return;
  }
  const memfs::Bytes out = drain(f, byBytes);
  check(cfEof(f) == 1 || cfError(f) == 1);
  if (expect) check(out == *expect && cfError(f) == 0);
  check(cfClose(f) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  memfs::reset();
  cfInit();
  if (size == 0) return 0;
  const unsigned way = data[0] % 3;
  const bool byBytes = data[0] & 4;
  const FileOps& files = data[0] & 8 ? memfs::bulk_ops() : memfs::ops();
  const memfs::Bytes rest(data + 1, data + size);
  if (way == 0) {
    memfs::file("IN.CFP") = rest;
    readContainer(files, "IN.CFP", byBytes, nullptr);
  } else if (way == 1) {
    LzwcStream* w = lzwcOpen("IN.CFP", "wb", files);
    check(lzwcWrite(rest.data(), 1, rest.size(), w) == rest.size());
    check(lzwcClose(w) == 0);
    readContainer(files, "IN.CFP", byBytes, nullptr);
  } else {
    CfFile* w = cfOpen("OUT.CFP", "wb", files);
    check(w != nullptr);
    check(cfWrite(rest.data(), 1, rest.size(), w) == rest.size());
    check(cfClose(w) == 0);
    readContainer(files, "OUT.CFP", byBytes, &rest);
  }
  cfTerm();
  check(memfs::open_handles() == 0);
  return 0;
}
