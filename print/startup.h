// The print program's start-up: the session, the report or the queue of
// reports, and the end through the saved return command.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace prt {

// The program entry. Never returns: every way out is the exit routine.
[[noreturn]] void prform_main(int argc, char** argv);

// Per report: paper and PAK data cleared, sizes, margins, the defaults, the
// printer configuration and the PAK files of the menu slots.
void p_init();

// One report of the run (the report name is st().report_name): loaded,
// its print data written, printed from the menu. False when it could not
// be printed.
bool process_report(std::vector<std::string>& args);

// Every unmarked report of a queue file, marking each as it is done;
// the marks are cleared again at the end.
void run_queue(std::vector<std::string>& args, std::string_view queue_path);

// The state lines a queue run prints with: PAK C when that slot exists,
// else PAK A, one copy.
std::string_view queue_stateline(bool slot_c);

// No built-in state line pending.
void reset_startup();
}  // namespace prt
