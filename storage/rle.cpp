// Run-length layer of the container. Runs are kept as a count and a byte and
// written when they end, so the layer holds no buffer of its own between
// calls; within one call of the span forms, its output gathers in a block
// that goes below in one call, and its input comes as the spans the layer
// below has ready.
#include "storage/rle.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

int hexCount(int hi, int lo) {
  const int h = hexValue(hi), l = hexValue(lo);
  return h < 0 || l < 0 ? -1 : h * 16 + l;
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

// ---- span forms ---------------------------------------------------------------------
constexpr std::size_t kBlock = 4096;
constexpr std::size_t kMostPerByte = 4;  // a run's escape in hexadecimal form

struct Writer {
  int escape, literalLimit;
  bool hexCounts;
  int count, runByte;
};

// A run into out; returns the new end.
inline std::size_t putRun(const Writer& w, unsigned char* out, std::size_t m) {
  const int n = w.count;
  const auto b = static_cast<unsigned char>(w.runByte);
  if (n < w.literalLimit && w.runByte != w.escape) {
    const std::uint32_t four = 0x01010101u * b;  // n is 4 at most: one store
    std::memcpy(out + m, &four, sizeof four);
    return m + static_cast<std::size_t>(n);
  }
  out[m++] = static_cast<unsigned char>(w.escape);
  if (w.hexCounts) {
    out[m++] = static_cast<unsigned char>(kHexDigits[(n >> 4) & 0xF]);
    out[m++] = static_cast<unsigned char>(kHexDigits[n & 0xF]);
  } else {
    out[m++] = static_cast<unsigned char>(n);
  }
  out[m++] = b;
  return m;
}

// The bytes that taking byte c writes out (putByte's, into out).
inline std::size_t take(Writer& w, int c, unsigned char* out, std::size_t m) {
  if (w.count > 0 && c == w.runByte) {
    if (++w.count == 255) {
      m = putRun(w, out, m);
      w.count = 0;
    }
    return m;
  }
  if (w.count > 0) m = putRun(w, out, m);
  w.runByte = c;
  w.count = 1;
  return m;
}

// Eight bytes at a time: a word's bytes in memory order from the low end.
constexpr bool kWords = std::endian::native == std::endian::little;
constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline std::uint64_t word(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// The lowest zero byte of v marks the lowest set bit of this.
inline std::uint64_t zeroBytes(std::uint64_t v) { return (v - kOnes) & ~v & (kOnes << 7); }

// The open run taken on by the bytes equal to it from in[i]; it is written
// when it ends inside the span (at 255, or at a different byte). Returns
// the new i.
inline std::size_t extendRun(Writer& w, const unsigned char* in, std::size_t i, std::size_t n, unsigned char* out,
                             std::size_t& m) {
#if defined(__SSE2__)
  // Sixteen bytes a step: how many of them continue the run.
  const __m128i same = _mm_set1_epi8(static_cast<char>(w.runByte));
  while (i + 16 <= n) {
    const unsigned equal = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), same)));
    const int len = std::countr_zero(~equal);  // 0..16
    const int room = 255 - w.count;
    if (len >= room) {  // the run is full
      i += static_cast<std::size_t>(room);
      w.count = 255;
      m = putRun(w, out, m);
      w.count = 0;
      return i;
    }
    i += static_cast<std::size_t>(len);
    w.count += len;
    if (len < 16) {  // a different byte ends it
      m = putRun(w, out, m);
      w.count = 0;
      return i;
    }
  }
#endif
  if (kWords) {
    const std::uint64_t same = kOnes * static_cast<unsigned char>(w.runByte);
    while (i + 8 <= n && w.count + 8 < 255 && word(in + i) == same) {
      i += 8;
      w.count += 8;
    }
  }
  while (i < n && in[i] == w.runByte) {
    ++i;
    if (++w.count == 255) {
      m = putRun(w, out, m);
      w.count = 0;
      return i;
    }
  }
  if (i < n) {
    m = putRun(w, out, m);
    w.count = 0;
  }
  return i;
}

// Whether a run of at least `limit` bytes starts at p.
inline bool longRun(const unsigned char* p, int limit) {
  for (int d = 1; d < limit; ++d)
    if (p[d] != p[0]) return false;
  return true;
}

