// The print program's messages: the three boxes, the stop question, the
// RETURN wait, the exit routine and the critical-error screen.
#pragma once
#include <cstdarg>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

#define PRT_PRINTF(f, a) __attribute__((format(printf, f, a)))

namespace prt {

enum class MsgKind { kWarning, kError, kInfo };

constexpr int kMessageMax = 300;   // message buffer, prefix included
constexpr int kFormatMax = 200;    // a message format is cut to this
constexpr int kBoxLine = 68;
constexpr int kBoxLinesMax = 99;

void warning(const char* fmt, ...) PRT_PRINTF(1, 2);
[[noreturn]] void error(const char* fmt, ...) PRT_PRINTF(1, 2);
void info(const char* fmt, ...) PRT_PRINTF(1, 2);
// `error` with ": " and the system's text for the last failed call.
[[noreturn]] void sys_error(const char* text);
void print_message(int row, int col, int colour, const char* fmt, ...) PRT_PRINTF(4, 5);

// The text a box shows: prefix, the format cut to 200 characters and a '.',
// filled in. Empty when it would pass the 300-character buffer.
std::string build_message(MsgKind kind, const char* fmt, va_list args);
// The format cut to `max` characters without splitting a conversion.
std::string cut_format(std::string_view fmt, std::size_t max);
// Lines of at most 68 characters, broken at the last blank.
std::vector<std::string> wrap_message(std::string_view text);
// Draws the box of a message (saving what is under it) and returns its
// number of lines; close_message_box puts the screen back.
int draw_message_box(MsgKind kind, std::span<const std::string> lines);
void close_message_box(int lines);

// "Do you want to stop. Y/N <Y> _" at row 24: true for yes.
bool ask_stop();
// "* Hit RETURN *" at row 24, column 65; waits for RETURN.
void hit_return();
// Keys typed ahead at the keyboard are dropped (pushed keys stay).
void discard_typeahead();

// ---- the exit routine -----------------------------------------------------------
// Copies the launcher's return command into the saved buffer (start-up).
void keep_return_command();
std::string_view saved_return_command();
void set_saved_return_command(std::string_view text);
// Module id 171 into the block, the saved return command as the next command,
// buffers released, then the common exit routine.
[[noreturn]] void exit_print(int code, std::string_view message);
// The end of a hand-over: the caller has named both commands; buffers are
// released and the program ends with code 0 and no message.
[[noreturn]] void exit_handover();
// Run by exit_print before it ends (PAK data, configuration, heap check).
using ExitStep = void (*)();
void on_exit_print(ExitStep step);

// ---- seams for automation and tests -----------------------------------------------
// When a sink is set, messages go to it instead of a box and nothing waits.
using MessageSink = void (*)(MsgKind kind, std::string_view text);
void set_message_sink(MessageSink sink);
// Replaces the final call of exit_print (sess::exit_with_message); the hook
// must not return (tests throw).
using ExitHook = void (*)(int code, std::string_view message);
void set_exit_hook(ExitHook hook);

// ---- critical errors --------------------------------------------------------------
// The handler the print program puts on the critical-error vector.
pc::CriticalAnswer critical_error_screen(const pc::CriticalError& err);
void install_critical_handler();
void remove_critical_handler();
// The error name for a DOS critical-error code.
std::string_view critical_error_name(int code);
// The box without the question (tests draw it alone).
void draw_critical_screen(const pc::CriticalError& err, int host_errno);
int critical_screens_shown();

// Puts the previous critical handler back and forgets sink, hooks and steps.
void reset_messages();
}  // namespace prt
