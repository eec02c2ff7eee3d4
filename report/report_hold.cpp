#include "report/report_hold.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/dos.h"
#include "report/report_file.h"

namespace {

constexpr char kHoldLast = '@';
constexpr int kHoldSlot = 0;

// What the file on disk was: its size and a hash of its bytes (a modification
// time alone can miss two saves within one tick of a network server's clock).
struct FileMark {
  bool exists = false;
  long size = 0;
  std::uint64_t hash = 0;
  bool operator==(const FileMark&) const = default;
};

// Invariants: handle is -1 or the lock this station holds on the report;
// path and mark mean something only while remembered.
struct HoldStateData {
  int handle = -1;
  bool remembered = false;
  std::string path;
  FileMark mark;
};
HoldStateData hold;

FileMark mark_of(std::string_view path) {
  FileMark m;
  std::FILE* f = pc::dos_fopen(path, "rb");
  if (f == nullptr) return m;
  m.exists = true;
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  std::array<unsigned char, 4096> buf{};
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;) {
    m.size += static_cast<long>(n);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ buf[i]) * 1099511628211ull;
  }
  std::fclose(f);
  m.hash = h;
  return m;
}

}  // namespace

std::string report_hold_name(std::string_view report_path) { return companion_name(report_path, kHoldLast); }

ReportHold hold_report(std::string_view path) {
  release_report_hold();
  const std::string name = report_hold_name(path);
  ReportHold r;
  hold.handle = pc::dos_lock(name, kHoldSlot, false);
  if (hold.handle >= 0) {
    pc::dos_lock_note(hold.handle, pc::station_name());
    r.state = HoldState::Held;
  } else if (pc::dos_lock_taken(name, kHoldSlot)) {
    r.state = HoldState::InUse;
    r.station = pc::dos_lock_holder(name);
  }
  return r;
}

void release_report_hold() {
  pc::dos_unlock(hold.handle);
  hold.handle = -1;
}

void remember_report_file(std::string_view path) {
  hold.path = std::string{path};
  hold.mark = mark_of(path);
  hold.remembered = true;
}

bool report_changed_on_disk(std::string_view path) {
  if (!hold.remembered || hold.path != path) return false;
  return !(mark_of(path) == hold.mark);
}

void reset_report_hold() {
  release_report_hold();
  hold = HoldStateData{};
}
