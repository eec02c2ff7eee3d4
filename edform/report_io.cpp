#include "edform/report_io.h"

#include <string>

#include "addendum/store.h"
#include "form/fields.h"
#include "page_editor/menu.h"
#include "form/page_draw.h"
#include "platform/dos.h"
#include "report/report_file.h"
#include "report/report_hold.h"
#include "rules/context.h"
#include "session/session.h"
#include "toolkit/key_prompts.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace edform {
namespace {

// Invariants: path is name composed with the data path; holder is empty
// unless look_only.
struct ReportFiles {
  std::string name;  // as given on the command line
  std::string path;  // composed
  bool look_only = false;  // held by another station: never saved
  std::string holder;
} files;

constexpr int kAskRow = 23, kAskCol = 4, kAskColour = 9, kNoteRow = 24, kNoteCol = 22, kNoteEnd = 71;

Key ask(std::string_view text, std::string_view keys) {
  write_text(kAskRow, kAskCol, text, kAskColour);
  set_cursor(kAskRow, kAskCol + static_cast<int>(text.size()) - 1);
  bell();
  const Key k = get_key_in(keys, 1);
  clear_window(kAskColour, kAskRow, 0, kAskRow, 79);
  return k;
}

std::string fitted(std::string_view text, std::size_t room) {
  return std::string{text.substr(0, room)};
}

// Another station holds the report: look at it without saving, or leave.
void offer_look_only(std::string_view name, const std::string& station) {
  const std::string where = station.empty() ? std::string{"another station"} : fitted(station, 24);
  const std::string text = fitted(name, 12) + " is in use at " + where + ":  L=Look only/Q=Quit ";
  if (ask(text, "LQ") != 'L') sess::exit_with_message(0, "Loading Previous Program...");
  files.look_only = true;
  files.holder = where;
}

// Files a save that a crash cut short left beside the report: never data,
// and written anew by the next save anyway. Removed only while the report
// is held, so no other station is writing them.
void remove_leftovers(std::string_view name) {
  for (char last : {'$', '~'}) pc::dos_remove(companion_name(files.path, last));
  const std::string addendum = addendum::addendum_path(name);
  if (!addendum.empty()) {
    std::string temp = addendum;
    temp.back() = '#';
    pc::dos_remove(temp);
  }
}

// Saving over a file that someone else changed since it was loaded.
bool may_overwrite() {
  if (!report_changed_on_disk(files.path)) return true;
  const std::string text = fitted(files.name, 12) + " was changed elsewhere.  Save over it? Y/N ";
  return ask(text, "YN") == 'Y';
}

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
  const ReportHold hold = hold_report(files.path);
  if (hold.state == HoldState::InUse) offer_look_only(name, hold.station);
  if (hold.state == HoldState::Held) remove_leftovers(name);
  o.existing = ::open_report(files.path);
  remember_report_file(files.path);
  addendum::open_addendum(name, create);
  if (o.existing && !create) {
    if (auto place = saved_place()) o.position = {place->section, place->page, place->field};
  } else {
    forget_saved_place();
  }
  return o;
}

bool save_report_files(form::SaveMode mode) {
  if (files.look_only) {
    if (mode == form::SaveMode::Quick) {
      write_text_max(kNoteRow, kNoteCol, "In use at " + files.holder + ": not saved", kAskColour, kNoteEnd - kNoteCol + 1);
      bell();
    }
    return false;
  }
  if (!may_overwrite()) return false;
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
  const bool saved = ::save_report(files.path, opt) == 0;
  if (saved) remember_report_file(files.path);
  return saved && addendum_saved;
}

void release_report_for_child() {
  if (!files.look_only) release_report_hold();
}

bool reload_report_file() {
  const bool ok = load_report(files.path) == 0;
  remember_report_file(files.path);
  if (!files.look_only) {
    const ReportHold hold = hold_report(files.path);
    if (hold.state == HoldState::InUse) {  // taken in the meantime: look only from now on
      files.look_only = true;
      files.holder = hold.station.empty() ? "another station" : hold.station;
    }
  }
  return ok;
}

const std::string& report_path() { return files.path; }


void reset_report_files() { files = ReportFiles{}; }
}  // namespace edform
