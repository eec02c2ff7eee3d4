// The container: three slots, each owning one run-length stream stacked on
// an LZW stream of the file.
#include "storage/cf.h"

#include <array>

#include "storage/fatal.h"
#include "storage/lzwc.h"

namespace storage {

// A slot is free exactly while stream is null. Callers hold the slot's own address, so a handle
// must not be used after cfClose: the next open may give the same slot to another file.
struct CfFile {
  RleStream* stream = nullptr;  // null: the slot is free
  const StreamOps* ops = nullptr;
};

namespace {

constexpr StreamOps kRleOps{rleOpen, rleClose, rleGetc, rlePutc, rleRead, rleWrite, rleEof, rleError};

struct CfState {
  std::array<CfFile, kCfFiles> slots;
};
CfState cfState;

inline bool isOpen(const CfFile* f) { return f && f->stream; }

// Takes the first free slot and fills it only once the stream has opened, so a failed open uses
// none up. Null means either that failure or that all three slots are taken.
CfFile* openOn(std::string_view name, const char* mode, const FileOps& coder) {
  for (CfFile& f : cfState.slots) {
    if (f.stream) continue;
    RleStream* stream = kRleOps.open(name, mode, coder);
    if (!stream) return nullptr;
    f.stream = stream;
    f.ops = &kRleOps;
    return &f;
  }
  return nullptr;
}

}  // namespace

// Clears the slots without closing their streams, so close open containers first.
void cfInit() {
  for (CfFile& f : cfState.slots) f = CfFile{};
  rleInit();
  lzwcInit();
}

CfFile* cfOpen(std::string_view name, const char* mode) { return openOn(name, mode, lzwcOps()); }

CfFile* cfOpen(std::string_view name, const char* mode, const FileOps& file) {
  return openOn(name, mode, lzwcOpsOn(file));
}

// Frees the slot even when the close fails; a second call then returns -1 without touching the
// stream.
int cfClose(CfFile* f) {
  if (!isOpen(f)) return -1;
  const int result = f->ops->close(f->stream);
  *f = CfFile{};
  return result == 0 ? 0 : -1;
}

int cfGetc(CfFile* f) { return isOpen(f) ? f->ops->getc(f->stream) : -1; }

int cfPutc(int c, CfFile* f) { return isOpen(f) ? f->ops->putc(c, f->stream) : -1; }

std::size_t cfRead(void* buffer, std::size_t size, std::size_t count, CfFile* f) {
  return isOpen(f) ? f->ops->read(buffer, size, count, f->stream) : 0;
}

std::size_t cfWrite(const void* buffer, std::size_t size, std::size_t count, CfFile* f) {
  return isOpen(f) ? f->ops->write(buffer, size, count, f->stream) : 0;
}

// A null or closed handle counts as at its end, which stops a loop reading until cfEof.
int cfEof(CfFile* f) { return isOpen(f) ? f->ops->eof(f->stream) : 1; }

int cfError(CfFile* f) { return isOpen(f) ? f->ops->error(f->stream) : 1; }

void cfTerm() {
  bool failed = false;
  // One failed close does not keep the remaining slots from being closed.
  for (CfFile& f : cfState.slots)
    if (f.stream && cfClose(&f) != 0) failed = true;
  if (failed) fatal_exit("Unable to close files in cf.c:cfTerm()");
  lzwcTerm();
  rleCloseAll();
}

}  // namespace storage
