/*
 * Wraps Linux and C library calls for the environment, files and folders, the terminal and memory
 * figures. The functions mostly stand alone; what they share is state of the process itself, its
 * environment and current folder. get_env feeds host_home_directory, on which the "~" and XDG
 * paths are built. create_block_file hands out a file together with its mapping, and the caller
 * gives both back through release_block_file. String views are copied into strings wherever a call
 * needs a terminating zero.
 */
#include "platform/host.h"

#include "platform/dos_host.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/console_backend.h"

#include "platform/process.h"

namespace pc {

// Once mkstemp has made the file, each failure path unlinks it, so nullopt leaves nothing behind
// on disk. On success the caller owns both the file and the mapping.
std::optional<BlockFile> create_block_file() {
  // A memory file system where there is one: the block is made at every
  // start and lives only as long as the launcher.
  std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  // A writable XDG_RUNTIME_DIR wins over both folders above.
  if (auto run = get_env("XDG_RUNTIME_DIR"); run && !run->empty() && access(run->c_str(), W_OK) == 0)
    dir = *run;
  std::string templ = dir + "/dunsk-block-XXXXXX";
  int fd = mkstemp(templ.data());
  if (fd < 0) return std::nullopt;
  // The new file is empty. Growing it fills it with zeros and gives the mapping pages to stand on;
  // touching a page wholly past the end of a file raises SIGBUS.
  if (ftruncate(fd, kBlockBytes) != 0) {
    close(fd);
    unlink(templ.c_str());
    return std::nullopt;
  }
  void* p = mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // The mapping stays valid without the descriptor, so it is closed whether or not mmap worked.
  close(fd);
  if (p == MAP_FAILED) {
    unlink(templ.c_str());
    return std::nullopt;
  }
  return BlockFile{templ, {static_cast<std::uint8_t*>(p), static_cast<std::size_t>(kBlockBytes)}};
}

// The block is emptied at the end, so a second call finds nothing to unmap or unlink.
void release_block_file(BlockFile& block) {
  if (!block.bytes.empty()) munmap(block.bytes.data(), block.bytes.size());
  if (!block.path.empty()) unlink(block.path.c_str());
  block = {};
}

// An unset variable gives nullopt, an empty one an empty string. The value is copied because a
// later setenv may invalidate getenv's pointer.
std::optional<std::string> get_env(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

void set_env(std::string_view name, std::string_view value, bool overwrite) {
  setenv(std::string(name).c_str(), std::string(value).c_str(), overwrite ? 1 : 0);
}

void unset_env(std::string_view name) { unsetenv(std::string(name).c_str()); }

bool host_file_exists(std::string_view host_path) {
  return access(std::string(host_path).c_str(), F_OK) == 0;
}

std::string host_home_directory() {
  if (auto h = get_env("HOME")) return *h;
  return "/";
}

std::string host_path_for_people(std::string_view host_path) {
  std::string home = host_home_directory();
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // The match must end at a folder boundary: with home "/home/u", "/home/u/x" becomes "~/x" but
  // "/home/user" stays whole. A home of "/" is never shortened.
  if (home.size() > 1 && host_path.rfind(home, 0) == 0 &&
      (host_path.size() == home.size() || host_path[home.size()] == '/'))
    return "~" + std::string(host_path.substr(home.size()));
  return std::string(host_path);
}

std::string host_current_directory() { return dos_host::working_directory(); }

std::string executable_directory() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so one byte is held back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  std::string p(buf);
  auto slash = p.rfind('/');
  // A program directly in the root folder keeps the slash: "/prog" gives "/", not an empty string.
  return slash == std::string::npos ? "." : p.substr(0, slash == 0 ? 1 : slash);
}

// Only a leading "~/" means the home folder; a bare "~" is joined to base like any other name. The
// text is joined as it stands: ".." is not resolved, and a relative base gives a relative result.
std::string absolute_host_path(std::string_view path, std::string_view base) {
  if (!path.empty() && path[0] == '/') return std::string(path);
  if (path.size() >= 2 && path[0] == '~' && path[1] == '/')
    return host_home_directory() + std::string(path.substr(1));
  std::string b(base);
  if (!b.empty() && b.back() != '/') b += '/';
  return b + std::string(path);
}

void launcher_say(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

void launcher_wait_for_enter(std::string_view prompt) {
  if (detail::headless_enabled()) return;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  [[maybe_unused]] auto n = ::write(fd, prompt.data(), prompt.size());
  // End of input or a read error also ends the wait. A carriage return counts as Enter for a
  // terminal that does not translate it to a newline.
  for (char c = 0; ::read(fd, &c, 1) == 1 && c != '\n' && c != '\r';) {
  }
  ::close(fd);
}

bool host_make_directories(std::string_view host_path, std::string& error) {
  std::error_code ec;
  const std::filesystem::path p{std::string(host_path)};
  if (std::filesystem::is_directory(p, ec)) return true;
  std::filesystem::create_directories(p, ec);
  if (ec || !std::filesystem::is_directory(p)) {
    error = ec ? ec.message() : "not a folder";
    return false;
  }
  return true;
}

bool host_change_directory(std::string_view host_path) {
  // Done before chdir, so it happens even when the change fails.
  dos_host::forget_working_directory();
  return ::chdir(std::string(host_path).c_str()) == 0;
}

bool host_can_make_directories(std::string_view host_path) {
  std::error_code ec;
  std::filesystem::path p{std::string(host_path)};
  // Climbs to the nearest existing ancestor: if only "/a" exists, "/a/b/c" is tried, then "/a/b",
  // and the loop stops at "/a".
  while (!p.empty() && !std::filesystem::exists(p, ec)) {
    // The root is its own parent; without this the loop could not end there.
    if (p == p.parent_path()) break;
    p = p.parent_path();
  }
  return std::filesystem::is_directory(p, ec) && ::access(p.c_str(), W_OK) == 0;
}

bool host_is_directory(std::string_view host_path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path{std::string(host_path)}, ec);
}

bool host_copy_tree(std::string_view from, std::string_view to, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path{std::string(to)}, ec);
  // Files copied before an error stay in place.
  if (!ec)
    fs::copy(fs::path{std::string(from)}, fs::path{std::string(to)},
             fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
  if (ec) error = ec.message();
  return !ec;
}

bool host_write_file(std::string_view host_path, std::string_view text, std::string& error) {
  const std::string path(host_path), temp = path + ".new";
  {
    // The temporary lies in the target's own folder because rename cannot cross file systems. The
    // inner block closes the stream before the rename, and readers see either the old file or the
    // new one.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Stream errors stick, so this one test also catches a failed open or write.
    if (!out.flush()) {
      error = std::strerror(errno);
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool host_read_file(std::string_view host_path, std::string& text) {
  const int fd = ::open(std::string(host_path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string out;
  char buf[16384];
  ssize_t n;
  // Zero is end of file and ends the loop with n at 0; an error leaves n negative, which the check
  // below turns into false. A read interrupted by a signal is tried again. `text` changes only on
  // success.
  while ((n = ::read(fd, buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (n < 0) return false;
  text = std::move(out);
  return true;
}

std::string xdg_directory(std::string_view variable, std::string_view fallback) {
  if (auto v = get_env(variable); v && !v->empty() && v->front() == '/') return *v;
  return host_home_directory() + "/" + std::string(fallback);
}

namespace {
// Exists only for its address, which memory_figures reports.
int data_marker = 1;
// Gives bytes, from the kernel's figure in kB; 0 when the file or the line is absent.
std::uint64_t meminfo_available() {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  unsigned long long kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) break;
  std::fclose(f);
  return kb * 1024;
}
}  // namespace

MemoryFigures memory_figures() {
  MemoryFigures m{};
  struct mallinfo2 mi = mallinfo2();
  m.heap_free = mi.fordblks;
  struct rlimit rl {};
  int here = 0;
  // With no stack limit, or when it cannot be read, stack_free stays 0.
  if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
    // Stack in use, measured from a local against the top the process started with.
    static const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(&here);
    std::uintptr_t used = top - reinterpret_cast<std::uintptr_t>(&here);
    m.stack_free = rl.rlim_cur > used ? rl.rlim_cur - used : 0;
  }
  m.program_break = reinterpret_cast<std::uintptr_t>(sbrk(0));
  m.system_free = meminfo_available();
  m.data_address = reinterpret_cast<std::uintptr_t>(&data_marker);
  m.code_address = reinterpret_cast<std::uintptr_t>(&memory_figures);
  return m;
}

}  // namespace pc
