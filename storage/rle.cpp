// Run-length layer of the container. Runs are kept as a count and a byte and
// written when they end, so the layer holds no buffer of its own.
#include "storage/rle.h"

#include <array>
#include <cstdint>

#include "storage/stream_items.h"

namespace storage {

struct RleStream {
  void* lower = nullptr;  // null: the slot is free
  FileOps ops{};
  int version = 0;
  int escape = kRleEscape;
  bool hexCounts = false;
  int count = 0;  // writing: length of the open run; reading: copies still due
  int runByte = 0;
  bool end = false;         // sticky
  bool writeError = false;  // sticky
  bool badCount = false;    // sticky: an escape with a count that is no number
  bool reading = false;
  bool writing = false;
  bool append = false;
  bool ascii = false;
};

namespace {

struct RleState {
  std::array<RleStream, kRleStreams> slots;
};
RleState rleState;

constexpr char kHexDigits[] = "0123456789abcdef";

inline bool isOpen(const RleStream* s) { return s && s->lower; }

int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Mode {
  char first = 0;
  bool ascii = false;
  bool update = false;
};

bool parseMode(const char* mode, Mode& m) {
  if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
  m.first = mode[0];
  const char* p = mode + 1;
  if (*p == 'a' || *p == 'b') m.ascii = *p++ == 'a';
  if (*p == '+') {
    m.update = true;
    ++p;
  }
  return *p == '\0';
}

bool putLower(RleStream& s, int c) { return s.ops.putc(c, s.lower) >= 0; }

// A byte of the layer below; at its end the stream's end flag goes up.
int getLower(RleStream& s) {
  const int c = s.ops.getc(s.lower);
  if (c < 0 && s.ops.eof(s.lower)) s.end = true;
  return c;
}

bool putHeader(RleStream& s) {
  const char header[] = {'1', '0', 'f', 'f', s.ascii ? 'F' : 'T'};
  for (char c : header)
    if (!putLower(s, c)) return false;
  s.version = kRleVersion;
  s.escape = kRleEscape;
  s.hexCounts = s.ascii;
  return true;
}

bool getHeader(RleStream& s) {
  int digits[4];
  for (int& d : digits) {
    d = hexValue(getLower(s));
    if (d < 0) return false;
  }
  const int letter = getLower(s);
  const int version = digits[0] * 16 + digits[1];
  if (version > kRleVersion || (letter != 'T' && letter != 'F')) return false;
  s.version = version;
  s.escape = digits[2] * 16 + digits[3];
  s.hexCounts = letter == 'F';
  return true;
}

bool putCount(RleStream& s, int n) {
  if (!s.hexCounts) return putLower(s, n);
  return putLower(s, kHexDigits[(n >> 4) & 0xF]) && putLower(s, kHexDigits[n & 0xF]);
}

int getCount(RleStream& s) {
  if (!s.hexCounts) return getLower(s);
  const int hi = hexValue(getLower(s));
  if (hi < 0) return -1;
  const int lo = hexValue(getLower(s));
  if (lo < 0) return -1;
  return hi * 16 + lo;
}

bool failWrite(RleStream& s) {
  s.writeError = true;
  return false;
}

// Short runs of an ordinary byte are cheaper as themselves.
bool flushRun(RleStream& s) {
  const int n = s.count;
  const int b = s.runByte;
  s.count = 0;
  if (n == 0) return true;
  const int literalLimit = s.hexCounts ? 5 : 4;
  bool ok = true;
  if (n < literalLimit && b != s.escape) {
    for (int i = 0; i < n && ok; ++i) ok = putLower(s, b);
  } else {
    ok = putLower(s, s.escape) && putCount(s, n) && putLower(s, b);
  }
  if (!ok) s.writeError = true;
  return ok;
}

inline int putByte(RleStream& s, int c) {
  if (s.count > 0 && c == s.runByte) {
    if (++s.count == 255 && !flushRun(s)) return -1;
    return c;
  }
  // mostly the run before was one ordinary byte
  const bool flushed = s.count == 1 && s.runByte != s.escape ? putLower(s, s.runByte) || failWrite(s) : flushRun(s);
  if (!flushed) return -1;
  s.runByte = c;
  s.count = 1;
  return c;
}

inline int getByte(RleStream& s) {
  if (s.count > 0) {
    --s.count;
    return s.runByte;
  }
  if (s.end || s.badCount) return -1;
  const int c = getLower(s);
  if (c < 0 || c != s.escape) return c;
  const int n = getCount(s);
  if (n < 0) {
    // Past a broken escape nothing can be trusted; the flag tells a reader
    // that stopped here from one that met the end.
    if (!s.end) s.badCount = true;
    return -1;
  }
  const int b = getLower(s);
  if (b < 0) return -1;
  s.runByte = b;
  s.count = n > 0 ? n - 1 : 0;
  return b;
}

inline bool canWrite(const RleStream* s) { return isOpen(s) && s->writing && !s->writeError; }
inline bool canRead(const RleStream* s) { return isOpen(s) && s->reading; }

}  // namespace

void rleInit() {
  for (RleStream& s : rleState.slots) s = RleStream{};
}

RleStream* rleOpen(std::string_view name, const char* mode, const FileOps& below) {
  RleStream* s = nullptr;
  for (RleStream& slot : rleState.slots)
    if (!slot.lower) {
      s = &slot;
      break;
    }
  Mode m;
  if (!s || !parseMode(mode, m)) return nullptr;
  *s = RleStream{};
  void* lower = below.open(name, mode, below.below);
  if (!lower) return nullptr;
  s->ops = below;
  s->lower = lower;
  s->ascii = m.ascii;
  s->append = m.first == 'a';
  s->reading = m.first == 'r';
  s->writing = m.first == 'w' && !m.update;
  const bool headerOk = s->reading ? getHeader(*s) : !s->writing || putHeader(*s);
  if (!headerOk) {
    below.close(lower);
    *s = RleStream{};
    return nullptr;
  }
  return s;
}

int rleClose(RleStream* s) {
  if (!isOpen(s)) return -1;
  bool failed = false;
  if (s->writing && (s->writeError || !flushRun(*s))) failed = true;
  if (s->ops.close(s->lower) != 0) failed = true;
  *s = RleStream{};
  return failed ? -1 : 0;
}

int rleGetc(RleStream* s) { return canRead(s) ? getByte(*s) : -1; }

int rlePutc(int c, RleStream* s) { return canWrite(s) ? putByte(*s, c & 0xFF) : -1; }

char* rleGets(char* buffer, int size, RleStream* s) {
  return getLine(buffer, size, [s] { return rleGetc(s); });
}

int rlePuts(const char* text, RleStream* s) {
  return putText(text, [s](int c) { return rlePutc(c, s); });
}

std::size_t rleRead(void* buffer, std::size_t size, std::size_t count, RleStream* s) {
  if (!canRead(s)) return 0;
  return readItems(buffer, size, count, [s] { return getByte(*s); });
}

std::size_t rleWrite(const void* buffer, std::size_t size, std::size_t count, RleStream* s) {
  if (!canWrite(s)) return 0;
  return writeItems(buffer, size, count, [s](int c) { return putByte(*s, c); });
}

int rleEof(RleStream* s) {
  if (!isOpen(s)) return 1;
  if (s->reading && s->count > 0) return 0;
  if (s->end || s->badCount) return 1;
  return s->ops.eof(s->lower) ? 1 : 0;
}

int rleError(RleStream* s) {
  if (!isOpen(s) || s->writeError || s->badCount) return 1;
  return s->ops.error(s->lower) ? 1 : 0;
}

int rleFlush(RleStream* s) {
  if (!isOpen(s)) return -1;
  if (!s->writing) return 0;
  return !s->writeError && flushRun(*s) ? 0 : -1;
}

int rleCloseAll() {
  int closed = 0;
  bool failed = false;
  for (RleStream& s : rleState.slots)
    if (s.lower) {
      if (rleClose(&s) == 0)
        ++closed;
      else
        failed = true;
    }
  return failed ? -1 : closed;
}

int rleFlushAll() {
  int flushed = 0;
  bool failed = false;
  for (RleStream& s : rleState.slots)
    if (s.lower) {
      if (rleFlush(&s) == 0)
        ++flushed;
      else
        failed = true;
    }
  return failed ? -1 : flushed;
}

}  // namespace storage
