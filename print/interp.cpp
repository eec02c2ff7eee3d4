// The PAK interpreter: blocks, repetitions, labels, loops, the modifier
// check, substitution, and the queue hand-over of a job.
#include "print/interp.h"

#include <cstring>
#include <vector>

#include "platform/keyboard.h"
#include "print/devel.h"
#include "print/messages.h"
#include "print/output.h"
#include "print/page.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "print/replace.h"
#include "print/state.h"
#include "report/report_file.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace prt {
namespace {

struct TitlePlace {
  bool on = false;
  int row = 0, col = 0;
};
// Overwritten by each propak call that gets past loading, nested ones included, which is why
// queue_job saves and restores it.
TitlePlace title_place;

PakBlock& block(int b) { return pak().blocks[b]; }

// The range is tested before the table is indexed, so -1 or a number past the end is simply false.
// block() itself checks nothing.
bool has_block(int b) { return b >= 0 && b < kMaxBlocks && block(b).title; }

// Empty pieces are kept, and even an empty operand gives one empty string, so s[0] exists for
// every caller.
std::vector<std::string> strings_of(std::string_view operand) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = operand.find(kJoin, from);
    out.emplace_back(operand.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return out;
    from = at + 1;
  }
}

// A label jump: the label line itself is the next command run.
void jump(std::string_view label) {
  find_label(label);
  // run_blocks steps cur_com forward before each command: a label at command 3 is left as 2 here
  // and becomes 3 again.
  --st().cur_com;
}

// The pieces are a condition, a path and a label. Y jumps when the file exists, N when it does
// not; any other first letter jumps in both cases.
void if_file(std::string_view text) {
  std::vector<std::string> s = strings_of(text.substr(1));
  // The lines below index up to s[2], so they depend on pak_errmsg not returning.
  if (s.size() < 3) pak_errmsg(kBadILine, pak().name);
  bool exists = pc::dos_exists(s[1]);
  char first = s[0].empty() ? '\0' : s[0][0];
  if ((exists && first == 'N') || (!exists && first == 'Y')) return;
  jump(s[2]);
}

void if_equal(std::string_view command) {
  std::string text{command};
  std::vector<std::string> s = strings_of(std::string_view(text).substr(1));
  if (s.size() < 5) pak_errmsg(kBadJLine, pak().name);
  // N compares without regard to case by raising the whole command and splitting it again, so the
  // label in s[4] is upper case too.
  if (!s[0].empty() && s[0][0] == 'N') {
    for (char& c : text) c = to_upper(c);
    s = strings_of(std::string_view(text).substr(1));
  }
  // Only the length of the left value counts, or of the right one if the left is empty. "AB"
  // therefore equals "ABC", but "ABC" does not equal "AB"; two empty values are equal.
  std::size_t len = s[1].empty() ? s[3].size() : s[1].size();
  bool equal = std::strncmp(s[1].c_str(), s[3].c_str(), len) == 0;
  if (s[2].starts_with("=="))
    ;
  else if (s[2].starts_with("!="))
    equal = !equal;
  else
    pak_errmsg(kBadJLine, pak().name);
  if (equal) jump(s[4]);
}

void loop_back(std::string_view text) {
  PrintState& s = st();
  // A zero count means no loop is under way. With copies = 3 the count goes 3 to 2 and jumps, 2 to
  // 1 and jumps, then reaches 0 and falls through, so the body runs three times.
  if (s.loop_count == 0) s.loop_count = s.copies;
  if (--s.loop_count < 1) s.loop_done = true;
  if (s.loop_done) {
    s.loop_done = false;
    return;
  }
  jump(text);  // the label is the whole command: L and its operand
}

// The operand is raw bytes, not digits: page, then offset, each 0 when missing. The offset is
// cleared afterwards so that it cannot carry over to the next page.
void print_command(std::string_view text) {
  PrintState& s = st();
  int page = text.size() > 1 ? static_cast<unsigned char>(text[1]) : 0;
  mappage(page);
  s.page_offset = text.size() > 2 ? static_cast<unsigned char>(text[2]) : 0;
  print_page();
  s.page_offset = 0;
}

void label_line(std::string_view) {}
void go_to(std::string_view text) { jump(text.substr(1)); }

