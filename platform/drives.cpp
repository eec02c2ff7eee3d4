// Drive letters, DOS paths and their host folders. A drive letter stands for
// the host folder DUNSK_DRIVE_<L> names (C: defaults to /); the current drive
// and directory are wherever the host working directory lies.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/host.h"

extern char** environ;

namespace pc {
namespace {

constexpr std::size_t kMaxDosPath = 1024;

// Each drive's folder as resolved, and the setting it was resolved from.
struct ResolvedDrive {
  bool resolved = false;
  std::string setting;
  std::string root;
};
// A folder's names as last read, and the folder's change time then.
struct Listing {
  timespec changed{};
  std::vector<std::pair<std::string, bool>> names;  // name, is a folder
};
// What path mapping has learnt in this process: paths are mapped again and
// again (every open, every probe for a file that may be missing), and most
// of their folders never change while a program runs.
struct DriveCache {
  std::array<ResolvedDrive, 26> drives;
  std::array<std::array<char, 16>, 26> variables{};  // "DUNSK_DRIVE_<L>"
  std::unordered_map<std::string, std::string> folders;  // host path as asked -> as found
  std::unordered_map<std::string, Listing> listings;
  Listing unsettled;  // the last listing read too soon after a change to keep
  std::unordered_map<std::string, timespec> own_changes;  // folder -> its change time after our last change
  std::string checked;  // the folder whose kept listing the path being mapped was checked against
  std::string cwd;       // the working directory, as last asked; empty: ask again
};
// Well past any file system's clock tick for change times.
constexpr std::int64_t kSettledNs = 100'000'000;
DriveCache& drive_cache();
using DriveSettings = std::array<std::string_view, 26>;
DriveSettings drive_settings();
std::string root_of(char drive, std::string_view setting);
constexpr std::size_t kMaxComponent = 255;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool is_drive_letter(char c) { return upper(c) >= 'A' && upper(c) <= 'Z'; }
bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string env_text(const std::string& name) { return get_env(name).value_or(std::string{}); }

std::string join(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

std::vector<std::string> split(std::string_view path, bool (*sep)(char)) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || sep(path[i])) {
      if (i > start) out.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

bool is_slash(char c) { return c == '/'; }

// Asked once until this process changes directory (dos_chdir,
// host_change_directory): every mapped path starts from it.
std::string current_host_directory() {
  std::string& known = drive_cache().cwd;
  if (known.empty()) {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return "/";
    known = buf;
  }
  return known;
}

// Lexically cleaned absolute path: no ".", "..", doubled or trailing '/'.
std::string normalise(std::string_view absolute) {
  std::vector<std::string> parts;
  for (auto& p : split(absolute, is_slash)) {
    if (p == ".") continue;
    if (p == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(p);
  }
  std::string out;
  for (auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// Symlinks resolved for the part that exists; the rest kept as written, so a
// file about to be created still finds its drive.
std::string canonical(std::string_view path) {
  std::string abs = normalise(path.empty() || path[0] != '/'
                                  ? current_host_directory() + "/" + std::string(path)
                                  : std::string(path));
  std::string head = abs, tail;
  while (true) {
    char buf[PATH_MAX];
    if (realpath(head.c_str(), buf)) {
      std::string r(buf);
      return tail.empty() ? r : normalise(r + tail);
    }
    if (head == "/") return abs;
    auto slash = head.rfind('/');
    tail = head.substr(slash) + tail;
    head = slash == 0 ? "/" : head.substr(0, slash);
  }
}

// The part of path below root, or nullopt when path is not inside root.
std::optional<std::string> below(const std::string& root, const std::string& path) {
  if (root == "/") return path.substr(1);
  if (path == root) return std::string{};
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/')
    return path.substr(root.size() + 1);
  return std::nullopt;
}

struct Placement {
  char drive = 0;
  std::string rest;  // host path below the drive's root, '/'-separated
};

// The mapped drive whose folder holds a host path: the longest root wins,
// the lower letter on a tie.
std::optional<Placement> place(const std::string& canonical_path) {
  std::optional<Placement> best;
  std::size_t best_len = 0;
  const DriveSettings settings = drive_settings();
  for (char d = 'A'; d <= 'Z'; ++d) {
    std::string root = root_of(d, settings[static_cast<std::size_t>(d - 'A')]);
    if (root.empty()) continue;
    auto rest = below(root, canonical_path);
    if (!rest) continue;
    if (!best || root.size() > best_len) {
      best = Placement{d, *rest};
      best_len = root.size();
    }
  }
  return best;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// A listing read again only when the folder has changed since. One read
// while the folder's change time is still the current clock tick is not
// kept (a change in the same tick would leave the time as it was), unless
// that time is the one our own last change of the folder left.
const Listing* listing_of(const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) return nullptr;
  auto& cache = drive_cache();
  auto& listings = cache.listings;
  if (auto it = listings.find(dir); it != listings.end() && same_time(it->second.changed, st.st_mtim)) {
    cache.checked = dir;
    return &it->second;
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return nullptr;
  Listing l;
  l.changed = st.st_mtim;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    l.names.emplace_back(std::string(n), e->d_type == DT_DIR);
  }
  closedir(d);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t since_ns = (static_cast<std::int64_t>(now.tv_sec) - st.st_mtim.tv_sec) * 1'000'000'000 +
                                (now.tv_nsec - st.st_mtim.tv_nsec);
  const auto own = cache.own_changes.find(dir);
  const bool ours = own != cache.own_changes.end() && same_time(own->second, st.st_mtim);
  if (since_ns < kSettledNs && !ours) {
    listings.erase(dir);
    cache.own_changes.try_emplace(dir);  // our next change of it is worth a look
    return &(cache.unsettled = std::move(l));
  }
  cache.checked = dir;
  return &(listings[dir] = std::move(l));
}

struct Found {
  std::string name;
  bool folder = false;
};
// An entry of dir whose name equals name case-blind; the first in byte order
// when several do, so the choice never depends on directory order.
std::optional<Found> find_case_blind(const std::string& dir, std::string_view name) {
  const Listing* l = listing_of(dir);
  if (!l) return std::nullopt;
  std::optional<Found> found;
  for (const auto& [n, folder] : l->names)
    if (dos_host::same_name(n, name) && (!found || n < found->name)) found = Found{n, folder};
  return found;
}

dos_host::Mapped unmappable(int err) {
  errno = err;
  dos_host::set_error(dos_host::kErrPathNotFound);
  return {};
}

bool bad_character(char c) {
  return static_cast<unsigned char>(c) < 0x20 || std::strchr("<>|\"*?", c) != nullptr;
}

struct RemoteMagic {
  std::uint32_t magic;
  const char* name;
};
// statfs f_type values of network file systems.
constexpr std::array<RemoteMagic, 16> kRemoteMagics{{
    {0x6969, "nfs"},          {0x517B, "smb"},        {0xFF534D42, "cifs"}, {0xFE534D42, "smb2"},
    {0x73757245, "coda"},     {0x5346414F, "afs"},    {0x6B414653, "kafs"}, {0x564C, "ncp"},
    {0x00C36400, "ceph"},     {0x01021997, "9p"},     {0x7461636F, "ocfs2"}, {0x01161970, "gfs2"},
    {0x0BD00BD0, "lustre"},   {0x13661366, "orangefs"}, {0x47504653, "gpfs"}, {0x61636673, "acfs"},
}};
constexpr std::uint32_t kFuseMagic = 0x65735546;
// FUSE file systems (mount type "fuse.<name>") that reach another machine.
constexpr std::array<std::string_view, 12> kRemoteFuse{
    "sshfs", "rclone", "s3fs", "gcsfuse", "goofys", "curlftpfs",
    "davfs", "smbnetfs", "glusterfs", "ceph-fuse", "mfs", "juicefs"};

std::string unescape_mount(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      out += static_cast<char>(std::strtol(std::string(s.substr(i + 1, 3)).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// File system type ("fuse.sshfs") of the mount that holds a folder.
std::string mount_type_of(const std::string& folder) {
  std::ifstream in("/proc/self/mountinfo");
  std::string line, best_type;
  std::size_t best_len = 0;
  while (std::getline(in, line)) {
    auto fields = split(line, [](char c) { return c == ' '; });
    auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || dash == fields.end() || dash + 1 == fields.end()) continue;
    std::string mount = unescape_mount(fields[4]);
    if (!below(mount, folder) || mount.size() < best_len) continue;
    best_len = mount.size();
    best_type = *(dash + 1);
  }
  return best_type;
}

std::optional<bool> remote_override(char drive) {
  std::string v = env_text(std::string("DUNSK_REMOTE_") + drive);
  if (v.empty()) return std::nullopt;
  char c = upper(v[0]);
  if (c == '1' || c == 'Y' || c == 'T') return true;
  if (c == '0' || c == 'N' || c == 'F') return false;
  return std::nullopt;
}

DriveCache& drive_cache() {
  static DriveCache cache = [] {
    DriveCache c;
    for (std::size_t i = 0; i < c.variables.size(); ++i) {
      constexpr std::string_view kPrefix = "DUNSK_DRIVE_";
      std::copy(kPrefix.begin(), kPrefix.end(), c.variables[i].begin());
      c.variables[i][kPrefix.size()] = static_cast<char>('A' + i);
    }
    return c;
  }();
  return cache;
}
std::string_view drive_variable(char drive) {
  return drive_cache().variables[static_cast<std::size_t>(drive - 'A')].data();
}

// The folder a drive's setting names, resolved once: every path of the
// process goes through here. A folder named relative to the working
// directory, or not there yet, is looked at again each time.
std::string root_of(char drive, std::string_view v) {
  if (v.empty()) {
    if (drive != 'C') return {};
    v = "/";
  }
  ResolvedDrive& known = drive_cache().drives[static_cast<std::size_t>(drive - 'A')];
  if (known.resolved && known.setting == v) return known.root;
  char buf[PATH_MAX];
  std::string abs = v[0] == '/' ? std::string(v) : current_host_directory() + "/" + std::string(v);
  if (!realpath(abs.c_str(), buf)) return {};
  struct stat st {};
  if (stat(buf, &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  if (v[0] == '/') known = ResolvedDrive{true, std::string(v), buf};
  return buf;
}

// Every drive's setting, from one pass over the environment (asking for
// each of the 26 variables in turn scans it 26 times).
DriveSettings drive_settings() {
  constexpr std::string_view kPrefix = "DUNSK_DRIVE_";
  DriveSettings out{};
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry = *e;
    if (entry.size() < kPrefix.size() + 2 || entry.compare(0, kPrefix.size(), kPrefix) != 0) continue;
    const char letter = entry[kPrefix.size()];
    if (letter < 'A' || letter > 'Z' || entry[kPrefix.size() + 1] != '=') continue;
    out[static_cast<std::size_t>(letter - 'A')] = entry.substr(kPrefix.size() + 2);
  }
  return out;
}

}  // namespace

namespace dos_host {

std::string drive_root(char drive) {
  drive = upper(drive);
  if (!is_drive_letter(drive)) return {};
  const char* env = std::getenv(drive_variable(drive).data());
  return root_of(drive, env ? env : "");
}

void forget_folders() { drive_cache().folders.clear(); }

void forget_working_directory() { drive_cache().cwd.clear(); }

std::string working_directory() { return current_host_directory(); }

void forget_listings_under(const std::string& folder) {
  auto& listings = drive_cache().listings;
  for (auto it = listings.begin(); it != listings.end();) {
    const std::string& k = it->first;
    const bool inside = k == folder || (k.size() > folder.size() && k.compare(0, folder.size(), folder) == 0 &&
                                        k[folder.size()] == '/');
    it = inside ? listings.erase(it) : std::next(it);
  }
}

EntryChange::EntryChange(const std::string& host_path) {
  const auto slash = host_path.rfind('/');
  if (slash == std::string::npos) return;  // mapped paths are absolute
  dir_ = slash == 0 ? "/" : host_path.substr(0, slash);
  name_ = host_path.substr(slash + 1);
  auto& cache = drive_cache();
  auto& listings = cache.listings;
  auto it = listings.find(dir_);
  if (it == listings.end()) return;
  if (cache.checked == dir_) {  // checked while the path was mapped, just now
    kept_ = true;
    return;
  }
  struct stat st {};
  kept_ = stat(dir_.c_str(), &st) == 0 && same_time(it->second.changed, st.st_mtim);
  if (!kept_) listings.erase(it);  // changed elsewhere since: read again
}

void EntryChange::done(bool added, bool folder, std::string_view renamed_to) {
  if (dir_.empty()) return;
  auto& cache = drive_cache();
  auto it = cache.listings.find(dir_);
  if (!kept_ && !cache.own_changes.count(dir_)) return;  // a folder never looked through
  struct stat st {};
  const bool seen = stat(dir_.c_str(), &st) == 0;
  if (!seen) {
    cache.own_changes.erase(dir_);
    if (it != cache.listings.end()) cache.listings.erase(it);
    return;
  }
  cache.own_changes[dir_] = st.st_mtim;
  cache.checked.clear();
  if (!kept_ || it == cache.listings.end()) return;
  auto& names = it->second.names;
  auto named = [&](std::string_view n) {
    return std::find_if(names.begin(), names.end(), [&](const auto& e) { return e.first == n; });
  };
  if (!renamed_to.empty()) {
    if (auto at = named(name_); at != names.end()) names.erase(at);
  }
  const std::string_view name = renamed_to.empty() ? std::string_view(name_) : renamed_to;
  auto at = named(name);
  if (added && at == names.end())
    names.emplace_back(std::string(name), folder);
  else if (added)
    at->second = folder;
  else if (at != names.end())
    names.erase(at);
  it->second.changed = st.st_mtim;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

Mapped map_path(std::string_view dos_path) {
  if (dos_path.empty() || dos_path.size() > kMaxDosPath) return unmappable(ENOENT);
  for (std::size_t i = 0; i < dos_path.size(); ++i) {
    char c = dos_path[i];
    if (bad_character(c) || (c == ':' && i != 1)) return unmappable(ENOENT);
  }
  bool explicit_drive = dos_path.size() >= 2 && dos_path[1] == ':';
  if (explicit_drive && !is_drive_letter(dos_path[0])) return unmappable(ENOENT);
  drive_cache().checked.clear();
  const std::string cwd = current_host_directory();  // asked once per path
  const auto at = place(cwd);
  char here = at ? at->drive : 'C';
  char drive = explicit_drive ? upper(dos_path[0]) : here;
  std::string_view rest = explicit_drive ? dos_path.substr(2) : dos_path;
  std::string root = drive_root(drive);
  if (root.empty()) return unmappable(ENOENT);

  // Where the path starts: the drive's root, or its current directory.
  std::string base = root;
  std::vector<std::string> comps;
  bool absolute = !rest.empty() && is_separator(rest[0]);
  if (!absolute && drive == here) {
    if (auto rel = below(root, cwd))
      comps = split(*rel, is_slash);
    else
      base = cwd;  // the folder lies outside every drive: relative to it
  }
  for (auto& c : split(rest, is_separator)) {
    if (c == ".") continue;
    if (c == "..") {
      if (!comps.empty()) comps.pop_back();  // DOS stops at the root
      continue;
    }
    std::string name = c;
    while (!name.empty() && name.back() == '.') name.pop_back();  // "NAME." is NAME
    if (name.empty() || name.size() > kMaxComponent) return unmappable(ENOENT);
    comps.push_back(name);
  }

  std::string host = base;
  bool exists = true;
  Mapped out;
  auto& folders = drive_cache().folders;
  for (std::size_t i = 0; i < comps.size(); ++i) {
    const std::string& c = comps[i];
    const bool inner = i + 1 < comps.size();  // a folder on the way
    std::string exact = join(host, c);
    if (exists && inner) {
      if (auto it = folders.find(exact); it != folders.end()) {
        host = it->second;
        continue;
      }
    }
    struct stat st {};
    if (exists && lstat(exact.c_str(), &st) != 0) {
      const int err = errno;
      if (auto found = find_case_blind(host, c)) {
        host = join(host, found->name);
        if (inner && found->folder) folders[exact] = host;
        continue;
      }
      // Listed just now and not there: missing, in a folder that is there.
      if (!inner && err == ENOENT && drive_cache().checked == host) out.last = Mapped::Entry::Missing;
      exists = false;
    } else if (exists && inner && S_ISDIR(st.st_mode)) {
      folders[exact] = exact;
    } else if (exists && !inner) {
      out.last = Mapped::Entry::Found;
      out.entry = st;
    }
    host = exact;
  }
  if (host.size() >= PATH_MAX) return unmappable(ENAMETOOLONG);
  out.ok = true;
  out.drive = drive;
  out.host = std::move(host);
  return out;
}

}  // namespace dos_host

std::string host_path(std::string_view dos_path) { return dos_host::map_path(dos_path).host; }

std::string dos_path_of(std::string_view host) {
  if (host.empty()) return {};
  auto p = place(canonical(host));
  if (!p || p->rest.find('\\') != std::string::npos) return {};
  std::string out = std::string(1, p->drive) + ":\\";
  for (char c : p->rest) out += c == '/' ? '\\' : c;
  return out;
}

char current_drive() {
  auto p = place(current_host_directory());
  return p ? p->drive : 'C';
}

std::string current_directory(char drive) {
  drive = upper(drive);
  if (!drive_valid(drive)) return {};
  if (drive != current_drive()) return "\\";
  auto rel = below(dos_host::drive_root(drive), current_host_directory());
  if (!rel || rel->empty()) return "\\";
  std::string out;
  for (auto& c : split(*rel, is_slash)) out += "\\" + c;
  return out;
}

bool drive_valid(char drive) { return !dos_host::drive_root(drive).empty(); }

bool drive_is_remote(char drive) {
  drive = upper(drive);
  std::string root = dos_host::drive_root(drive);
  if (root.empty()) return false;
  if (auto forced = remote_override(drive)) return *forced;
  struct statfs fs {};
  if (statfs(root.c_str(), &fs) != 0) return false;
  auto type = static_cast<std::uint32_t>(fs.f_type);
  for (auto& m : kRemoteMagics)
    if (m.magic == type) return true;
  if (type != kFuseMagic) return false;
  std::string mount = mount_type_of(root);
  if (mount.rfind("fuse.", 0) != 0) return false;
  std::string_view sub = std::string_view(mount).substr(5);
  return std::find(kRemoteFuse.begin(), kRemoteFuse.end(), sub) != kRemoteFuse.end();
}

std::int64_t dos_disk_free(char drive) {
  std::string root = dos_host::drive_root(drive);
  if (root.empty()) return -1;
  struct statvfs vfs {};
  if (statvfs(root.c_str(), &vfs) != 0) return -1;
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

std::int64_t free_memory_bytes() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::int64_t kb = 0;
  std::string unit;
  while (in >> key >> kb) {
    std::getline(in, unit);
    if (key == "MemAvailable:") return kb * 1024;
  }
  long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<std::int64_t>(pages) * size : 0;
}

int dos_chdir(std::string_view dos_path) {
  auto m = dos_host::map_path(dos_path);
  if (!m.ok) return -1;
  drive_cache().cwd.clear();
  if (chdir(m.host.c_str()) != 0) {
    dos_host::set_error_from_errno(errno, m.host);
    return -1;
  }
  return 0;
}

int dos_mkdir(std::string_view dos_path) {
  if (device_of(dos_path) != Device::None) {
    errno = EEXIST;
    dos_host::set_error(dos_host::kErrAccessDenied);
    return -1;
  }
  auto m = dos_host::map_path(dos_path);
  if (!m.ok) return -1;
  dos_host::forget_folders();
  dos_host::EntryChange change(m.host);
  if (mkdir(m.host.c_str(), 0777) != 0) {
    int err = errno;
    dos_host::set_error(err == EEXIST ? dos_host::kErrAccessDenied : dos_host::error_from_errno(err, m.host));
    errno = err;
    return -1;
  }
  change.added(true);
  return 0;
}

}  // namespace pc
