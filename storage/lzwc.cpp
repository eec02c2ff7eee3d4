// LZW coder with hashed 12-bit codes. The table is one block of fixed-size
// entries: a lookup is one hash and a short walk along a coalesced chain.
//
// Once all 4096 entries are in use the table never changes again, and both
// directions switch to a view of it built once:
// - the encoder to a collision-free index in which a byte costs one probe
//   and no branch (the walk's answers, looked up faster);
// - the decoder to the strings spelled out in one block, so that a code is
//   one copy.
// Until then every string is spelled backwards along its prefixes, which
// needs only its length; the bytes go straight to the reader's buffer, or
// wait in a scratch block when they do not fit.
#include "storage/lzwc.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "storage/fatal.h"
#include "storage/stream_items.h"

namespace storage {

namespace {

// An entry is one 8-byte word; prefix and suffix, read together, are the
// key of a probe.
struct Entry {
  std::int16_t prefix;  // code of the string without its last byte, -1 for one byte
  std::int16_t suffix;  // last byte, -1 marks a free entry
  std::int16_t next;    // next entry of the same hash chain, -1 at its end
  std::int16_t length;  // bytes of the string
};
static_assert(sizeof(Entry) == 8 && offsetof(Entry, suffix) == 2, "prefix and suffix form one 32-bit key");

struct Table {
  std::array<Entry, kLzwcTableSize> entry;
  std::array<std::uint8_t, kLzwcTableSize> first;  // first byte of each string
};

constexpr int kNone = -1;
constexpr int kWalkLimit = kLzwcTableSize;  // no string is longer than the table

// prefix and suffix as they lie in an entry, read as one 32-bit word
inline std::uint32_t keyOf(int prefix, int c) {
  return static_cast<std::uint16_t>(prefix) | (static_cast<std::uint32_t>(c) << 16);
}
inline std::uint32_t keyAt(const Entry& e) {
  std::uint32_t k;
  std::memcpy(&k, &e, sizeof k);
  return k;
}
inline bool isFree(const Entry& e) { return e.suffix < 0; }

inline int hashOf(int prefix, int c) {
  unsigned t = (static_cast<unsigned>(prefix) << 1) & 0xFFFFu;
  t |= (t >> 12) & 1u;  // bit 11 of the prefix comes round into bit 0
  t ^= static_cast<unsigned>(c);
  return static_cast<int>(((t * 0x9E37u) >> 4) & 0x0FFFu);
}

// The same hash for a prefix that is a code (0..4095), in fewer steps.
inline int hashOfCode(int code, int c) {
  const unsigned p = static_cast<unsigned>(code);
  const unsigned t = ((p << 1) | (p >> 11)) ^ static_cast<unsigned>(c);
  return static_cast<int>(((t * 0x9E37u) >> 4) & 0x0FFFu);
}

// Where a lookup ended: the entry found, or the entry (free, or last of its
// chain) at which a new string would be linked in.
struct Walk {
  int slot;
  bool found;
};

inline Walk walk(const Entry* t, int prefix, int c) {
  const std::uint32_t want = keyOf(prefix, c);
  for (int slot = hashOf(prefix, c);; slot = t[slot].next) {
    const Entry& e = t[slot];
    if (keyAt(e) == want) return {slot, true};
    if (isFree(e) || e.next < 0) return {slot, false};
  }
}

[[noreturn]] void fatal(std::string_view text) { fatal_exit(text); }

// ---- the full table's encoder index --------------------------------------------
// Every code gets a name, a number below kIndexSize, chosen so that the
// strings one byte longer sit at distinct places name(p) + c. A place holds
// its byte as a tag and the name of the longer string, so a lookup is one
// load and one compare. Names are distinct, so a tag that matches names the
// string.
constexpr int kIndexBits = 13;
constexpr unsigned kIndexSize = 1u << kIndexBits;
constexpr std::uint32_t kTagged = 0x100;  // tag bit: the place is taken

struct CodeIndex {
  std::array<std::uint32_t, kIndexSize + 256> place;  // name of (p, c) << 16 | kTagged | c; 0: empty
  std::array<std::uint16_t, kLzwcTableSize> name;
  std::array<std::uint16_t, kIndexSize> code;  // back from a name
  std::array<std::uint32_t, 256> single;       // name of the one-byte string c << 16 | kTagged | c
};

// Bytes of input the encoder takes in one stretch: its codes fit a stack buffer.
constexpr std::size_t kEncodeChunk = 4096;

// ---- the full table's spelled strings ------------------------------------------
// Each leaf of the string tree is spelled once; every string on its way up
// is a prefix of it and points into the same bytes. A table that would
// spell more than kSpellLimit bytes keeps the rest to the backward walk.
constexpr std::size_t kSpellLimit = 1u << 18;
constexpr std::uint32_t kUnspelled = 0xFFFFFFFFu;
constexpr std::size_t kCopy = 16;  // short strings move as one 16-byte copy

struct Spelled {
  std::array<std::uint32_t, kLzwcTableSize> at;  // offset of each string in `bytes`
  std::vector<unsigned char> bytes;               // with kCopy bytes of slack
};

// Read-side buffers: file bytes read ahead in blocks, a string that did not
// fit the reader's buffer, and strings decoded ahead for the layer above.
constexpr std::size_t kInputBlock = 4096;
// Several blocks' worth, so that most strings are decoded with room to spare.
constexpr std::size_t kAhead = 16 * kLzwcTableSize;
struct ReadBuffers {
  std::array<unsigned char, kInputBlock> input;
  std::size_t pos = 0, end = 0;
  std::array<unsigned char, kLzwcTableSize> scratch;
  std::array<unsigned char, kAhead> ahead;  // holds the longest string and more
};

}  // namespace

struct LzwcStream {
  void* file = nullptr;  // null: the slot is free
  FileOps ops{};
  bool end = false;  // sticky
  bool error = false;  // sticky
  bool reading = false;
  bool writing = false;
  std::unique_ptr<Table> table;
  int count = 0;
  int size = 0;
  // decoding: the string under way is emitLeft bytes at emitAt
  const unsigned char* emitAt = nullptr;
  std::size_t emitLeft = 0;
  int previous = kNone;
  std::unique_ptr<ReadBuffers> buffers;  // reading
  std::unique_ptr<Spelled> spelled;      // reading with a full table
  // encoding
  bool haveCurrent = false;
  int current = kNone;
  std::unique_ptr<CodeIndex> index;  // writing with a full table
  bool noIndex = false;              // no collision-free naming was found: the walk goes on
  // both: the first code of a pair (writing) or the second code (reading)
  bool buffered = false;
  int bufferedCode = kNone;
  // lookup(-1, c) for every byte: fixed once the table is built
  std::array<std::int16_t, 256> singles{};
};

namespace {

struct LzwcState {
  std::array<LzwcStream, kLzwcStreams> slots;
};
LzwcState lzwcState;

inline bool isOpen(const LzwcStream* s) { return s && s->file; }
inline bool isFull(const LzwcStream& s) { return s.count == s.size; }

// Links a new string in after a walk that did not find it; the table has room.
void addAfter(LzwcStream& s, int prefix, int c, int end) {
  Entry* t = s.table->entry.data();
  int slot = end;
  if (!isFree(t[end])) {
    do {
      slot = (slot + 1) % s.size;
      if (slot == end) fatal("Unable to find available element in lzwc.c:AddToTable()");
    } while (!isFree(t[slot]));
    t[end].next = static_cast<std::int16_t>(slot);
  }
  Entry& e = t[slot];
  e.prefix = static_cast<std::int16_t>(prefix);
  e.suffix = static_cast<std::int16_t>(c);
  e.next = kNone;
  e.length = static_cast<std::int16_t>(prefix == kNone ? 1 : t[prefix].length + 1);
  s.table->first[slot] = prefix == kNone ? static_cast<std::uint8_t>(c) : s.table->first[prefix];
  ++s.count;
}

bool validMode(const char* mode) {
  if (!mode || (mode[0] != 'r' && mode[0] != 'w')) return false;
  if (mode[1] == '\0') return true;
  return mode[1] == 'b' && mode[2] == '\0';
}

bool putByteOut(LzwcStream& s, int byte) { return s.ops.putc(byte & 0xFF, s.file) >= 0; }

// The three bytes of a pair of codes.
inline void packPair(unsigned char* out, int a, int b) {
  out[0] = static_cast<unsigned char>(a);
  out[1] = static_cast<unsigned char>(((a >> 4) & 0xF0) | ((b >> 8) & 0x0F));
  out[2] = static_cast<unsigned char>(b);
}

[[gnu::noinline]] bool putPair(LzwcStream& s, int a, int b) {
  unsigned char bytes[3];
  packPair(bytes, a, b);
  return writeBytes(s.ops, s.file, bytes, 3) == 3;
}

// The last code: alone in two bytes, or with the waiting one as a pair.
bool flushCodes(LzwcStream& s) {
  if (!s.haveCurrent) return true;
  s.haveCurrent = false;
  if (s.buffered) {
    s.buffered = false;
    return putPair(s, s.bufferedCode, s.current);
  }
  return putByteOut(s, s.current) && putByteOut(s, (s.current >> 4) & 0xF0);
}

inline int singleCode(const LzwcStream& s, int c) {
  int code = s.singles[static_cast<unsigned>(c)];
  if (code < 0) fatal("Unable to find required index: lzwcPutChar()");
  return code;
}

// ---- encoding ---------------------------------------------------------------------

// Names the codes of a full table (see CodeIndex); false when the search
// gives up, which leaves the encoder on the walk.
bool buildIndex(LzwcStream& s) {
  const Entry* t = s.table->entry.data();
  auto x = std::make_unique<CodeIndex>();
  // children of each code, grouped by a counting sort
  std::vector<std::uint16_t> start(kLzwcTableSize + 1, 0);
  for (int slot = 0; slot < kLzwcTableSize; ++slot)
    if (t[slot].prefix >= 0) ++start[static_cast<std::size_t>(t[slot].prefix) + 1];
  for (int p = 0; p < kLzwcTableSize; ++p) start[p + 1] = static_cast<std::uint16_t>(start[p + 1] + start[p]);
  std::vector<std::uint8_t> kids(start[kLzwcTableSize]);
  {
    std::vector<std::uint16_t> fillAt(start.begin(), start.end() - 1);
    for (int slot = 0; slot < kLzwcTableSize; ++slot)
      if (t[slot].prefix >= 0) kids[fillAt[static_cast<std::size_t>(t[slot].prefix)]++] = static_cast<std::uint8_t>(t[slot].suffix);
  }
  // the codes with most children are placed first, while there is room
  std::vector<std::uint16_t> order(kLzwcTableSize);
  {
    std::array<std::uint16_t, 258> byCount{};
    for (int p = 0; p < kLzwcTableSize; ++p) ++byCount[256u - (start[p + 1] - start[p]) + 1];
    for (int k = 0; k < 257; ++k) byCount[k + 1] = static_cast<std::uint16_t>(byCount[k + 1] + byCount[k]);
    for (int p = 0; p < kLzwcTableSize; ++p) order[byCount[256u - (start[p + 1] - start[p])]++] = static_cast<std::uint16_t>(p);
  }
  std::vector<std::uint8_t> named(kIndexSize, 0), taken(kIndexSize + 256, 0);
  std::uint32_t seed = 2463534242u;  // xorshift: the same names every time
  std::size_t done = 0;
  for (; done < order.size(); ++done) {
    const int p = order[done];
    const std::uint8_t* k0 = kids.data() + start[p];
    const std::uint8_t* k1 = kids.data() + start[p + 1];
    if (k0 == k1) break;  // the rest have no children
    bool placed = false;
    for (unsigned tries = 0; tries < 8 * kIndexSize && !placed; ++tries) {
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      const unsigned r = seed & (kIndexSize - 1);
      if (named[r]) continue;
      placed = std::none_of(k0, k1, [&](std::uint8_t c) { return taken[r + c] != 0; });
      if (placed) {
        x->name[p] = static_cast<std::uint16_t>(r);
        named[r] = 1;
        for (const std::uint8_t* k = k0; k < k1; ++k) taken[r + *k] = 1;
      }
    }
    if (!placed) return false;
  }
  for (unsigned r = 0; done < order.size(); ++done) {
    while (named[r]) ++r;
    x->name[order[done]] = static_cast<std::uint16_t>(r);
    named[r] = 1;
  }
  for (int code = 0; code < kLzwcTableSize; ++code) x->code[x->name[code]] = static_cast<std::uint16_t>(code);
  for (int slot = 0; slot < kLzwcTableSize; ++slot) {
    const Entry& e = t[slot];
    if (e.prefix < 0) continue;
    const unsigned c = static_cast<unsigned>(e.suffix);
    x->place[x->name[e.prefix] + c] = (static_cast<std::uint32_t>(x->name[slot]) << 16) | kTagged | c;
  }
  for (int c = 0; c < 256; ++c)
    x->single[c] = (static_cast<std::uint32_t>(x->name[singleCode(s, c)]) << 16) | kTagged | static_cast<unsigned>(c);
  s.index = std::move(x);
  return true;
}

// One byte of a full table's encoding: `r` is the current string's name.
// Returns the name of the longer string, or of the byte alone when the
// current string ends here (then `ends` is 1). Written with masks, so that
// it compiles without a branch: whether a string goes on is not
// predictable.
inline std::size_t step(const CodeIndex& x, std::size_t r, std::size_t c, unsigned& ends) {
  const std::uint32_t* row = x.place.data() + c;
  asm("" : "+r"(row));  // keeps r out of the sum: the load adds it, a step less on the way to the next byte
  const std::uint32_t w = row[r];
  const std::uint32_t alone = x.single[c];
  const bool differ = static_cast<std::uint16_t>(w ^ alone) != 0;
  ends = differ;
  return (__builtin_expect_with_probability(differ, 1, 0.5) ? alone : w) >> 16;
}

// Where, in a stretch, the string ends whose code is the `which`-th of it.
std::size_t endOfCode(const CodeIndex& x, const unsigned char* in, std::size_t i, std::size_t n, std::size_t r,
                      std::size_t which) {
  for (std::size_t k = 0; i < n; ++i) {
    unsigned ends;
    r = step(x, r, in[i], ends);
    if (ends && k++ == which) return i;
  }
  return n;
}

// A full table's encoding, a stretch at a time: the names of the codes that
// go out are kept in a row, then turned into codes and packed. The row's
// bytes go to the file in one call; when the file takes fewer, the stretch
// is walked again to find the byte that would have failed.
std::size_t encodeFull(LzwcStream& s, const unsigned char* in, std::size_t i, std::size_t n) {
  const CodeIndex& x = *s.index;
  std::size_t r = x.name[static_cast<unsigned>(s.current)];
  int waiting = s.buffered ? s.bufferedCode : kNone;
  std::array<std::uint16_t, kEncodeChunk> names;
  std::array<unsigned char, (kEncodeChunk + 1) / 2 * 3> bytes;
  while (i < n) {
    const std::size_t from = i, to = std::min(n, i + kEncodeChunk);
    const std::size_t r0 = r;
    std::size_t k = 0;
    for (; i + 2 <= to; i += 2) {
      unsigned ends0, ends1;
      names[k] = static_cast<std::uint16_t>(r);
      r = step(x, r, in[i], ends0);
      k += ends0;
      names[k] = static_cast<std::uint16_t>(r);
      r = step(x, r, in[i + 1], ends1);
      k += ends1;
    }
    for (; i < to; ++i) {
      unsigned ends;
      names[k] = static_cast<std::uint16_t>(r);
      r = step(x, r, in[i], ends);
      k += ends;
    }
    const bool hadWaiting = waiting != kNone;
    std::size_t m = 0, j = 0;
    if (hadWaiting && k > 0) {
      packPair(&bytes[0], waiting, x.code[names[0]]);
      m = 3;
      j = 1;
      waiting = kNone;
    }
    for (; j + 1 < k; j += 2, m += 3) packPair(&bytes[m], x.code[names[j]], x.code[names[j + 1]]);
    if (j < k) waiting = x.code[names[j]];
    const std::size_t wrote = m > 0 ? writeBytes(s.ops, s.file, bytes.data(), m) : 0;
    if (wrote < m) {
      const std::size_t pair = wrote / 3;
      s.error = true;
      s.haveCurrent = false;
      s.buffered = false;
      return endOfCode(x, in, from, to, r0, hadWaiting ? 2 * pair : 2 * pair + 1);
    }
  }
  s.current = x.code[r];
  s.buffered = waiting != kNone;
  s.bufferedCode = waiting;
  return n;
}

// The table still growing (or full without an index): one hash and a walk
// per byte, each pair of codes written as it is made. Returns where it
// stopped: at n, at a failed write (error set), or just after the byte that
// filled the table.
std::size_t encodeGrowing(LzwcStream& s, const unsigned char* in, std::size_t i, std::size_t n) {
  const Entry* t = s.table->entry.data();
  int current = s.current;
  int waiting = s.buffered ? s.bufferedCode : kNone;
  const bool full = isFull(s);
  for (; i < n; ++i) {
    const int c = in[i];
    const std::uint32_t want = static_cast<std::uint32_t>(current) | (static_cast<std::uint32_t>(c) << 16);
    int slot = hashOfCode(current, c);
    if (keyAt(t[slot]) == want) {
      current = slot;
      continue;
    }
    // A free entry's chain next is -1, so the chain test alone also stops
    // the walk at a free slot.
    for (int next; (next = t[slot].next) >= 0;) {
      slot = next;
      if (keyAt(t[slot]) == want) goto found;
    }
    // the string ends here: its code goes out, (current, c) joins the table
    if (waiting == kNone) {
      waiting = current;
    } else if (putPair(s, waiting, current)) {
      waiting = kNone;
    } else {
      s.error = true;
      s.haveCurrent = false;
      s.buffered = false;
      return i;
    }
    if (!full) addAfter(s, current, c, slot);
    current = singleCode(s, c);
    if (!full && isFull(s)) {
      ++i;
      break;
    }
    continue;
  found:
    current = slot;
  }
  s.current = current;
  s.buffered = waiting != kNone;
  s.bufferedCode = waiting;
  return std::min(i, n);
}

// Bytes into the coder; the stream is known to be open for writing. Returns
// how many were taken (all of them unless a write failed).
std::size_t encode(LzwcStream& s, const unsigned char* in, std::size_t n) {
  std::size_t i = 0;
  if (n > 0 && !s.haveCurrent) {
    s.current = singleCode(s, in[i++]);
    s.haveCurrent = true;
  }
  while (i < n) {
    if (!s.index && !s.noIndex && isFull(s)) s.noIndex = !buildIndex(s);
    if (s.index) return encodeFull(s, in, i, n);
    i = encodeGrowing(s, in, i, n);
    if (s.error) return i;
  }
  return n;
}

inline bool canWrite(const LzwcStream* s) {
  return isOpen(s) && s->writing && !s->error && !s->end;
}
inline bool canRead(const LzwcStream* s) { return isOpen(s) && s->reading && !s->error; }

// ---- decoding ---------------------------------------------------------------------

// String `a` written backwards along its prefixes into out[0, length);
// false when the chain meets a free entry or does not end where its
// length says.
bool spellBack(const Entry* t, int a, unsigned char* out, std::size_t length) {
  int x = a;
  for (std::size_t k = length; k-- > 0;) {
    if (x < 0 || isFree(t[x])) return false;
    out[k] = static_cast<unsigned char>(t[x].suffix);
    x = t[x].prefix;
  }
  return x == kNone;
}

void buildSpelled(LzwcStream& s) {
  const Entry* t = s.table->entry.data();
  auto sp = std::make_unique<Spelled>();
  sp->at.fill(kUnspelled);
  std::vector<std::uint8_t> inner(kLzwcTableSize, 0);
  for (int slot = 0; slot < kLzwcTableSize; ++slot)
    if (t[slot].prefix >= 0) inner[static_cast<std::size_t>(t[slot].prefix)] = 1;
  std::size_t total = 0;
  for (int slot = 0; slot < kLzwcTableSize; ++slot)
    if (!inner[slot]) total += static_cast<std::size_t>(t[slot].length);
  sp->bytes.assign(std::min(total, kSpellLimit) + kCopy, 0);
  std::size_t at = 0;
  for (int slot = 0; slot < kLzwcTableSize; ++slot) {
    const std::size_t length = static_cast<std::size_t>(t[slot].length);
    if (inner[slot] || at + length > kSpellLimit) continue;
    if (!spellBack(t, slot, sp->bytes.data() + at, length)) continue;
    for (int up = slot; up != kNone && sp->at[up] == kUnspelled; up = t[up].prefix)
      sp->at[up] = static_cast<std::uint32_t>(at);
    at += length;
  }
  s.spelled = std::move(sp);
}

// Reads more of the file behind the bytes not yet taken.
void refill(LzwcStream& s) {
  ReadBuffers& b = *s.buffers;
  const std::size_t left = b.end - b.pos;
  std::memmove(b.input.data(), b.input.data() + b.pos, left);
  b.pos = 0;
  b.end = left + s.ops.read(b.input.data() + left, kInputBlock - left, s.file);
}

// A byte of the file: from the block read ahead when the file reads spans.
int inByte(LzwcStream& s) {
  ReadBuffers& b = *s.buffers;
  if (b.pos == b.end) {
    if (!s.ops.read) return s.ops.getc(s.file);
    refill(s);
    if (b.pos == b.end) return -1;
  }
  return b.input[b.pos++];
}

// String `a`, in the table, as the emission under way.
bool startEmission(LzwcStream& s, int a) {
  const Entry* t = s.table->entry.data();
  const std::size_t length = static_cast<std::size_t>(t[a].length);
  if (s.spelled && s.spelled->at[a] != kUnspelled) {
    s.emitAt = s.spelled->bytes.data() + s.spelled->at[a];
  } else {
    if (!spellBack(t, a, s.buffers->scratch.data(), length)) return false;
    s.emitAt = s.buffers->scratch.data();
  }
  s.emitLeft = length;
  return true;
}

// The next code of the file, entered and made the emission: GetIndex on a
// stream known to be open for reading without error.
int takeCode(LzwcStream& s) {
  if (s.emitLeft > 0) fatal("Invalid call to lzwc:GetIndex()");
  int a;
  if (s.buffered) {
    a = s.bufferedCode;
    s.buffered = false;
  } else {
    const int b1 = inByte(s);
    const int b2 = b1 < 0 ? -1 : inByte(s);
    if (b2 < 0) {
      s.end = true;
      return -1;
    }
    a = b1 | ((b2 & 0xF0) << 4);
    const int b3 = inByte(s);
    if (b3 < 0) {
      s.end = true;  // two-byte ending: this code is still handled
    } else {
      s.bufferedCode = b3 | ((b2 & 0x0F) << 8);
      s.buffered = true;
    }
  }
  const Entry* t = s.table->entry.data();
  const int p = s.previous;  // always a code in use: see below
  if (p != kNone && !isFull(s)) {
    // a code not yet in the table is the one the encoder had only just entered
    const int c = s.table->first[isFree(t[a]) ? p : a];
    const Walk w = walk(t, p, c);
    if (!w.found) addAfter(s, p, c, w.slot);
  }
  if (isFull(s) && !s.spelled) buildSpelled(s);
  if (isFree(t[a])) {
    s.error = true;  // sticky: no later code is taken, nothing grows on a
    return -1;
  }
  s.previous = a;
  if (!startEmission(s, a)) {
    s.error = true;
    return -1;
  }
  return a;
}

// A full table's decoding from the block read ahead: two codes from every
// three bytes, each string one copy (every code names an entry in use).
// With `whole`, a string that does not fit what is left of out stays
// untaken; otherwise it starts and its rest waits as the emission.
template <bool whole>
std::size_t decodeFull(LzwcStream& s, unsigned char* out, std::size_t i, std::size_t n) {
  ReadBuffers& b = *s.buffers;
  const Entry* t = s.table->entry.data();
  const Spelled& sp = *s.spelled;
  auto length = [t](int a) { return static_cast<std::size_t>(t[a].length); };
  // true when all of string a went to out
  auto emit = [&](int a) __attribute__((always_inline)) {
    const std::size_t len = length(a);
    const std::uint32_t at = sp.at[a];
    if (at != kUnspelled) {
      const unsigned char* from = sp.bytes.data() + at;
      if (len <= kCopy && n - i >= kCopy) {
        std::memcpy(out + i, from, kCopy);
        i += len;
        return true;
      }
      if (len <= n - i) {
        std::memcpy(out + i, from, len);
        i += len;
        return true;
      }
      s.emitAt = from;
      s.emitLeft = len;
      return false;
    }
    if (len <= n - i) {
      spellBack(t, a, out + i, len);
      i += len;
      return true;
    }
    spellBack(t, a, b.scratch.data(), len);
    s.emitAt = b.scratch.data();
    s.emitLeft = len;
    return false;
  };
  if (s.buffered) {
    const int a = s.bufferedCode;
    if (whole && length(a) > n - i) return i;
    s.buffered = false;
    s.previous = a;
    if (!emit(a)) return i;
  }
  for (;;) {
    if (b.end - b.pos < 3) {
      if (!s.ops.read) break;
      refill(s);
      if (b.end - b.pos < 3) break;
    }
    const unsigned char* in = b.input.data() + b.pos;
    const int a = in[0] | ((in[1] & 0xF0) << 4);
    const int c = in[2] | ((in[1] & 0x0F) << 8);
    // No string is longer than the table: with that much room left both fit.
    const bool roomy = n - i >= 2 * kLzwcTableSize;
    if (whole && !roomy && length(a) > n - i) break;
    b.pos += 3;
    s.previous = a;
    if (!emit(a) || (whole && !roomy && length(c) > n - i)) {
      s.buffered = true;
      s.bufferedCode = c;
      break;
    }
    s.previous = c;
    if (!emit(c)) break;
  }
  return i;
}

// Decoded bytes; the stream is known to be open for reading without error.
// Returns how many were produced, fewer than n only at the end or an error.
std::size_t decode(LzwcStream& s, unsigned char* out, std::size_t n) {
  std::size_t i = 0;
  for (;;) {
    if (s.emitLeft > 0) {
      const std::size_t k = std::min(s.emitLeft, n - i);
      std::memcpy(out + i, s.emitAt, k);
      i += k;
      s.emitAt += k;
      s.emitLeft -= k;
    }
    if (s.emitLeft > 0 || i == n || (s.end && !s.buffered)) return i;
    if (s.spelled) {
      i = decodeFull<false>(s, out, i, n);
      if (s.emitLeft > 0 || i == n) continue;
    }
    if (takeCode(s) < 0) return i;
  }
}

std::string entryText(const Entry* t, int slot) {
  std::string bytes;
  for (int i = slot, steps = 0; i >= 0 && steps < kWalkLimit && !isFree(t[i]); i = t[i].prefix, ++steps)
    bytes.push_back(static_cast<char>(t[i].suffix));
  return {bytes.rbegin(), bytes.rend()};
}

void printByteField(int value) {
  if (value >= 32 && value <= 126)
    std::printf("'%c'   ", value);
  else
    std::printf("0x%02x  ", static_cast<unsigned>(value));
}

void printQuoted(const std::string& text) {
  std::putchar('"');
  for (unsigned char c : text) {
    switch (c) {
      case '\t': std::fputs("\\t", stdout); break;
      case '\n': std::fputs("\\n", stdout); break;
      case '\r': std::fputs("\\r", stdout); break;
      case '\\': std::fputs("\\\\", stdout); break;
      default:
        if (c >= ' ' && c <= '~')
          std::putchar(c);
        else
          std::printf("\\x%02x", c);
    }
  }
  std::putchar('"');
}

}  // namespace

int lzwcHash(int prefix, int c) { return hashOf(prefix, c); }

void lzwcInit() {
  for (LzwcStream& s : lzwcState.slots) s = LzwcStream{};
}

LzwcStream* lzwcOpen(std::string_view name, const char* mode) {
  return lzwcOpen(name, mode, plainFileOps());
}

LzwcStream* lzwcOpen(std::string_view name, const char* mode, const FileOps& file) {
  LzwcStream* s = nullptr;
  for (LzwcStream& slot : lzwcState.slots)
    if (!slot.file) {
      s = &slot;
      break;
    }
  if (!s) return nullptr;
  *s = LzwcStream{};
  if (!validMode(mode)) return nullptr;
  void* f = file.open(name, mode, file.below);
  if (!f) return nullptr;
  try {
    s->table = std::make_unique<Table>();
    if (mode[0] == 'r') s->buffers = std::make_unique<ReadBuffers>();
  } catch (const std::bad_alloc&) {
    file.close(f);
    *s = LzwcStream{};
    return nullptr;
  }
  s->size = kLzwcTableSize;
  Entry* t = s->table->entry.data();
  for (Entry& e : s->table->entry) e = Entry{kNone, kNone, kNone, 0};
  for (int c = 0; c < 256; ++c) AddToTable(s, kNone, c);
  for (int c = 0; c < 256; ++c) {
    const Walk w = walk(t, kNone, c);
    s->singles[c] = static_cast<std::int16_t>(w.found ? w.slot : kNone);
  }
  s->file = f;
  s->ops = file;
  s->reading = mode[0] == 'r';
  s->writing = mode[0] == 'w';
  return s;
}

int lzwcClose(LzwcStream* s) {
  if (!isOpen(s)) return -1;
  if (s->writing && !s->error && !flushCodes(*s)) s->error = true;
  bool failed = s->writing && s->error;
  if (s->ops.close(s->file) != 0) failed = true;
  *s = LzwcStream{};
  return failed ? -1 : 0;
}

LzwcStream* lzwcReopen(std::string_view name, const char* mode, LzwcStream* s) {
  const FileOps file = isOpen(s) ? s->ops : plainFileOps();
  if (lzwcClose(s) != 0) return nullptr;
  return lzwcOpen(name, mode, file);
}

void lzwcTerm() {
  bool failed = false;
  for (LzwcStream& s : lzwcState.slots)
    if (s.file && lzwcClose(&s) != 0) failed = true;
  if (failed) fatal("Unable to close all files in lzwcTerm()");
}

void AddToTable(LzwcStream* s, int prefix, int c) {
  if (!s || !s->table || c < 0 || c > 255) return;
  const Entry* t = s->table->entry.data();
  // a string only ever grows from one that is already there
  if (prefix != kNone && (prefix < 0 || prefix >= s->size || isFree(t[prefix]))) return;
  if (isFull(*s)) return;
  const Walk w = walk(t, prefix, c);
  if (!w.found) addAfter(*s, prefix, c, w.slot);
}

int GetIndex(LzwcStream* s) { return canRead(s) ? takeCode(*s) : -1; }

// One byte at a time is how the run-length layer reads: a byte of a string
// under way is taken here directly.
int lzwcGetChar(LzwcStream* s) {
  if (!canRead(s)) return -1;
  if (s->emitLeft > 0) {
    --s->emitLeft;
    return *s->emitAt++;
  }
  unsigned char c;
  return decode(*s, &c, 1) == 1 ? c : -1;
}

char* lzwcGets(char* buffer, int size, LzwcStream* s) {
  return getLine(buffer, size, [s] { return lzwcGetChar(s); });
}

std::size_t lzwcRead(void* buffer, std::size_t size, std::size_t count, LzwcStream* s) {
  if (!canRead(s) || !buffer || size == 0 || count > SIZE_MAX / size) return 0;
  return decode(*s, static_cast<unsigned char*>(buffer), size * count) / size;
}

// The same for writing: a string that only grows is settled here.
int lzwcPutChar(int c, LzwcStream* s) {
  if (!canWrite(s)) return -1;
  const unsigned char byte = static_cast<unsigned char>(c);
  if (s->haveCurrent) {
    if (s->index) {
      const CodeIndex& x = *s->index;
      unsigned ends;
      const std::size_t r = step(x, x.name[static_cast<unsigned>(s->current)], byte, ends);
      if (!ends) {
        s->current = x.code[r];
        return byte;
      }
    } else {
      const Walk w = walk(s->table->entry.data(), s->current, byte);
      if (w.found) {
        s->current = w.slot;
        return byte;
      }
    }
  }
  return encode(*s, &byte, 1) == 1 ? byte : -1;
}

int lzwcPuts(const char* text, LzwcStream* s) {
  if (!text || !canWrite(s)) return -1;
  const std::size_t n = std::strlen(text);
  return encode(*s, reinterpret_cast<const unsigned char*>(text), n) == n ? 0 : -1;
}

std::size_t lzwcWrite(const void* buffer, std::size_t size, std::size_t count, LzwcStream* s) {
  if (!canWrite(s) || !buffer || size == 0 || count > SIZE_MAX / size) return 0;
  return encode(*s, static_cast<const unsigned char*>(buffer), size * count) / size;
}

// A stream that reads the file in blocks is ahead of its reader: the file's
// own end and error tests would speak too early, and until the reader meets
// the end they would say no.
int lzwcEof(LzwcStream* s) {
  if (!isOpen(s) || s->error) return 1;
  if (s->emitLeft > 0 || s->buffered) return 0;
  if (s->end) return 1;
  if (s->reading && s->ops.read) return 0;
  return s->ops.eof(s->file) ? 1 : 0;
}

int lzwcError(LzwcStream* s) {
  if (!isOpen(s) || s->error) return 1;
  if (s->reading && s->ops.read && !s->end) return 0;
  return s->ops.error(s->file) ? 1 : 0;
}

int lzwcTableCount(const LzwcStream* s) { return s && s->table ? s->count : -1; }

int lzwcDumpTable(LzwcStream* s) {
  if (!s || !s->table) return -1;
  const Entry* t = s->table->entry.data();
  std::printf("Table Elements: %d\n", s->count);
  std::printf("Table Size: %d\n", s->size);
  std::printf("Table: i, (Prefix-Index)  SuffixChar  FirstChar\n");
  for (int i = 0; i < s->size; ++i) {
    if (isFree(t[i])) continue;
    std::printf("%4i (%4i)  ", i, t[i].prefix);
    printByteField(t[i].suffix);
    printByteField(static_cast<signed char>(s->table->first[i]));
    printQuoted(entryText(t, i));
    std::printf("\n");
  }
  return 0;
}

namespace {
LzwcStream* streamOf(void* f) { return static_cast<LzwcStream*>(f); }
void* lzwOpenOp(std::string_view name, const char* mode, const FileOps* below) {
  return lzwcOpen(name, mode, below ? *below : plainFileOps());
}
int lzwCloseOp(void* f) { return lzwcClose(streamOf(f)); }
int lzwGetcOp(void* f) { return lzwcGetChar(streamOf(f)); }
int lzwPutcOp(int c, void* f) { return lzwcPutChar(c, streamOf(f)); }
int lzwEofOp(void* f) { return lzwcEof(streamOf(f)); }
int lzwErrorOp(void* f) { return lzwcError(streamOf(f)); }
std::size_t lzwReadOp(void* buffer, std::size_t n, void* f) { return lzwcRead(buffer, 1, n, streamOf(f)); }
std::size_t lzwWriteOp(const void* buffer, std::size_t n, void* f) { return lzwcWrite(buffer, 1, n, streamOf(f)); }

// The emission under way; with a full table, first as many whole strings as
// the file bytes already read hold, decoded ahead. That takes nothing from
// the file and changes nothing a reader of the layer above can see: such a
// table no longer grows and every code in it is good.
const unsigned char* lzwPeekOp(void* f, std::size_t* n) {
  LzwcStream* s = streamOf(f);
  *n = 0;
  if (!canRead(s)) return nullptr;
  if (s->emitLeft == 0 && s->spelled) {
    unsigned char* ahead = s->buffers->ahead.data();
    const std::size_t got = decodeFull<true>(*s, ahead, 0, kAhead);
    if (got > 0) {
      s->emitAt = ahead;
      s->emitLeft = got;
    }
  }
  if (s->emitLeft == 0 && ((s->end && !s->buffered) || takeCode(*s) < 0)) return nullptr;
  *n = s->emitLeft;
  return s->emitAt;
}
void lzwConsumeOp(void* f, std::size_t n) {
  LzwcStream* s = streamOf(f);
  n = std::min(n, s->emitLeft);
  s->emitAt += n;
  s->emitLeft -= n;
}

constexpr FileOps kLzwcOps{lzwOpenOp, lzwCloseOp, lzwGetcOp, lzwPutcOp, lzwEofOp,    lzwErrorOp,
                           nullptr,   lzwReadOp,  lzwWriteOp, lzwPeekOp, lzwConsumeOp};
}  // namespace

const FileOps& lzwcOps() { return kLzwcOps; }

FileOps lzwcOpsOn(const FileOps& file) {
  FileOps ops = kLzwcOps;
  ops.below = &file;
  return ops;
}

}  // namespace storage
