#include "comps/report_write.h"

#include "report/report_file.h"

namespace comps {

bool write_report(std::string_view path) {
  ReportSaveOptions options;
  options.mode = ReportSaveMode::Retry;
  return save_report(path, options) == 0 && !save_abandoned();
}

}  // namespace comps
