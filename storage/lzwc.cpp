// LZW coder with hashed 12-bit codes. The table is one block of fixed-size
// entries: a lookup is one hash and a short walk along a coalesced chain, and
// decoding links a string forward through `outNext` once, then hands out one
// byte per call, so no stack is needed.
#include "storage/lzwc.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "session/session.h"
#include "storage/stream_items.h"

namespace storage {

namespace {

struct Entry {
  std::int16_t prefix;   // code of the string without its last byte, -1 for one byte
  std::int16_t suffix;   // last byte, -1 marks a free entry
  std::int16_t next;     // next entry of the same hash chain, -1 at its end
  std::int16_t outNext;  // while decoding: entry whose byte follows, -1 after the last
  std::uint8_t first;    // first byte of the string
};
static_assert(offsetof(Entry, suffix) == 2, "prefix and suffix form one 32-bit key");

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

// Where a lookup ended: the entry found, or the entry (free, or last of its
// chain) at which a new string would be linked in.
struct Walk {
  int slot;
  bool found;
};

inline Walk walk(const Entry* t, int prefix, int c) {
  const std::uint32_t want = keyOf(prefix, c);
  int slot = hashOf(prefix, c);
  for (;;) {
    const Entry& e = t[slot];
    if (keyAt(e) == want) return {slot, true};
    if (isFree(e) || e.next < 0) return {slot, false};
    slot = e.next;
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
  std::unique_ptr<Entry[]> table;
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

// Links a new string in after a walk that did not find it.
void addAfter(LzwcStream& s, int prefix, int c, int end) {
  if (s.count == s.size) return;
  Entry* t = s.table.get();
  int slot = end;
  if (!isFree(t[end])) {
    slot = end;
    do {
      slot = (slot + 1) % s.size;
      if (slot == end) fatal("Unable to find available element in lzwc.c:AddToTable()");
    } while (!isFree(t[slot]));
    t[end].next = static_cast<std::int16_t>(slot);
  }
  Entry& e = t[slot];
  e.prefix = static_cast<std::int16_t>(prefix);
  e.suffix = static_cast<std::int16_t>(c);
  e.first = prefix == kNone ? static_cast<std::uint8_t>(c) : t[prefix].first;
  e.next = kNone;
  ++s.count;
}

bool validMode(const char* mode) {
  if (!mode || (mode[0] != 'r' && mode[0] != 'w')) return false;
  if (mode[1] == '\0') return true;
  return mode[1] == 'b' && mode[2] == '\0';
}

bool putByteOut(LzwcStream& s, int byte) { return s.ops.putc(byte & 0xFF, s.file) >= 0; }

bool putPair(LzwcStream& s, int a, int b) {
  return putByteOut(s, a) && putByteOut(s, ((a >> 4) & 0xF0) | ((b >> 8) & 0x0F)) &&
         putByteOut(s, b);
}

// Codes go out in pairs; the first of a pair waits for its partner.
bool putCode(LzwcStream& s, int code) {
  if (!s.buffered) {
    s.buffered = true;
    s.bufferedCode = code;
    return true;
  }
  s.buffered = false;
  return putPair(s, s.bufferedCode, code);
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

// One byte into the coder; the stream is known to be open for writing.
inline int putByte(LzwcStream& s, int c) {
  if (!s.haveCurrent) {
    s.current = singleCode(s, c);
    s.haveCurrent = true;
    return c;
  }
  const Walk w = walk(s.table.get(), s.current, c);
  if (w.found) {
    s.current = w.slot;
    return c;
  }
  if (!putCode(s, s.current)) {
    s.error = true;
    s.haveCurrent = false;
    return -1;
  }
  addAfter(s, s.current, c, w.slot);
  s.current = singleCode(s, c);
  return c;
}

inline bool canWrite(const LzwcStream* s) {
  return isOpen(s) && s->writing && !s->error && !s->end;
}
inline bool canRead(const LzwcStream* s) { return isOpen(s) && s->reading && !s->error; }

// One decoded byte; the stream is known to be open for reading without error.
inline int getByte(LzwcStream& s) {
  if (!s.emitting) {
    if (s.end && !s.buffered) return -1;
    if (GetIndex(&s) < 0) return -1;
  }
  const Entry& e = s.table[s.emitNext];
  if (isFree(e)) {
    s.error = true;
    s.emitting = false;
    return -1;
  }
  s.emitNext = e.outNext;
  s.emitting = s.emitNext >= 0;
  return e.suffix;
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
    s->table = std::make_unique<Entry[]>(kLzwcTableSize);
  } catch (const std::bad_alloc&) {
    file.close(f);
    return nullptr;
  }
  s->size = kLzwcTableSize;
  Entry* t = s->table.get();
  for (int i = 0; i < s->size; ++i) t[i] = Entry{kNone, kNone, kNone, kNone, 0};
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
  Entry* t = s->table.get();
  // a string only ever grows from one that is already there
  if (prefix != kNone && (prefix < 0 || prefix >= s->size || isFree(t[prefix]))) return;
  if (s->count == s->size) return;
  const Walk w = walk(t, prefix, c);
  if (!w.found) addAfter(*s, prefix, c, w.slot);
}

int GetIndex(LzwcStream* s) {
  if (!canRead(s)) return -1;
  if (s->emitting) fatal("Invalid call to lzwc:GetIndex()");
  int a;
  if (s->buffered) {
    a = s->bufferedCode;
    s->buffered = false;
  } else {
    const int b1 = s->ops.getc(s->file);
    if (b1 < 0) {
      s->end = true;
      return -1;
    }
    const int b2 = s->ops.getc(s->file);
    if (b2 < 0) {
      s->end = true;
      return -1;
    }
    a = b1 | ((b2 & 0xF0) << 4);
    const int b3 = s->ops.getc(s->file);
    if (b3 < 0) {
      s->end = true;  // two-byte ending: this code is still handled
    } else {
      s->bufferedCode = b3 | ((b2 & 0x0F) << 8);
      s->buffered = true;
    }
  }
  Entry* t = s->table.get();
  const int p = s->previous;
  if (p != kNone) {
    // a code not yet in the table is the one the encoder had only just entered
    AddToTable(s, p, isFree(t[a]) ? t[p].first : t[a].first);
  }
  if (isFree(t[a])) {
    s->error = true;
    return -1;
  }
  s->previous = a;
  t[a].outNext = kNone;
  int start = a;
  for (int steps = 0; t[start].prefix != kNone; ++steps) {
    const int up = t[start].prefix;
    if (steps >= kWalkLimit || isFree(t[up])) {
      s->error = true;
      return -1;
    }
    t[up].outNext = static_cast<std::int16_t>(start);
    start = up;
  }
  s->emitting = true;
  s->emitNext = start;
  return a;
}

int lzwcGetChar(LzwcStream* s) { return canRead(s) ? getByte(*s) : -1; }

char* lzwcGets(char* buffer, int size, LzwcStream* s) {
  return getLine(buffer, size, [s] { return lzwcGetChar(s); });
}

std::size_t lzwcRead(void* buffer, std::size_t size, std::size_t count, LzwcStream* s) {
  if (!canRead(s)) return 0;
  return readItems(buffer, size, count, [s] { return getByte(*s); });
}

int lzwcPutChar(int c, LzwcStream* s) {
  if (!canWrite(s)) return -1;
  return putByte(*s, c & 0xFF);
}

int lzwcPuts(const char* text, LzwcStream* s) {
  return putText(text, [s](int c) { return lzwcPutChar(c, s); });
}

std::size_t lzwcWrite(const void* buffer, std::size_t size, std::size_t count, LzwcStream* s) {
  if (!canWrite(s)) return 0;
  return writeItems(buffer, size, count, [s](int c) { return putByte(*s, c); });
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
  const Entry* t = s->table.get();
  std::printf("Table Elements: %d\n", s->count);
  std::printf("Table Size: %d\n", s->size);
  std::printf("Table: i, (Prefix-Index)  SuffixChar  FirstChar\n");
  for (int i = 0; i < s->size; ++i) {
    if (isFree(t[i])) continue;
    std::printf("%4i (%4i)  ", i, t[i].prefix);
    printByteField(t[i].suffix);
    printByteField(static_cast<signed char>(t[i].first));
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
