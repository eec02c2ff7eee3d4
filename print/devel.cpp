/*
 * Shows the print program's internal state on screen and handles the developer keys. Text goes out
 * mostly through con, a printf onto the teletype output, so paging in the PAK dump depends on the
 * cursor row read back from the BIOS, not on a line count. The dumps read the settings, PAK and
 * printer configuration in place. One shared object, ds, holds the dump hooks and the guard bytes:
 * a hook must be set before data_dump offers its section, and the guard is examined at exit. The
 * command, replacement, spawn and argument traces print only while the verbose flag is on, which
 * developer_key toggles.
 */
#include "print/devel.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/dos.h"
#include "platform/process.h"
#include "platform/video.h"
#include "print/messages.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "print/replace.h"
#include "print/state.h"
#include "session/session.h"
#include "toolkit/screen.h"

namespace prt {
namespace {

// The variable's name, every byte complemented ("PRT_DEV").
constexpr std::array<std::uint8_t, 7> kHiddenName = {0xAF, 0xAD, 0xAB, 0xA0, 0xBB, 0xBA, 0xA9};

// Keep this a literal: information_screen passes data() to %s, which needs a terminating zero that
// string_view itself does not promise.
constexpr std::string_view kCodeVersion = "1.6U";
constexpr std::string_view kCompileVersion = "060392";
constexpr int kLastRow = 22;  // a dump screen is full when the cursor passes it

// Invariant: guard stays all zero unless something wrote through a stray
// pointer; the dump hooks are null unless the program installed them.
struct DevelState {
  DumpSection map_dump = nullptr;
  DumpSection spage_dump = nullptr;
  // Seven bytes a stray null pointer write would land on first.
  std::array<std::uint8_t, 7> guard{};
};
DevelState ds;

// Output beyond 511 characters is cut; vsnprintf still terminates the buffer, so a very long PAK
// command is shown shortened.
void con(const char* fmt, ...) PRT_PRINTF(1, 2);
void con(const char* fmt, ...) {
  std::array<char, 512> buf{};
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf.data(), buf.size(), fmt, args);
  va_end(args);
  pc::tty_write(buf.data());
}

int cursor_row() {
  int r, c;
  pc::bios_get_cursor(r, c);
  return r;
}

void new_screen() {
  clear_screen(colour::kBackground);
  set_cursor(0, 0);
}

// Ends a dump screen when it is full.
void more() {
  // Row 22 itself already counts as full: at row 21 the dump goes on, at 22 it waits for a key and
  // restarts at row 0.
  if (cursor_row() < kLastRow) return;
  hit_return();
  new_screen();
}

// A question the dump asks before a section; false when ESC answers it.
bool ask(const char* question, std::string_view name) {
  new_screen();
  std::string n{name};
  // The question is the format string and must take exactly one string, so questions without a
  // name end in %s and are passed an empty one.
  con(question, n.c_str());
  return get_key() != key::Esc;
}

const char* c_str(const std::string& s) { return s.c_str(); }

// Each flag is printed both as a character and as a number, so that a zero or a control code can
// still be told apart.
void dump_settings() {
  const PrintState& s = st();
  con("\n\nstateline = <%s>\n", c_str(s.stateline));
  con("\nst.stage_f  = '%c' %d.", s.stage_f, s.stage_f);
  con("\nst.copies_f = '%c' %d.", s.copies_f, s.copies_f);
  con("\nst.queue_f  = '%c' %d.", s.queue_f, s.queue_f);
  con("\nst.order_f  = '%c' %d.", s.order_f, s.order_f);
  con("\nst.spawn_f  = '%c' %d.", s.spawn_f, s.spawn_f);
}

void dump_printers() {
  const PrinterConfig& c = config();
  // The segment registers of the PC: here the addresses of the program's
  // data, code, stack and heap.
  auto heap = std::make_unique<int>(0);
  int local = 0;
  con("\nDS:%lx  CS:%lx  SS:%lx  ES:%lx\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&ds)),
      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&data_dump)),
      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&local)),
      static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(heap.get())));
  con("\n# of printers = %d   current = %d\n", c.printer_count, st().current_printer);
  // Runs over the whole array, not just printer_count entries, so leftovers in unused places show
  // up too.
  for (int i = 0; i < kMaxPrinters; ++i) {
    const Printer& p = c.printers[i];
    con("\npconfig[%d] = %2d  %2d  %2d  %2d  <%-25.25s> >%s", i + 1, p.paper_table, p.feed,
        p.paper_type, p.device_kind, c_str(p.name), c_str(p.device));
  }
  dump_settings();
  hit_return();
}

