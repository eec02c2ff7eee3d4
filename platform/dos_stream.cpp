// Streams over DOS paths and devices. Every dos_fopen stream is a glibc
// cookie stream, so that a failing read or write goes through the critical-
// error vector (retry, ignore or fail) the way a DOS call would, and so that
// device streams can keep DOS's cooked mode.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/console_backend.h"
#include "platform/dos.h"
#include "platform/dos_host.h"
#include "platform/video.h"

namespace pc {
namespace {

constexpr char kCtrlZ = 26;

CriticalAnswer answer_fail(const CriticalError&) { return kFail; }

struct ErrnoCritical {
  int err;
  int code;  // DOS critical-error number
};
// errno of a failing host call -> the critical error DOS would have raised.
// EIO is a write or read fault by direction (below).
constexpr std::array<ErrnoCritical, 18> kCriticalCodes{{
    {EROFS, 0},        {ENXIO, 2},        {ENODEV, 2},       {ENOMEDIUM, 2},   {EPIPE, 2},
    {ENOTCONN, 2},     {ECONNRESET, 2},   {ECONNREFUSED, 2}, {EHOSTDOWN, 2},   {EHOSTUNREACH, 2},
    {ENETDOWN, 2},     {ENETUNREACH, 2},  {ETIMEDOUT, 2},    {ESTALE, 2},      {ENOSPC, 10},
    {EDQUOT, 10},      {EFBIG, 10},       {EMEDIUMTYPE, 7},
}};
constexpr int kWriteFault = 10, kReadFault = 11, kGeneralFailure = 12;

struct Stream {
  enum class Kind { File, Pipe, Console, Null };
  Kind kind = Kind::File;
  int fd = -1;
  int pid = -1;
  bool device = false;
  bool raw = true;
  bool may_sigpipe = false;  // a pipe or socket underneath: a write can raise SIGPIPE
  char drive = 0;
  std::string name;  // device name, for the critical-error vector
  std::FILE* file = nullptr;
  unsigned long order = 0;  // opening order: the exit closes the newest first
  const char* device_label() const { return device ? name.c_str() : nullptr; }
};

void close_at_exit();

// The table behind every open stream. The C library flushes streams still
// open only after static objects are gone, so every way out of the program
// (exit routine, std::exit, the end of main) closes them first: at
// pc::terminate, through an atexit hook taken with the first stream, and
// from the destructor as the last resort.
// Invariants: streams holds every FILE* dos_fopen made and not yet closed;
// exit_hook once close_at_exit is registered; closing while it runs. No
// reset: the streams are open files; close_all_streams() ends them all.
struct StreamState {
  CriticalHandler handler = answer_fail;
  std::map<std::FILE*, std::unique_ptr<Stream>> streams;
  unsigned long opened = 0;
  bool exit_hook = false;
  bool closing = false;
  ~StreamState() { close_at_exit(); }
  bool flushing = false;  // flush_devices or a device write is running
};
StreamState streams;

Stream* find_stream(std::FILE* f) {
  auto it = streams.streams.find(f);
  return it == streams.streams.end() ? nullptr : it->second.get();
}

// write(2) that never raises SIGPIPE: a printer command that went away is a
// device that is not ready, not the end of the program. The kernel raises it
// also for a write cut short when the reader goes, so look after every write.
ssize_t write_quietly(int fd, const char* p, std::size_t n) {
  sigset_t pipe_set, old, pending;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
  sigpending(&pending);
  bool was_pending = sigismember(&pending, SIGPIPE);
  ssize_t r = write(fd, p, n);
  int err = errno;
  sigpending(&pending);
  if (!was_pending && sigismember(&pending, SIGPIPE)) {
    timespec zero{0, 0};
    sigtimedwait(&pipe_set, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return r;
}

// Writes all of [p, p+n) or asks the vector; returns what was written.
std::size_t write_all(Stream& s, const char* p, std::size_t n, bool& ignored) {
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = s.may_sigpipe ? write_quietly(s.fd, p + done, n - done) : write(s.fd, p + done, n - done);
    if (r > 0) {
      done += static_cast<std::size_t>(r);
      continue;
    }
    int err = r < 0 ? errno : ENOSPC;
    if (err == EINTR) continue;
    CriticalAnswer a = dos_host::raise_critical(err, s.drive, true, s.device_label());
    if (a == kRetry) continue;
    if (a == kIgnore) {
      ignored = true;
      return n;
    }
    errno = err;
    return done;
  }
  return n;
}

ssize_t cookie_write(void* cookie, const char* buf, std::size_t size) {
  auto& s = *static_cast<Stream*>(cookie);
  std::size_t n = size;
  if (s.device && !s.raw) {  // cooked: a byte 26 ends the write
    if (const void* z = std::memchr(buf, kCtrlZ, size)) n = static_cast<std::size_t>(static_cast<const char*>(z) - buf);
  }
  switch (s.kind) {
    case Stream::Kind::Null: return static_cast<ssize_t>(size);
    case Stream::Kind::Console:
      tty_write(std::string_view(buf, n));
      return static_cast<ssize_t>(size);
    case Stream::Kind::File:
    case Stream::Kind::Pipe: break;
  }
  bool ignored = false;
  // The critical-error vector may wait for a key, and a key wait sends what
  // devices hold: not this stream's bytes again from inside their own write.
  const bool was_flushing = streams.flushing;
  streams.flushing = true;
  std::size_t done = write_all(s, buf, n, ignored);
  streams.flushing = was_flushing;
  if (done < n && !ignored) return static_cast<ssize_t>(done);  // short: the stream's error flag
  return static_cast<ssize_t>(size);
}

ssize_t cookie_read(void* cookie, char* buf, std::size_t size) {
  auto& s = *static_cast<Stream*>(cookie);
  if (s.kind != Stream::Kind::File || s.device) return 0;  // devices read as empty
  while (true) {
    ssize_t r = read(s.fd, buf, size);
    if (r >= 0) return r;
    int err = errno;
    if (err == EINTR) continue;
    if (dos_host::is_hardware_error(err)) {
      CriticalAnswer a = dos_host::raise_critical(err, s.drive, false, s.device_label());
      if (a == kRetry) continue;
      if (a == kIgnore) return 0;
    }
    errno = err;
    return -1;
  }
}

int cookie_seek(void* cookie, off64_t* pos, int whence) {
  auto& s = *static_cast<Stream*>(cookie);
  if (s.kind != Stream::Kind::File || s.device) {
    errno = ESPIPE;
    return -1;
  }
  off64_t r = lseek64(s.fd, *pos, whence);
  if (r < 0) return -1;
  *pos = r;
  return 0;
}

int cookie_close(void* cookie) {
  auto* s = static_cast<Stream*>(cookie);
  int result = 0;
  if (s->fd >= 0 && close(s->fd) != 0) result = -1;
  if (s->kind == Stream::Kind::Pipe && s->pid > 0 && dos_host::wait_child(s->pid) != 0) {
    errno = EIO;  // the command failed: what it was given may not have been printed
    result = -1;
  }
  int err = errno;
  streams.streams.erase(s->file);  // s is gone from here on
  errno = err;
  return result;
}

struct OpenMode {
  bool read = false, write = false, append = false, truncate = false, create = false, exclusive = false;
  char cookie_mode[4] = {};
};

bool parse_mode(const char* mode, OpenMode& m) {
  if (!mode || !*mode) return false;
  bool plus = std::strchr(mode + 1, '+') != nullptr;
  switch (mode[0]) {
    case 'r': m.read = true; m.write = plus; break;
    case 'w': m.write = true; m.read = plus; m.truncate = m.create = true; break;
    case 'a': m.write = true; m.read = plus; m.append = m.create = true; break;
    default: return false;
  }
  m.exclusive = std::strchr(mode + 1, 'x') != nullptr;
  m.cookie_mode[0] = mode[0];
  m.cookie_mode[1] = plus ? '+' : '\0';
  return true;
}

int open_flags(const OpenMode& m) {
  int f = O_CLOEXEC;
  f |= m.read && m.write ? O_RDWR : m.write ? O_WRONLY : O_RDONLY;
  if (m.create) f |= O_CREAT;
  if (m.append) f |= O_APPEND;
  if (m.exclusive) f |= O_EXCL;
  return f;  // truncation waits until the file is known not to be locked elsewhere
}

std::FILE* wrap(std::unique_ptr<Stream> s, const char* mode) {
  cookie_io_functions_t io{cookie_read, cookie_write, cookie_seek, cookie_close};
  std::FILE* f = fopencookie(s.get(), mode, io);
  if (!f) {
    int err = errno;
    if (s->fd >= 0) close(s->fd);
    if (s->pid > 0) dos_host::wait_child(s->pid);
    errno = err;
    return nullptr;
  }
  // One DOS write per call, as with a handle; a caller that wants its
  // bytes gathered gives the stream a buffer (flush_devices sends it).
  if (s->device) setvbuf(f, nullptr, _IONBF, 0);
  s->file = f;
  s->order = ++streams.opened;
  streams.streams[f] = std::move(s);
  if (!streams.exit_hook) {
    streams.exit_hook = true;
    std::atexit(close_at_exit);
  }
  return f;
}

std::FILE* fail_open(int err, const std::string& host) {
  dos_host::set_error_from_errno(err, host);
  errno = err;
  return nullptr;
}

void close_at_exit() {
  if (streams.closing) return;
  streams.closing = true;
  // Nobody is left to answer a question: a failing flush fails.
  streams.handler = answer_fail;
  std::vector<std::pair<unsigned long, std::FILE*>> open;
  for (auto& [f, s] : streams.streams) open.emplace_back(s->order, f);
  std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [order, f] : open) std::fclose(f);
  streams.closing = false;
}

}  // namespace

void close_all_streams() { close_at_exit(); }

namespace dos_host {

int critical_code(int err, bool writing) {
  if (err == EIO) return writing ? kWriteFault : kReadFault;
  for (auto& c : kCriticalCodes)
    if (c.err == err) return c.code;
  return kGeneralFailure;
}

bool is_hardware_error(int err) {
  if (err == EIO) return true;
  for (auto& c : kCriticalCodes)
    if (c.err == err) return true;
  return false;
}

CriticalAnswer raise_critical(int err, char drive, bool writing, const char* device) {
  CriticalError e{critical_code(err, writing), drive, writing, device};
  CriticalHandler h = streams.handler ? streams.handler : answer_fail;
  return h(e);
}

std::FILE* make_stream(StreamSpec desc, const char* mode) {
  OpenMode m;
  if (!parse_mode(mode, m)) {
    if (desc.fd >= 0) close(desc.fd);
    errno = EINVAL;
    set_error(kErrFunction);
    return nullptr;
  }
  auto s = std::make_unique<Stream>();
  s->kind = desc.kind == StreamSpec::Kind::Pipe      ? Stream::Kind::Pipe
            : desc.kind == StreamSpec::Kind::Console ? Stream::Kind::Console
            : desc.kind == StreamSpec::Kind::Null    ? Stream::Kind::Null
                                                     : Stream::Kind::File;
  s->fd = desc.fd;
  s->pid = desc.pid;
  s->device = true;
  s->raw = false;  // devices start cooked, as under DOS
  s->name = desc.name;
  if (s->kind == Stream::Kind::Pipe) {
    s->may_sigpipe = true;
  } else if (s->fd >= 0) {
    struct stat st {};
    s->may_sigpipe = fstat(s->fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  }
  return wrap(std::move(s), m.cookie_mode);
}

}  // namespace dos_host

CriticalHandler set_critical_handler(CriticalHandler h) {
  CriticalHandler old = streams.handler;
  streams.handler = h;
  return old;
}

int critical_code_from_errno(int err) { return dos_host::critical_code(err, true); }

std::FILE* dos_fopen(std::string_view dos_path, const char* mode) {
  OpenMode m;
  if (!parse_mode(mode, m)) {
    errno = EINVAL;
    dos_host::set_error(dos_host::kErrFunction);
    return nullptr;
  }
  if (Device d = device_of(dos_path); d != Device::None) return dos_host::open_device(d, mode);
  auto mapped = dos_host::map_path(dos_path);
  if (!mapped.ok) return nullptr;
  const std::string& host = mapped.host;

  if (!m.create && mapped.last == dos_host::Mapped::Entry::Missing) {  // listed just now, not there
    dos_host::set_error(dos_host::kErrFileNotFound);
    errno = ENOENT;
    return nullptr;
  }
  std::optional<dos_host::EntryChange> change;
  if (m.create) change.emplace(host);
  int fd;
  while ((fd = open(host.c_str(), open_flags(m), 0666)) < 0) {
    int err = errno;
    if (err == EINTR) continue;
    if (dos_host::is_hardware_error(err) &&
        dos_host::raise_critical(err, mapped.drive, m.write, nullptr) == kRetry)
      continue;
    return fail_open(err, host);
  }
  if (change) change->added(false);
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return fail_open(EISDIR, host);
  }
  if (m.write && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {  // read-only, even for root
    close(fd);
    return fail_open(EACCES, host);
  }
  // Every open shares the file; an exclusive open elsewhere denies it.
  if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(fd);
    dos_host::set_error(dos_host::kErrSharing);
    errno = EACCES;
    return nullptr;
  }
  // An empty file is left as it is: a truncate to nothing also makes the
  // file system write the new contents out at the close (it takes it for a
  // file being replaced), which the print data files paid for every job.
  if (m.truncate && S_ISREG(st.st_mode) && st.st_size > 0 && ftruncate(fd, 0) != 0) {
    int err = errno;
    close(fd);
    return fail_open(err, host);
  }
  auto s = std::make_unique<Stream>();
  s->kind = Stream::Kind::File;
  s->fd = fd;
  s->drive = mapped.drive;
  s->may_sigpipe = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  return wrap(std::move(s), m.cookie_mode);
}

void set_raw_mode(std::FILE* f, bool raw) {
  Stream* s = find_stream(f);
  if (!s || !s->device) return;
  if (s->raw != raw) std::fflush(f);  // what was written before goes out in the old mode
  s->raw = raw;
}

namespace detail {
void flush_devices() {
  if (streams.flushing) return;
  streams.flushing = true;
  // A failing flush may end in a close (the map changes): collect first.
  std::vector<std::FILE*> due;
  for (auto& [f, s] : streams.streams)
    if (s->device && (s->kind == Stream::Kind::File || s->kind == Stream::Kind::Pipe)) due.push_back(f);
  for (std::FILE* f : due)
    if (find_stream(f)) std::fflush(f);
  streams.flushing = false;
}
}  // namespace detail

std::size_t dos_write(std::FILE* f, const void* data, std::size_t count) {
  std::size_t n = count;
  Stream* s = find_stream(f);
  if (s && s->device && !s->raw) {
    if (const void* z = std::memchr(data, kCtrlZ, count))
      n = static_cast<std::size_t>(static_cast<const char*>(z) - static_cast<const char*>(data));
  }
  return n == 0 ? 0 : std::fwrite(data, 1, n, f);
}

bool dos_flush_file(std::FILE* f) {
  if (!f || std::fflush(f) != 0) return false;
  int fd = -1;
  if (Stream* s = find_stream(f)) {
    if (s->device || s->kind != Stream::Kind::File) return true;
    fd = s->fd;
  } else {
    fd = fileno(f);
  }
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return true;
  while (fsync(fd) != 0) {
    if (errno != EINTR) {
      dos_host::set_error_from_errno(errno, {});
      return false;
    }
  }
  return true;
}

}  // namespace pc