// The bytes from in[i] up to the first escape or the first run of at
// least `limit` bytes, looking at no more than `most` places, copied to
// out. A run shorter than the literal limit is written as itself, so all
// of them pass as they are. A place is only looked at with `limit` bytes
// of input from it. Returns how many; out may be written up to 15 bytes
// further.
inline std::size_t copyPlain(const unsigned char* in, std::size_t i, std::size_t most, int limit,
                             std::uint64_t escapes, unsigned char* out) {
  std::size_t k = 0;
#if defined(__SSE2__)
  // Sixteen places at a time: a place stops the copy when it holds the
  // escape or starts `limit` equal bytes (4 or 5).
  {
    const __m128i esc = _mm_set1_epi8(static_cast<char>(escapes & 0xFF));
    const unsigned char* p = in + i;
    auto at = [p](std::size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)); };
    for (; k + 16 <= most; k += 16) {
      const __m128i v0 = at(k), v1 = at(k + 1), v2 = at(k + 2), v3 = at(k + 3);
      __m128i run = _mm_and_si128(_mm_cmpeq_epi8(v0, v1), _mm_and_si128(_mm_cmpeq_epi8(v1, v2), _mm_cmpeq_epi8(v2, v3)));
      if (limit > 4) run = _mm_and_si128(run, _mm_cmpeq_epi8(v3, at(k + 4)));
      const int stop = _mm_movemask_epi8(_mm_or_si128(run, _mm_cmpeq_epi8(v0, esc)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), v0);
      if (stop) return k + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(stop)));
    }
  }
#endif
  if (kWords) {
    for (; k + 8 <= most; k += 8) {
      const unsigned char* p = in + i + k;
      const std::uint64_t v = word(p);
      std::uint64_t differ = 0;
      for (int d = 1; d < limit; ++d) differ |= v ^ word(p + d);
      const std::uint64_t stop = zeroBytes(differ) | zeroBytes(v ^ escapes);
      std::memcpy(out + k, &v, sizeof v);
      if (stop) return k + static_cast<std::size_t>(std::countr_zero(stop) / 8);
    }
  }
  for (; k < most; ++k) {
    const unsigned char* p = in + i + k;
    if (*p == static_cast<unsigned char>(escapes) || longRun(p, limit)) break;
    out[k] = *p;
  }
  return k;
}

#if defined(__SSE2__)
// Equal bytes from in[i] (which counts), at most 255.
inline int runLength(const unsigned char* in, std::size_t i, std::size_t n) {
  const unsigned char b = in[i];
  const __m128i same = _mm_set1_epi8(static_cast<char>(b));
  int len = 1;
  while (len < 255 && i + static_cast<std::size_t>(len) + 16 <= n) {
    const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + static_cast<std::size_t>(len))), same)));
    const int c = std::countr_zero(~equal);
    len += c;
    if (c < 16) return std::min(len, 255);
  }
  while (len < 255 && i + static_cast<std::size_t>(len) < n && in[i + static_cast<std::size_t>(len)] == b) ++len;
  return std::min(len, 255);
}

// The bulk of a span with no run open, sixteen places a step: plain bytes
// are copied, and each stop (an escape, or a run of at least the literal
// limit) is written whole where it stands, as the general path would. It
// stops short of the span's last 32 bytes, where a run may go on into the
// next call, and leaves a run that reaches the end open.
std::size_t fastStretch(Writer& w, const unsigned char* in, std::size_t i, std::size_t n, unsigned char* out,
                        std::size_t& m) {
  const __m128i esc = _mm_set1_epi8(static_cast<char>(w.escape));
  const bool five = w.literalLimit > 4;
  while (m <= kBlock && i + 32 <= n) {
    const unsigned char* p = in + i;
    auto at = [p](std::size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)); };
    const __m128i v0 = at(0), v1 = at(1), v2 = at(2), v3 = at(3);
    __m128i run = _mm_and_si128(_mm_cmpeq_epi8(v0, v1), _mm_and_si128(_mm_cmpeq_epi8(v1, v2), _mm_cmpeq_epi8(v2, v3)));
    if (five) run = _mm_and_si128(run, _mm_cmpeq_epi8(v3, at(4)));
    const unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(run, _mm_cmpeq_epi8(v0, esc))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + m), v0);
    if (stop == 0) {
      i += 16;
      m += 16;
      continue;
    }
    const auto j = static_cast<std::size_t>(std::countr_zero(stop));
    i += j;
    m += j;
    w.runByte = in[i];
    w.count = runLength(in, i, n);
    i += static_cast<std::size_t>(w.count);
    if (i == n && w.count < 255) return i;  // the next call's bytes may go on with it
    m = putRun(w, out, m);
    w.count = 0;
  }
  return i;
}
#endif

