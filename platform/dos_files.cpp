// DOS directory services over the host file system: delete, rename, find
// first/next, attributes, the exclusive open of the network attribute dance,
// and the DOS error number of the last failing call.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_host.h"

namespace pc {
namespace {

// Hidden, system and archive live beside the file; read-only is the host's
// write permission and directory the host's file type.
constexpr const char* kAttrName = "user.dos.attrib";
// The mask is 0x26 and applies on both read and write, so a request for 0x27 keeps 0x26 here; its
// read-only bit goes to chmod instead.
constexpr std::uint8_t kStoredBits = 0x02 | 0x04 | 0x20;

// Invariants: last_error is the DOS error of the last failed call (0 none);
// attributes holds only files on file systems without extended attributes.
struct FileState {
  int last_error = 0;
  // Keyed by host path, so a delete or rename has to go through forget_attributes or
  // move_attributes, or the bits would turn up on a later file of that name. Lives only as long as
  // the process.
  std::map<std::string, std::uint8_t> attributes;  // where xattrs are not supported
};
FileState files;

bool xattr_unsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP; }

struct ErrnoDos {
  int err;
  int dos;
};
// ENOENT is left out on purpose: it needs a look at the folder, which error_from_errno does before
// searching here.
constexpr std::array<ErrnoDos, 17> kDosErrors{{
    {ENOTDIR, dos_host::kErrPathNotFound},   {ENAMETOOLONG, dos_host::kErrPathNotFound},
    {ELOOP, dos_host::kErrPathNotFound},     {EACCES, dos_host::kErrAccessDenied},
    {EPERM, dos_host::kErrAccessDenied},     {EISDIR, dos_host::kErrAccessDenied},
    {ETXTBSY, dos_host::kErrAccessDenied},   {EBUSY, dos_host::kErrAccessDenied},
    {ENOTEMPTY, dos_host::kErrAccessDenied}, {EMFILE, dos_host::kErrTooManyOpen},
    {ENFILE, dos_host::kErrTooManyOpen},     {EBADF, dos_host::kErrBadHandle},
    {ENOMEM, dos_host::kErrNoMemory},        {EXDEV, dos_host::kErrNotSameDevice},
    {EEXIST, dos_host::kErrFileExists},      {EWOULDBLOCK, dos_host::kErrSharing},
    {EINVAL, dos_host::kErrFunction},
}};
// DOS reports a failed critical error as 19 + its critical code.
constexpr int kFirstCriticalError = 19;

// The parent of "/a/b" is "/a", of "/b" is "/", and of a bare "b" the working directory. stat
// follows links, so a link to a folder counts.
bool folder_exists(const std::string& host_path) {
  auto slash = host_path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : host_path.substr(0, slash);
  struct stat st {};
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Looks at the mode bits, not at what this user may do: root can write to a 0444 file, yet it
// still counts as read-only.
bool no_write_permission(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// errno is set last because working out the DOS number may call stat, which can overwrite it.
int fail(int err, const std::string& host) {
  dos_host::set_error_from_errno(err, host);
  errno = err;
  return -1;
}

// For failures whose DOS number does not follow from errno: a locked file gives 13 with EACCES,
// where the table would give 5.
int fail_dos(int dos, int err) {
  dos_host::set_error(dos);
  errno = err;
  return -1;
}

// Zero means no bits are stored; nullopt means the query itself failed, with errno still set for
// the caller.
std::optional<std::uint8_t> read_stored_bits(const std::string& host) {
  char buf[16] = {};
  // One byte is held back so the zeroed buffer stays terminated for strtoul; base 0 then reads
  // "0x22" and "34" alike.
  ssize_t n = getxattr(host.c_str(), kAttrName, buf, sizeof buf - 1);
  if (n >= 0) return static_cast<std::uint8_t>(std::strtoul(buf, nullptr, 0) & kStoredBits);
  if (errno == ENODATA) return std::uint8_t{0};
  if (xattr_unsupported(errno)) {
    auto it = files.attributes.find(host);
    return it == files.attributes.end() ? 0 : it->second;
  }
  return std::nullopt;
}

// Zero bits are stored as no attribute at all, matching how read_stored_bits treats ENODATA. On
// false, errno tells why.
bool write_stored_bits(const std::string& host, std::uint8_t bits) {
  bits &= kStoredBits;
  int r;
  if (bits == 0) {
    r = removexattr(host.c_str(), kAttrName);
    if (r != 0 && errno == ENODATA) r = 0;
  } else {
    char buf[8];
    // The masked value gives four characters at most, such as "0x26"; n leaves out the terminator,
    // so the stored value has none.
    int n = std::snprintf(buf, sizeof buf, "0x%02x", bits);
    r = setxattr(host.c_str(), kAttrName, buf, static_cast<std::size_t>(n), 0);
  }
  if (r == 0) return true;
  if (!xattr_unsupported(errno)) return false;
  if (bits == 0)
    files.attributes.erase(host);
  else
    files.attributes[host] = bits;
  return true;
}

// ASCII only and independent of the locale; other bytes pass unchanged.
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// One field of an 8.3 name: '?' takes one character or none at the end,
// '*' takes the rest of the field.
bool match_field(std::string_view pattern, std::string_view name) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (p == '?') continue;
    if (i >= name.size() || fold(p) != fold(name[i])) return false;
  }
  return name.size() <= pattern.size();
}

struct NameParts {
  std::string_view base, ext;
};
// Cuts at the last dot: "a.b.c" gives "a.b" and "c". The parts are views into n and must not
// outlive it.
NameParts split_name(std::string_view n) {
  auto dot = n.rfind('.');
  if (dot == std::string_view::npos) return {n, {}};
  return {n.substr(0, dot), n.substr(dot + 1)};
}

// The folder part of a find pattern (a DOS path) and its last component.
std::pair<std::string, std::string_view> split_pattern(std::string_view pattern) {
  // The separator stays with the folder, so "\*.*" searches "\" and not an empty path.
  if (auto sep = pattern.find_last_of("\\/"); sep != std::string_view::npos)
    return {std::string(pattern.substr(0, sep + 1)), pattern.substr(sep + 1)};
  // "A:*.TXT" becomes "A:." and "*.TXT", which keeps the search on the named drive.
  if (pattern.size() >= 2 && pattern[1] == ':') return {std::string(pattern.substr(0, 2)) + ".", pattern.substr(2)};
  return {std::string("."), pattern};
}

}  // namespace

