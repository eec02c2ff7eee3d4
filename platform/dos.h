// DOS file services over the host file system. Callers hand DOS path strings
// (C:\APPRAISE\DATA\SMITH.C73); the drive map (DUNSK_DRIVE_<L>) and case-blind
// matching turn them into host paths only here. Device names (PRN, LPT1..3,
// AUX, COM1, COM2, CON, NUL) are devices in any directory (DUNSK_DEV_<NAME>).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// ---- paths ---------------------------------------------------------------
// Host path for a DOS path, matching each existing component exactly, then
// case-blind; a component that does not exist keeps the program's case.
// Empty when the path cannot be mapped (unmapped drive, bad character,
// over-long path); opening such a path fails with DOS error 3.
std::string host_path(std::string_view dos_path);
// DOS path for a host path under one of the mapped drives (longest match), or
// empty. Used where a host location (the temporary directory) must be named.
std::string dos_path_of(std::string_view host_path);
char current_drive();                      // 'C'
std::string current_directory(char drive); // "\APPRAISE\DATA" (no drive, no trailing \; root "\"; "" invalid drive)
bool drive_valid(char drive);
// IOCTL 0x4409 bit 12 stand-in: a network file system (NFS, SMB, sshfs, ...);
// DUNSK_REMOTE_<L>=1 or 0 overrides the test.
bool drive_is_remote(char drive);
// Change and make directories (DOS 0x3B, 0x39): 0 ok, else -1 with dos_error().
int dos_chdir(std::string_view dos_path);
int dos_mkdir(std::string_view dos_path);

// ---- devices ----------------------------------------------------------------
enum class Device { None, Con, Prn, Lpt1, Lpt2, Lpt3, Aux, Com1, Com2, Nul };
// The device a path names (last component, extension ignored, case-blind).
Device device_of(std::string_view dos_path);
// "LPT1", "CON", ... ("" for None).
const char* device_name(Device d);
// Where unmapped printer output goes (host path), so printing never loses output.
std::string default_printer_file();          // PRN's, which is LPT1's
std::string default_printer_file(Device d);  // AUX shares COM1's; "" for CON, NUL

// ---- streams -----------------------------------------------------------------
// fopen over a DOS path; devices open their mapping. Failures set errno and
// run the critical-error vector where DOS would. Close with std::fclose.
std::FILE* dos_fopen(std::string_view dos_path, const char* mode);
// Raw (binary) mode of a device stream: byte 26 passes through. Files are always raw.
void set_raw_mode(std::FILE* f, bool raw);
// A handle write (DOS 0x40) through a dos_fopen stream: on a device in cooked
// mode it stops before a byte 26 and returns the short count without an error.
std::size_t dos_write(std::FILE* f, const void* data, std::size_t count);

// Flushes and closes every dos_fopen stream still open, the newest first,
// answering "fail" to any critical error. Every way out of a program runs
// it before the state the streams use is destroyed.
void close_all_streams();

// ---- directory operations ---------------------------------------------------------
int dos_remove(std::string_view dos_path);   // 0 ok, else -1
int dos_rename(std::string_view from, std::string_view to);  // replaces an existing target
bool dos_exists(std::string_view dos_path);
long dos_file_size(std::string_view dos_path);  // -1 when missing
bool dos_flush_file(std::FILE* f);           // fflush + fsync: durably on disk

struct DirEntry {
  std::string name;  // as stored on disk
  long size = 0;
  bool directory = false;
  bool hidden = false;
  bool read_only = false;
  std::int64_t mtime = 0;  // seconds since 1970
};
// Find first/next: entries of a directory matching a DOS wildcard ("*.C73"),
// "." and ".." left out, sorted by name case-blind.
std::vector<DirEntry> dos_find(std::string_view dos_pattern);
// The match dos_find uses: name part and extension (after the last dot) each
// matched case-blind; '?' is one character or none at the field's end, '*'
// the rest of the field; a pattern without a dot matches names without one.
bool matches_dos_wildcard(std::string_view pattern, std::string_view name);

// Attributes: bit 0 read-only, bit 1 hidden (kept in an extended attribute
// where the file system has them, else only in this process), bit 4 directory.
constexpr std::uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrDirectory = 0x10;
int dos_get_attributes(std::string_view dos_path);  // -1 on failure
int dos_set_attributes(std::string_view dos_path, std::uint8_t attr);

// Exclusive (deny-all) open for the network attribute dance: a real lock.
// Returns a handle >= 0, -1 with dos_error() set (2 not found, 13 access denied).
int dos_open_exclusive(std::string_view dos_path);
void dos_close(int handle);
int dos_error();  // DOS error number of the last failing call here (0 none)

// ---- holds between workstations ----------------------------------------------------------
// A lock on a companion lock file (created when missing, never removed).
// `slot` picks one of several independent locks in the same file (0..15).
// It holds against every other open, in this process too, on local and
// network folders, and it dies with its holder. Returns a handle >= 0; -1
// when another holder has it (dos_error() 33) or the file cannot be made.
// `wait` waits until the holder lets go (10 seconds at most).
int dos_lock(std::string_view lock_path, int slot, bool wait);
void dos_unlock(int handle);
// True when some holder has that lock now (nothing is taken).
bool dos_lock_taken(std::string_view lock_path, int slot);
// The holder's note (its station name) kept in the lock file, and reading it.
void dos_lock_note(int handle, std::string_view note);
std::string dos_lock_holder(std::string_view lock_path);
// This workstation's name: DUNSK_STATION when set, else the host name.
std::string station_name();

// Free bytes on a drive, -1 for an invalid drive.
std::int64_t dos_disk_free(char drive);

// Largest free block the program could still get, in bytes (DOS 0x48 stand-in).
std::int64_t free_memory_bytes();

// ---- critical errors (interrupt 0x24) --------------------------------------------
// DOS critical-error numbers: 0 write-protect, 2 drive not ready, 9 printer out
// of paper, 10 write fault, 11 read fault, 12 general failure.
enum CriticalAnswer { kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3 };
struct CriticalError {
  int code;          // 0..12 as above
  char drive;        // 'A'.. or 0 for a device
  bool writing;
  const char* device;  // device name when drive is 0
};
using CriticalHandler = CriticalAnswer (*)(const CriticalError&);
// Installs a handler and returns the one before it (the "vector").
CriticalHandler set_critical_handler(CriticalHandler h);
int critical_code_from_errno(int err);

// ---- print screen (interrupt 5) ----------------------------------------------------
using PrintScreenHandler = void (*)();
PrintScreenHandler set_print_screen_handler(PrintScreenHandler h);
// The handler that was in place before any program hook: the screen's text to PRN.
void default_print_screen();

// No error noted, no fallback attributes.
void reset_files();
}  // namespace pc