// putByte over a span; returns the bytes taken, all of them unless a write
// below failed. Mostly the bytes hold no escape and no long run: they are
// copied through as they are. When a write fails, the
// stretch is taken again byte by byte to find the byte whose output was
// refused.
std::size_t writeSpan(RleStream& s, const unsigned char* in, std::size_t n) {
  Writer w{s.escape, s.hexCounts ? 5 : 4, s.hexCounts, s.count, s.runByte};
  std::array<unsigned char, kBlock + 16 + kMostPerByte> out;
  unsigned char* o = out.data();
  const std::uint64_t escapes = kOnes * static_cast<unsigned char>(w.escape);
  std::size_t i = 0;
  while (i < n) {
    const Writer w0 = w;
    const std::size_t from = i;
    std::size_t m = 0;
    while (i < n && m <= kBlock) {
#if defined(__SSE2__)
      if (w.count == 0) {
        i = fastStretch(w, in, i, n, o, m);
        if (i >= n || m > kBlock) continue;
      }
#endif
      if (w.count > 0) {
        i = extendRun(w, in, i, n, o, m);
        continue;
      }
      // the last bytes of the span may still open a long run with the next call's
      const std::size_t room = n - i >= static_cast<std::size_t>(w.literalLimit) ? n - i - static_cast<std::size_t>(w.literalLimit) + 1 : 0;
      const std::size_t k = copyPlain(in, i, std::min(room, kBlock - m), w.literalLimit, escapes, o + m);
      m += k;
      i += k;
      if (i < n && m <= kBlock) {
        w.runByte = in[i++];
        w.count = 1;
        if (i < n) i = extendRun(w, in, i, n, o, m);
      }
    }
    const std::size_t wrote = m > 0 ? writeBytes(s.ops, s.lower, o, m) : 0;
    if (wrote < m) {
      s.writeError = true;
      s.count = 0;
      w = w0;
      for (std::size_t k = 0, j = from;; ++j) {
        k += take(w, in[j], o, 0);
        if (k > wrote) return j;
      }
    }
  }
  s.count = w.count;
  s.runByte = w.runByte;
  return n;
}

// What the layer below has ready, decoded into out from out[i]: plain bytes
// copied, each escape that is there whole taken where it stands. Returns the
// bytes of `ready` used; it stops at an escape that is not whole (or has a
// count that is no number), at the end of `ready`, or when out is full.
template <bool hex>
std::size_t takeReadyIn(RleStream& s, const unsigned char* ready, std::size_t have, unsigned char* out,
                        std::size_t& i, std::size_t n) {
  const auto esc = static_cast<unsigned char>(s.escape);
  constexpr std::size_t size = hex ? 4 : 3;
  int count = s.count;  // copies of runByte still due
  auto runByte = static_cast<unsigned char>(s.runByte);
  std::size_t pos = 0;
#if defined(__SSE2__)
  const __m128i e = _mm_set1_epi8(static_cast<char>(esc));
#endif
  while (i < n) {
    if (count > 0) {
      const std::size_t k = std::min(static_cast<std::size_t>(count), n - i);
#if defined(__SSE2__)
      if (k <= 16 && n - i >= 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_set1_epi8(static_cast<char>(runByte)));
      else
#endif
        std::memset(out + i, runByte, k);
      i += k;
      count -= static_cast<int>(k);
      continue;
    }
    bool atEscape = false;
#if defined(__SSE2__)
    // With room in out for a whole run past thirty-two places, and an
    // escape found in them whole for sure, each escape is taken where it is
    // found, its run stored sixteen places a step.
    constexpr std::size_t kRoom = 16 + 256;
    if (have >= 32 + size && n >= 16 + kRoom) {
      const std::size_t lastPos = have - 32 - size, lastI = n - 16 - kRoom;
      while (pos <= lastPos && i <= lastI) {  // thirty-two places a step while nothing is found
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ready + pos));
        unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, e)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
        if (!found) {
          const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ready + pos + 16));
          found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(w, e))) << 16;
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16), w);
          if (!found) {
            i += 32;
            pos += 32;
            continue;
          }
        }
        const auto j = static_cast<unsigned>(std::countr_zero(found));
        i += j;
        pos += j;
        const int c = hex ? hexCount(ready[pos + 1], ready[pos + 2]) : ready[pos + 1];
        if (c < 0) {
          atEscape = true;
          break;
        }
        runByte = ready[pos + size - 1];
        const __m128i fill = _mm_set1_epi8(static_cast<char>(runByte));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), fill);
        const auto len = static_cast<std::size_t>(c) + (c == 0);
        for (std::size_t k = 16; k < len; k += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + k), fill);
        i += len;
        pos += size;
      }
    }
    while (!atEscape && pos + 16 <= have && i + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ready + pos));
      const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, e)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
      if (found) {
        const auto j = static_cast<std::size_t>(std::countr_zero(found));
        i += j;
        pos += j;
        atEscape = true;
        break;
      }
      i += 16;
      pos += 16;
    }
