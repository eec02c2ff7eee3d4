/*
 * Refuses to save over a report changed on disk, and remembers the file only after a save that
 * neither failed nor was abandoned.
 */
#include "comps/report_write.h"

#include "report/report_file.h"
#include "report/report_hold.h"

namespace comps {

bool write_report(std::string_view path, bool* changed) {
  const bool elsewhere = report_changed_on_disk(path);
  // Set on both outcomes, so a false result can be told apart from a failed save.
  if (changed) *changed = elsewhere;
  if (elsewhere) return false;
  ReportSaveOptions options;
  options.mode = ReportSaveMode::Retry;
  const bool written = save_report(path, options) == 0 && !save_abandoned();
  if (written) remember_report_file(path);
  return written;
}

}  // namespace comps
