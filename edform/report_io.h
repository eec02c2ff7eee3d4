// The form program's side of the report and addendum files: opening at
// start-up, the saves of the editor and the save before a hand-over.
#pragma once
#include <string>
#include <string_view>

#include "page_editor/page_editor.h"

namespace edform {

struct SavedPosition {
  char section = 0;  // 0: none saved
  int page = 0;      // within the section, from 0
  int field = 0;
};

struct Opened {
  bool existing = false;   // an existing report was opened
  SavedPosition position;  // where it was saved
};

// Composes the path, applies the custom form file, opens the report (ending
// the program on an unconvertible version) and loads the addendum file.
Opened open_report_for_editing(std::string_view name, bool create);
// The editor's and the ending's saves (report and addendum companion).
bool save_report_files(form::SaveMode mode);
std::string_view report_name();
// Loads the report again (after a child program changed it).
// Gives the hold up while the comparables program writes the report as a
// child; the reload takes it back.
void release_report_for_child();
bool reload_report_file();
const std::string& report_path();
// No report named.
void reset_report_files();
}  // namespace edform
