// What each PAK command does: align, copy a file, send bytes, choose the
// output, write and delete files, run programs, hand over, end.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/process.h"
#include "print/devel.h"
#include "print/interp.h"
#include "print/menus.h"
#include "print/messages.h"
#include "print/output.h"
#include "print/page.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "print/replace.h"
#include "print/restart.h"
#include "print/state.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace prt {
namespace {

// Carries out one PAK command at a time: docommand reads the first character as the command type
// and passes the rest as operand to a helper. The helpers share the job's state through st() and
// write to the one output that prtopen and prtclose manage. Those that run or hand over to another
// program close that output first. A child's end brings it back if it was open, while a handover
// goes on to leave this process. Setting s.stop marks the job as not to go on.
constexpr std::size_t kCopyBlock = 4096;
constexpr int kStopCheckBytes = 500;
constexpr char kCtrlZ = 26;
constexpr std::string_view kRestartProgram = "prform.exe";

std::string_view trim_left(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The letter must be passed in upper case; the operand may use either. Stopping one short keeps a
// final '/' from reading past the end.
bool has_option(std::string_view operand, char letter) {
  for (std::size_t i = 0; i + 1 < operand.size(); ++i)
    if (operand[i] == '/' && to_upper(operand[i + 1]) == letter) return true;
  return false;
}

// The cast keeps bytes above 127 positive, so 0xC8 reads as 200, and a short operand reads as if
// padded with zeros.
int byte_at(std::string_view operand, std::size_t i) {
  return i < operand.size() ? static_cast<unsigned char>(operand[i]) : 0;
}

void refresh_counter() {
  const PrintState& s = st();
  copy_counter(s.menu == kSinglePageMenu ? s.sp_copy : s.copy_number, s.copies);
}

// The prompt appears for the first copy, or for each copy when the seventh byte is 'A'. Esc leaves
// first_copy set, because it returns before the end.
void align(std::string_view op) {
  PrintState& s = st();
  const PaperTable& paper = config().paper;
  if (paper.printer_kind != kAlignPrinter) return;
  int b1 = byte_at(op, 0), b2 = byte_at(op, 1), b3 = byte_at(op, 2), b4 = byte_at(op, 3);
  int b5 = byte_at(op, 4), b6 = byte_at(op, 5), b7 = byte_at(op, 6), b8 = byte_at(op, 7);
  // Enter is preset so that a copy without a prompt takes the same path as one where RETURN was
  // pressed.
  Key k = key::Enter;
  if (to_upper(static_cast<char>(b7)) == 'A' || s.first_copy) {
    int row = message_row();
    clear_row(row);
    write_text(row, 3, "_ Press RETURN to print or SPACE to align paper.", colour::kEmptyField);
    set_cursor(row, 3);
    for (k = get_key(); k != key::Enter && k != ' ' && k != key::Esc; k = get_key()) bell();
    clear_row(row);
  }
  if (k == key::Esc) {
    s.stop = true;
    return;
  }
  if (k == ' ') {
    // Only the first and fifth bytes are shifted by the paper's left margin; the others go through
    // as stored.
    position_form(b1 + paper.left_margin, b2, b3, static_cast<char>(b4), b5 + paper.left_margin,
                  static_cast<char>(b6), b8);
  } else {
    run_paper_command(kCarriageReturn);
    for (int i = 0; i < b8; ++i) run_paper_command(kNewLine);
  }
  refresh_counter();
  s.first_copy = false;
}

void pbcopy(std::string_view op) {
  // The name ends at the first '/', where the options start, so a host-style path with slashes
  // would be cut there.
  std::string name{trim_right(op.substr(0, op.find('/')))};
  bool stop_at_z = has_option(op, 'T'), lf_before_cr = has_option(op, 'R'),
       cr_before_lf = has_option(op, 'L'), raw = has_option(op, 'Z');
  FilePtr f{pc::dos_fopen(name, "rb")};
  if (!f) {
    std::string o{op};
    warning("bcopy(%s) Input file not found", o.c_str());
    return;
  }
  // With no option that looks at single characters, the file goes out in blocks. /Z counts only
  // here, and only for an open output in mode 'H'.
  if (!stop_at_z && !lf_before_cr && !cr_before_lf) {
    bool device = raw && output_open() && output_mode() == 'H';
    if (device && !raw_mode(true)) warning("pbcopy() Raw mode not set.");
    std::array<char, kCopyBlock> buf;
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), f.get())) > 0;) {
      prt_fwrite(buf.data(), n);
      // The key is polled after a block is written, so a stop still lets up to 4096 bytes through.
      if (stop_key()) break;
    }
    if (device && !raw_mode(false)) warning("pbcopy() Cooked mode not set.");
  } else {
    int count = 0;
    for (int c; (c = std::fgetc(f.get())) != EOF;) {
      if (stop_at_z && c == kCtrlZ) break;
      // With /R and /L together, CR LF in the file goes out as LF CR CR LF, since each rule looks
      // at the input character alone.
      if (lf_before_cr && c == '\r') prtchr('\n');
      if (cr_before_lf && c == '\n') prtchr('\r');
      prtchr(c);
      if (++count % kStopCheckBytes == 0 && stop_key()) break;
    }
  }
  closefile(f, name);
}

