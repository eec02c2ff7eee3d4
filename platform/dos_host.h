// Pieces the DOS file services share inside platform/: the drive map, the
// DOS error number and the critical-error vector. Not for code above platform/.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace pc::dos_host {

// DOS error numbers this layer reports.
constexpr int kErrNone = 0, kErrFunction = 1, kErrFileNotFound = 2, kErrPathNotFound = 3,
              kErrTooManyOpen = 4, kErrAccessDenied = 5, kErrBadHandle = 6, kErrNoMemory = 8,
              kErrLockedElsewhere = 13, kErrInvalidDrive = 15, kErrNotSameDevice = 17,
              kErrNoMoreFiles = 18, kErrSharing = 32, kErrLockViolation = 33, kErrFileExists = 80;

// A DOS path turned into a host path. ok is false when it cannot be mapped;
// then errno and dos_error() are already set.
struct Mapped {
  bool ok = false;
  char drive = 0;
  std::string host;
  // What mapping learnt of the last name on the way: found (its lstat in
  // entry), or missing from a folder that is there. Neither when unsure.
  enum class Entry { Unknown, Found, Missing } last = Entry::Unknown;
  struct stat entry {};
  // The entry as stat() sees it: lstat's, unless it is a symlink.
  bool followed(struct stat& st) const {
    if (last != Entry::Found || S_ISLNK(entry.st_mode)) return false;
    st = entry;
    return true;
  }
};
Mapped map_path(std::string_view dos_path);

// Host folder a drive letter stands for, empty when the drive is not valid.
std::string drive_root(char drive);

// Records the DOS error number for dos_error(); from errno with the host path
// at hand (2 or 3 for a missing file, depending on its folder).
void set_error(int dos_error);
int error_from_errno(int err, const std::string& host_path);
void set_error_from_errno(int err, const std::string& host_path);

// The critical-error vector: asks the installed handler about a failing
// operation. The code comes from errno (reading or writing).
int critical_code(int err, bool writing);
// Errors that DOS would have raised through the vector when opening a file.
bool is_hardware_error(int err);
CriticalAnswer raise_critical(int err, char drive, bool writing, const char* device);

// Hidden (and system, archive) bits kept for a host file where the file
// system has no extended attributes; moved and dropped with the file.
void forget_attributes(const std::string& host_path);
// Path mapping keeps the folders it has found; a rename or a new folder
// makes it look again.
void forget_folders();
// The host working directory, asked of the system once until this process
// changes it (dos_chdir, host_change_directory: both forget it first).
std::string working_directory();
void forget_working_directory();
// ... and the listings kept for a folder and the folders below it.
void forget_listings_under(const std::string& folder);

// This process's own change to an entry of a folder (made, removed,
// renamed). Made before the change, told after it succeeded: a kept
// listing of the folder that was up to date just before is changed with it
// and takes the folder's new change time, so a folder written to again and
// again is not read again each time. A change made by anyone else still
// shows as a change time we did not see, and the folder is read again.
class EntryChange {
 public:
  explicit EntryChange(const std::string& host_path);
  void added(bool folder) { done(true, folder, {}); }
  void removed() { done(false, false, {}); }
  // Renamed within the folder: the old name removed, new_name added.
  void renamed(std::string_view new_name, bool folder) { done(true, folder, new_name); }
  const std::string& folder() const { return dir_; }

 private:
  void done(bool added, bool folder, std::string_view renamed_to);
  std::string dir_, name_;
  bool kept_ = false;  // a listing of dir_ was kept and up to date
};
void move_attributes(const std::string& from, const std::string& to);

// A device stream (printer file or pipe, console, null) for dos_fopen.
std::FILE* open_device(Device d, const char* mode);
struct StreamSpec {
  enum class Kind { File, Pipe, Console, Null };
  Kind kind = Kind::File;
  int fd = -1;   // taken over by the stream (closed on failure too)
  int pid = -1;  // the command reading a pipe; waited for at close
  std::string name;
};
std::FILE* make_stream(StreamSpec desc, const char* mode);

// Child processes: program is a host path, argv what it is given (argv[0]
// included); stdin_fd >= 0 becomes the child's standard input; quiet sends
// its output to /dev/null. The pid, or -1 with errno.
int spawn(const std::string& program, const std::vector<std::string>& argv, int stdin_fd, bool quiet);
// The child's exit code, 0x100 | signal when a signal ended it, -1 on error.
int wait_child(int pid);

// A folder under /tmp that only this user owns and can write; empty when
// there is none to be had.
std::string private_temp_folder();

// Case-blind ASCII comparison, the way DOS compares names.
bool same_name(std::string_view a, std::string_view b);
}  // namespace pc::dos_host
