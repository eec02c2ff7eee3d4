// A small form program for whole headless runs of the exchange: it opens a
// report as the form program does and runs one piece with the exchange's
// install functions in place, then saves the report and ends.
//
//   exchange_probe REPORT DRAW|VRTX     the start-up import
//   exchange_probe REPORT MENU          the main menu (Alt-D: the draw menu)
//   exchange_probe REPORT PAGE LETTER   the pages of a section (Alt-X)
#include <string>
#include <string_view>

#include "addendum/page_editor_hooks.h"
#include "addendum/store.h"
#include "exchange/exchange.h"
#include "page_editor/page_editor.h"
#include "page_editor/editor_text.h"
#include "form/fields.h"
#include "page_editor/menu.h"
#include "form/page_draw.h"
#include "report/report_file.h"
#include "rules/dispatch.h"
#include "page_editor/grid_install.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace {

std::string report_path;

bool save(form::SaveMode) {
  addendum::save_addendum();
  return save_report(report_path) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  install_hooks();
  init_video();
  sess::attach_session(sess::kModuleForm);
  allocate_values();
  if (argc < 3) sess::exit_with_message(1, "usage: exchange_probe REPORT MODE");
  std::string name = argv[1];
  std::string_view mode = argv[2];
  report_path = compose_report_path(name);
  set_report_name(name);
  open_report(report_path);
  addendum::open_addendum(name, false);
  form::set_save_hook(save);
  form::install_text_engine(addendum::page_editor_hooks());
  rules::install_page_rules();
  rules::install_grid_rules();
  exchange::install_extract();
  exchange::install_draw_menu();

  if (mode == "MENU") {
    form::main_menu();
  } else if (mode == "PAGE" && argc > 3) {
    form::navigate(argv[3][0], false, false);
  } else {
    exchange::offer_sketch_import(mode);
  }
  save(form::SaveMode::Final);
  sess::exit_with_message(0, "probe done");
}