void dump_slots_and_paper() {
  new_screen();
  for (int i = 0; i < kSlots; ++i) {
    const PakSlot& s = st().slots[i];
    con("%c = <%-20.20s> <%-20.20s> printer %d\n", 'A' + i, c_str(s.title), c_str(s.path), s.printer);
  }
  const PaperTable& t = config().paper;
  con("\n1 %s", printable(t.name).c_str());
  con("\n2 %s", printable(t.device).c_str());
  for (int i = 0; i < kPaperCommands; ++i) con("\n%d %s", i + 3, printable(t.commands[i]).c_str());
  con("\n14 %d   %d   %d %d", t.check_char, t.left_margin, t.printer_kind, t.fourth);
  hit_return();
}

// A block without a title ends the PAK and an empty command ends its block, so anything stored
// after such a gap is not listed. With `substituted`, the commands are shown as replace() would
// fill them in, but none is run.
void dump_pak(bool substituted) {
  for (int b = 0; b < kMaxBlocks && pak().blocks[b].title; ++b) {
    const PakBlock& blk = pak().blocks[b];
    more();
    std::string title = (blk.hidden ? "HIDDEN " : "") + *blk.title;
    con("\n---------> ord %d, rep %d, pagetype %d, draft-ptype %d, final-ptype %d   %s", blk.ord,
        blk.rep, blk.pagetype, blk.draft_ptype, blk.final_ptype, printable(title).c_str());
    for (int c = 0; c < kCommandSlots && !blk.com[c].text.empty(); ++c) {
      std::string text = blk.com[c].text;
      if (substituted) {
        std::string out;
        // For any result other than kDone the stored text is shown, so a command does not vanish
        // from the dump because its substitution failed.
        if (replace(text, out) == Replaced::kDone) text = out;
      }
      more();
      con("\n[%d][%d] %3u.%-3u >%s", b, c, blk.com[c].kind_mask, blk.com[c].feed_mask,
          printable(text).c_str());
    }
  }
  hit_return();
}

// Labels fill a grid of 23 rows and four columns, 92 to a screen. Columns are 19 wide, leaving a
// gap after 18 characters. Label number 30 (from 0) lands in row 30 % 23 = 7, column (30 / 23) *
// 19 = 19.
void dump_labels() {
  new_screen();
  int n = 0;
  for (int b = 0; b < kMaxBlocks && pak().blocks[b].title; ++b)
    for (const PakCommand& c : pak().blocks[b].com) {
      // Leaves only the command loop; the next block is still searched.
      if (c.text.empty()) break;
      if (c.text.front() != ':') continue;
      // Tested before a label is written, so exactly 92 labels do not produce an empty second
      // screen.
      if (n > 0 && n % (23 * 4) == 0) {
        hit_return();
        new_screen();
      }
      int slot = n % (23 * 4);
      write_text(slot % 23, (slot / 23) * 19, printable(c.text.substr(1, 18)), colour::kValue);
      ++n;
    }
  hit_return();
}

// The address points into a string owned by the PAK or the paper table, so a list is valid only
// until either is changed or reloaded.
struct HeapBlock {
  const void* address;
  std::size_t size;
};
// What the print program holds on the heap: the PAK texts and the paper
// table, each at its length plus 3 as the PC allocated them.
std::vector<HeapBlock> heap_blocks() {
  std::vector<HeapBlock> out;
  auto add = [&](const std::string& s) { out.push_back({s.data(), s.size() + 3}); };
  // Untitled blocks are passed over here instead of ending the walk, so titled blocks after a gap
  // are counted.
  for (const PakBlock& b : pak().blocks) {
    if (!b.title) continue;
    add(*b.title);
    for (const PakCommand& c : b.com)
      if (!c.text.empty()) add(c.text);
  }
  const PaperTable& t = config().paper;
  // Without a paper number the paper table is left out; with one, even its empty commands count,
  // at 3 bytes each.
  if (config().paper_number) {
    add(t.name);
    add(t.device);
    for (const std::string& c : t.commands) add(c);
  }
  return out;
}

// Squeezes a byte count into the 16-bit range of the PC's figures: 70000 becomes 65535 and -1
// becomes 0.
unsigned clamp16(std::int64_t v) { return static_cast<unsigned>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

}  // namespace

