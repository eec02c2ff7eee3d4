// bench_storage DIR [ROUNDS]: makes the three 16 MB inputs in DIR when they
// are missing (text, binary records, run-heavy records), then packs and
// unpacks each, file to file, through the container and the bare coder.
// Prints one line per input, layer and direction with the best MB/s.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "storage/cf.h"
#include "storage/cftool/host_file.h"
#include "storage/lzwc.h"

namespace {

using namespace storage;
using Bytes = std::vector<unsigned char>;
constexpr std::size_t kInputBytes = 16u << 20;
constexpr std::size_t kChunk = 1 << 16;

// ---- inputs --------------------------------------------------------------------
Bytes makeText() {
  // Words of a Zipf-like vocabulary, sentences, lines of about 70 characters.
  std::mt19937 gen(1073);
  std::vector<std::string> words;
  const char* letters = "etaoinshrdlcumwfgypbvkjxqz";
  // A word has 1 to 9 letters (1 + at most 2 + 3 + 3). Taking the smaller of two draws favours the
  // front of the letter list, so letter frequencies are uneven, as in real text.
  for (int i = 0; i < 6000; ++i) {
    std::string w;
    const int len = 1 + static_cast<int>(gen() % 3 + gen() % 4 + gen() % 4);
    for (int k = 0; k < len; ++k) w += letters[std::min<unsigned>(gen() % 26, gen() % 26)];
    words.push_back(w);
  }
  Bytes out;
  std::size_t column = 0;
  bool capital = true;
  while (out.size() < kInputBytes) {
    const double u = std::generate_canonical<double, 32>(gen);
    // With u in [0, 1) the power lies in [1, 6000), so the index stays inside the list. u = 0.5
    // gives 77.4 and index 76: about half of the draws fall on the first 77 words.
    std::string w = words[static_cast<std::size_t>(std::pow(6000.0, u)) - 1];
    if (capital) w[0] = static_cast<char>(w[0] - 32);
    capital = false;
    const unsigned r = gen() % 20;
    if (r == 0) w += ',';
    if (r == 1) {
      w += '.';
      capital = true;
    }
    if (column + w.size() > 70) {
      out.push_back('\n');
      column = 0;
    } else if (column > 0) {
      out.push_back(' ');
      ++column;
    }
    out.insert(out.end(), w.begin(), w.end());
    column += w.size();
  }
  out.resize(kInputBytes);
  return out;
}

// Fixed-size records: counters, small integers, floats, a few random bytes.
Bytes makeBinary() {
  std::mt19937 gen(1074);
  Bytes out;
  for (std::uint32_t id = 0; out.size() < kInputBytes; ++id) {
    unsigned char rec[32] = {};
    std::memcpy(rec, &id, 4);
    const std::int16_t x = static_cast<std::int16_t>(gen() % 2000), y = static_cast<std::int16_t>(gen() % 2000);
    std::memcpy(rec + 4, &x, 2);
    std::memcpy(rec + 6, &y, 2);
    const float v = static_cast<float>(gen() % 100000) / 100.0f;
    std::memcpy(rec + 8, &v, 4);
    rec[12] = static_cast<unsigned char>(gen() % 8);
    // The bound is drawn anew on each pass, so short runs of random bytes are favoured, about 4 on
    // average. The last index written is at most 30, which keeps the loop inside rec.
    for (int k = 16; k < 16 + static_cast<int>(gen() % 16); ++k) rec[k] = static_cast<unsigned char>(gen());
    out.insert(out.end(), rec, rec + sizeof rec);
  }
  out.resize(kInputBytes);
  return out;
}

// Records padded with blanks and zeros, as fixed-size drawing records are.
Bytes makeRuns() {
  std::mt19937 gen(1075);
  Bytes out;
  while (out.size() < kInputBytes) {
    const std::string label = "WALL " + std::to_string(gen() % 500);
    out.insert(out.end(), label.begin(), label.end());
    // Labels have 6 to 8 characters, so 32 to 34 blanks follow. The subtraction is unsigned: a
    // label longer than 40 would wrap round to a huge count.
    out.insert(out.end(), 40 - label.size(), ' ');
    for (int k = 0; k < 8; ++k) out.push_back(static_cast<unsigned char>(gen() % 4 ? 0 : gen()));
    out.insert(out.end(), 16 + gen() % 200, 0);
    out.insert(out.end(), gen() % 40, 0xFF);
  }
  out.resize(kInputBytes);
  return out;
}

bool readFile(const std::string& path, Bytes& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  unsigned char buf[kChunk];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return true;
}

bool writeFile(const std::string& path, const Bytes& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // because buffered bytes may be written only then.
  return std::fclose(f) == 0 && ok;
}

// ---- one layer, file to file ---------------------------------------------------------
template <class S>
struct Layer {
  const char* name;
  // These pointers let pack, unpack and measure run the same code over both stream types; read and
  // write take their arguments in the order of fread and fwrite.
  S* (*open)(std::string_view, const char*, const FileOps&);
  std::size_t (*read)(void*, std::size_t, std::size_t, S*);
  std::size_t (*write)(const void*, std::size_t, std::size_t, S*);
  int (*close)(S*);
};

const Layer<CfFile> kContainer{
    "container", [](std::string_view n, const char* m, const FileOps& f) { return cfOpen(n, m, f); }, cfRead,
    cfWrite, cfClose};
const Layer<LzwcStream> kCoder{
    "lzw", [](std::string_view n, const char* m, const FileOps& f) { return lzwcOpen(n, m, f); }, lzwcRead,
    lzwcWrite, lzwcClose};

// Success is judged by the close of the packed stream, which falls inside the timed part. Whether
// the data survived is settled later by the comparison in measure.
template <class S>
bool pack(const Layer<S>& layer, const std::string& in, const std::string& out) {
  std::FILE* src = std::fopen(in.c_str(), "rb");
  S* dst = src ? layer.open(out, "wb", host::kFileOps) : nullptr;
  if (!dst) return false;
  unsigned char buf[kChunk];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, src)) > 0;) layer.write(buf, 1, n, dst);
  std::fclose(src);
  return layer.close(dst) == 0;
}

