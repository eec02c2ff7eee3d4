// What the form program leaves the launcher when the user asks for another
// program: the next and return commands and the closing message.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/keys.h"

namespace edform {

struct Handover {
  std::string next;
  std::optional<std::string> ret;  // unset: the return slot stays as it is
  std::string message;
  bool review = false;             // Alt-R: the review result file is kept
};

// The hand-over for the key that ended the main loop. `report` is the report
// name as given on the command line, `section` the current section letter.
Handover handover_for(Key last_key, std::string_view report, char section, bool viewing_chosen,
                      std::string_view form_tag);

// "&LTYPE&", "&DATPATH&", "&FILE&" and "&PP3&" replaced (case-blind).
std::string expand_command(std::string_view templ, std::string_view report);

// The review result file: data directory, the report's base name, ".$R$".
std::string review_result_path(std::string_view report);

// Alt-T in the main menu.
void info_screen();
}  // namespace edform