const std::array<std::array<std::uint8_t, 16>, 3> kColourTables = {{
    {12, 14, 96, 12, 11, 48, 2, 10, 112, 78, 206, 7, 90, 90, 0, 90},
    {15, 28, 112, 7, 3, 80, 14, 7, 30, 31, 159, 7, 90, 90, 0, 90},
    {30, 23, 48, 31, 19, 63, 27, 31, 15, 113, 207, 31, 90, 90, 0, 90},
}};

// An index outside the tables changes nothing. Only the session's colour bytes are replaced; text
// already on screen is not repainted here.
void set_colour_table(int which) {
  if (which < 0 || which >= static_cast<int>(kColourTables.size())) return;
  std::copy(kColourTables[which].begin(), kColourTables[which].end(), sess::session() + sess::kColours);
}

// A tab (9) becomes ^I, because 9 + 64 is 'I', and 127 becomes ^?. Bytes from 128 up pass
// unchanged. The result can be twice as long as the input.
std::string printable(std::string_view text) {
  std::string out;
  for (char ch : text) {
    // Without the cast, bytes above 127 would be negative where char is signed and be taken for
    // control characters.
    auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) {
      out += '^';
      out += static_cast<char>(c == 127 ? '?' : c + '@');
    } else {
      out += ch;
    }
  }
  return out;
}

void set_developer(bool on) {
  st().developer = on;
  unlock_settings();
}

std::string developer_variable_name() {
  std::string name;
  // The complement is computed as an int, so the mask drops the upper bits: 0x0F gives 0xF0.
  for (std::uint8_t b : kHiddenName) name += static_cast<char>(~b & 0xFF);
  return name;
}

void developer_from_environment() {
  // Being set is enough; the value is not looked at, so even an empty one switches developer mode
  // on.
  if (std::getenv(developer_variable_name().c_str())) set_developer(true);
}

bool developer_sequence() {
  for (char want : {'K', 'V', 'Q'}) {
    Key k = get_key();
    // The range test must come first: narrowed to a char, a code such as 0x14B would pass for 'K'.
    // A wrong key is used up, not handed back to the menu.
    if (k > 0xFF || to_upper(static_cast<char>(k)) != want) {
      bell();
      return false;
    }
  }
  set_developer(!st().developer);
  return true;
}

bool developer_key(Key k) {
  PrintState& s = st();
  if (!s.developer) return false;
  switch (k) {
    case key::CtrlD:
      data_dump();
      return true;
    case key::alt_letter('u'):
      heap_walk();
      return true;
    case key::alt_letter('s'): {
      new_screen();
      con("DOS SHELL. Use EXIT to get back to print.\n");
      const char* comspec = std::getenv("COMSPEC");
      // COMSPEC is tried first; if it is unset or cannot be started (a negative result), the Unix
      // shell named by SHELL, or /bin/sh, takes its place.
      if (!comspec || pc::run_program(comspec) < 0) pc::run_shell("exec \"${SHELL:-/bin/sh}\" -i");
      return true;
    }
    case key::alt_digit(1): set_colour_table(0); return true;
    case key::alt_digit(2): set_colour_table(1); return true;
    case key::alt_digit(3): set_colour_table(2); return true;
    case key::alt_digit(6): s.expando = !s.expando; return true;
    case key::alt_digit(7): s.verbose = !s.verbose; return true;
    default: return false;
  }
}

// ---- verbose trace ------------------------------------------------------------------

void trace_command(int block, int com, std::string_view text) {
  if (!st().verbose) return;
  warning("PAK TRACE %d %d >%s", block, com, printable(text).c_str());
}

void trace_replaced(std::string_view text) {
  if (st().verbose) warning("--REPLACED >%s", printable(text).c_str());
}

void trace_spawn(unsigned result) {
  if (st().verbose) warning("PAK TRACE spawn() = 0x%04X up=exit low=spawn", result);
}

void trace_arguments(int argc, const char* const* argv) {
  if (!st().verbose) return;
  new_screen();
  // A null argument is shown as empty, since %s must not be given a null pointer.
  for (int i = 0; i < argc; ++i) con("argv[%d] <%s>\n", i, argv[i] ? argv[i] : "");
  hit_return();
}

// ---- screens --------------------------------------------------------------------------