template <class S>
bool unpack(const Layer<S>& layer, const std::string& in, const std::string& out) {
  S* src = layer.open(in, "rb", host::kFileOps);
  std::FILE* dst = src ? std::fopen(out.c_str(), "wb") : nullptr;
  if (!dst) return false;
  unsigned char buf[kChunk];
  for (std::size_t n; (n = layer.read(buf, 1, sizeof buf, src)) > 0;) std::fwrite(buf, 1, n, dst);
  layer.close(src);
  return std::fclose(dst) == 0;
}

// Keeps the fastest round, as other work on the machine can only slow one down. A failing round
// ends the series with -1, which measure tests for. rounds must be at least 1, or the starting 1e9
// comes back.
template <class F>
double bestSeconds(int rounds, F&& f) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!f()) return -1;
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    best = std::min(best, d.count());
  }
  return best;
}

template <class S>
bool measure(const Layer<S>& layer, const std::string& dir, const std::string& input, int rounds) {
  const std::string in = dir + "/" + input + ".dat", packed = dir + "/" + input + "." + layer.name,
                    back = dir + "/" + input + "." + layer.name + ".back";
  // A megabyte is 10^6 bytes here, so an input counts as 16.78 MB. Both directions are rated on
  // this unpacked size: 0.1 s gives 167.8 MB/s.
  const double mb = static_cast<double>(kInputBytes) / 1e6;
  const double tp = bestSeconds(rounds, [&] { return pack(layer, in, packed); });
  // Reads the file that the last packing round left, so the packing series has to run first.
  const double tu = bestSeconds(rounds, [&] { return unpack(layer, packed, back); });
  Bytes a, b, c;
  if (tp < 0 || tu < 0 || !readFile(in, a) || !readFile(back, b) || a != b || !readFile(packed, c)) {
    std::fprintf(stderr, "bench_storage: %s %s failed\n", input.c_str(), layer.name);
    return false;
  }
  std::printf("%-7s %-9s pack %8.1f MB/s  unpack %8.1f MB/s  size %5.1f%%\n", input.c_str(), layer.name, mb / tp,
              mb / tu, 100.0 * static_cast<double>(c.size()) / static_cast<double>(a.size()));
  // Reached only when the bytes matched; after a failed comparison the .back file stays. The
  // packed file is kept either way.
  std::remove(back.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_storage DIR [ROUNDS]\n");
    return 1;
  }
  const std::string dir = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  cfInit();
  const struct {
    const char* name;
    Bytes (*make)();
  } inputs[] = {{"text", makeText}, {"binary", makeBinary}, {"runs", makeRuns}};
  bool ok = true;
  for (const auto& input : inputs) {
    const std::string path = dir + "/" + input.name + ".dat";
    Bytes existing;
    // Only the length is checked. After a change to one of the makers the old .dat file must be
    // deleted, or its bytes are measured again.
    if (!readFile(path, existing) || existing.size() != kInputBytes) {
      if (!writeFile(path, input.make())) {
        std::fprintf(stderr, "bench_storage: cannot write %s\n", path.c_str());
        return 1;
      }
    }
    // measure stands before the && so that it runs even after an earlier failure; the other order
    // would skip the remaining measurements.
    ok = measure(kContainer, dir, input.name, rounds) && ok;
    ok = measure(kCoder, dir, input.name, rounds) && ok;
  }
  return ok ? 0 : 1;
}