void choose_output(std::string_view op) {
  PrintState& s = st();
  // An empty outdev gets send_end while the old output is still open, and send_init below once the
  // new one is.
  if (s.outdev.empty()) send_end();
  prtclose();
  std::string out;
  switch (replace(op, out)) {
    case Replaced::kNothing: s.outdev = std::string{trim_left(op)}; break;
    case Replaced::kDone: s.outdev = out; break;
    default: s.outdev.clear(); break;
  }
  // Records which block and command chose the output; a position outside the tables is stored as
  // kNoD in both fields.
  bool placed = s.cur_block >= 0 && s.cur_block < kMaxBlocks && s.cur_com >= 0 && s.cur_com < kCommandSlots;
  s.d_block = placed ? s.cur_block : kNoD;
  s.d_com = placed ? s.cur_com : kNoD;
  prtopen();
  if (s.outdev.empty()) send_init();
  title_line();
}

void append_line(std::string_view op) {
  op = trim_left(op);
  // Only one blank separates name and text, so further blanks are kept as part of the line. A name
  // alone appends an empty line.
  std::size_t blank = op.find(' ');
  std::string name{op.substr(0, blank)};
  std::string text{blank == std::string_view::npos ? std::string_view{} : op.substr(blank + 1)};
  FilePtr f{pc::dos_fopen(name, "a")};
  if (!f) {
    warning("docommand() open error [%s]", name.c_str());
    return;
  }
  std::fputs(text.c_str(), f.get());
  std::fputc('\n', f.get());
  closefile(f, name);
}

std::string launcher_return_command() {
  const char* ret = reinterpret_cast<const char*>(sess::session() - sess::kSessionStart + sess::kReturnCommand);
  // The length is bounded by the slot, because a command that fills it has no closing NUL.
  return std::string(ret, strnlen(ret, sess::kCommandSlot));
}

// The launcher runs the operand's program, then restarts this program with
// the job's state, which resumes at the command after this one.
void hand_over(std::string_view op) {
  PrintState& s = st();
  prtclose();
  build_stateline('J');
  std::string next{trim_right(trim_left(op))};
  const std::string& first = s.queue_name.empty() ? s.report_name : s.queue_name;
  std::string restart = std::string{kRestartProgram} + " " + first + " " + s.stateline + " " +
                        short_return_command(launcher_return_command(), first);
  // Both lengths are tested before either command is stored, so a refusal leaves the session's
  // commands untouched and the output open again.
  if (next.size() > static_cast<std::size_t>(sess::kMaxCommand) ||
      restart.size() > static_cast<std::size_t>(sess::kMaxCommand)) {
    warning("docommand() command line too long for the launcher [%s]", next.c_str());
    s.stop = true;
    prtopen();
    return;
  }
  sess::set_next_command(next);
  sess::set_return_command(restart);
  exit_handover();
}

// An empty dir means the directory could not be read, and restore_place then does nothing.
struct SavedPlace {
  char drive;
  std::string dir;
};
SavedPlace save_place() {
  SavedPlace p{pc::current_drive(), pc::current_directory(pc::current_drive())};
  if (p.dir.empty()) warning("docommand() getcwd()");
  return p;
}
void restore_place(const SavedPlace& p) {
  if (p.dir.empty()) return;
  if (pc::dos_chdir(std::string(1, p.drive) + ":" + p.dir) != 0) warning("docommand() chdir()");
}