namespace dos_host {

void set_error(int dos_error) { files.last_error = dos_error; }

// Outside the table the critical code decides: EROFS gives 19 + 0 = 19, ENOSPC 19 + 10 = 29, and
// an unknown errno 19 + 12 = 31.
int error_from_errno(int err, const std::string& host_path) {
  if (err == ENOENT)
    return host_path.empty() || folder_exists(host_path) ? kErrFileNotFound : kErrPathNotFound;
  for (auto& e : kDosErrors)
    if (e.err == err) return e.dos;
  return kFirstCriticalError + critical_code(err, true);
}

void set_error_from_errno(int err, const std::string& host_path) {
  set_error(error_from_errno(err, host_path));
}

void forget_attributes(const std::string& host_path) { files.attributes.erase(host_path); }

// The target's old bits go even when the source has none, so a replaced file leaves nothing
// behind. The two paths must differ, since erasing the target would otherwise invalidate the
// iterator; dos_rename returns early when they are equal.
void move_attributes(const std::string& from, const std::string& to) {
  auto it = files.attributes.find(from);
  files.attributes.erase(to);
  if (it == files.attributes.end()) return;
  std::uint8_t bits = it->second;
  files.attributes.erase(it);
  files.attributes[to] = bits;
}

}  // namespace dos_host

// Base and extension are matched apart: "*.*" takes "README" because '*' accepts an empty
// extension, while "*" alone refuses "A.TXT".
bool matches_dos_wildcard(std::string_view pattern, std::string_view name) {
  if (pattern.empty() || name.empty() || name == "." || name == "..") return false;
  auto p = split_name(pattern);
  auto n = split_name(name);
  return match_field(p.base, n.base) && match_field(p.ext, n.ext);
}

// Meaningful only after a failure: the calls here do not clear it when they succeed.
int dos_error() { return files.last_error; }

int dos_remove(std::string_view dos_path) {
  if (device_of(dos_path) != Device::None) return fail_dos(dos_host::kErrAccessDenied, EACCES);
  auto m = dos_host::map_path(dos_path);
  if (!m.ok) return -1;
  if (m.last == dos_host::Mapped::Entry::Missing) return fail_dos(dos_host::kErrFileNotFound, ENOENT);
  struct stat st = m.entry;
  // Mapping may already have done the lstat; only an unsure answer costs another. lstat judges a
  // link itself, which is also what unlink removes.
  if (m.last != dos_host::Mapped::Entry::Found && lstat(m.host.c_str(), &st) != 0) return fail(errno, m.host);
  if (S_ISDIR(st.st_mode)) return fail(EISDIR, m.host);
  // DOS refuses to delete a read-only file.
  if (S_ISREG(st.st_mode) && no_write_permission(st)) return fail(EACCES, m.host);
  // Must exist before the unlink, because it notes whether the kept listing was still up to date;
  // removed() is told only after success.
  dos_host::EntryChange change(m.host);
  if (unlink(m.host.c_str()) != 0) return fail(errno, m.host);
  change.removed();
  dos_host::forget_attributes(m.host);
  return 0;
}

