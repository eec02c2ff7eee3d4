/*
 * Shows the print program's messages and ends the program. Warnings, information and errors share
 * one path: the format is cut, filled in and passed to the installed sink, or else wrapped into a
 * box that waits for a key. An error then goes on into the exit routine, which runs the registered
 * steps, takes off the critical-error handler and leaves through the hook or the session's exit.
 * The critical-error screen stands apart: it saves the whole video memory itself and reads its
 * keys from the BIOS.
 */
#include "print/messages.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/video.h"
#include "session/session.h"
#include "toolkit/colours.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace prt {
namespace {

constexpr key::Code kCtrlV = 22;
constexpr std::uint8_t kModulePrint = 171;

struct BoxStyle {
  std::string_view prefix;
  std::string_view title;
  int colour;
  bool ctrl_v_closes;
  bool bell;
  const char* overflow;
};
// Indexed by the value of MsgKind, so the rows must stay in the order warning, error, information.
constexpr std::array<BoxStyle, 3> kStyles = {{
    {"WARNING: ", " Warning Message ", 9, true, true,
     "\n\awarning() err_msgx overflow! Hit RETURN."},
    {"ERROR: ", " Error Message ", 10, true, true, "\n\aerror() err_msgx overflow! Hit RETURN."},
    {"INFORMATIONAL: ", " Informational Message ", 7, false, false,
     "\n\ainfo() err_msgx overflow! Hit RETURN."},
}};
constexpr std::string_view kReturnHint = " Press RETURN to continue ";

// Between the frame columns 5 and 74 lie 68 columns, exactly kBoxLine; a change to one of them
// needs a change to the wrap width too.
constexpr int kBoxTop = 10, kBoxLeft = 5, kBoxRight = 74;
// The box must stay on the screen: rows 11 .. 11+n-1 hold the text, 11+n the frame.
constexpr int kScreenLines = 24 - 11;

const BoxStyle& style(MsgKind kind) { return kStyles[static_cast<int>(kind)]; }

// Invariants: critical_installed exactly while our critical handler is the
// DOS one, previous_critical the one it replaced; exiting only while the
// exit steps run.
struct MessageState {
  MessageSink sink = nullptr;
  ExitHook exit_hook = nullptr;
  std::string saved_return;
  std::vector<ExitStep> exit_steps;
  bool exiting = false;
  pc::CriticalHandler previous_critical = nullptr;
  bool critical_installed = false;
  int critical_count = 0;
};
MessageState ms;

void blank_row(int row) { write_text(row, 0, std::string(80, ' '), colour::kBackground); }

// End of a printf conversion that starts at fmt[i] == '%', or npos when the
// conversion is not complete.
std::size_t conversion_end(std::string_view fmt, std::size_t i) {
  std::size_t j = i + 1;
  if (j < fmt.size() && fmt[j] == '%') return j + 1;
  while (j < fmt.size() && std::strchr("-+ #0", fmt[j])) ++j;
  while (j < fmt.size() && (is_digit(fmt[j]) || fmt[j] == '*')) ++j;
  if (j < fmt.size() && fmt[j] == '.') {
    ++j;
    while (j < fmt.size() && (is_digit(fmt[j]) || fmt[j] == '*')) ++j;
  }
  while (j < fmt.size() && std::strchr("hlLqjzt", fmt[j])) ++j;
  // A letter outside this list, such as n, counts as an incomplete conversion, so cut_format ends
  // the format just before it.
  if (j < fmt.size() && std::strchr("diouxXcspfeEgGaA", fmt[j])) return j + 1;
  return std::string_view::npos;
}

void show_box(MsgKind kind, std::string_view text) {
  const BoxStyle& s = style(kind);
  std::vector<std::string> lines = wrap_message(text);
  if (s.bell) bell();
  int n = draw_message_box(kind, lines);
  // Other keys are swallowed silently. Ctrl-V closes a box only where its style allows it, so an
  // information box needs RETURN.
  for (;;) {
    Key k = get_key();
    if (k == key::Enter || (s.ctrl_v_closes && k == kCtrlV)) break;
  }
  close_message_box(n);
}

void overflow(MsgKind kind) {
  pc::tty_write(style(kind).overflow);
  exit_print(1, "");
}

void deliver(MsgKind kind, const char* fmt, va_list args) {
  std::string text = build_message(kind, fmt, args);
  // An empty text can only mean failure, because a good one holds at least the prefix and the
  // final period. overflow() leaves the program, so no empty box follows.
  if (text.empty()) overflow(kind);
  if (ms.sink)
    ms.sink(kind, text);
  else
    show_box(kind, text);
}

}  // namespace

