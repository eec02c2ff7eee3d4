// The main print menu: the PAKs of slots A to I, the printers, and printing
// a PAK with a number of copies; also the state-line arguments of a restart.
#include <algorithm>

#include "print/devel.h"
#include "print/interp.h"
#include "print/menus.h"
#include "print/messages.h"
#include "print/output.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "print/replace.h"
#include "print/restart.h"
#include "report/report_file.h"
#include "session/session.h"
#include "toolkit/key_intents.h"
#include "toolkit/screen.h"

namespace prt {
namespace {

// Runs the main print loop: main_menu() takes in the restart arguments, then draws, reads a key
// and acts until an action returns true. Choices live in st(), where the slot letter names the PAK
// that the printing keys act on. print_copies() loads that PAK once, opens the output, runs the
// loaded blocks copy by copy and closes the output again; a single-page slot goes to dopmenu2()
// instead. After a restart, the reentry flag makes printing take up at the saved copy.
constexpr int kSlotRow = 4;
// Written from column 3, this puts the '_' in column 10, where the cursor goes, and the gap after
// "A-" in column 21, where draw_main() writes the last slot's letter.
constexpr std::string_view kPrompt = "Enter: _        A-  Select PAK   RETURN Execute   ESC Exit";
// Indexed by the printer's device_kind, so the order matters.
constexpr std::array<std::string_view, 4> kReadyTexts = {
    "Press RETURN to process selected PAK.",
    "When file media ready, press RETURN to process selected PAK.",
    "When printer ready, press RETURN to process selected PAK.",
    "When LASER printer ready, press RETURN to process selected PAK.",
};

PakSlot& slot_of(char letter) { return st().slots[letter - 'A']; }
PakSlot& current_slot() { return slot_of(st().slot); }

// Slots may have gaps, so a letter below the result can still name a slot that does not exist.
// Gives 'A' when there are none.
char last_slot() {
  char last = 'A';
  for (int i = 0; i < kSlots; ++i)
    if (st().slots[i].exists) last = static_cast<char>('A' + i);
  return last;
}

// The next existing slot from the current one, up (-1) or down (+1), wrapping.
char step_slot(int dir) {
  int i = st().slot - 'A';
  for (int n = 0; n < kSlots; ++n) {
    // Adding kSlots keeps the sum from going negative: up from index 0 gives kSlots - 1, the last
    // slot. The last of the kSlots steps lands on the starting slot again, so the search ends.
    i = (i + dir + kSlots) % kSlots;
    if (st().slots[i].exists) return static_cast<char>('A' + i);
  }
  return st().slot;
}

// The printer a slot's PAK asks for: a single-page slot takes that of the
// PAK it lists.
int matched_printer(char letter) {
  const PakSlot& s = slot_of(letter);
  // B lists the pages of A, and the other single-page slot those of C.
  if (s.single_page) return slot_of(letter == 'B' ? 'A' : 'C').printer;
  return s.printer;
}

void slot_message() {
  // Besides writing the message, this can change the current printer: with config_check on, the
  // slot's matching printer is selected.
  PrintState& s = st();
  if (s.reentry) return;
  int row = message_row();
  clear_row(row);
  const PakSlot& slot = current_slot();
  if (slot.single_page) {
    std::string text = "Press RETURN for list of pages from above PAK  .";
    // The last but one character is the blank before the full stop, kept free for the letter of
    // the listed PAK.
    text[text.size() - 2] = s.slot == 'B' ? 'A' : 'C';
    write_text(row, 10, text, colour::kEmptyField);
    return;
  }
  if (!s.config_check) return;
  int printer = matched_printer(s.slot);
  if (printer < 1) {
    write_text(row, 10, "!!! No match up printer to this PAKs' first page !!!", colour::kAlert);
    return;
  }
  if (printer != s.current_printer) {
    select_printer(printer);
    // draw_main() has already drawn the old printer, so both places that show it are drawn again.
    // Row 17 must agree with the one used there.
    title_line();
    printer_list(17);
  }
  int kind = current_printer().device_kind;
  if (kind >= 0 && kind < static_cast<int>(kReadyTexts.size()))
    write_text(row, 10, kReadyTexts[kind], colour::kEmptyField);
}

void draw_main() {
  const PrintState& s = st();
  menu_frame(kMainMenu);
  draw_divider(Divider{13, 0, 1, 79});
  draw_divider(Divider{16, 0, 1, 79});
  miscinfo(3);
  write_text(kSlotRow, 3, "Print:", colour::kFieldLabel);
  for (int i = 0; i < kSlots; ++i) {
    const PakSlot& slot = s.slots[i];
    if (!slot.exists) continue;
    int colour = 'A' + i == s.slot ? 5 : 1;
    write_char_at(kSlotRow + i, 10, static_cast<char>('A' + i), colour);
    write_text_max(kSlotRow + i, 12, slot.title, colour, 67);
  }
  printer_list(17);
  int row = prompt_row();
  write_text(row, 68, "ALT-H HELP", colour::kHighlight);
  write_text(row, 3, kPrompt, colour::kEmptyField);
  write_char_at(row, 21, last_slot(), colour::kEmptyField);
  set_cursor(row, 10);
}

// The end of a job from the main menu or the single-page menu.
void end_job() {
  PrintState& s = st();
  // The closing output goes out before prtclose() shuts the output, and job_ends() follows once it
  // is closed.
  send_end();
  prtclose();
  job_ends();
  s.outdev.clear();
  s.d_block = s.d_com = kNoD;
  s.infinite = false;
}

void print_copies(int n) {
  PrintState& s = st();
  const PakSlot& slot = current_slot();
  s.copies_key = static_cast<char>('0' + n);
  s.copies = n;
  s.first_copy = true;
  s.stop = false;
  clear_row(message_row());
  copy_counter(1, n);
  loadpt(current_printer().paper_table);
  apply_order_preference();
  // Start 0 loads the PAK without running it. The copies below then run the loaded blocks with
  // start -2, so nothing is loaded again between copies.
  propak(slot.path, 0, false, 0, 0);
  config_ok(s.reentry ? std::max(s.cur_block, 0) : 0);
  job_begins();
  prtopen();
  send_init();
  // A restarted job begins at the saved copy, but never below 1.
  for (int k = s.reentry ? std::max(s.copy_number, 1) : 1; k <= n; ++k) {
    if (stop_key()) break;
    copy_counter(k, n);
    s.copy_number = k;
    // 27 means stop. doprint() also gives it when queue_f is 'N', so then a single pass is made,
    // whatever n is.
    if (doprint(message_row(), 3, slot.path, -2) == 27) break;
    // Endless printing counts 1 to 9 over and over: k becomes 0 here and the loop's step makes it
    // 1. Only a stop ends it.
    if (s.infinite && k == 9) k = 0;
  }
  end_job();
  // Undoes apply_order_preference(). The stops above break out of the loop rather than return, so
  // that this and end_job() still run.
  restore_order();
}

// RETURN: a single-page slot opens its menu; true when it was left with F3.
bool enter_key() {
  const PakSlot& slot = current_slot();
  if (slot.single_page) return dopmenu2() == key::F3;
  print_copies(st().default_copies - '0');
  return false;
}

// ---- the state-line arguments of a restart ------------------------------------------

void queue_keys(bool with_f3) {
  if (with_f3) {
    push_key(key::F3);
    push_key(key::F3);
  }
  play_keystrokes();
}

// The state line a queued job left in the report header.
std::string header_stateline() {
  const auto& h = report_header();
  std::string line;
  // Ends at the first zero byte, or after kStateTextBytes when the field is full.
  for (int i = kHdrStateText; i < kHdrStateText + kStateTextBytes && h[i]; ++i)
    line += static_cast<char>(h[i]);
  return line;
}

void state_arguments(const std::vector<std::string>& args) {
  PrintState& s = st();
  // Without a third argument this is a normal start and the state stays as it is.
  if (args.size() < 3) return;
  const std::string& arg = args[2];
  switch (arg.empty() ? '\0' : arg[0]) {
    case 'C':
      s.reentry = true;
      s.stateline = arg;
      queue_keys(true);
      get_stateline_data();
      break;
    case 'F': {
      std::string saved = header_stateline();
      // Text in the report header wins over the argument. With neither header text nor anything
      // after the 'F', the case does nothing and reentry stays as it was.
      if (saved.empty() && arg.size() <= 1) break;
      s.stateline = saved.empty() ? arg : saved;
      // Keeps the lock while changing the value: 'N' becomes 'F', 'n' becomes 'f'.
      s.queue_f = locked_case(s.queue_f, 'F');
      s.reentry = true;
      queue_keys(true);
      get_stateline_data();
      break;
    }
    case 'J': {
      s.reentry = true;
      s.stateline = arg;
      queue_keys(!s.queue_name.empty());
      get_stateline_data();
      if (args.size() > 3) {
        // The return command was split into words on the way, and may come
        // in its short form; join and expand it again.
        const std::string back =
            full_return_command(std::vector<std::string>(args.begin() + 3, args.end()), args[1]);
        set_saved_return_command(back);
        sess::set_return_command(back);
      }
      break;
    }
    case 'K':
      // Only plays keystrokes. reentry is not set here, so this case alone does not lead to the
      // paper table being loaded below.
      s.stateline = arg;
      play_keystrokes();
      break;
    default:
      warning("Bad argv[2] <%s>", arg.c_str());
      return;
  }
  if (s.reentry) {
    loadpt(current_printer().paper_table);
    // A line taken from the report header has not been matched by the switch, so its first letter
    // may still be lower case.
    if (!s.stateline.empty()) s.stateline[0] = to_upper(s.stateline[0]);
  }
}

}  // namespace

char locked_case(char setting, char value) {
  // The case of the old setting carries over to the new value, which is how a lock survives a
  // change.
  return setting >= 'a' && setting <= 'z' ? to_lower(value) : value;
}

int doprint(int row, int col, std::string_view pak_path, int start) {
  // 0 and -1 would load the PAK; here it must be loaded already.
  if (start == 0 || start == -1) error("doprint() arg4");
  write_text(row, col, std::string(75 - col, ' '), colour::kBackground);
  write_text(row, col, "Executing ", colour::kEmptyField);
  // "Executing " is 10 characters long, so the block titles follow directly after it.
  int stopped = propak(pak_path, start, true, row, col + 10);
  // to_upper() makes a locked 'n' count as well. The caller is told to stop even when propak() ran
  // to its end.
  if (to_upper(st().queue_f) == 'N') return 27;
  return stopped ? 27 : 0;
}

void redoscreen(int menu) {
  switch (menu) {
    case kMainMenu: draw_main(); break;
    case kSinglePageMenu: redraw_single_page(); break;
    case kConfigMenu: draw_config(); break;
    default: warning("redoscreen()");
  }
}

namespace {

// The main menu's single keys; an act returns true when the print program
// is to leave the menu.
bool take_slot(Key) { return enter_key(); }

bool step_up(Key) {
  st().slot = step_slot(-1);
  return false;
}

bool step_down(Key) {
  st().slot = step_slot(1);
  return false;
}

bool print_endless(Key) {
  if (current_slot().path.empty()) {
    bell();
  } else {
    st().infinite = true;
    print_copies(9);
  }
  return false;
}

bool next_printer(Key) {
  int n = config().printer_count;
  // Goes round: with 3 printers, 1 gives 2 and 3 gives 1. The test on n avoids a division by zero.
  // With config_check on, slot_message() may switch back on the next pass.
  if (n > 0) select_printer(st().current_printer % n + 1);
  return false;
}

bool toggle_config_check(Key) {
  st().config_check = !st().config_check;
  return false;
}

bool setup_menu(Key) { return config_menu(true) == key::F3; }

bool help(Key) {
  view_screen_file("FORM.HLP", 8);
  return false;
}

bool information(Key) {
  information_screen();
  return false;
}

bool ask_to_stop(Key) {
  if (!ask_stop()) return false;
  write_text(23, 0, "Exiting print...", colour::kMessage);
  return true;
}

bool developer(Key) {
  developer_sequence();
  return false;
}

struct MainKeyRow {
  Key key;
  bool (*act)(Key);
};
constexpr MainKeyRow kMainKeys[] = {
    // key                 act (arrows by intent: Ctrl-E, F5 ... look up Up)
    {key::Enter, take_slot},
    {key::Up, step_up},
    {key::Down, step_down},
    {key::alt_digit(0), print_endless},
    {key::alt_letter('a'), next_printer},
    {key::AltC, toggle_config_check},
    {'S', setup_menu},
    {key::alt_letter('h'), help},
    {key::AltT, information},
    {key::F3, ask_to_stop},
    {key::Esc, ask_to_stop},
    {0xFF, developer},
    {0xFE, developer},
};

const MainKeyRow* main_key(Key k) {
  for (const MainKeyRow& row : kMainKeys)
    if (row.key == k) return &row;
  return nullptr;
}

}  // namespace

void main_menu(std::vector<std::string>& args) {
  PrintState& s = st();
  install_critical_handler();
  std::vector<const char*> argv;
  // These pointers borrow from the strings in args, which must stay unchanged while argv is used.
  for (const std::string& a : args) argv.push_back(a.c_str());
  trace_arguments(static_cast<int>(argv.size()), argv.data());
  s.menu = kMainMenu;
  state_arguments(args);
  for (;;) {
    // Set on each pass because dopmenu2() leaves its own menu number behind.
    s.menu = kMainMenu;
    draw_main();
    // Comes after draw_main(), whose clearing of the screen would wipe the message.
    slot_message();
    show_job_summary();
    set_cursor(prompt_row(), 10);
    Key k = get_key();
    clear_job_summary();
    if (k == '^') k = key::Enter;
    if (k < 0x100) k = static_cast<Key>(to_upper(static_cast<char>(k)));
    if (k >= 'A' && k <= last_slot() && k != 'S') {  // a slot letter
      if (slot_of(static_cast<char>(k)).exists)
        s.slot = static_cast<char>(k);
      else
        bell();
    } else if (k >= '1' && k <= '9') {  // copies of the current slot
      if (current_slot().path.empty())
        bell();
      else
        print_copies(k - '0');
    } else if (const MainKeyRow* row = main_key(as_arrow(k))) {
      if (row->act(k)) return;
    } else if (!developer_key(k)) {
      bell();
    }
  }
}

}  // namespace prt
