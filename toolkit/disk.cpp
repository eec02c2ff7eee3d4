/*
 * Reports a drive's free space and sets or clears a file's hidden attribute. Both attribute calls
 * go through set_hidden(): on a local drive it only checks that the attributes can be read and
 * changes nothing, on a remote one it must first open the file exclusively.
 */
#include "toolkit/disk.h"

#include "platform/dos.h"
#include "toolkit/keys.h"

namespace {

constexpr int kOpenAttempts = 10;
constexpr int kDosAccessDenied = 13, kDosFileNotFound = 2;

char drive_of_path(std::string_view dos_path) {
  if (dos_path.size() >= 2 && dos_path[1] == ':') return to_upper(dos_path[0]);
  return pc::current_drive();
}

// The network dance of unhide_file/hide_file; `hide` selects which.
int set_hidden(std::string_view dos_path, bool hide) {
  if (!pc::drive_is_remote(drive_of_path(dos_path)))
    return pc::dos_get_attributes(dos_path) >= 0 ? 1 : 0;
  int handle = -1;
  for (int attempt = 0; attempt < kOpenAttempts && handle < 0; ++attempt) {
    // Cleared before each open, so that the check below sees only this attempt's error.
    clear_critical_error();
    handle = pc::dos_open_exclusive(dos_path);
    if (handle >= 0) break;
    if (last_critical_error() != 0) return 0;
    // Counts as success, with the attributes left as they were.
    if (pc::dos_error() == kDosAccessDenied) return 1;  // in use elsewhere
    if (pc::dos_error() == kDosFileNotFound) return 0;
  }
  if (handle < 0) return 0;
  const int attr = pc::dos_get_attributes(dos_path);
  pc::dos_close(handle);
  if (attr < 0) return 0;
  // Hiding an already hidden file returns 0, but unhiding a visible one goes on to the write.
  if (hide && (attr & pc::kAttrHidden)) return 0;
  const int kept = attr & ~(pc::kAttrHidden | pc::kAttrDirectory);
  const int wanted = hide ? (kept | pc::kAttrHidden) : kept;
  return pc::dos_set_attributes(dos_path, static_cast<std::uint8_t>(wanted)) == 0 ? 1 : 0;
}

}  // namespace

std::int64_t disk_free(char drive_letter) {
  if (drive_letter < 'A' || drive_letter > 'Z') return -1;
  return pc::dos_disk_free(drive_letter);
}

int unhide_file(std::string_view dos_path) { return set_hidden(dos_path, false); }
int hide_file(std::string_view dos_path) { return set_hidden(dos_path, true); }
