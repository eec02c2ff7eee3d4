#include "print/restart.h"

#include "session/session.h"

namespace prt {
namespace {

std::string form_program_prefix() { return sess::entry_program(sess::kFormEntry) + " "; }

std::string joined(const std::vector<std::string>& words, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (!out.empty()) out += ' ';
    out += words[i];
  }
  return out;
}

}  // namespace

std::string short_return_command(std::string_view ret, std::string_view first_arg) {
  const std::string prefix = form_program_prefix();
  // The tail must survive the launcher's split into words and the join with
  // single blanks, else the expansion would not give the same text back.
  if (prefix.size() < 2 || ret.size() <= prefix.size() || ret.substr(0, prefix.size()) != prefix) {
    return std::string{ret};
  }
  const std::string_view tail = ret.substr(prefix.size());
  if (tail.front() == ' ' || tail.back() == ' ' || tail.find("  ") != std::string_view::npos) return std::string{ret};
  if (tail == first_arg) return std::string{kFormProgramMark};
  return std::string{kFormProgramMark} + " " + std::string{tail};
}

std::string full_return_command(const std::vector<std::string>& words, std::string_view first_arg) {
  if (words.empty() || words.front() != kFormProgramMark) return joined(words, 0);
  if (words.size() == 1) return form_program_prefix() + std::string{first_arg};
  return form_program_prefix() + joined(words, 1);
}

}  // namespace prt
