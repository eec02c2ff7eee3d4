// LZW coder with hashed 12-bit codes. The table is one block of fixed-size
// entries: a lookup is one hash and a short walk along a coalesced chain, and
// decoding links a string forward through `outNext` once, then hands out one
// byte per call, so no stack is needed.
#include "storage/lzwc.h"

#include <array>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "session/session.h"
#include "storage/stream_items.h"

namespace storage {

namespace {

// An entry is one 8-byte word, so a probe is one load; the strings' first
// bytes sit beside the entries in the same block.
struct Entry {
  std::int16_t prefix;   // code of the string without its last byte, -1 for one byte
  std::int16_t suffix;   // last byte, -1 marks a free entry
  std::int16_t next;     // next entry of the same hash chain, -1 at its end
  std::int16_t outNext;  // while decoding: entry whose byte follows, -1 after the last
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

[[noreturn]] void fatal(std::string_view text) { sess::exit_with_message(1, text); }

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
  // decoding
  bool emitting = false;
  int emitNext = kNone;
  int previous = kNone;
  // encoding
  bool haveCurrent = false;
  int current = kNone;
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
  s.table->first[slot] = prefix == kNone ? static_cast<std::uint8_t>(c) : s.table->first[prefix];
  ++s.count;
}

bool validMode(const char* mode) {
  if (!mode || (mode[0] != 'r' && mode[0] != 'w')) return false;
  if (mode[1] == '\0') return true;
  return mode[1] == 'b' && mode[2] == '\0';
}

bool putByteOut(LzwcStream& s, int byte) { return s.ops.putc(byte & 0xFF, s.file) >= 0; }

[[gnu::noinline]] bool putPair(LzwcStream& s, int a, int b) {
  return putByteOut(s, a) && putByteOut(s, ((a >> 4) & 0xF0) | ((b >> 8) & 0x0F)) &&
         putByteOut(s, b);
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

// Bytes into the coder; the stream is known to be open for writing. Returns
// how many were taken (all of them unless a write failed). The current code
// and the first code of a pair stay in registers; a byte costs one hash and,
// mostly, one or two probes. A free entry's chain next is -1, so the chain
// test alone also stops the walk at a free slot.
std::size_t encode(LzwcStream& s, const unsigned char* in, std::size_t n) {
  std::size_t i = 0;
  if (n > 0 && !s.haveCurrent) {
    s.current = singleCode(s, in[i++]);
    s.haveCurrent = true;
  }
  const Entry* t = s.table->entry.data();
  int current = s.current;
  int waiting = s.buffered ? s.bufferedCode : kNone;
  bool full = s.count == s.size;
  for (; i < n; ++i) {
    const int c = in[i];
    const std::uint32_t want = static_cast<std::uint32_t>(current) | (static_cast<std::uint32_t>(c) << 16);
    int slot = hashOfCode(current, c);
    if (keyAt(t[slot]) == want) {
      current = slot;
      continue;
    }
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
    if (!full) {
      addAfter(s, current, c, slot);
      full = s.count == s.size;
    }
    current = singleCode(s, c);
    continue;
  found:
    current = slot;
  }
  s.current = current;
  s.buffered = waiting != kNone;
  s.bufferedCode = waiting;
  return n;
}

inline bool canWrite(const LzwcStream* s) {
  return isOpen(s) && s->writing && !s->error && !s->end;
}
inline bool canRead(const LzwcStream* s) { return isOpen(s) && s->reading && !s->error; }

// The next code of the file, entered and linked for emission: GetIndex on a
// stream known to be open for reading without error.
int takeCode(LzwcStream& s) {
  if (s.emitting) fatal("Invalid call to lzwc:GetIndex()");
  int a;
  if (s.buffered) {
    a = s.bufferedCode;
    s.buffered = false;
  } else {
    const int b1 = s.ops.getc(s.file);
    const int b2 = b1 < 0 ? -1 : s.ops.getc(s.file);
    if (b2 < 0) {
      s.end = true;
      return -1;
    }
    a = b1 | ((b2 & 0xF0) << 4);
    const int b3 = s.ops.getc(s.file);
    if (b3 < 0) {
      s.end = true;  // two-byte ending: this code is still handled
    } else {
      s.bufferedCode = b3 | ((b2 & 0x0F) << 8);
      s.buffered = true;
    }
  }
  Entry* t = s.table->entry.data();
  const int p = s.previous;  // always a code in use: see below
  if (p != kNone && s.count < s.size) {
    // a code not yet in the table is the one the encoder had only just entered
    const int c = s.table->first[isFree(t[a]) ? p : a];
    const Walk w = walk(t, p, c);
    if (!w.found) addAfter(s, p, c, w.slot);
  }
  if (isFree(t[a])) {
    s.error = true;  // sticky: no later code is taken, nothing grows on a
    return -1;
  }
  s.previous = a;
  // Link the string forward from its first byte; a string is never longer
  // than the table, so a longer walk means a broken table.
  t[a].outNext = kNone;
  int start = a;
  int budget = kWalkLimit;
  for (int up; (up = t[start].prefix) != kNone; start = up) {
    if (--budget < 0 || isFree(t[up])) {
      s.error = true;
      return -1;
    }
    t[up].outNext = static_cast<std::int16_t>(start);
  }
  s.emitting = true;
  s.emitNext = start;
  return a;
}

// Decoded bytes; the stream is known to be open for reading without error.
// Returns how many were produced, fewer than n only at the end or an error.
// Every entry of an emission was checked in use while it was linked.
std::size_t decode(LzwcStream& s, unsigned char* out, std::size_t n) {
  const Entry* t = s.table->entry.data();
  std::size_t i = 0;
  int e = s.emitting ? s.emitNext : kNone;
  for (;;) {
    if (e >= 0) {
      if (n - i >= static_cast<std::size_t>(kWalkLimit)) {
        do {
          out[i++] = static_cast<unsigned char>(t[e].suffix);
          e = t[e].outNext;
        } while (e >= 0);
      } else {
        do {
          out[i++] = static_cast<unsigned char>(t[e].suffix);
          e = t[e].outNext;
        } while (e >= 0 && i < n);
      }
    }
    if (e >= 0 || i == n || (s.end && !s.buffered)) break;
    s.emitting = false;
    if (takeCode(s) < 0) return i;
    e = s.emitNext;
  }
  s.emitNext = e;
  s.emitting = e >= 0;
  return i;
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
  } catch (const std::bad_alloc&) {
    file.close(f);
    return nullptr;
  }
  s->size = kLzwcTableSize;
  Entry* t = s->table->entry.data();
  for (Entry& e : s->table->entry) e = Entry{kNone, kNone, kNone, kNone};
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
  if (s->count == s->size) return;
  const Walk w = walk(t, prefix, c);
  if (!w.found) addAfter(*s, prefix, c, w.slot);
}

int GetIndex(LzwcStream* s) { return canRead(s) ? takeCode(*s) : -1; }

// One byte at a time is how the run-length layer reads: a byte of a string
// under way is taken here directly.
int lzwcGetChar(LzwcStream* s) {
  if (!canRead(s)) return -1;
  if (s->emitting) {
    const Entry& e = s->table->entry[s->emitNext];
    s->emitNext = e.outNext;
    s->emitting = s->emitNext >= 0;
    return e.suffix;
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
    const Walk w = walk(s->table->entry.data(), s->current, byte);
    if (w.found) {
      s->current = w.slot;
      return byte;
    }
  }
  return encode(*s, &byte, 1) == 1 ? byte : -1;
}

int lzwcPuts(const char* text, LzwcStream* s) {
  return putText(text, [s](int c) { return lzwcPutChar(c, s); });
}

std::size_t lzwcWrite(const void* buffer, std::size_t size, std::size_t count, LzwcStream* s) {
  if (!canWrite(s) || !buffer || size == 0 || count > SIZE_MAX / size) return 0;
  return encode(*s, static_cast<const unsigned char*>(buffer), size * count) / size;
}

int lzwcEof(LzwcStream* s) {
  if (!isOpen(s) || s->error) return 1;
  if (s->emitting || s->buffered) return 0;
  if (s->end) return 1;
  return s->ops.eof(s->file) ? 1 : 0;
}

int lzwcError(LzwcStream* s) {
  if (!isOpen(s) || s->error) return 1;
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
void* lzwOpenOp(std::string_view name, const char* mode, const FileOps* below) {
  return lzwcOpen(name, mode, below ? *below : plainFileOps());
}
int lzwCloseOp(void* f) { return lzwcClose(static_cast<LzwcStream*>(f)); }
int lzwGetcOp(void* f) { return lzwcGetChar(static_cast<LzwcStream*>(f)); }
int lzwPutcOp(int c, void* f) { return lzwcPutChar(c, static_cast<LzwcStream*>(f)); }
int lzwEofOp(void* f) { return lzwcEof(static_cast<LzwcStream*>(f)); }
int lzwErrorOp(void* f) { return lzwcError(static_cast<LzwcStream*>(f)); }
constexpr FileOps kLzwcOps{lzwOpenOp, lzwCloseOp, lzwGetcOp, lzwPutcOp, lzwEofOp, lzwErrorOp, nullptr};
}  // namespace

const FileOps& lzwcOps() { return kLzwcOps; }

FileOps lzwcOpsOn(const FileOps& file) {
  FileOps ops = kLzwcOps;
  ops.below = &file;
  return ops;
}

}  // namespace storage
