// Holds between workstations: a lock on a small companion file. The lock is
// an open-file-description lock (fcntl F_OFD_SETLK). The NFS and SMB clients
// pass these byte-range locks to the server, so they hold across stations
// on a network folder as on a local one; the kernel drops one when its
// holder's last descriptor closes, so a program that crashed or was killed
// leaves no lock behind. Unlike flock, two opens in one process exclude
// each other too, and unlike classic POSIX locks, closing some other
// descriptor of the file does not drop the lock.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/host.h"

namespace pc {
namespace {

constexpr off_t kNoteAt = 64;  // past the lock bytes
// A waiting lock gives up after this long: a holder stuck at a question
// (a critical error on its drive) must not freeze every other station.
constexpr int kWaitMs = 10000, kWaitStepMs = 10;
constexpr std::size_t kNoteMax = 64;

struct flock range(short type, int slot) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = slot;
  l.l_len = 1;
  return l;
}

int open_lock_file(std::string_view dos_path) {
  auto m = dos_host::map_path(dos_path);
  if (!m.ok) return -1;
  dos_host::EntryChange change(m.host);
  int fd;
  while ((fd = open(m.host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) < 0) {
    if (errno == EINTR) continue;
    dos_host::set_error_from_errno(errno, m.host);
    return -1;
  }
  change.added(false);
  return fd;
}

}  // namespace

int dos_lock(std::string_view lock_path, int slot, bool wait) {
  int fd = open_lock_file(lock_path);
  if (fd < 0) return -1;
  struct flock l = range(F_WRLCK, slot);
  int waited = 0;
  while (fcntl(fd, F_OFD_SETLK, &l) != 0) {
    int err = errno;
    if (err == EINTR) continue;
    if (wait && (err == EAGAIN || err == EACCES) && waited < kWaitMs) {
      timespec step{0, kWaitStepMs * 1000000L};
      nanosleep(&step, nullptr);
      waited += kWaitStepMs;
      continue;
    }
    close(fd);
    dos_host::set_error(err == EAGAIN || err == EACCES ? dos_host::kErrLockViolation
                                                       : dos_host::error_from_errno(err, {}));
    errno = err;
    return -1;
  }
  return fd;
}

bool dos_lock_taken(std::string_view lock_path, int slot) {
  auto m = dos_host::map_path(lock_path);
  if (!m.ok) return false;
  int fd = open(m.host.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock l = range(F_WRLCK, slot);
  bool taken = fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
  close(fd);
  return taken;
}

void dos_lock_note(int handle, std::string_view note) {
  if (handle < 0) return;
  std::array<char, kNoteMax> text{};
  std::memcpy(text.data(), note.data(), std::min(note.size(), text.size() - 1));
  [[maybe_unused]] ssize_t n = pwrite(handle, text.data(), text.size(), kNoteAt);
}

std::string dos_lock_holder(std::string_view lock_path) {
  auto m = dos_host::map_path(lock_path);
  if (!m.ok) return {};
  int fd = open(m.host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::array<char, kNoteMax> text{};
  ssize_t n = pread(fd, text.data(), text.size() - 1, kNoteAt);
  close(fd);
  if (n <= 0) return {};
  return std::string(text.data(), strnlen(text.data(), static_cast<std::size_t>(n)));
}

void dos_unlock(int handle) {
  if (handle >= 0) close(handle);
}

std::string station_name() {
  if (auto s = get_env("DUNSK_STATION"); s && !s->empty()) return s->substr(0, 32);
  std::array<char, HOST_NAME_MAX + 1> host{};
  if (gethostname(host.data(), host.size() - 1) != 0 || !host[0]) return "another station";
  return std::string(host.data()).substr(0, 32);
}

}  // namespace pc