void information_screen() {
  new_screen();
  std::string release{sess::release_version()};
  con("Release version: %s\n", release.c_str());
  con("Code version: %s  Pageing: %s  Expando: %s  Hard_replace: %s\n", kCodeVersion.data(),
      "NOT ACTIVE", "NOT ACTIVE", "ACTIVE");
  con("Compile version: %s\n", kCompileVersion.data());
  con("Print version: %s\nPAK/PCD files. Version numbers that will work:\n", kPrintVersion.data());
  for (std::string_view v : kAcceptedVersions) con("\t%s", std::string{v}.c_str());
  std::int64_t memory = pc::free_memory_bytes();
  con("\nHeap: _memavl()=%u stackavail()=%u _memmax()=%u", clamp16(memory), 0u, clamp16(memory));
  char drive = static_cast<char>(sess::byte(sess::kSketchEntry));
  con("\nFree system memory: %lld    Free disk space: %lld", static_cast<long long>(memory),
      static_cast<long long>(pc::dos_disk_free(drive)));
  con("\nreport_filesize: %ld        reportaw_filesize: %ld", st().report_size, st().addendum_size);
  // Listed only in developer mode, because developer_key ignores these keys otherwise.
  if (st().developer) {
    con("\n\nSPECIAL KEYS:");
    con("\n   CTRL-D Data dump.               ALT-U Heap walk.");
    con("\n   ALT-S  DOS shell.               ALT-7 PAK trace on/off.");
    con("\n   ALT-1  Color 1.  ALT-2 Mono.    ALT-3 Color 2.");
    con("\n   ALT-6  Expando test on/off.");
  }
  con("\nMISC KEYS:");
  con("\n   P     Stop printing.          F3    Exit print.");
  con("\n   ALT-T Tell print info.");
  con("\n   ALT-0 Infinite copies.");
  con("\n   ALT-A Will advance printer selected.");
  con("\n   ALT-C Configuration checking toggle (on/off).");
  hit_return();
}

void data_dump() {
  new_screen();
  dump_printers();
  dump_slots_and_paper();
  const std::string& name = pak().name;
  if (ask("Read selected pak [%s], or hit ESC to skip.", name)) {
    new_screen();
    dump_pak(false);
  }
  // ESC here ends the whole dump, including the labels and both hook sections; at the other
  // questions it skips just one section.
  if (!ask("Read selected pak with replace [%s], or hit ESC to exit.", name)) return;
  new_screen();
  dump_pak(true);
  if (ask("List PAK labels for current pak [%s], or hit ESC to skip.", name)) dump_labels();
  // The hook is tested first, so a section nobody installed raises no question.
  if (ds.map_dump && ask("Dump page[] FFIELD data, or hit ESC to skip.%s", "")) {
    new_screen();
    ds.map_dump();
  }
  if (ds.spage_dump && ask("List spage[0] data, or hit ESC to skip.%s", "")) {
    new_screen();
    ds.spage_dump();
  }
}

void heap_walk() {
  new_screen();
  con("heapdump() Hit a key to start.\n\n");
  get_key();
  std::vector<HeapBlock> blocks = heap_blocks();
  unsigned long total = 0;
  unsigned n = 0;
  for (const HeapBlock& b : blocks) {
    total += b.size;
    // Each line is written on the bottom row, where its newline scrolls the list up.
    set_cursor(24, 0);
    con("%5u %s block %p %6lu, size %5u\r\n", ++n, "USED", b.address, total,
        static_cast<unsigned>(b.size));
  }
  con(blocks.empty() ? "OK - empty heap" : "OK - end of heap");
  con("\n%ld total heap size takeup.  %d used.  %d freed.", static_cast<long>(total),
      static_cast<int>(n), 0);
  std::int64_t memory = pc::free_memory_bytes();
  con("\nmemavl %u,  stackavail %u", clamp16(memory), 0u);
  con("\nDone. Hit a key.");
  get_key();
}

// Says nothing while the guard is all zero. ds has no destructor to run, so it can still be read
// from an exit handler.
void heap_check_at_exit() {
  bool damaged = false;
  for (std::uint8_t b : ds.guard) damaged = damaged || b != 0;
  if (!damaged) return;
  con("\nNull Pointer: ");
  for (std::size_t i = 0; i < ds.guard.size(); ++i) {
    // Bytes that are not printable ASCII are shown as blanks, so a position with nothing after it
    // may still be nonzero.
    char c = ds.guard[i] >= 32 && ds.guard[i] < 127 ? static_cast<char>(ds.guard[i]) : ' ';
    con("%u:%c ", static_cast<unsigned>(i), c);
  }
  con("\n\aPRESS ANY KEY TO FINISH EXIT. ");
  get_key();
}

void set_map_dump(DumpSection section) { ds.map_dump = section; }
void set_spage_dump(DumpSection section) { ds.spage_dump = section; }

// Also drops both hooks, which must then be set again before data_dump can offer their sections.
void reset_devel() { ds = DevelState{}; }
}  // namespace prt
