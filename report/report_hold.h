// A report open in the form program is held against other workstations: a
// lock on its companion "SMITH.C7@" that dies with the program, with the
// holder's station name kept in it. And every save first checks that the
// file on disk is still the one this program loaded or last saved.
#pragma once
#include <string>
#include <string_view>

enum class HoldState {
  Held,        // this program holds the report
  InUse,       // another station (or program) holds it
  Unavailable  // no lock could be made (a read-only folder): not held
};
struct ReportHold {
  HoldState state = HoldState::Unavailable;
  std::string station;  // the holder's name when InUse ("" unknown)
};
// Takes the hold of the report at `path` (a DOS path), giving up any held before.
ReportHold hold_report(std::string_view path);
void release_report_hold();
std::string report_hold_name(std::string_view report_path);

// Remembers the report file as it is now on disk (after a load or a save).
void remember_report_file(std::string_view path);
// True when the file at `path` is no longer the one remembered (changed,
// made or removed by someone else since).
bool report_changed_on_disk(std::string_view path);
// Gives up the hold and forgets the remembered file.
void reset_report_hold();
