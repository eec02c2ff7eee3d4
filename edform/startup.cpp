/*
 * Brings the form program up and passes control to the main loop for good. The session is attached
 * and the buffers are allocated first, then the report is opened, because the wiring needs its
 * composed path. The hooks hold no state of their own: they pass the editor's saves and reloads on
 * to the report functions, which keep the path and the hold. A sketch import comes after the
 * wiring and before the first page.
 */
#include "edform/startup.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "edform/handover.h"
#include "edform/main_loop.h"
#include "edform/report_io.h"
#include "addendum/addendum_editor.h"
#include "addendum/library_select.h"
#include "addendum/page_editor_hooks.h"
#include "addendum/sections_menu.h"
#include "exchange/exchange.h"
#include "page_editor/page_editor.h"
#include "page_editor/editor_text.h"
#include "form/fields.h"
#include "page_editor/menu.h"
#include "report/report_file.h"
#include "rules/dispatch.h"
#include "page_editor/grid_install.h"
#include "page_editor/options_install.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"
#include "toolkit/utils.h"

namespace edform {
namespace {

constexpr std::size_t kLineBufferBytes = 1000;
constexpr std::size_t kOldSlotZeroBytes = 101;

// Working buffers the program keeps for its whole run.
struct Buffers {
  char* line = nullptr;
  char* old_value = nullptr;
} buffers;

// Clearing the pointers lets this run twice, since free does nothing with null.
void free_buffers() {
  std::free(buffers.line);
  std::free(buffers.old_value);
  buffers = {};
}

void allocate_buffers() {
  buffers.line = static_cast<char*>(alloc_or_die(kLineBufferBytes));
  buffers.line[0] = 0;
  buffers.old_value = static_cast<char*>(alloc_or_die(kOldSlotZeroBytes));
  buffers.old_value[0] = 0;
  sess::on_exit_release(free_buffers);
  allocate_values();
  sess::on_exit_release(free_values);
}

bool save_hook(form::SaveMode mode) { return save_report_files(mode); }

bool reload_hook() { return reload_report_file(); }

void release_hook() { release_report_for_child(); }

// Uses the retry mode; the backup option is set for the Final mode only.
void emergency_save() { save_report_files(form::SaveMode::WithRetry); }

// Call after open_report_for_editing: report_path() is empty until then.
void wire_modules(std::string_view report) {
  form::set_save_hook(save_hook);
  form::set_reload_hook(reload_hook);
  form::set_release_hook(release_hook);
  form::set_review_file(review_result_path(report));
  form::set_report_paths(report_path(), report);
  form::set_info_screen(info_screen);
  form::install_text_engine(addendum::page_editor_hooks());
  rules::install_page_rules();
  rules::install_grid_rules();
  rules::install_options_dialog();
  exchange::install_extract();
  exchange::install_draw_menu();
  addendum::install_addendum_writer();  // Alt-A in the main menu and the section editor
  addendum::install_library();          // F6 in a field: recall and store documents
  addendum::set_section_extract(exchange::extract_addendum_section);  // Alt-X in the editor
}

}  // namespace

int run(int argc, char** argv) {
  install_hooks();
  init_video();
  sess::attach_session(sess::kModuleForm);
  allocate_buffers();
  form::editor_state() = {};
  if (argc < 2) sess::exit_with_message(0, "Loading Previous Program...");

  std::string_view report = argv[1];
  std::string_view second = argc > 2 ? argv[2] : "";
  // Opening accepts the word in either case, while the create run needs capitals: "create" gives
  // true here and false on the next line.
  bool create = equals_blind(second, "create");
  set_create_run(second == "CREATE");
  Opened opened = open_report_for_editing(report, create);
  wire_modules(report);
  // Set only once a report is open, as the save works on its path.
  set_emergency_save(emergency_save);
  reset_arena();
  exchange::offer_sketch_import(second);  // back from a sketch program: DRAW or VRTX
  // Does not return, so run needs no return value.
  main_loop(opened, create);
}

}  // namespace edform
