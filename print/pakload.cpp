// The block table and what fills it: the full load, the header read of the
// menu, the page order and the label lookup; and the PAK files of the slots.
#include <algorithm>

#include "platform/dos.h"
#include "print/messages.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "print/replace.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/utils.h"

namespace prt {
namespace {

// Keeps the one table of print blocks and fills it from a PAK file: a version line, a title line,
// then for each block a T or H line, an N line with five numbers and command lines up to '*'.
// loadpak() empties the table, reads the blocks in file order and lets set_pakorder() rearrange
// them; label_position() searches the result. An entry without a title ends the table and an empty
// command text ends a block, so no lengths are stored. discover_paks() leaves the table alone and
// reads just the file headers to fill the menu slots in st().
PakTable the_table;

bool is_command_type(char c) {
  switch (c) {
    case ':': case 'G': case 'L': case 'A': case 'C': case 'P': case 'X': case 'B': case 'D':
    case 'E': case 'K': case 'O': case 'W': case 'Z': case 'S': case 'I': case 'J': case '{':
      return true;
    default:
      return false;
  }
}

constexpr std::size_t kAlineMin = 8;  // "A" and seven bytes

void read_block(PakFile& f, PakBlock& b) {
  PakLine n = read_pak_line(f, true);
  if (n.type == kEndOfFile) errmsg(kPrematureEof, f.name);
  if (n.type != 'N') errmsg(kWrongLineType, f.name);
  if (n.count != 5) errmsg(kWrongNumberCount, f.name);
  b.ord = n.numbers[0];
  b.rep = n.numbers[1];
  b.pagetype = n.numbers[2];
  b.draft_ptype = n.numbers[3];
  b.final_ptype = n.numbers[4];
  // set_pakorder() takes rep 0 as the end of the loaded blocks, so a loaded block must not have
  // it.
  if (b.rep <= 0) errmsg(kCopiesRange, f.name);
  for (int j = 0;; ++j) {
    PakLine l = read_pak_line(f, true);
    if (l.type == kEndOfFile) errmsg(kPrematureEof, f.name);
    if (l.type == '*') return;
    // Tested after the '*' case, so a block of exactly kMaxCommands commands still loads.
    if (j >= kMaxCommands) errmsg(kTooManyCommands, f.name);
    // The size includes the type letter, and byte_string() drops zeros from an A operand: seven
    // numbers with one 0 among them store 7 characters and are refused.
    if (l.type == 'A' && l.text.size() < kAlineMin) errmsg(kAlineArgs, f.name);
    if (!is_command_type(l.type)) errmsg(kWrongLineType, f.name);
    PakCommand& c = b.com[j];
    // The kept type letter makes the text non-empty even without an operand; an empty text would
    // end the block for command_count() and label_position().
    c.text = std::move(l.text);
    c.kind_mask = l.modifier ? l.kind_mask : 0;
    c.feed_mask = l.modifier ? l.feed_mask : 0;
  }
}

// Title and rep go together: block_count() stops at a missing title, set_pakorder() at rep 0.
void release_block(PakBlock& b) { b = PakBlock{}; }

}  // namespace

PakTable& pak() { return the_table; }

void release_pak() {
  for (PakBlock& b : the_table.blocks) release_block(b);
}

int block_count() {
  int n = 0;
  while (n < kMaxBlocks && the_table.blocks[n].title) ++n;
  return n;
}

int command_count(int block) {
  if (block < 0 || block >= kMaxBlocks) return 0;
  const PakBlock& b = the_table.blocks[block];
  int n = 0;
  while (n < kCommandSlots && !b.com[n].text.empty()) ++n;
  return n;
}

int loadpak(std::string_view file_name) {
  release_pak();
  set_line_counter(0);
  the_table.name = std::string{file_name};
  std::optional<PakFile> f = open_pak_file(file_name);
  if (!f) error("loadpak() PAK file [%s] not found", the_table.name.c_str());
  check_version(*f);
  PakLine title = read_pak_line(*f, true);
  if (title.type == kEndOfFile) errmsg(kPrematureEof, f->name);
  if (title.type != 'T') errmsg(kWrongLineType, f->name);
  for (int i = 0;; ++i) {
    PakLine head = read_pak_line(*f, false);
    if (head.type == kEndOfFile) break;
    // The end of the file is tested first, so exactly kMaxBlocks blocks are accepted.
    if (i >= kMaxBlocks) errmsg(kTooManyBlocks, f->name);
    if (head.type != 'T' && head.type != 'H') errmsg(kWrongLineType, f->name);
    PakBlock& b = the_table.blocks[i];
    b.title = std::move(head.text);
    b.hidden = head.type == 'H';
    read_block(*f, b);
  }
  closefile(f->file, f->name);
  return set_pakorder();
}

// Reads no further than the first block's N line, so mistakes in the commands show up only in
// loadpak(). A file that cannot be opened gives nullopt, but a malformed header is fatal.
std::optional<std::string> read_pak_header(std::string_view path, int& printer) {
  set_line_counter(0);
  printer = kNoPrinterMatch;
  std::optional<PakFile> f = open_pak_file(path);
  if (!f) return std::nullopt;
  check_version(*f);
  PakLine title = read_pak_line(*f, false);
  if (title.type == kEndOfFile) errmsg(kPrematureEof, f->name);
  if (title.type != 'T') errmsg(kWrongLineType, f->name);
  PakLine head = read_pak_line(*f, false);
  if (head.type == kEndOfFile) errmsg(kPrematureEof, f->name);
  if (head.type != 'T' && head.type != 'H') errmsg(kWrongLineType, f->name);
  PakLine n = read_pak_line(*f, false);
  if (n.type == kEndOfFile) errmsg(kPrematureEof, f->name);
  if (n.type != 'N') errmsg(kWrongLineType, f->name);
  int match = printer_for_paper(n.numbers[4]);
  if (match > 0) printer = match;
  closefile(f->file, f->name);
  return title.text;
}

// Works in place on the current order: a second call with 'I' turns the blocks back, and blocks
// dropped by 'A' return only with a new loadpak().
int set_pakorder() {
  auto& blocks = the_table.blocks;
  int n = 0;
  while (n < kMaxBlocks && blocks[n].rep != 0) ++n;
  switch (to_upper(st().order_f)) {
    case 'N':
      break;
    case 'I':
      for (int a = 0, z = n - 1; a < z; ++a, --z) std::swap(blocks[a], blocks[z]);
      break;
    case 'A':
      // Brings the block numbered p + 1 to position p. Ords 3, 1, 2 become 1, 3, 2 at p = 0 and 1,
      // 2, 3 at p = 1.
      for (int p = 0; p + 1 < n; ++p) {
        for (int q = p + 1; q < n; ++q) {
          if (blocks[q].ord == p + 1) {
            std::swap(blocks[p], blocks[q]);
            break;
          }
        }
      }
      // Ord 0 means the block is not printed. The numbers should run from 1 without gaps, which
      // moves the zeros to the end; a released entry ahead of a numbered block ends the table
      // there.
      for (int p = 0; p < n; ++p)
        if (blocks[p].ord == 0) release_block(blocks[p]);
      break;
    default:
      error("set_pakorder()");
  }
  return block_count();
}

// Compares whole labels without regard to case, in the table's current order, so the first of two
// equal labels wins. Blanks are skipped only in front of the label asked for.
std::pair<int, int> label_position(std::string_view label) {
  while (!label.empty() && is_blank(label.front())) label.remove_prefix(1);
  auto same = [&](std::string_view a) {
    if (a.size() != label.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (to_upper(a[i]) != to_upper(label[i])) return false;
    return true;
  };
  for (int b = 0; b < kMaxBlocks && the_table.blocks[b].title; ++b) {
    const PakBlock& blk = the_table.blocks[b];
    for (int c = 0; c < kCommandSlots && !blk.com[c].text.empty(); ++c) {
      std::string_view t = blk.com[c].text;
      if (t.front() == ':' && same(t.substr(1))) return {b, c};
    }
  }
  return {-1, -1};
}

void find_label(std::string_view label) {
  auto [b, c] = label_position(label);
  // The current block and command are still unchanged here, so the message reports the place that
  // asked for the label.
  if (b < 0) pak_errmsg(kLabelMissing, the_table.name);
  st().cur_block = b;
  st().cur_com = c;
}

// ---- menu slots ----------------------------------------------------------------------

std::string pak_path(std::string_view file_name) {
  return compose_path(sess::PAKPATH, file_name);
}

std::string queue_pak_path() {
  return pak_path(std::string{kFormPrefix} + "-Q.PAK");
}

namespace {
// Tries the files of a slot in order; the first that opens fills the slot.
bool try_slot(PakSlot& slot, std::string_view file_name) {
  std::string path = pak_path(file_name);
  int printer;
  std::optional<std::string> title = read_pak_header(path, printer);
  if (!title) return false;
  slot.exists = true;
  slot.single_page = false;
  slot.title = std::move(*title);
  slot.path = std::move(path);
  slot.printer = printer;
  return true;
}


std::string slot_file(char letter) {
  return std::string{kFormPrefix} + "-" + letter + ".PAK";
}

// The client's own PAK: the form number followed by the client number.
std::string client_pak_name() {
  std::string pattern = std::string{kFormPrefix} + "&CLIENT&.PAK";
  std::string out;
  if (replace(pattern, out) == Replaced::kDone) return out;
  return std::string{kFormPrefix} + ".PAK";
}
}  // namespace

void single_page_of(PakSlot& slot, char of) {
  slot.exists = true;
  slot.single_page = true;
  slot.title = std::string("Single page menu for above item ") + of + ".";
  // No file stands behind such a slot; the printer value marks it.
  slot.path.clear();
  slot.printer = kSinglePageSlot;
}

void discover_paks() {
  auto& slots = st().slots;
  for (PakSlot& s : slots) s = PakSlot{};
  PakSlot& a = slots[0];
  if (!try_slot(a, slot_file('A')) && !try_slot(a, std::string{kFormPrefix} + "0.PAK")) {
    set_line_counter(0);
    errmsg(kNoSlotA, pak_path(slot_file('A')));
  }
  if (!try_slot(slots[1], slot_file('B'))) single_page_of(slots[1], 'A');
  PakSlot& c = slots[2];
  if (!try_slot(c, slot_file('C')) && !try_slot(c, client_pak_name()))
    try_slot(c, slot_file('X'));
  // Without an item C there is nothing for a single-page menu to refer to, and D stays empty.
  if (!try_slot(slots[3], slot_file('D')) && c.exists) single_page_of(slots[3], 'C');
  // These slots are optional and have no substitute, so the result is ignored.
  for (char letter = 'E'; letter <= 'I'; ++letter) try_slot(slots[letter - 'A'], slot_file(letter));
}

}  // namespace prt
