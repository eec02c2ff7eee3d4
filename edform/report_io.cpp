#include "edform/report_io.h"

#include <string>

#include "addendum/store.h"
#include "form/fields.h"
#include "page_editor/menu.h"
#include "form/page_draw.h"
#include "platform/dos.h"
#include "report/report_file.h"
#include "rules/context.h"
#include "session/session.h"

namespace edform {
namespace {

struct ReportFiles {
  std::string name;  // as given on the command line
  std::string path;  // composed
} files;

// Where the cursor stands goes into the header with every save.
void record_place() {
  auto& ed = rules::editor();
  if (ed.section) set_report_place({ed.section, ed.page, form::editor_state().last_entered < 0 ? 0 : form::editor_state().last_entered});
}

// The addendum is saved with every save of the report; a failure is asked
// about as the report's own (the old file stays as it was).
bool save_addendum_companion() {
  for (;;) {
    if (addendum::save_addendum() == 0) return true;
    if (!ask_write_retry(addendum::addendum_path(addendum::addendum_report()))) return false;
  }
}

}  // namespace

std::string_view report_name() { return files.name; }

Opened open_report_for_editing(std::string_view name, bool create) {
  files.name = std::string(name);
  apply_custom_form();
  files.path = compose_report_path(name);
  set_report_name(name);
  Opened o;
  o.existing = ::open_report(files.path);
  addendum::open_addendum(name, create);
  if (o.existing && !create) {
    if (auto place = saved_place()) o.position = {place->section, place->page, place->field};
  } else {
    forget_saved_place();
  }
  return o;
}

bool save_report_files(form::SaveMode mode) {
  record_place();
  const bool addendum_saved = save_addendum_companion();
  ReportSaveOptions opt;
  switch (mode) {
    case form::SaveMode::Quick:
      opt.mode = ReportSaveMode::Quiet;
      break;
    case form::SaveMode::WithRetry:
      opt.mode = ReportSaveMode::Retry;
      break;
    case form::SaveMode::Final:
      opt.mode = ReportSaveMode::Retry;
      opt.backup = sess::byte(sess::kKeepBackup) != 0 && pc::dos_exists(files.path);
      break;
  }
  return ::save_report(files.path, opt) == 0 && addendum_saved;
}

const std::string& report_path() { return files.path; }

}  // namespace edform