// Checks run from cheap to costly, and nothing kept in memory is touched until the host rename has
// succeeded.
int dos_rename(std::string_view from, std::string_view to) {
  if (device_of(from) != Device::None || device_of(to) != Device::None)
    return fail_dos(dos_host::kErrAccessDenied, EACCES);
  auto a = dos_host::map_path(from);
  if (!a.ok) return -1;
  auto b = dos_host::map_path(to);
  if (!b.ok) return -1;
  if (a.drive != b.drive) return fail_dos(dos_host::kErrNotSameDevice, EXDEV);
  if (a.last == dos_host::Mapped::Entry::Missing) return fail_dos(dos_host::kErrFileNotFound, ENOENT);
  struct stat st = a.entry;
  if (a.last != dos_host::Mapped::Entry::Found && lstat(a.host.c_str(), &st) != 0) return fail(errno, a.host);
  // Comes after the existence test, so renaming a missing file to itself still fails.
  if (a.host == b.host) return 0;
  dos_host::EntryChange gone(a.host);
  std::optional<dos_host::EntryChange> made;
  // Within one folder a single change covers both names, and the second is dropped; across folders
  // each listing gets its own.
  if (dos_host::EntryChange there(b.host); there.folder() != gone.folder()) made.emplace(std::move(there));
  // rename(2) replaces the target in one step: readers see the old or the new file.
  if (rename(a.host.c_str(), b.host.c_str()) != 0) return fail(errno, b.host);
  if (made) {
    gone.removed();
    made->added(S_ISDIR(st.st_mode));
  } else {
    gone.renamed(b.host.substr(b.host.rfind('/') + 1), S_ISDIR(st.st_mode));
  }
  // Paths and listings kept under the old folder name no longer hold.
  if (S_ISDIR(st.st_mode)) {
    dos_host::forget_folders();
    dos_host::forget_listings_under(a.host);
  }
  dos_host::move_attributes(a.host, b.host);
  auto slash = b.host.rfind('/');
  std::string dir = slash == 0 ? "/" : b.host.substr(0, slash);
  // The rename has already happened, so failing to open the folder does not turn the result into
  // an error.
  if (int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    fsync(fd);  // the new name is on disk too
    close(fd);
  }
  return 0;
}

// Folders and devices count as existing. A false answer also leaves the DOS error and errno set,
// as a failing call does.
bool dos_exists(std::string_view dos_path) {
  if (device_of(dos_path) != Device::None) return true;
  auto m = dos_host::map_path(dos_path);
  if (!m.ok) return false;
  struct stat st {};
  if (m.followed(st)) return true;
  if (m.last == dos_host::Mapped::Entry::Missing) {
    dos_host::set_error(dos_host::kErrFileNotFound);
    errno = ENOENT;
    return false;
  }
  if (stat(m.host.c_str(), &st) == 0) return true;
  dos_host::set_error_from_errno(errno, m.host);
  return false;
}

long dos_file_size(std::string_view dos_path) {
  if (device_of(dos_path) != Device::None) return 0;
  auto m = dos_host::map_path(dos_path);
  if (!m.ok) return -1;
  struct stat st {};
  // followed() declines a symlink, so the size comes from its target through stat.
  if (!m.followed(st) && stat(m.host.c_str(), &st) != 0) return fail(errno, m.host);
  if (S_ISDIR(st.st_mode)) return fail(EISDIR, m.host);
  return static_cast<long>(st.st_size);
}