// One row per command letter. `substitutes`: its text has its &TOKEN&s
// replaced before it runs; `quoting`: how the values go in, so that in a
// command that runs a program no value can change what runs.
struct CommandRow {
  char letter;
  bool substitutes;
  Quoting quoting;
  void (*run)(std::string_view text);
};
constexpr CommandRow kCommands[] = {
    // letter substitutes quoting             run
    {':', false, Quoting::kNone,     label_line},
    {'A', false, Quoting::kNone,     docommand},
    {'B', true,  Quoting::kNone,     docommand},
    {'C', false, Quoting::kNone,     docommand},
    {'D', true,  Quoting::kNone,     docommand},
    {'E', true,  Quoting::kNone,     docommand},
    {'G', false, Quoting::kNone,     go_to},
    {'I', true,  Quoting::kNone,     if_file},
    {'J', true,  Quoting::kNone,     if_equal},
    {'K', true,  Quoting::kNone,     docommand},
    {'L', false, Quoting::kNone,     loop_back},
    {'O', true,  Quoting::kArgument, docommand},
    {'P', false, Quoting::kNone,     print_command},
    {'R', true,  Quoting::kArgument, docommand},
    {'S', true,  Quoting::kShell,    docommand},
    {'W', true,  Quoting::kArgument, docommand},
    {'X', false, Quoting::kNone,     docommand},
    {'Z', true,  Quoting::kArgument, docommand},
    {'{', true,  Quoting::kNone,     docommand},
};

// The row of a command's letter; null for a letter the interpreter does not know.
const CommandRow* command_row(char letter) {
  for (const CommandRow& row : kCommands)
    if (row.letter == letter) return &row;
  return nullptr;
}

// The row is looked up from the text after substitution. An empty text matches no row and is
// reported like an unknown letter.
void execute(std::string_view text) {
  const CommandRow* row = command_row(text.empty() ? '\0' : text.front());
  if (!row) pak_errmsg(kUnknownCommand, pak().name);
  row->run(text);
}

bool fits_printer(const PakCommand& c) {
  const Printer& p = current_printer();
  // Bit n of the mask admits value n, and a zero mask admits everything: mask 5 (binary 101)
  // admits 0 and 2. Both masks must agree.
  auto allows = [](std::uint8_t mask, int n) { return mask == 0 || (n >= 0 && n < 8 && (mask >> n) & 1); };
  return allows(c.kind_mask, p.device_kind) && allows(c.feed_mask, p.feed);
}

// Steps of one command; 1 when printing stopped.
int run_command() {
  PrintState& s = st();
  s.remembered_block = s.cur_block;
  if (stop_key()) return 1;
  // Kept aside because the command may jump, while the restore below must reach the slot it came
  // from.
  const int b = s.cur_block, c = s.cur_com;
  PakCommand& com = block(b).com[c];
  if (!fits_printer(com)) return 0;
  trace_command(b, c, com.text);
  // The expanded text sits in the table only while the command runs. Putting the stored form back
  // lets the next repetition or loop pass substitute current values.
  const std::string stored = com.text;
  const CommandRow* row = command_row(stored.front());
  if (row && row->substitutes) {
    std::string out;
    Replaced r = replace(stored, out, kReplaceSize, row->quoting);
    if (skip_command(r)) return 0;
    if (r != Replaced::kNothing) {
      com.text = out;
      if (r == Replaced::kDone) trace_replaced(out);
    }
  }
  // A copy, so the view passed to the handler stays valid even if the table changes meanwhile.
  std::string text = com.text;
  execute(text);
  if (has_block(b)) block(b).com[c].text = stored;
  if (s.cur_block != s.remembered_block) {  // a jump into another block
    // A block entered by a jump is not repeated; it runs from the label to its end once.
    s.reps_left = 0;
    config_ok(s.cur_block);
    show_block_title(s.cur_block);
  }
  return 0;
}

// The next block to run; false at the end of the table.
bool next_block(bool single) {
  PrintState& s = st();
  for (;;) {
    ++s.cur_block;
    if (!has_block(s.cur_block)) return false;
    s.reps_left = block(s.cur_block).rep;
    config_ok(s.cur_block);
    show_block_title(s.cur_block);
    if (s.reps_left == 0) {
      if (single) return false;
      continue;
    }
    // Counts the runs still to come after this one: rep 3 leaves 2. Blocks with rep 0 have been
    // passed over above.
    --s.reps_left;
    s.cur_com = -1;
    return true;
  }
}

