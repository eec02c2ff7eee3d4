/*
 * Sets up the print program, prints one report or a queue of them, and leaves through the exit
 * routine. prform_main() installs the hooks and decides by the last letter of the report path
 * whether run_queue() or a single process_report() does the work. process_report() loads the
 * report, writes its print data, resets the job with p_init() and enters the main menu. The steps
 * share the state behind st(), so report_name has to be set before process_report() or p_init()
 * runs.
 */
#include "print/startup.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "form/fields.h"
#include "platform/dos.h"
#include "print/devel.h"
#include "print/interp.h"
#include "print/menus.h"
#include "print/messages.h"
#include "print/output.h"
#include "print/pak.h"
#include "print/page.h"
#include "print/pconfig.h"
#include "print/printdata.h"
#include "print/state.h"
#include "report/report_file.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "toolkit/utils.h"

namespace prt {
namespace {

constexpr std::uint8_t kModulePrint = 171;
constexpr int kQueueLine = 98;  // characters read from one queue line
// The installation's name line for the foot of page 2, in the PAK location.
constexpr std::string_view kNameLineFile = "NAMELINE.TXT";
// Has to satisfy get_stateline_data() like a built line: slot A with copies key 1, printer 01,
// block and command 00, FFFF for no D command, and single-page block 30, which is 48 in hex.
constexpr std::string_view kQueueA =
    "F~A1~0101NF1F01TN0000FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4";
constexpr std::string_view kQueueC =
    "F~C1~0101NF1F01TN0000FFFF~1~130~F000100~FF~01@@@@@@@@@@@@@@@@@@@@@@@@@@~4";

// Invariant: queue_builtin is set only between the start of a job and its
// first queue report.
struct StartState {
  bool queue_builtin = false;  // the next queue report gets the built-in state line
};
StartState ss;

void release_print_data() {
  release_pak();
  release_config();
  // The exit routine may run this before prform_main() has allocated the values, hence the test.
  if (values_allocated()) free_values();
}

void setting_up_screen() {
  clear_screen(colour::kBackground);
  write_text(22, 56, "Version:  ", colour::kLabel);
  write_text(22, 66, sess::release_version(), colour::kLabel);
  write_text(10, 27, " SETTING UP PRINT DATA... ", colour::kHighlight);
}

// A report of an older format that the reader cannot convert: the header
// carries the form's tag and another format byte.
bool older_format(const std::string& path) {
  std::FILE* f = pc::dos_fopen(path, "rb");
  if (!f) return false;
  std::array<char, 7> head{};
  std::size_t n = std::fread(head.data(), 1, head.size(), f);
  std::fclose(f);
  // A file too short to hold the whole header start is not taken for an older report.
  return n == head.size() && std::memcmp(head.data(), kReportTag.data(), kReportTag.size()) == 0 &&
         head[kReportTag.size()] == '\0' && static_cast<std::uint8_t>(head[kHdrVersion]) != kReportVersion;
}

void conversion_message() {
  std::string code{sess::form_code()};
  print_message(23, 0, 10, "First Run Maint to Convert Old %s File (%s).", code.c_str(),
                st().report_name.c_str());
  bell();
  get_key();
  write_text(23, 0, std::string(80, ' '), colour::kBackground);
}

// A queue line without its line end; DOS files end their lines with CR LF.
std::string queue_entry(const char* line) {
  std::string name{line};
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

// Sets or clears the mark (high bit of the first byte) of the line at `pos`
// and reads past the line again. False when a seek fails.
bool mark_line(std::FILE* q, long pos, bool done) {
  // C requires a seek between reading and writing on an update stream, so the position is set
  // again after the fgetc() and after the fputc(). Only the high bit changes: 'S' goes from 0x53
  // to 0xD3 and back. The closing fgets() leaves the stream at the next line, where the caller's
  // loop goes on.
  if (std::fseek(q, pos, SEEK_SET) != 0) return false;
  int c = std::fgetc(q);
  if (c == EOF || std::fseek(q, pos, SEEK_SET) != 0) return false;
  std::fputc(done ? (c | 0x80) : (c & 0x7F), q);
  if (std::fseek(q, pos, SEEK_SET) != 0) return false;
  std::array<char, kQueueLine + 1> line{};
  return std::fgets(line.data(), static_cast<int>(line.size()), q) != nullptr;
}

void read_name_line() {
  std::array<char, 128> line{};
  std::FILE* f = pc::dos_fopen(compose_path(sess::PAKPATH, kNameLineFile), "r");
  std::string text;
  if (f) {
    if (std::fgets(line.data(), static_cast<int>(line.size()), f)) text = queue_entry(line.data());
    std::fclose(f);
  }
  // Also called with empty text when the file is missing, so no earlier name line stays in force.
  set_installation_text(text);
}

}  // namespace

std::string_view queue_stateline(bool slot_c) { return slot_c ? kQueueC : kQueueA; }

void p_init() {
  PrintState& s = st();
  on_exit_print(heap_check_at_exit);
  // In a queue this runs once per report, so the tables of the report before are released first.
  release_config();
  release_pak();
  std::string path = compose_report_path(s.report_name);
  if (path.empty()) error("p_init() file_spec size out");
  s.report_size = pc::dos_file_size(path);
  // The global function, which is given the whole path here, not prt::companion_name().
  s.addendum_size = pc::dos_file_size(::companion_name(path, 'A'));
  std::uint8_t margins = sess::byte(sess::kPrintMargins);
  // Both margins come from the high four bits, but only the top one is shifted down: 0x20 gives 2
  // lines and 32 columns.
  s.top_margin = margins >> 4;
  s.left_margin = margins & 0xF0;
  s.menu_title = report_base(s.report_name);
  s.menu = kMainMenu;
  s.config_check = true;
  s.infinite = false;
  s.reentry = false;
  s.stop = false;
  s.outdev.clear();
  s.d_block = s.d_com = kNoD;
  s.current_printer = 1;
  s.slot = 'A';
  load_config();
  // Taken after load_config(), so the saved order is the one that call leaves in force.
  s.saved_order = s.order_f;
  discover_paks();
  if (config().printer_count > 0) select_printer(1);
  read_name_line();
}

bool process_report(std::vector<std::string>& args) {
  std::string path = compose_report_path(st().report_name);
  if (load_report(path) != 0) {
    if (older_format(path)) conversion_message();
    return false;
  }
  restore_document_numbers();  // written back unchanged by a save
  take_report_ids();
  if (!write_print_data()) return false;
  p_init();
  // Waits for p_init(), which finds the PAK slots; slot 2 is C. The resize cuts or pads the
  // arguments so that args[2] exists and is the last one.
  if (ss.queue_builtin) {
    args.resize(3);
    args[2] = std::string{queue_stateline(st().slots[2].exists)};
  }
  main_menu(args);
  return true;
}

void run_queue(std::vector<std::string>& args, std::string_view queue_path) {
  st().queue_name = args[1];
  // Binary update mode: marks are written in place, and the positions from ftell() are plain byte
  // offsets.
  std::FILE* q = pc::dos_fopen(queue_path, "r+b");
  if (!q) {
    std::string p{queue_path};
    warning("Queue file [%s] cannot be opened for reading and writing", p.c_str());
    return;
  }
  // A third argument is the state line of a resumed job and serves the first report; without one
  // the built-in line is used from the start.
  ss.queue_builtin = args.size() < 3;
  std::array<char, kQueueLine + 1> line{};
  for (;;) {
    long pos = std::ftell(q);
    if (pos < 0 || !std::fgets(line.data(), static_cast<int>(line.size()), q)) break;
    // A marked line was finished before the program was left in the middle of the queue, so a
    // restart goes on behind it.
    if (static_cast<unsigned char>(line[0]) & 0x80) continue;
    std::string name = queue_entry(line.data());
    if (name.empty()) continue;
    st().report_name = name;
    // The result is not used: a report that cannot be printed is marked like the others and the
    // queue goes on.
    process_report(args);
    ss.queue_builtin = true;  // a resumed job's state line serves one report only
    pc::dos_remove(print_data_path());
    if (!mark_line(q, pos, true)) break;
  }
  // Reached once the loop above has ended, also after a failed mark. Clearing the marks lets the
  // next run print the whole queue again.
  if (std::fseek(q, 0, SEEK_SET) == 0) {
    for (;;) {
      long pos = std::ftell(q);
      if (pos < 0 || !std::fgets(line.data(), static_cast<int>(line.size()), q)) break;
      if ((static_cast<unsigned char>(line[0]) & 0x80) && !mark_line(q, pos, false)) break;
    }
  }
  std::fclose(q);
}

void prform_main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  install_hooks();
  init_video();
  sess::attach_session(kModulePrint);
  keep_return_command();
  // Registered before anything is allocated, so an early exit passes through it as well.
  on_exit_print(release_print_data);
  set_command_runner(docommand);
  set_spage_dump(dump_single_page);
  set_map_dump(dump_maps);
  developer_from_environment();
  allocate_values();
  setting_up_screen();
  if (args.size() < 2) exit_print(0, "Loading Previous Program...");

  PrintState& s = st();
  s.report_name = args[1];
  apply_custom_form();
  std::string path = compose_report_path(s.report_name);
  // An empty queue name tells the rest of the program that a single report is printed.
  s.queue_name.clear();
  if (!path.empty() && to_upper(path.back()) == 'Q') {
    run_queue(args, path);
  } else {
    remove_data_leftovers();
    if (process_report(args)) pc::dos_remove(print_data_path());
  }
  exit_print(0, "Loading Previous Program...");
}

void reset_startup() { ss = StartState{}; }
}  // namespace prt
