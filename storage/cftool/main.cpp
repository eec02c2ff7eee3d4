// cftool: the container and the bare coder on host files.
//   cftool pack IN OUT | unpack IN OUT | lzw IN OUT | unlzw IN OUT | table IN
// Exit 0 on success, 1 with one line on standard error otherwise.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cmdline.h"
#include "session/session.h"
#include "storage/cf.h"
#include "storage/cftool/host_file.h"
#include "storage/fatal.h"
#include "storage/lzwc.h"
#include "toolkit/screen.h"

namespace {

using namespace storage;

constexpr std::size_t kChunk = 1 << 16;
constexpr const char* kUsage = "usage: cftool pack|unpack|lzw|unlzw IN OUT | cftool table IN";

int fail(const std::string& line) {
  std::fprintf(stderr, "cftool: %s\n", line.c_str());
  return 1;
}

// Owns one stdio stream: the destructor closes whatever close() has not, and copying is deleted so
// that no stream is closed twice.
struct HostFile {
  std::FILE* f = nullptr;
  HostFile(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
  ~HostFile() {
    if (f) std::fclose(f);
  }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  // Reports a failure of the final flush, which the destructor would drop. Needs an open f, and
  // clears it so the destructor does not close again.
  bool close() {
    const bool ok = std::fclose(f) == 0;
    f = nullptr;
    return ok;
  }
};

// One compressed layer as the tool sees it: open, move bytes, close, tests.
template <class S>
struct Layer {
  S* (*open)(std::string_view, const char*, const FileOps&);
  std::size_t (*read)(void*, std::size_t, std::size_t, S*);
  std::size_t (*write)(const void*, std::size_t, std::size_t, S*);
  int (*close)(S*);
  int (*error)(S*);
  // Completes the messages "not a ..." and "corrupt ...".
  const char* what;
};

const Layer<CfFile> kContainer{
    [](std::string_view n, const char* m, const FileOps& f) { return cfOpen(n, m, f); },
    cfRead, cfWrite, cfClose, cfError, "compressed container"};
const Layer<LzwcStream> kCoder{
    [](std::string_view n, const char* m, const FileOps& f) { return lzwcOpen(n, m, f); },
    lzwcRead, lzwcWrite, lzwcClose, lzwcError, "LZW stream"};

template <class S>
int pack(const Layer<S>& layer, const std::string& in, const std::string& out) {
  HostFile src(in, "rb");
  if (!src.f) return fail("cannot open " + in);
  S* dst = layer.open(out, "wb", host::kFileOps);
  if (!dst) return fail("cannot create " + out);
  std::vector<unsigned char> buf(kChunk);
  bool ok = true;
  while (ok) {
    // A 150000-byte file arrives as 65536, 65536 and 18928 bytes, then 0 ends the loop.
    const std::size_t n = std::fread(buf.data(), 1, buf.size(), src.f);
    if (n == 0) break;
    ok = layer.write(buf.data(), 1, n, dst) == n;
  }
  // fread gives 0 at the end and on a failure alike; only ferror tells them apart.
  if (std::ferror(src.f)) {
    layer.close(dst);
    return fail("cannot read " + in);
  }
  // The close stands first so that it runs even after a short write. It can fail by itself: the
  // LZW coder writes its last code there.
  if (layer.close(dst) != 0 || !ok) return fail("cannot write " + out);
  return 0;
}

template <class S>
int unpack(const Layer<S>& layer, const std::string& in, const std::string& out) {
  // layer.open answers null for a missing file and for a rejected one, so this probe separates the
  // two messages. It is closed again before the layer opens the file.
  if (HostFile probe(in, "rb"); !probe.f) return fail("cannot open " + in);
  S* src = layer.open(in, "rb", host::kFileOps);
  if (!src) return fail(in + ": not a " + layer.what);
  // Opened after the input is accepted, because "wb" empties an existing file.
  HostFile dst(out, "wb");
  if (!dst.f) {
    layer.close(src);
    return fail("cannot create " + out);
  }
  std::vector<unsigned char> buf(kChunk);
  bool written = true;
  for (;;) {
    const std::size_t n = layer.read(buf.data(), 1, buf.size(), src);
    if (n == 0) break;
    // After a short write nothing more is written, but reading goes on, so corruption further
    // along is still found and reported first.
    written = written && std::fwrite(buf.data(), 1, n, dst.f) == n;
  }
  // Must come before the close: lzwcError answers 1 for a closed stream, so good input would look
  // corrupt.
  const bool corrupt = layer.error(src) != 0;
  layer.close(src);
  if (corrupt) return fail(in + ": corrupt " + layer.what);
  if (!dst.close() || !written) return fail("cannot write " + out);
  return 0;
}

int table(const std::string& in) {
  if (HostFile probe(in, "rb"); !probe.f) return fail("cannot open " + in);
  LzwcStream* s = lzwcOpen(in, "rb", host::kFileOps);
  if (!s) return fail("cannot open " + in);
  std::vector<unsigned char> buf(kChunk);
  // The decoded bytes are dropped; reading to the end is what grows the table to its final state.
  while (lzwcRead(buf.data(), 1, buf.size(), s) > 0) {
  }
  const bool corrupt = lzwcError(s) != 0;
  // Closing resets the stream and frees its table, so the dump comes first.
  if (!corrupt) lzwcDumpTable(s);
  lzwcClose(s);
  if (corrupt) return fail(in + ": corrupt LZW stream");
  return std::fflush(stdout) == 0 ? 0 : fail("cannot write the table");
}

}  // namespace

constexpr pc::cli::Program kProgram{
    "cftool", "pack|unpack|lzw|unlzw IN OUT | table IN",
    "Packs and unpacks host files as compressed containers (pack, unpack) or bare LZW streams (lzw, unlzw);\n"
    "table IN lists a container's entries.",
    {}, "Exit status 0 on success, 1 with one line on standard error otherwise."};

int main(int argc, char** argv) {
  // A negative exit_code means carry on; zero or more ends the program with that status.
  if (const int code = pc::cli::parse(kProgram, argc, argv).exit_code; code >= 0) return code;
  set_fatal_exit(sess::exit_with_message);  // a fault stops through the exit routine
  install_exit_screen();
  cfInit();
  const std::vector<std::string> args(argv + 1, argv + argc);
  // table takes a single path, so it is matched before the three-argument check.
  if (args.size() == 2 && args[0] == "table") return table(args[1]);
  if (args.size() != 3) return fail(kUsage);
  const std::string& cmd = args[0];
  if (cmd == "pack") return pack(kContainer, args[1], args[2]);
  if (cmd == "unpack") return unpack(kContainer, args[1], args[2]);
  if (cmd == "lzw") return pack(kCoder, args[1], args[2]);
  if (cmd == "unlzw") return unpack(kCoder, args[1], args[2]);
  return fail(kUsage);
}
