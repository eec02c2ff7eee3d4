// The print program's job state: what the menus, the interpreter and the
// state line share. One instance, reached through st().
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace prt {

constexpr std::string_view kFormPrefix = "1073";   // PAK file names start with it
constexpr std::string_view kPrintVersion = "102688";
constexpr std::array<std::string_view, 6> kAcceptedVersions = {
    "??????", "071387", "091687", "092687", "100787", "110787"};

constexpr int kMaxPrinters = 5;
constexpr int kMaxBlocks = 105;
constexpr int kCommandSlots = 36;
constexpr int kMaxCommands = 34;
constexpr int kSlots = 9;            // menu slots A to I
constexpr int kNoD = 255;            // no D command remembered
constexpr int kNoPrinterMatch = -902;
constexpr int kSinglePageSlot = -901;

enum Menu { kMainMenu = 1, kSinglePageMenu = 2, kConfigMenu = 3 };

// Identifiers of the report header, in header order (offsets 8..16).
enum ReportId { kRvwr1 = 0, kRvwr2, kClient, kAppr, kRappr, kIdCount };

struct PakSlot {
  bool exists = false;
  bool single_page = false;  // B or D standing for the single-page menu of A or C
  std::string title;
  std::string path;
  int printer = kNoPrinterMatch;  // matched printer (1-based), or one of the two codes
};

struct PrintState {
  // -- the report being printed
  std::string report_name;  // as given, with its extension ("SMITH.C73")
  std::string queue_name;   // empty unless a queue file is being processed
  std::array<std::uint16_t, kIdCount> ids{};
  long report_size = 0, addendum_size = 0;
  std::string menu_title;   // the report name without its extension
  int top_margin = 0;       // blank lines before every page (session +1430 high nibble)
  int left_margin = 0;      // extra columns left of every line (+1430 & 0xF0)
  int page_offset = 0;      // a P command's extra left offset while its page prints

  // -- settings (a lower-case letter is locked by the configuration file)
  char stage_f = 'F';   // 'F' final, 'D' draft
  char copies_f = 'N';  // 'N' may change, 'L' locked
  char default_copies = '1';
  char queue_f = 'F';   // 'N' queuing on, 'F' off
  char order_f = 'N';   // 'N' normal, 'I' inverse, 'A' alternative
  char spawn_f = 'F';   // 'N' spawning on, 'F' off
  char saved_order = 'N';  // the user's order while a printer's preference rules a job

  // -- switches
  bool config_check = true;
  bool infinite = false;
  bool reentry = false;
  bool developer = false;
  bool verbose = false;
  bool expando = false;
  bool first_copy = false;
  bool stop = false;
  bool queue_run = false;

  // -- menus
  int menu = kMainMenu;
  char slot = 'A';          // current main-menu slot
  char copies_key = '1';    // digit that started the job
  int copies = 1;           // copies number used by L commands
  int copy_number = 1;      // main menu's copy loop
  int sp_copy = 1;          // single-page loop copy
  int sp_block = 48;        // single-page loop block (48 when built from the main menu)
  int sp_menu = 0;          // 0: slot B (PAK A), 1: slot D (PAK C)
  int sp_screen = 1;
  std::array<char, 26> sp_select{};  // '@' | bit s: item on screen s+1 selected
  std::array<PakSlot, kSlots> slots{};
  int current_printer = 1;

  // -- interpreter position
  int cur_block = -1, cur_com = -1;
  int d_block = kNoD, d_com = kNoD;
  bool loop_done = false;
  int loop_count = 0, reps_left = 1, remembered_block = 0;
  std::string outdev;       // empty: the paper table's default device

  // -- state line
  std::string stateline;
  int state1 = 1;           // first settings number, carried unchanged
  int prtline = 1;          // second settings number, the PRTLINE& value
};

PrintState& st();
// Back to the state at program start (tests; a fresh report in queue mode
// resets through p_init instead).
void reset_state();

// The report name up to its first '.'.
std::string report_base(std::string_view report_name);
// True when a name begins with DEFAULTS (8 characters, any case).
bool is_defaults_name(std::string_view name);
// A companion file of a report: the base name, '.', and the form code with
// its last character replaced ('S' print data, '!' photo data, 'P', 'A').
std::string companion_name(std::string_view base, char last);

}  // namespace prt
