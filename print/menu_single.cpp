// The single-page menu: the pages (blocks) of PAK A or C, picked one by one
// and printed, over screens of 26 letters.
#include <cstdio>

#include "platform/video.h"
#include "print/custom_pak.h"
#include "print/devel.h"
#include "print/interp.h"
#include "print/menus.h"
#include "print/messages.h"
#include "print/output.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "toolkit/screen.h"

namespace prt {
namespace {

// Lets the user mark blocks of a PAK and prints the marked ones, each through its own doprint()
// call. dopmenu2() loads the PAK, number_items() gives the visible blocks a letter and a screen,
// and the key loop then toggles, pages or prints until leave() resets the menu. An item's print
// flag follows its selection, while hidden blocks have no letter and print regardless. Selections,
// screen, copy and block are mirrored in st(), from where a restarted job picks them up.
constexpr int kLetters = 26;
constexpr int kTwoColumns = 15;  // items on a screen from which it has two columns
constexpr int kManyItems = 27;   // items from which there is more than one screen
constexpr Key kShiftF9 = key::shift_fkey(9), kShiftF10 = key::shift_fkey(10);

// One menu for PAK A and one for PAK C, told apart by sp_menu.
std::array<SinglePageMenu, 2> menus;

SinglePageMenu& open_menu() { return menus[st().sp_menu]; }
// Slot index 0 is A and 2 is C, the PAKs that B and D list.
const PakSlot& listed_slot() { return st().slots[st().sp_menu == 0 ? 0 : 2]; }

int items_on(const SinglePageMenu& m, int screen) {
  int n = 0;
  // Hidden blocks have no letter and are not counted.
  for (const SinglePageItem& it : m.items) n += it.letter && it.screen == screen;
  return n;
}

int selected_count(const SinglePageMenu& m) {
  int n = 0;
  for (const SinglePageItem& it : m.items) n += it.letter && it.selected;
  return n;
}

// Where an item's letter stands on its screen.
struct Place {
  int row, col, width;
};
Place place_of(const SinglePageMenu& m, char letter) {
  // Counts the screen now shown, so the letter must belong to that screen.
  int n = items_on(m, m.screen);
  // 'A' is 65, so the first item stands in row 6.
  if (n < kTwoColumns) return {letter - 59, 14, 63};
  char mid = static_cast<char>('A' + (n + 1) / 2 - 1);
  if (letter <= mid) return {letter - 59, 2, 35};
  return {letter - mid + 5, 42, 35};
}

void draw_item(const SinglePageMenu& m, int block) {
  const SinglePageItem& it = m.items[block];
  Place p = place_of(m, it.letter);
  int colour = it.selected ? 5 : 1;
  write_char_at(p.row, p.col, it.letter, colour);
  // The title is read without a test: number_items() gives letters only to blocks that have one.
  write_text_max(p.row, p.col + 2, *pak().blocks[block].title, colour, p.width - 2);
}

void draw_counts(const SinglePageMenu& m) {
  if (m.count < kManyItems) return;
  print_message(19, 19, 8, "Menu screen %d of %d", m.screen, m.screens);
  print_message(19, 44, 8, "Selected: %3d out of %3d", selected_count(m), m.count);
}

// The selection bits the state line carries: bit s of a letter's character
// is set when the item with that letter on screen s+1 is selected.
void sync_selections(const SinglePageMenu& m) {
  auto& sel = st().sp_select;
  // '@' is 0x40, no screen selected. With C selected on screens 1 and 3, its character becomes
  // 0x40 + 1 + 4, which is 'E'.
  sel.fill('@');
  for (const SinglePageItem& it : m.items)
    if (it.letter && it.selected) sel[it.letter - 'A'] = static_cast<char>(sel[it.letter - 'A'] | (1 << (it.screen - 1)));
}

void apply_selections(SinglePageMenu& m) {
  const auto& sel = st().sp_select;
  for (SinglePageItem& it : m.items) {
    if (!it.letter) continue;
    // The limit of 6 is needed because screen 7 would read bit 6, which '@' itself has set, and so
    // would come out as selected.
    it.selected = (sel[it.letter - 'A'] >> (it.screen - 1)) & 1 && it.screen <= 6;
    it.print = it.selected;
  }
  // A saved screen that this PAK does not have is ignored.
  if (st().sp_screen >= 1 && st().sp_screen <= m.screens) m.screen = st().sp_screen;
}

void set_screen(SinglePageMenu& m, int screen) {
  m.screen = screen;
  st().sp_screen = screen;
  // first_block and last_letter describe the shown screen and must be worked out again on each
  // change; the key loop takes letters only up to last_letter.
  m.first_block = 0;
  m.last_letter = 'A';
  bool first = true;
  for (int b = 0; b < kMaxBlocks; ++b) {
    const SinglePageItem& it = m.items[b];
    if (!it.letter || it.screen != screen) continue;
    if (first) m.first_block = b, first = false;
    m.last_letter = it.letter;
  }
}

void select_all(SinglePageMenu& m, bool on) {
  for (SinglePageItem& it : m.items)
    if (it.letter) it.selected = it.print = on;
  sync_selections(m);
}

void toggle(SinglePageMenu& m, char letter) {
  for (int b = 0; b < kMaxBlocks; ++b) {
    SinglePageItem& it = m.items[b];
    // Letters repeat from screen to screen, so the screen must match too.
    if (it.letter != letter || it.screen != m.screen) continue;
    it.selected = !it.selected;
    it.print = it.selected;
    // Keeps the state line's copy of the selections in step with the items.
    sync_selections(m);
    draw_item(m, b);
    draw_counts(m);
    return;
  }
  bell();
}

// Prints every block whose print flag is set, copy after copy.
void print_pages(SinglePageMenu& m, int n) {
  PrintState& s = st();
  s.copies_key = static_cast<char>('0' + n);
  s.copies = n;
  s.stop = false;
  int first = -1;
  for (int b = 0; b < kMaxBlocks && first < 0; ++b)
    if (m.items[b].print) first = b;
  // Checks against the first block that will print, which may be a hidden one.
  if (first >= 0) config_ok(first);
  job_begins();
  prtopen();
  send_init();
  copy_counter(1, n);
  const bool resumed = s.reentry;
  int k = resumed ? std::max(s.sp_copy, 1) : 1;
  // Only a restarted job begins in the middle of the PAK, at the block saved below.
  int from = resumed ? s.sp_block : 0;
  for (; k <= n; ++k) {
    copy_counter(k, n);
    // The first block without a title ends the table.
    for (int b = from; b < kMaxBlocks && pak().blocks[b].title; ++b) {
      const SinglePageItem& it = m.items[b];
      if (!it.print) continue;
      // Saved before the block runs, so that a restart returns to this copy and block.
      s.sp_copy = k;
      s.sp_block = b;
      s.first_copy = true;
      counter_item(it.letter ? it.letter : '*');
      // propak() takes block numbers from 1, so block 0 is passed as 1; 0 itself would mean
      // loading. With queue_f 'N' the answer is 27 after the first block.
      if (doprint(message_row(), 3, listed_slot().path, b + 1) == 27) {
        send_end();
        prtclose();
        job_ends();
        s.infinite = false;
        return;
      }
    }
    // Later copies start from the first block again.
    from = 0;
    if (s.infinite && k == 9) k = 0;
  }
  send_end();
  prtclose();
  job_ends();
  s.outdev.clear();
  s.d_block = s.d_com = kNoD;
  s.infinite = false;
}

void load_listed_pak(SinglePageMenu& m) {
  write_text(11, 33, "....Loading....", colour::kDisplayValue);
  loadpt(current_printer().paper_table);
  apply_order_preference();
  propak(listed_slot().path, 0, false, 0, 0);
  // Needs the loaded block table and wipes the menu, so it stands between the load and the saved
  // selections. set_screen() comes last, as those may have changed the screen.
  number_items(m);
  if (st().reentry) apply_selections(m);
  set_screen(m, m.screen);
}

Key leave(SinglePageMenu& m, Key result) {
  // Undoes the page order applied in load_listed_pak(), so each way out of dopmenu2() after
  // loading goes through here.
  restore_order();
  m = SinglePageMenu{};
  st().sp_select.fill('@');
  st().sp_screen = 1;
  return result;
}

}  // namespace

SinglePageMenu& single_page(int which) { return menus[which ? 1 : 0]; }

void number_items(SinglePageMenu& m) {
  m = SinglePageMenu{};
  for (int b = 0; b < kMaxBlocks && pak().blocks[b].title; ++b) {
    SinglePageItem& it = m.items[b];
    if (pak().blocks[b].hidden) {
      it.print = true;
      continue;
    }
    // Hidden blocks use up no letter. The 28th visible block finds count at 27 and becomes B on
    // screen 2.
    it.letter = static_cast<char>('A' + m.count % kLetters);
    it.screen = m.count / kLetters + 1;
    ++m.count;
  }
  // Rounds up: 26 items need 1 screen, 27 need 2, and none give 0.
  m.screens = (m.count + kLetters - 1) / kLetters;
  m.screen = 1;
}

void redraw_single_page() {
  SinglePageMenu& m = open_menu();
  menu_frame(kSinglePageMenu);
  draw_divider(Divider{20, 0, 1, 79});
  write_text_max(4, 3, listed_slot().title, colour::kValue, 75);
  for (int b = 0; b < kMaxBlocks; ++b)
    if (m.items[b].letter && m.items[b].screen == m.screen) draw_item(m, b);
  draw_counts(m);
  int row = prompt_row();
  write_text(row, 68, "ALT-H HELP", colour::kHighlight);
  write_text(row, 3,
             m.count >= kManyItems ? "Enter: _  A-  PgUp/Dn Select   RETURN Execute   ESC Exit"
                                   : "Enter: _  A-  Select   RETURN Execute   ESC Exit",
             colour::kEmptyField);
  // Column 15 is the gap after "A-" in both texts. set_screen() must have set last_letter before
  // this.
  write_char_at(row, 15, m.last_letter, colour::kEmptyField);
  set_cursor(row, 10);
}

Key dopmenu2() {
  PrintState& s = st();
  if (s.slot != 'B' && s.slot != 'D') error("dopmenu2()");
  s.sp_menu = s.slot == 'B' ? 0 : 1;
  s.menu = kSinglePageMenu;
  SinglePageMenu& m = open_menu();
  load_listed_pak(m);
  if (m.count == 0) {
    warning("No single pages to select from this PAK");
    return leave(m, key::Esc);
  }
  for (;;) {
    s.menu = kSinglePageMenu;
    redraw_single_page();
    show_job_summary();
    Key k = get_key();
    clear_job_summary();
    if (k == '^') k = key::Enter;
    // RETURN turns into the default copies digit and is handled below like a typed number.
    if (k == key::Enter) k = static_cast<Key>(s.default_copies);
    if (k < 0x100) k = static_cast<Key>(to_upper(static_cast<char>(k)));
    if (k >= 'A' && k <= m.last_letter) {
      toggle(m, static_cast<char>(k));
    } else if (k == key::PgDn || k == key::PgUp) {
      if (m.screens > 1)
        set_screen(m, (m.screen - 1 + (k == key::PgDn ? 1 : m.screens - 1)) % m.screens + 1);
      else
        bell();
    } else if (k == kShiftF9) {
      // Deselects everything by numbering afresh, which also clears last_letter; set_screen() has
      // to fill it in again.
      number_items(m);
      sync_selections(m);
      set_screen(m, 1);
    } else if (k == kShiftF10) {
      select_all(m, true);
    } else if (k == key::alt_letter('b')) {
      if (selected_count(m) == 0)
        info("You must have at least one page selected for BUILD A PAK");
      else
        build_a_pak();
    } else if (k >= '1' && k <= '9') {
      print_pages(m, k - '0');
    } else if (k == key::alt_digit(0)) {
      s.infinite = true;
      print_pages(m, 9);
    } else if (k == key::alt_letter('h')) {
      view_screen_file("FORM.HLP", 8);
    } else if (k == key::Esc) {
      return leave(m, key::Esc);
    } else if (k == key::F3) {
      // A confirmed F3 is passed up through enter_key() and ends the main menu as well.
      if (ask_stop()) return leave(m, key::F3);
    } else {
      bell();
    }
  }
}

void dump_single_page() {
  const SinglePageMenu& m = menus[0];
  // Stays -1 when no item has a letter or print flag, and the list below is then empty.
  int last = -1;
  for (int b = 0; b < kMaxBlocks; ++b)
    if (m.items[b].letter || m.items[b].print) last = b;
  std::array<char, 128> buf{};
  auto out = [&](const char* fmt, auto... args) {
    std::snprintf(buf.data(), buf.size(), fmt, args...);
    pc::tty_write(buf.data());
  };
  out("\npage:       %d", m.screen);
  out("\nmaxpage:    %d", m.screens);
  out("\nmenuend:    %c", m.last_letter);
  out("\nablock:     %d", m.first_block);
  out("\nnum_shown:  %d", m.count);
  out("\nlast_block: %d\n", last);
  // The heading lines above wrote seven line feeds, so counting starts at 7 to pause before the
  // screen is full.
  for (int b = 0, lines = 7; b <= last; ++b, ++lines) {
    if (lines >= 22) {
      hit_return();
      clear_screen(colour::kBackground);
      set_cursor(0, 0);
      lines = 0;
    }
    const SinglePageItem& it = m.items[b];
    out("\n%3d - shown: %c, shownpg: %d, selected: %d, block: %d", b, it.letter ? it.letter : ' ',
        it.screen, it.selected ? 1 : 0, b);
  }
  hit_return();
}

}  // namespace prt