// Walks the conversions from the left and moves the cut back to the first one that crosses it.
// With max 5, "abcd%s" has a conversion ending at 6, so the cut falls to 4 and "abcd" is left.
std::string cut_format(std::string_view fmt, std::size_t max) {
  std::size_t cut = std::min(fmt.size(), max);
  for (std::size_t i = 0; i < cut; ++i) {
    if (fmt[i] != '%') continue;
    std::size_t end = conversion_end(fmt, i);
    if (end == std::string_view::npos || end > cut) {
      cut = i;  // a conversion cut in half would read the wrong arguments
      break;
    }
    // Resumes after the conversion; otherwise the second sign of "%%" would be read as the start
    // of a new one.
    i = end - 1;
  }
  return std::string{fmt.substr(0, cut)};
}

std::string build_message(MsgKind kind, const char* fmt, va_list args) {
  const BoxStyle& s = style(kind);
  std::string format{s.prefix};
  format += cut_format(fmt ? fmt : "", kFormatMax);
  format += '.';
  std::array<char, kMessageMax + 1> buf{};
  int n = std::vsnprintf(buf.data(), buf.size(), format.c_str(), args);
  // vsnprintf returns the length the full text would have had, so 301 or more means it was
  // truncated. Exactly 300 still fits, as the buffer has one extra byte for the terminator.
  if (n < 0 || n > kMessageMax) return {};
  return std::string{buf.data(), static_cast<std::size_t>(n)};
}

