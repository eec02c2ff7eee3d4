/*
 * Holds the one job state and derives file names from report names. st() builds the state on first
 * use; reset_state() assigns over the same object, so references taken earlier stay valid and see
 * the new values.
 */
#include "print/state.h"

#include "session/session.h"
#include "toolkit/keys.h"

namespace prt {
namespace {
PrintState fresh() {
  PrintState s;
  s.sp_select.fill('@');
  return s;
}
}  // namespace

PrintState& st() {
  static PrintState the_state = fresh();
  return the_state;
}

void reset_state() { st() = fresh(); }

std::string report_base(std::string_view report_name) {
  return std::string{report_name.substr(0, report_name.find('.'))};
}

bool is_defaults_name(std::string_view name) {
  constexpr std::string_view kDefaults = "DEFAULTS";
  if (name.size() < kDefaults.size()) return false;
  for (std::size_t i = 0; i < kDefaults.size(); ++i)
    if (to_upper(name[i]) != kDefaults[i]) return false;
  return true;
}

std::string companion_name(std::string_view base, char last) {
  std::string_view code = sess::form_code();
  std::string name{base};
  name += '.';
  // With the code "C73" and 'P', "SMITH" becomes "SMITH.C7P".
  if (!code.empty()) name += code.substr(0, code.size() - 1);
  name += last;
  return name;
}

}  // namespace prt
