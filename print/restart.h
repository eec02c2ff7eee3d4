// The return command a hand-over appends to the print program's restart
// command. The launcher's slot is short: the form program's usual return
// command (its program entry, a blank and the report) travels as "=" and the
// words after the entry, or "=" alone when they are the restart's own first
// argument; the restarted program expands it back to the very same text.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace prt {

inline constexpr std::string_view kFormProgramMark = "=";

// `first_arg` is the report or queue name the restart command names.
std::string short_return_command(std::string_view ret, std::string_view first_arg);
// `words` are the restart's arguments after the state line.
std::string full_return_command(const std::vector<std::string>& words, std::string_view first_arg);

}  // namespace prt