#endif
    if (!atEscape) {
      while (pos < have && i < n && ready[pos] != esc) out[i++] = ready[pos++];
      if (pos >= have || i >= n) break;
    }
    if (have - pos < size) break;
    const int c = hex ? hexCount(ready[pos + 1], ready[pos + 2]) : ready[pos + 1];
    if (c < 0) break;
    runByte = ready[pos + size - 1];
    out[i++] = runByte;
    pos += size;
    count = c > 0 ? c - 1 : 0;
  }
  s.count = count;
  s.runByte = runByte;
  return pos;
}
std::size_t takeReady(RleStream& s, const unsigned char* ready, std::size_t have, unsigned char* out,
                      std::size_t& i, std::size_t n) {
  return s.hexCounts ? takeReadyIn<true>(s, ready, have, out, i, n) : takeReadyIn<false>(s, ready, have, out, i, n);
}

// getByte over a span: the bytes that stand for themselves are copied from
// what the layer below has ready, and so is an escape that is there whole;
// an escape across spans, a bad count and the end take the byte path.
std::size_t readSpan(RleStream& s, unsigned char* out, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    if (s.count > 0) {
      const std::size_t k = std::min(static_cast<std::size_t>(s.count), n - i);
      std::memset(out + i, s.runByte, k);
      i += k;
      s.count -= static_cast<int>(k);
      continue;
    }
    if (s.end || s.badCount) break;
    if (s.ops.peek) {
      std::size_t have = 0;
      const unsigned char* ready = s.ops.peek(s.lower, &have);
      if (have > 0) {
        const std::size_t used = takeReady(s, ready, have, out, i, n);
        s.ops.consume(s.lower, used);
        // an escape cut off at the end of what is ready, or a bad count: the byte path
        if (used == have || i == n || s.count > 0 || ready[used] != s.escape) continue;
      }
    }
    const int c = getByte(s);
    if (c < 0) break;
    out[i++] = static_cast<unsigned char>(c);
  }
  return i;
}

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
  if (!text || !canWrite(s)) return -1;
  const std::size_t n = std::strlen(text);
  return writeSpan(*s, reinterpret_cast<const unsigned char*>(text), n) == n ? 0 : -1;
}

std::size_t rleRead(void* buffer, std::size_t size, std::size_t count, RleStream* s) {
  if (!canRead(s) || !buffer || size == 0 || count > SIZE_MAX / size) return 0;
  return readSpan(*s, static_cast<unsigned char*>(buffer), size * count) / size;
}

std::size_t rleWrite(const void* buffer, std::size_t size, std::size_t count, RleStream* s) {
  if (!canWrite(s) || !buffer || size == 0 || count > SIZE_MAX / size) return 0;
  return writeSpan(*s, static_cast<const unsigned char*>(buffer), size * count) / size;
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