int run_blocks(int start, bool resume) {
  PrintState& s = st();
  const bool single = start > 0;
  if (resume && has_block(s.cur_block)) {
    show_block_title(s.cur_block);
  } else {
    s.loop_done = false;
    s.loop_count = 0;
    // Blocks are numbered from 1 and next_block steps first: start 3 sets 1, which becomes index
    // 2. A run of the whole PAK starts from -1.
    s.cur_block = single ? start - 2 : -1;
    if (!next_block(single)) return 0;
  }
  for (;;) {
    ++s.cur_com;
    // An empty slot ends the block just as the end of the array does; remaining repetitions come
    // before the next block.
    if (s.cur_com < 0 || s.cur_com >= kCommandSlots || block(s.cur_block).com[s.cur_com].text.empty()) {
      if (s.reps_left > 0) {
        --s.reps_left;
        s.cur_com = -1;
        continue;
      }
      if (single || !next_block(single)) return 0;
      continue;
    }
    if (run_command()) return 1;
  }
}

// Queuing on: the job is queued by the queue PAK instead of printed.
void queue_job(const std::string& name) {
  PrintState& s = st();
  s.loop_done = false;
  s.loop_count = 0;
  s.reps_left = 1;
  s.remembered_block = 0;
  build_stateline('Q');
  std::string queue_pak = queue_pak_path();
  int printer;
  std::optional<std::string> title = read_pak_header(queue_pak, printer);
  if (!title) {
    warning("Q PAK not found ......... will continue");
  } else {
    // Keeps the nested propak from queuing the job again, as queue_f is still 'N'.
    s.queue_run = true;
    set_state_text(s.stateline);
    save_report(compose_report_path(s.report_name), ReportSaveOptions{ReportSaveMode::Retry});
    TitlePlace place = title_place;
    propak(queue_pak, -1, place.on, place.row, place.col);
    title_place = place;
    s.queue_run = false;
  }
  // The queue PAK may have replaced the table, so the caller's PAK is loaded again.
  loadpak(name);
}

}  // namespace

void show_block_title(int b) {
  if (!title_place.on || !has_block(b)) return;
  int col = title_place.col;
  // Blanks the line up to column 76 first, so a shorter title leaves nothing of a longer one.
  if (col < 76) write_text(title_place.row, col, std::string(76 - col, ' '), colour::kBackground);
  write_text_max(title_place.row, col, *block(b).title, colour::kLabel, 76 - col);
}

int propak(std::string_view pak_name, int start, bool title, int row, int col) {
  PrintState& s = st();
  const std::string name{pak_name};
  // Start 0 only loads, -1 loads and runs every block, and a positive start runs that one block of
  // the PAK already loaded.
  if (start == 0 || start == -1) loadpak(name);
  if (start == 0) return 0;
  title_place = {title, row, col};
  if (to_upper(s.queue_f) == 'N' && !s.queue_run) {
    queue_job(name);
    return 0;
  }
  bool resume = false;
  if (s.reentry) {
    get_stateline_data();
    s.reentry = false;
    char f = s.stateline.empty() ? '\0' : to_upper(s.stateline[0]);
    // J continues after the stored command; C, F and Q start from the beginning.
    if (f == 'J') {
      resume = true;
    } else if (f != 'C' && f != 'F' && f != 'Q') {
      warning("Bad function in stateline[0] ascii(%d)", f);
      return 0;
    }
  }
  return run_blocks(start, resume);
}

int stop_key() {
  PrintState& s = st();
  // Once set, the flag answers every later call without reading a key.
  if (s.stop) return 1;
  while (pc::bios_key_ready()) {
    char c = static_cast<char>(pc::bios_read_key() & 0xFF);
    // Other waiting keys are read and thrown away until a P turns up or the buffer is empty.
    if (c != 'P' && c != 'p') continue;
    int row, col;
    read_cursor(row, col);
    write_text(24, 35, "STOP PRINTING KEY HIT", colour::kAlert);
    bell();
    if (ask_stop()) {
      s.stop = true;
      s.reentry = false;
      run_paper_command(kStopCommand);
      return 1;
    }
    set_cursor(row, col);
    return 0;
  }
  return 0;
}

}  // namespace prt
