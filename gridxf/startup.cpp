#include "gridxf/startup.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "comps/comps_export.h"
#include "comps/list_screen.h"
#include "comps/report_write.h"
#include "comps/sale_files.h"
#include "form/fields.h"
#include "platform/process.h"
#include "report/report_file.h"
#include "report/report_hold.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"

namespace gridxf {
namespace {

constexpr std::uint8_t kModuleId = 171;
constexpr int kNotWritten = 1;

// Invariant: set once from the command line and the block, then read only;
// the program's own state, no test reaches it, so no reset.
struct Run {
  std::string report_name, report_path;
  std::string saved_return;  // the form program on this report
} run_state;

bool as_child() { return sess::byte(sess::kCompsAsChild) != 0; }

void keep_return_command() {
  const char* ret =
      reinterpret_cast<const char*>(sess::session() - sess::kSessionStart + sess::kReturnCommand);
  run_state.saved_return.assign(ret, strnlen(ret, sess::kCommandSlot));
}

// Run by the launcher, the program names the saved return command as the
// next one, so the user comes back to the form program on the same report.
// Run as the form program's child it only tells by its exit code whether it
// wrote anything; the parent reloads the report either way.
[[noreturn]] void finish(bool written, std::string_view message) {
  if (!as_child()) {
    if (!run_state.saved_return.empty()) sess::set_next_command(run_state.saved_return);
    if (!message.empty()) clear_screen(colour::kBackground);
    sess::exit_with_message(0, message);
  }
  if (written) sess::exit_with_message(0, "");
  // No "Hit RETURN" wait: the parent goes on by itself.
  free_values();
  remove_hooks();
  set_cursor_type(6, 7);
  pc::terminate(kNotWritten);
}


void wait_with(std::string_view line, int colour) {
  write_text(23, 0, std::string(80, ' '), colour::kBackground);
  write_text(23, 0, line.substr(0, 80), colour);
  write_text(24, 0, std::string(80, ' '), colour::kBackground);
  write_text(24, 0, "Strike a key when ready...", colour::kBackground);
  get_key();
}

bool write_hook() {
  bool changed = false;
  if (comps::write_report(run_state.report_path, &changed)) return true;
  if (changed) {
    bell();
    wait_with(run_state.report_name + " was changed elsewhere since it was read: not written", 9);
  }
  return false;
}

[[noreturn]] void run_export(const std::optional<comps::ColumnMap>& map) {
  clear_screen(colour::kBackground);
  write_text(0, 0, " Comparables Export - " + run_state.report_name, colour::kHighlight);
  comps::ExportResult r = comps::export_comparables(map);
  std::string where = comps::comps_path(comps::kExportFile);
  if (!r.ok) {
    bell();
    wait_with(r.error, 9);
    finish(false, "");
  }
  std::string line = std::to_string(r.added) + (r.added == 1 ? " sale" : " sales") + " added to " + where;
  if (r.already) line += " (" + std::to_string(r.already) + " already there)";
  wait_with(line, 1);
  finish(r.added > 0, "");
}

}  // namespace

int run(int argc, char** argv) {
  install_hooks();
  init_video();
  sess::attach_session(kModuleId);
  keep_return_command();
  allocate_values();
  sess::on_exit_release(free_values);
  if (argc < 2) finish(false, "Loading Previous Program...");

  run_state.report_name = argv[1];
  const bool exporting = argc > 2 && (equals_blind(argv[2], "-A") || equals_blind(argv[2], "/A"));
  apply_custom_form();
  run_state.report_path = compose_report_path(run_state.report_name);
  if (run_state.report_path.empty() || load_report(run_state.report_path) != 0) {
    clear_screen(colour::kBackground);
    bell();
    wait_with("Cannot read report " + run_state.report_name + ": nothing changed", 9);
    finish(false, "");
  }
  remember_report_file(run_state.report_path);
  restore_document_numbers();  // written back unchanged
  auto map = comps::load_column_map();
  if (exporting) run_export(map);  // reads the report only

  // Held like the form program holds it; as the form program's child the
  // parent has given its hold up for the time being.
  const ReportHold hold = hold_report(run_state.report_path);
  if (hold.state == HoldState::InUse) {
    clear_screen(11);
    bell();
    wait_with(run_state.report_name + " is in use at " + (hold.station.empty() ? "another station" : hold.station) +
                  ": nothing changed", 9);
    finish(false, "Loading Previous Program...");
  }

  comps::SaleList list = comps::load_sales(map, comps::report_year());
  comps::ListEnd end = comps::run_list_screen(list, run_state.report_name, write_hook);
  finish(end == comps::ListEnd::Written, "Loading Previous Program...");
}

}  // namespace gridxf
