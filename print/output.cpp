#include "print/output.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/host.h"
#include "platform/printer.h"
#include "print/messages.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "print/replace.h"
#include "print/sheets.h"
#include "print/state.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"

namespace prt {
namespace {

constexpr std::array<std::string_view, 8> kHandleDevices = {"CON",  "PRN",  "LPT1", "LPT2",
                                                            "LPT3", "AUX",  "COM1", "COM2"};
constexpr char kCtrlZ = 26;
constexpr std::size_t kGatherBytes = 8192;

struct Channel {
  char mode = 0;
  std::FILE* f = nullptr;
  bool open = false;
  CommandRunner runner = nullptr;
  std::string name;  // the device or file last opened
  std::string summary;  // what the last job printed, shown once
  bool summary_shown = false;
  int pages = 0;     // pages sent in the current job
  std::array<char, kGatherBytes> gather{};  // the open handle's buffer
  bool proven = false;  // a first write has reached the device
};
Channel ch;

bool queuing() { return to_upper(st().queue_f) == 'N'; }

pc::CriticalAnswer fail_quietly(const pc::CriticalError&) { return pc::kFail; }

// Closes a stream whose write has failed: its buffered rest is dropped
// without asking the user a second time.
void drop_output() {
  if (!ch.f) return;
  int e = errno;
  pc::CriticalHandler before = pc::set_critical_handler(&fail_quietly);
  std::fclose(ch.f);
  pc::set_critical_handler(before);
  ch.f = nullptr;
  ch.open = false;
  errno = e;
}

[[noreturn]] void write_failed(const char* handle_text, const char* stream_text) {
  const char* text = ch.mode == 'H' ? handle_text : stream_text;
  drop_output();
  sys_error(text);
}

// One write, as DOS made it. A handle write to a cooked device stops short
// before a byte 26 without an error: the device has ended the data there, so
// the rest is not offered again (it would only stop at the same byte).
void put(const char* data, std::size_t n, const char* handle_text, const char* stream_text,
         bool ctrl_z_warning) {
  if (!ch.open || !ch.f || n == 0) return;
  errno = 0;
  std::size_t w = ch.mode == 'H' ? pc::dos_write(ch.f, data, n) : std::fwrite(data, 1, n, ch.f);
  // A device that cannot take anything fails the first write itself.
  if (ch.mode == 'H' && !ch.proven) {
    std::fflush(ch.f);
    ch.proven = true;
  }
  if (std::ferror(ch.f)) write_failed(handle_text, stream_text);
  if (w < n && ctrl_z_warning && st().developer && std::memchr(data, kCtrlZ, n))
    warning("prt_fwrite() write error due to CTRL-Z in data");
}

void default_runner(std::string_view command) {
  if (!command.empty() && command.front() == 'C')
    prt_fwrite(command.data() + 1, command.size() - 1);
}

// On re-entry the output named by the remembered D command is named again.
void rename_from_d_command() {
  PrintState& s = st();
  if (!s.reentry || s.d_block == kNoD) return;
  if (s.d_block < 0 || s.d_block >= kMaxBlocks || s.d_com < 0 || s.d_com >= kCommandSlots) return;
  const std::string& text = pak().blocks[s.d_block].com[s.d_com].text;
  if (text.empty() || text.front() != 'D') return;
  std::string operand = text.substr(1), out;
  switch (replace(operand, out)) {
    case Replaced::kNothing: s.outdev = operand; break;
    case Replaced::kDone: s.outdev = out; break;
    default: s.outdev.clear(); break;
  }
}

}  // namespace

bool is_handle_device(std::string_view name) {
  for (std::string_view d : kHandleDevices)
    if (equals_blind(name, d)) return true;
  return false;
}

void prtopen() {
  if (queuing()) return;
  if (ch.open) prtclose();
  rename_from_d_command();
  std::string name = st().outdev.empty() ? config().paper.device : st().outdev;
  std::FILE* f = pc::dos_fopen(name, "ab");
  ch.name = name;
  if (!f) {
    std::string problem = pc::printer_problem();
    if (!problem.empty()) error("prtopen() open error: %s", problem.c_str());
  }
  if (is_handle_device(name)) {
    if (!f) sys_error("prtopen() open error");
    // The printer's bytes are gathered and go out in few writes: when the
    // buffer fills, when the mode switches, and before every wait for a key,
    // child program or close (the platform sees to that).
    std::setvbuf(f, ch.gather.data(), _IOFBF, ch.gather.size());
    ch.mode = 'H';
  } else {
    if (!f) sys_error("prtopen() fopen error");
    ch.mode = 'S';
  }
  ch.f = f;
  ch.open = true;
  ch.proven = false;
}

void prtclose() {
  if (queuing() || !ch.open) return;
  std::FILE* f = ch.f;
  ch.f = nullptr;
  ch.open = false;
  int r = f ? std::fclose(f) : 0;
  switch (ch.mode) {
    case 'H':
      if (r != 0) sys_error("prtclose() close error");
      break;
    case 'S':
      if (r != 0) sys_error("prtclose() fclose error");
      break;
    default:
      error("prtclose() bad output_f");
  }
}

void prtstr(std::string_view text) {
  put(text.data(), text.size(), "prtstr() write error", "prtstr() fputs write error", false);
}

void prt_fwrite(const char* data, std::size_t count) {
  put(data, count, "prt_fwrite() write error", "prt_fwrite() fwrite write error", true);
}

void prtchr(int byte) {
  char c = static_cast<char>(byte);
  put(&c, 1, "prtchr() write error", "prtchr() fputc write error", false);
}

bool output_open() { return ch.open; }

void form_page_follows(int page) {
  if (!ch.open || !ch.f || queuing()) return;
  pc::FormSheet sheet = form_sheet(page);
  if (sheet.marks.empty()) return;
  const PrintState& s = st();
  pc::printer_form_page(ch.f, sheet, s.top_margin, config().paper.left_margin + s.left_margin + s.page_offset);
}

void page_sent() { ++ch.pages; }

void job_begins() {
  pc::printer_document(st().report_name, !st().reentry);
  ch.pages = 0;
}

std::string job_summary() {
  pc::Delivery d = pc::take_delivery();
  int pages = d.sheets > 0 ? d.sheets : ch.pages;
  if (pages == 0 || queuing()) return {};
  std::string where = d.sheets > 0 ? d.where : pc::device_destination(ch.name);
  if (where.empty()) where = pc::host_path(ch.name);  // a file named in place of a device
  where = pc::host_path_for_people(where);
  std::string text = std::to_string(pages) + (pages == 1 ? " page" : " pages") + " to ";
  if (d.sheets > 0) return text + where;
  return text + ch.name + (where.empty() || where == ch.name ? "" : " (" + where + ")");
}

void job_ends() {
  if (!pc::printer_job_end()) {
    errno = EIO;
    error("prtclose() fclose error: %s", pc::printer_problem().c_str());
  }
  std::string text = job_summary();
  ch.pages = 0;
  ch.summary = text.empty() ? std::string{} : "Printed " + text;
}

void show_job_summary() {
  if (ch.summary.empty()) return;
  constexpr int kRow = 24, kWidth = 80;
  std::string text = std::move(ch.summary);
  ch.summary.clear();
  if (text.size() > static_cast<std::size_t>(kWidth - 1)) text = "..." + text.substr(text.size() - (kWidth - 4));
  write_text(kRow, 0, text, 7);
  ch.summary_shown = true;
}

void clear_job_summary() {
  if (!ch.summary_shown) return;
  ch.summary_shown = false;
  write_text(24, 0, std::string(79, ' '), 7);
}
char output_mode() { return ch.mode; }

bool raw_mode(bool raw) {
  if (!ch.open || ch.mode != 'H' || !ch.f) return false;
  pc::set_raw_mode(ch.f, raw);
  return true;
}

void set_command_runner(CommandRunner run) { ch.runner = run; }

void run_paper_command(int index) {
  if (index < 0 || index >= kPaperCommands) return;
  const std::string& command = config().paper.commands[index];
  if (command.empty()) return;
  (ch.runner ? ch.runner : default_runner)(command);
}

void send_init() {
  if (!queuing()) run_paper_command(kInit);
}

void send_end() {
  if (!queuing()) run_paper_command(kEnd);
}

}  // namespace prt