// The result word of a child as DOS gave it: 0xFF and a reason when it did
// not start, the ending in the high byte, the exit code in the low byte.
unsigned result_word(int code, std::string_view program) {
  // An exit code of 3 stays 0x0003, and a child ended by signal 2 arrives as 0x102, which puts 1
  // in the high byte.
  if (code >= 0) return static_cast<unsigned>(code) & 0xFFFF;
  unsigned why = pc::resolve_program(program).empty() || errno == ENOENT ? 2 : errno == ENOMEM ? 8 : errno & 0xFF;
  return 0xFF00 | why;
}

void spawn(std::string_view op, bool checked) {
  PrintState& s = st();
  SavedPlace place = save_place();
  bool was_open = output_open();
  prtclose();
  std::vector<std::string> words = pc::split_command(op);
  std::string program = words.empty() ? std::string{} : words.front();
  // Cleared so that an earlier failure is not taken as the reason for this one.
  errno = 0;
  unsigned result = result_word(pc::run_program(op), program);
  trace_spawn(result);
  // A program that did not start stops the job for W and Z alike; the tests after this one apply
  // to Z only.
  if ((result >> 8) == 0xFF) {
    s.stop = true;
    switch (result & 0xFF) {
      case 2: warning("spawn() File not found: %s", program.c_str()); break;
      case 8: warning("spawn() Insufficient memory: %s", program.c_str()); break;
      default: warning("spawn() error 0x%X: %s", result & 0xFF, program.c_str()); break;
    }
  } else if (checked && (result >> 8) != 0) {
    s.stop = true;
    warning("spawn() CTRL-C or hard error 0x%X: %s", result, program.c_str());
  } else if (checked && (result & 0xFF) != 0) {
    // A plain nonzero exit code stops the job without a warning, unlike the signal case above.
    s.stop = true;
  }
  if (was_open) prtopen();
  restore_place(place);
}

void shell(std::string_view op) {
  PrintState& s = st();
  SavedPlace place = save_place();
  bool was_open = output_open();
  prtclose();
  errno = 0;
  // Only a shell that could not start is reported. A command that sh cannot find ends with code
  // 127, which passes silently, and the job goes on.
  if (pc::run_shell(op) < 0) {
    std::string text = std::string{"system(): "} + std::strerror(errno ? errno : ENOENT);
    warning("%s [b %d c %d]", text.c_str(), s.cur_block, s.cur_com);
  }
  if (was_open) prtopen();
  restore_place(place);
}

[[noreturn]] void end_program(std::string_view op) {
  // The first operand byte is the exit code and the rest is the message; an empty operand gives
  // code 0 and no text.
  int code = byte_at(op, 0);
  std::string message{op.size() > 1 ? op.substr(1) : std::string_view{}};
  prtclose();
  exit_print(code, message);
}

}  // namespace

void docommand(std::string_view command) {
  // An empty command gets type '\0' and so ends in the unknown-command warning.
  char type = command.empty() ? '\0' : command.front();
  std::string_view op = command.empty() ? command : command.substr(1);
  switch (type) {
    case 'A': align(op); break;
    case 'B': pbcopy(trim_left(op)); break;
    case 'C': prt_fwrite(op.data(), op.size()); break;
    case 'D': choose_output(op); break;
    case 'E': append_line(op); break;
    case 'K': pc::dos_remove(std::string{trim_right(trim_left(op))}); break;
    case 'O': case 'R': hand_over(op); break;
    case 'W': case 'Z':
      // With spawn_f 'N' the program runs as a child and the job continues here; otherwise the
      // launcher runs it, and Z's check of the result does not take place.
      if (to_upper(st().spawn_f) == 'N')
        spawn(op, type == 'Z');
      else
        hand_over(op);
      break;
    case 'S': shell(op); break;
    // No break is needed, since end_program never returns.
    case 'X': end_program(op);
    case '{': info("%s", std::string{op}.c_str()); break;
    default: {
      std::string t = printable(command);
      warning("docommand() unknown [%s]", t.c_str());
    }
  }
}

}  // namespace prt
