// A plain, slow rendering of the coder and the run-length stream, written
// straight from their rules, against which the real ones are checked; and
// the test data every storage test draws from.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ref {

using Bytes = std::vector<unsigned char>;

// For prefix 1775 and 'a': doubled 3550 (0xDDE), bit 12 clear, XOR 0x61 gives 3519; times 40503 is
// 142530057, and bits 4 to 15 of that are 3424. Prefix -1 is cut to 16 bits first.
inline int hash(int prefix, int c) {
  unsigned t = (static_cast<unsigned>(prefix) << 1) & 0xFFFF;
  if (t & 0x1000) t |= 1;
  t ^= static_cast<unsigned>(c);
  return static_cast<int>(((t * 40503u) >> 4) & 0xFFF);
}

// A suffix of -1 marks a free slot. The index of an entry is its code, so the order of additions
// decides the codes.
struct Table {
  std::vector<int> prefix = std::vector<int>(4096, -1), suffix = std::vector<int>(4096, -1),
                   next = std::vector<int>(4096, -1), first = std::vector<int>(4096, 0);
  int used = 0;
  Table() {
    for (int c = 0; c < 256; ++c) add(-1, c);
  }
  // Starts at the hash slot even if an entry displaced from elsewhere sits there. That works
  // because add() walks the same links and hangs new entries on the end of that chain.
  int find(int p, int c) const {
    int i = hash(p, c);
    while (suffix[i] != -1 && !(prefix[i] == p && suffix[i] == c)) {
      if (next[i] == -1) return -1;
      i = next[i];
    }
    return suffix[i] == -1 ? -1 : i;
  }
  void add(int p, int c) {
    // A full table ignores additions; this also guarantees the search below a free slot to stop
    // at.
    if (used == 4096) return;
    int i = hash(p, c);
    for (;;) {
      if (suffix[i] == -1) break;
      if (prefix[i] == p && suffix[i] == c) return;
      if (next[i] == -1) {
        int j = (i + 1) % 4096;
        while (suffix[j] != -1) j = (j + 1) % 4096;
        next[i] = j;
        i = j;
        break;
      }
      i = next[i];
    }
    prefix[i] = p;
    suffix[i] = c;
    first[i] = p == -1 ? c : first[p];
    next[i] = -1;
    ++used;
  }
  std::string text(int code) const {
    std::string s;
    for (; code != -1; code = prefix[code]) s.insert(s.begin(), static_cast<char>(suffix[code]));
    return s;
  }
};

// "aaa" traced: the second 'a' finds no "aa", so 1775 goes out, "aa" is added at 3424 and the
// match restarts at 'a'. The third 'a' extends it to 3424, which goes out after the loop.
inline std::vector<int> codes(const Bytes& in, Table& t) {
  std::vector<int> out;
  int cur = -1;
  for (unsigned char c : in) {
    if (cur == -1) {
      cur = t.find(-1, c);
      continue;
    }
    const int x = t.find(cur, c);
    if (x != -1) {
      cur = x;
      continue;
    }
    out.push_back(cur);
    t.add(cur, c);
    cur = t.find(-1, c);
  }
  if (cur != -1) out.push_back(cur);
  return out;
}

inline Bytes pack(const std::vector<int>& codes) {
  Bytes b;
  std::size_t k = 0;
  // Written as k + 1 < size, because size - 1 would wrap around for an empty list.
  for (; k + 1 < codes.size(); k += 2) {
    const int a = codes[k], c = codes[k + 1];
    b.push_back(a & 0xFF);
    b.push_back(((a >> 4) & 0xF0) | ((c >> 8) & 0x0F));
    b.push_back(c & 0xFF);
  }
  if (k < codes.size()) {
    b.push_back(codes[k] & 0xFF);
    b.push_back((codes[k] >> 4) & 0xF0);
  }
  return b;
}

inline Bytes lzw(const Bytes& in) {
  Table t;
  return pack(codes(in, t));
}

// Run-length form with header, as a writer in the given count form makes it.
inline Bytes rle(const Bytes& in, bool hex) {
  Bytes out = {'1', '0', 'f', 'f', static_cast<unsigned char>(hex ? 'F' : 'T')};
  const char* digits = "0123456789abcdef";
  // The shortest run worth escaping: a marker, count and byte take three bytes in binary form and
  // four in hex, so runs of 4 and 5 are the first to gain.
  const std::size_t limit = hex ? 5 : 4;
  for (std::size_t i = 0; i < in.size();) {
    std::size_t n = 1;
    while (i + n < in.size() && in[i + n] == in[i] && n < 255) ++n;
    const unsigned char b = in[i];
    // 0xFF is the marker itself, so even a single one is escaped, as FF 01 FF in binary form.
    if (n < limit && b != 0xFF) {
      out.insert(out.end(), n, b);
    } else {
      out.push_back(0xFF);
      if (hex) {
        out.push_back(digits[n >> 4]);
        out.push_back(digits[n & 15]);
      } else {
        out.push_back(static_cast<unsigned char>(n));
      }
      out.push_back(b);
    }
    i += n;
  }
  return out;
}

// ---- test data --------------------------------------------------------------
inline Bytes random(std::size_t n, unsigned seed) {
  // The standard fixes this generator's sequence, so a seed gives the same bytes everywhere.
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<unsigned char>(gen());
  return b;
}

inline Bytes text(std::size_t n, unsigned seed) {
  static const char* words[] = {"the",   "subject", "property", "is",    "a",     "condominium",
                                "unit",  "with",    "two",      "rooms", "and",   "parking",
                                "sales", "price",   "of",       "comparable", "adjusted", "\n"};
  std::mt19937 gen(seed);
  std::string s;
  while (s.size() < n) {
    s += words[gen() % (sizeof words / sizeof *words)];
    s += ' ';
  }
  s.resize(n);
  return Bytes(s.begin(), s.end());
}

// Records padded with zeros and blanks, long runs of every length.
inline Bytes runs(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes b;
  while (b.size() < n) {
    const unsigned char v = static_cast<unsigned char>(gen() % 4 == 0 ? 0xFF : gen() % 3 == 0 ? ' ' : gen());
    // Runs of up to 600 exceed the largest count of 255, so the run-length form has to split them:
    // 600 becomes 255, 255 and 90.
    b.insert(b.end(), 1 + gen() % 600, v);
  }
  b.resize(n);
  return b;
}

inline Bytes all_bytes(std::size_t repeats) {
  Bytes b;
  for (std::size_t r = 0; r < repeats; ++r)
    for (int c = 0; c < 256; ++c) b.push_back(static_cast<unsigned char>(c));
  return b;
}

}  // namespace ref
