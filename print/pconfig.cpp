/*
 * Loads the printer configuration into one shared object and chooses the printer and paper table
 * that fit a block. load_config reads the file front to back: printers, settings, table names,
 * four name lists. loadpt reopens it and skips ahead to fetch one complete paper table. config_ok
 * finds a printer by paper type and goes through select_printer, which sets the number in the
 * print state and calls loadpt. Until load_config has run, the printer count is 0 and no printer
 * can be selected.
 */
#include "print/pconfig.h"

#include "print/messages.h"
#include "print/output.h"
#include "print/pak.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/utils.h"

namespace prt {
namespace {

PrinterConfig the_config;

constexpr int kPrinterNumbers = 4;
constexpr int kPaperNumbers = 4;
// One limit per list, in the order load_config reads them; the paper names come last.
constexpr std::array<int, 4> kListMax = {kMaxListNames, kMaxListNames, kMaxListNames,
                                         kMaxPaperTypes};

std::string config_path() { return compose_path(sess::PAKPATH, kConfigFile); }

PakFile open_config() {
  std::string path = config_path();
  std::optional<PakFile> f = open_pak_file(path, true);
  // error() must not return here, since the next line dereferences the optional.
  if (!f) error("loadpaper() Paper file [%s] not found", path.c_str());
  return std::move(*f);
}

PakLine read_typed(PakFile& f, char type, bool keep_type = false) {
  PakLine l = read_pak_line(f, keep_type);
  if (l.type == kEndOfFile) errmsg(kPrematureEof, f.name);
  if (l.type != type) errmsg(kWrongLineType, f.name);
  return l;
}

void expect_end(PakFile& f) {
  PakLine l = read_pak_line(f, false);
  if (l.type == kEndOfFile) errmsg(kPrematureEof, f.name);
  if (l.type != '*') errmsg(kExpectedEnd, f.name);
}

std::string without_colon(std::string text) {
  // Only a single, final colon goes: "LPT1:" becomes "LPT1", while a text with an earlier colon
  // stays whole.
  if (!text.empty() && text.back() == ':' && text.find(':') == text.size() - 1) text.pop_back();
  return text;
}

// A settings value: the operand's first character, or after "L " the first
// non-blank of the rest, which locks the setting.
char setting_value(const PakFile& f, std::string_view op, bool& locked) {
  locked = !op.empty() && to_upper(op[0]) == 'L';
  // An empty operand gives '\0', which fails every check in read_settings.
  if (!locked) return op.empty() ? '\0' : to_upper(op[0]);
  std::size_t blank = op.find(' ');
  if (blank == std::string_view::npos) errmsg(kPrematureEol, f.name);
  std::size_t v = op.find_first_not_of(' ', blank);
  if (v == std::string_view::npos) errmsg(kPrematureEol, f.name);
  return to_upper(op[v]);
}

// Lower case marks a locked setting, so code that compares such a flag must fold it first, as
// config_ok does with the stage.
char lock_case(char c, bool locked) { return locked ? to_lower(c) : c; }

void read_settings(PakFile& f) {
  PrintState& s = st();
  // The five lines carry no labels; their position alone decides which setting they fill.
  for (int i = 0; i < 5; ++i) {
    PakLine l = read_typed(f, 'T');
    bool locked;
    char v = setting_value(f, l.text, locked);
    switch (i) {
      case 0:  // stage
        if (v != 'D' && v != 'F') errmsg(kSyntaxBad, f.name);
        s.stage_f = lock_case(v, locked);
        break;
      case 1:  // copies
        if (v < '1' || v > '9') errmsg(kNumberRange, f.name);
        s.default_copies = v;
        // A digit has no lower case, so the lock on copies needs its own flag.
        s.copies_f = locked ? 'L' : 'N';
        break;
      case 2:  // queuing
        if (v != 'N' && v != 'Q') errmsg(kSyntaxBad, f.name);
        // The letters change meaning on the way in: Q is stored as 'N' and N as 'F', so "L Q" ends
        // up as 'n'.
        s.queue_f = lock_case(v == 'Q' ? 'N' : 'F', locked);
        break;
      case 3:  // page order
        if (v != 'A' && v != 'I' && v != 'N') errmsg(kSyntaxBad, f.name);
        s.order_f = lock_case(v, locked);
        break;
      case 4:  // spawning
        if (v != 'N' && v != 'S') errmsg(kSyntaxBad, f.name);
        s.spawn_f = lock_case(v == 'S' ? 'N' : 'F', locked);
        break;
    }
  }
  expect_end(f);
}

void read_printers(PakFile& f) {
  // The file must hold a record for every slot, including unused ones, whose paper table is 0.
  for (Printer& p : the_config.printers) {
    PakLine l = read_typed(f, 'N');
    if (l.count != kPrinterNumbers) errmsg(kWrongNumberCount, f.name);
    p.paper_table = l.numbers[0];
    p.feed = l.numbers[1];
    p.paper_type = l.numbers[2];
    p.device_kind = l.numbers[3];
  }
  expect_end(f);
  // Counting stops at the first printer without a paper table: tables 2, 1, 0 give 2, and later
  // records are never selected.
  the_config.printer_count = 0;
  while (the_config.printer_count < kMaxPrinters &&
         the_config.printers[the_config.printer_count].paper_table != 0)
    ++the_config.printer_count;
}

// Names and default devices; the rest of each table is read up to its '*'.
void read_table_names(PakFile& f) {
  for (;;) {
    PakLine l = read_pak_line(f, false);
    if (l.type == kEndOfFile) errmsg(kPrematureEof, f.name);
    if (l.type == '*') return;
    if (l.type != 'T') errmsg(kWrongLineType, f.name);
    if (static_cast<int>(the_config.table_names.size()) >= kMaxPaperTables)
      errmsg(kTooManyPrinters, f.name);
    the_config.table_names.push_back(l.text);
    // Name and device are added as a pair, so one index serves both lists.
    the_config.table_devices.push_back(without_colon(read_typed(f, 'T').text));
    for (;;) {
      PakLine rest = read_pak_line(f, false);
      if (rest.type == kEndOfFile) errmsg(kPrematureEof, f.name);
      if (rest.type == '*') break;
    }
  }
}

void read_name_list(PakFile& f, std::vector<std::string>& list, int max) {
  for (;;) {
    PakLine l = read_pak_line(f, false);
    if (l.type == kEndOfFile) errmsg(kPrematureEof, f.name);
    if (l.type == '*') return;
    if (l.type != 'T') errmsg(kWrongLineType, f.name);
    // Checked before adding, so a list may be exactly full; one more entry is reported as a
    // missing '*'.
    if (static_cast<int>(list.size()) >= max) errmsg(kExpectedEnd, f.name);
    list.push_back(l.text);
  }
}

bool is_paper_command(char c) {
  return c == 'B' || c == 'C' || c == 'S' || c == 'W' || c == 'Z';
}

}  // namespace

PrinterConfig& config() { return the_config; }

void release_config() {
  the_config = PrinterConfig{};
  set_modifier_ranges(0, 0);
}

void load_config() {
  // The readers append to their lists, so a reload without this would double the names.
  release_config();
  set_line_counter(0);
  PakFile f = open_config();
  check_version(f);
  read_printers(f);
  read_settings(f);
  read_table_names(f);
  std::array<std::vector<std::string>*, 4> lists = {
      &the_config.kind_names, &the_config.second_names, &the_config.feed_names,
      &the_config.paper_names};
  for (std::size_t i = 0; i < lists.size(); ++i) read_name_list(f, *lists[i], kListMax[i]);
  // Printers precede the table names in the file, so names are filled in afterwards: paper table 3
  // takes entry 2. A number outside the list leaves them empty.
  for (Printer& p : the_config.printers) {
    int t = p.paper_table;
    if (t >= 1 && t <= static_cast<int>(the_config.table_names.size())) {
      p.name = the_config.table_names[t - 1];
      p.device = the_config.table_devices[t - 1];
    }
  }
  closefile(f.file, f.name);
  the_config.loaded = true;
  set_modifier_ranges(static_cast<int>(the_config.kind_names.size()),
                      static_cast<int>(the_config.feed_names.size()));
}

void loadpt(int n) {
  if (n < 1 || n > kMaxPaperTables) error("loadpt() Bad config table value? location=%d", n);
  // The old table is dropped first and the new one built in a local, so paper_number is nonzero
  // only for a completely read table.
  the_config.paper = PaperTable{};
  the_config.paper_number = 0;
  set_line_counter(0);
  PakFile f = open_config();
  check_version(f);
  // Two '*' close the printers and settings, and one closes each earlier table: n = 1 passes 2, n
  // = 3 passes 4.
  for (int stars = 0; stars < n + 1;) {
    char c = next_typed_line(f);
    if (c == 0) errmsg(kPrematureEof, f.name);
    if (c == '*') ++stars;
  }
  PaperTable t;
  t.name = read_typed(f, 'T').text;
  t.device = without_colon(read_typed(f, 'T').text);
  for (std::string& command : t.commands) {
    // The type letter stays in front of the operand; apply_order_preference counts on it.
    PakLine l = read_pak_line(f, true);
    if (l.type == kEndOfFile) errmsg(kPrematureEof, f.name);
    if (!is_paper_command(l.type)) errmsg(kWrongLineType, f.name);
    command = std::move(l.text);
  }
  PakLine nums = read_typed(f, 'N');
  if (nums.count != kPaperNumbers) errmsg(kWrongNumberCount, f.name);
  t.check_char = nums.numbers[0];
  t.left_margin = nums.numbers[1];
  t.printer_kind = nums.numbers[2];
  t.fourth = nums.numbers[3];
  expect_end(f);
  closefile(f.file, f.name);
  the_config.paper = std::move(t);
  the_config.paper_number = n;
}

const Printer& current_printer() {
  int n = st().current_printer;
  // The array has a fixed size, so slot 0 exists even before loading.
  if (n < 1 || n > kMaxPrinters) n = 1;
  return the_config.printers[n - 1];
}

int printer_for_paper(int paper_type) {
  // With several matches the lowest number wins.
  for (int i = 0; i < the_config.printer_count; ++i)
    if (the_config.printers[i].paper_type == paper_type) return i + 1;
  return kNoPrinterMatch;
}

void select_printer(int n) {
  if (n < 1 || n > the_config.printer_count) return;
  st().current_printer = n;
  loadpt(the_config.printers[n - 1].paper_table);
}

void config_ok(int block) {
  PrintState& s = st();
  if (!s.config_check) return;
  if (block < 0 || block >= kMaxBlocks) return;
  const PakBlock& b = pak().blocks[block];
  int ptype;
  switch (to_upper(s.stage_f)) {
    case 'D': ptype = b.draft_ptype; break;
    case 'F': ptype = b.final_ptype; break;
    default: error("config_ok()");
  }
  // A current printer that already fits is kept, even if an earlier one matches too.
  if (current_printer().paper_type == ptype) return;
  int p = printer_for_paper(ptype);
  if (p < 0) return;
  bool was_open = output_open();
  // Output is ended and closed while the old paper table is still current, then reopened and
  // initialised after select_printer has loaded the new one. Output that was closed stays closed.
  if (was_open) {
    send_end();
    prtclose();
  }
  select_printer(p);
  if (was_open) {
    prtopen();
    send_init();
  }
}

void apply_order_preference() {
  PrintState& s = st();
  // Saved before the early returns, so restore_order is right even when nothing was replaced. A
  // second call before restoring would save the replacement instead.
  s.saved_order = s.order_f;
  if (s.reentry || the_config.paper.printer_kind != kPagePrinter) return;
  const std::string& mark = the_config.paper.commands[kAlignMark];
  if (mark.size() < 2) return;
  // Character 0 is the type letter, so "SA" asks for order 'A'.
  char c = to_upper(mark[1]);
  if (c == 'A' || c == 'I' || c == 'N') s.order_f = c;
}

void restore_order() { st().order_f = st().saved_order; }

// The view points into the list's own string and must not outlive a reload or release_config.
std::string_view list_name(const std::vector<std::string>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return {};
  return list[index];
}

}  // namespace prt