std::vector<DirEntry> dos_find(std::string_view dos_pattern) {
  std::vector<DirEntry> out;
  auto [dir, name] = split_pattern(dos_pattern);
  if (name.empty()) {
    dos_host::set_error(dos_host::kErrNoMoreFiles);
    return out;
  }
  auto m = dos_host::map_path(dir);
  if (!m.ok) return out;
  DIR* d = opendir(m.host.c_str());
  if (!d) {
    // The folder itself is missing here, which DOS calls path not found (3); a plain ENOENT could
    // come out as 2 if its parent exists.
    dos_host::set_error_from_errno(errno == ENOENT ? ENOTDIR : errno, m.host);
    return out;
  }
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    // Filtering by name first spares a stat and an attribute read for entries that do not match.
    if (!matches_dos_wildcard(name, n)) continue;
    std::string host = m.host + (m.host.back() == '/' ? "" : "/") + n;
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) continue;  // a dangling link is no file
    DirEntry entry;
    entry.name = n;
    entry.directory = S_ISDIR(st.st_mode);
    entry.size = entry.directory ? 0 : static_cast<long>(st.st_size);
    entry.read_only = !entry.directory && no_write_permission(st);
    // Unreadable bits only leave hidden false; the entry is still listed.
    auto bits = read_stored_bits(host);
    entry.hidden = bits && (*bits & kAttrHidden);
    entry.mtime = static_cast<std::int64_t>(st.st_mtime);
    out.push_back(std::move(entry));
  }
  closedir(d);
  // readdir promises no order. Names compare in upper case, and the exact spelling settles ties,
  // so "A.TXT" comes before "a.txt" each time.
  std::sort(out.begin(), out.end(), [](const DirEntry& x, const DirEntry& y) {
    std::string a = x.name, b = y.name;
    std::transform(a.begin(), a.end(), a.begin(), fold);
    std::transform(b.begin(), b.end(), b.begin(), fold);
    return a != b ? a < b : x.name < y.name;
  });
  if (out.empty()) dos_host::set_error(dos_host::kErrNoMoreFiles);
  return out;
}

// Joins the three sources: stored bits, the host's file type, and write permission, which is
// looked at only for non-folders.
int dos_get_attributes(std::string_view dos_path) {
  if (device_of(dos_path) != Device::None) return fail_dos(dos_host::kErrAccessDenied, EACCES);
  auto m = dos_host::map_path(dos_path);
  if (!m.ok) return -1;
  struct stat st {};
  if (stat(m.host.c_str(), &st) != 0) return fail(errno, m.host);
  auto bits = read_stored_bits(m.host);
  if (!bits) return fail(errno, m.host);
  int attr = *bits;
  if (S_ISDIR(st.st_mode))
    attr |= kAttrDirectory;
  else if (no_write_permission(st))
    attr |= kAttrReadOnly;
  return attr;
}

int dos_set_attributes(std::string_view dos_path, std::uint8_t attr) {
  if (device_of(dos_path) != Device::None) return fail_dos(dos_host::kErrAccessDenied, EACCES);
  auto m = dos_host::map_path(dos_path);
  if (!m.ok) return -1;
  struct stat st {};
  if (stat(m.host.c_str(), &st) != 0) return fail(errno, m.host);
  if (!S_ISDIR(st.st_mode)) {
    mode_t mode = st.st_mode & 07777;
    // Setting read-only turns 0664 into 0444. Clearing it gives back the owner's bit alone, so
    // 0444 becomes 0644; a file that is already writable keeps its mode.
    mode_t want = (attr & kAttrReadOnly) ? (mode & ~0222) : no_write_permission(st) ? (mode | S_IWUSR) : mode;
    if (want != mode && chmod(m.host.c_str(), want) != 0) return fail(errno, m.host);
  }
  if (!write_stored_bits(m.host, attr)) return fail(errno, m.host);
  return 0;
}

// Returns a host descriptor the caller owns and ends with dos_close, which also drops the lock.
// That lock conflicts with the shared one dos_fopen takes, even within this process.
int dos_open_exclusive(std::string_view dos_path) {
  if (device_of(dos_path) != Device::None) return fail_dos(dos_host::kErrAccessDenied, EACCES);
  auto m = dos_host::map_path(dos_path);
  if (!m.ok) return -1;
  int fd;
  // An interrupted open is simply repeated. A hardware error asks the critical-error handler, and
  // any answer but retry fails the call.
  while ((fd = open(m.host.c_str(), O_RDWR | O_CLOEXEC)) < 0) {
    int err = errno;
    if (err == EINTR) continue;
    if (dos_host::is_hardware_error(err) &&
        dos_host::raise_critical(err, m.drive, false, nullptr) == kRetry)
      continue;
    return fail(err, m.host);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return fail(EISDIR, m.host);
  }
  // Opening for writing succeeds for root whatever the mode, so the read-only rule is checked on
  // the open file.
  if (no_write_permission(st)) {
    close(fd);
    return fail(EACCES, m.host);
  }
  // Deny-all: fails while any other open (exclusive or shared) holds the file.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(fd);
    return fail_dos(dos_host::kErrLockedElsewhere, EACCES);
  }
  return fd;
}

// A negative handle is ignored, so the result of a failed dos_open_exclusive may be passed in.
void dos_close(int handle) {
  if (handle >= 0) close(handle);
}

// Clears the last error and the in-memory attributes; those stored on disk stay, and open handles
// are not affected.
void reset_files() { files = FileState{}; }
}  // namespace pc