std::vector<std::string> wrap_message(std::string_view text) {
  std::string flat{text};
  for (char& c : flat)
    if (static_cast<unsigned char>(c) < 32) c = ' ';  // the box has no line ends
  std::vector<std::string> lines;
  std::string_view rest = flat;
  while (!rest.empty() && static_cast<int>(lines.size()) < kBoxLinesMax) {
    if (rest.size() <= static_cast<std::size_t>(kBoxLine)) {
      lines.emplace_back(rest);
      break;
    }
    // Searches 69 characters, so a blank right after a full line of 68 counts as a break and the
    // line keeps its whole width. The blank itself is dropped.
    std::size_t brk = rest.substr(0, kBoxLine + 1).rfind(' ');
    // A break at position 0 would give an empty line, so such a text is cut hard at 68, like a
    // long word without blanks.
    if (brk == std::string_view::npos || brk == 0) {
      lines.emplace_back(rest.substr(0, kBoxLine));
      rest.remove_prefix(kBoxLine);
    } else {
      lines.emplace_back(rest.substr(0, brk));
      rest.remove_prefix(brk + 1);
    }
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

int draw_message_box(MsgKind kind, std::span<const std::string> lines) {
  const BoxStyle& s = style(kind);
  // At most 13 lines are drawn, which puts the bottom frame on row 24; further lines are left out.
  // The return value is the number drawn, and close_message_box needs that same number.
  int n = std::min(static_cast<int>(lines.size()), kScreenLines);
  int bottom = kBoxTop + 1 + n;
  // The saved area goes one row and one column past the frame, with the row held at 24.
  // close_message_box must compute the same rectangle.
  save_window(Rect{kBoxTop, kBoxLeft, static_cast<std::uint8_t>(std::min(bottom + 1, 24)),
                   kBoxRight + 1});
  pop_box(kBoxLeft, kBoxTop, kBoxRight, bottom, s.title, s.colour);
  int hint_col = kBoxLeft + (kBoxRight - static_cast<int>(kReturnHint.size()) - kBoxLeft + 1) / 2;
  write_text(bottom, hint_col, kReturnHint, colour::kBoxTitle);
  for (int i = 0; i < n; ++i) write_text(kBoxTop + 1 + i, kBoxLeft + 1, lines[i], s.colour);
  return n;
}

void close_message_box(int lines) {
  int bottom = kBoxTop + 1 + lines;
  restore_window(Rect{kBoxTop, kBoxLeft, static_cast<std::uint8_t>(std::min(bottom + 1, 24)),
                      kBoxRight + 1});
}

void warning(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  deliver(MsgKind::kWarning, fmt, args);
  va_end(args);
}

void info(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  deliver(MsgKind::kInfo, fmt, args);
  va_end(args);
}

void error(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  deliver(MsgKind::kError, fmt, args);
  va_end(args);
  // A sink changes only where the text goes; the program still ends here.
  exit_print(0, "");
}

void sys_error(const char* text) {
  // errno is read before another call can change it. Callers must therefore arrive with it intact,
  // which is why drop_output in the output channel puts it back after closing.
  const char* why = errno ? std::strerror(errno) : "no error code";
  error("%s: %s", text, why);
}

void print_message(int row, int col, int colour, const char* fmt, ...) {
  std::array<char, 256> buf{};
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf.data(), buf.size(), fmt, args);
  va_end(args);
  write_text(row, col, buf.data(), colour);
}

void discard_typeahead() {
  while (pc::bios_key_ready()) pc::bios_read_key();
}

bool ask_stop() {
  int row, col;
  read_cursor(row, col);
  write_text(24, 0, "Do you want to stop. Y/N <Y> _", colour::kActiveLabel);
  set_cursor(24, 29);
  // Keys typed before the question appeared must not answer it; an old RETURN would otherwise mean
  // yes.
  discard_typeahead();
  bool yes;
  for (;;) {
    Key k = get_key();
    if (k == key::Enter || k == 'Y' || k == 'y' || k == key::F3) {
      yes = true;
      break;
    }
    if (k == 'N' || k == 'n') {
      yes = false;
      break;
    }
    bell();
  }
  blank_row(24);
  set_cursor(row, col);
  return yes;
}

void hit_return() {
  write_text(24, 65, "* Hit RETURN *", colour::kAlert);
  discard_typeahead();
  while (get_key() != key::Enter) bell();
  blank_row(24);
}

// ---- exit routine ----------------------------------------------------------------

void keep_return_command() {
  // session() points kSessionStart bytes into the block, so the subtraction gives the block's
  // start, to which kReturnCommand is an offset. strnlen bounds the read when a command fills its
  // slot without a terminator.
  const char* ret = reinterpret_cast<const char*>(sess::session() - sess::kSessionStart +
                                                  sess::kReturnCommand);
  ms.saved_return.assign(ret, strnlen(ret, sess::kCommandSlot));
}

std::string_view saved_return_command() { return ms.saved_return; }
void set_saved_return_command(std::string_view text) { ms.saved_return = std::string{text}; }

void on_exit_print(ExitStep step) {
  if (step && std::find(ms.exit_steps.begin(), ms.exit_steps.end(), step) == ms.exit_steps.end())
    ms.exit_steps.push_back(step);
}

namespace {
[[noreturn]] void finish(int code, std::string_view message, bool name_return) {
  // The steps run once: a step that itself calls error() or exit_print comes back here, skips this
  // part and goes straight to the end.
  if (!ms.exiting) {
    ms.exiting = true;
    std::uint8_t* block = sess::session() - sess::kSessionStart;
    block[sess::kModuleId] = kModulePrint;
    // A hand-over skips this, as it would overwrite the command its caller has already named.
    if (name_return) sess::set_next_command(ms.saved_return);
    std::vector<ExitStep> steps;
    // Swapping empties the shared list first, so a step that calls on_exit_print cannot disturb
    // the loop; what it adds is not run in this pass.
    steps.swap(ms.exit_steps);
    for (ExitStep step : steps) step();
    // Comes after the steps, so that a device failure during them still brings up the
    // critical-error screen.
    remove_critical_handler();
  }
  if (ExitHook hook = ms.exit_hook) {
    ms.exiting = false;  // a test goes on after its hook throws
    hook(code, message);
  }
  sess::exit_with_message(code, message);
}
}  // namespace

void exit_print(int code, std::string_view message) { finish(code, message, true); }

void exit_handover() { finish(0, "", false); }

void set_message_sink(MessageSink sink) { ms.sink = sink; }
void set_exit_hook(ExitHook hook) { ms.exit_hook = hook; }

// ---- critical-error screen ------------------------------------------------------------

namespace {
constexpr int kCritTop = 3, kCritLeft = 18, kCritBottom = 21, kCritWidth = 41;
constexpr int kCritColour = colour::kMessage;
constexpr int kValueCol = 44;

struct CritLine {
  int row;
  const char* text;
};
constexpr std::array<CritLine, 14> kCritLines = {{
    {4, " The following error has occurred:     "},
    {7, " Device name.............              "},
    {8, " DOS critical error......              "},
    {9, " Device attribute word...              "},
    {10, " Extended error..........              "},
    {11, " Error class.............              "},
    {12, " Action..................              "},
    {13, " Locus...................              "},
    {15, " Please correct problem and press [R], "},
    {16, " or press [F] if problem cannot be     "},
    {17, " fixed, or press [Q] to abort program. "},
    {18, " NOTE: Pressing [Q] may leave any work "},
    {19, " in an unknown state.                  "},
    {20, "        (R)etry (F)ail (Q)uit?         "},
}};

constexpr std::array<std::string_view, 14> kCritNames = {
    "WRITE-PROTECTED",  "UNKNOWN UNIT",       "DEVICE NOT READY",
    "UNKNOWN COMMAND",  "(CRC) ERROR IN DATA", "BAD REQUEST STRUCTURE LENGTH",
    "SEEK ERROR",       "UNKNOWN MEDIA TYPE", "SECTOR NOT FOUND",
    "PRINTER OUT OF PAPER", "WRITE FAULT",    "READ FAULT",
    "GENERAL FAILURE",  "INVALID DISK CHANGE"};

// What DOS would have classed the error as, from what this platform knows:
// the critical code and whether a drive or a character device failed.
struct DosClass {
  unsigned error_class, action, locus;
};
DosClass dos_class(const pc::CriticalError& err) {
  unsigned cls = 5;                                  // hardware failure
  if (err.code == 0) cls = 11;                       // media
  if (err.code == 2 || err.code == 9) cls = 2;       // temporary situation
  unsigned locus = err.drive ? 2 : 4;                // block device / serial device
  return {cls, 7, locus};                            // retry after user intervention
}

void frame_row(int row, char left, char fill, char right) {
  std::string line(kCritWidth, fill);
  line.front() = left;
  line.back() = right;
  write_text(row, kCritLeft, line, kCritColour);
}
}  // namespace

std::string_view critical_error_name(int code) {
  // Just the low byte counts: 0x102 gives 2, "DEVICE NOT READY". Codes from 14 on have no entry
  // and get the general name.
  code &= 0xFF;
  return code < static_cast<int>(kCritNames.size()) ? kCritNames[code] : "DOS ERROR";
}

void draw_critical_screen(const pc::CriticalError& err, int host_errno) {
  frame_row(kCritTop, '\xDA', '\xC4', '\xBF');
  for (int r = kCritTop + 1; r < kCritBottom; ++r) frame_row(r, '\xB3', ' ', '\xB3');
  frame_row(kCritBottom, '\xC0', '\xC4', '\xD9');
  for (const CritLine& l : kCritLines) write_text(l.row, kCritLeft + 1, l.text, kCritColour);
  write_text(5, 23, critical_error_name(err.code), colour::kDisplayValue);
  if (err.drive)
    print_message(7, kValueCol, kCritColour, "Drive %c:", err.drive);
  else
    print_message(7, kValueCol, kCritColour, "%-.8s", err.device ? err.device : "");
  DosClass c = dos_class(err);
  // A character device has bit 15 of its attribute word set.
  unsigned attribute = err.drive ? 0u : 0x8000u;
  print_message(8, kValueCol, kCritColour, "%u", static_cast<unsigned>(err.code));
  print_message(9, kValueCol, kCritColour, "0x%x", attribute);
  print_message(10, kValueCol, kCritColour, "%u", static_cast<unsigned>(host_errno));
  print_message(11, kValueCol, kCritColour, "%u", c.error_class);
  print_message(12, kValueCol, kCritColour, "%u", c.action);
  print_message(13, kValueCol, kCritColour, "%u", c.locus);
}

pc::CriticalAnswer critical_error_screen(const pc::CriticalError& err) {
  // Taken first because drawing may change errno. The value is shown in the extended error row and
  // put back before the return.
  int host_errno = errno;
  ++ms.critical_count;
  std::array<std::uint8_t, pc::kVideoBytes> saved;
  auto video = pc::video_memory();
  std::copy(video.begin(), video.end(), saved.begin());
  int row, col;
  pc::bios_get_cursor(row, col);
  draw_critical_screen(err, host_errno);
  bell();
  pc::bios_set_cursor(20, 50);
  pc::CriticalAnswer answer;
  for (;;) {
    int c = pc::bios_read_key() & 0xFF;
    if (c == 'R' || c == 'r') {
      answer = pc::kRetry;
      break;
    }
    if (c == 'F' || c == 'f') {
      answer = pc::kFail;
      break;
    }
    if (c == 'Q' || c == 'q') {
      answer = pc::kAbort;
      break;
    }
    bell();
  }
  std::copy(saved.begin(), saved.end(), video.begin());
  pc::bios_set_cursor(row, col);
  if (answer == pc::kAbort) {  // DOS ends the program without its exit routine
    // terminate() bypasses finish(), so the handler and the hooks have to come off here. The
    // registered exit steps do not run on this way out.
    remove_critical_handler();
    remove_hooks();
    pc::terminate(1);
  }
  errno = host_errno;  // the caller reports the failure with its own text
  return answer;
}

void install_critical_handler() {
  // A second installation would record our own handler as the previous one, and removal could then
  // no longer bring back the original.
  if (ms.critical_installed) return;
  ms.previous_critical = pc::set_critical_handler(&critical_error_screen);
  ms.critical_installed = true;
}

void remove_critical_handler() {
  if (!ms.critical_installed) return;
  pc::set_critical_handler(ms.previous_critical);
  ms.critical_installed = false;
}

int critical_screens_shown() { return ms.critical_count; }

void reset_messages() {
  // Must come before the reset below, which forgets previous_critical.
  remove_critical_handler();
  ms = MessageState{};
}
}  // namespace prt
