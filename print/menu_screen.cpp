// What the three print menus draw alike: the frame, the title and status
// lines, the printer list and the copy counter.
#include <cstdio>

#include "print/menus.h"
#include "print/messages.h"
#include "print/pconfig.h"
#include "session/session.h"
#include "toolkit/screen.h"

namespace prt {
namespace {

// Draws the parts shared by the print menus from the state in st() and the printer configuration.
// menu_frame() clears the screen, so it comes first and a menu adds its status line, printer list
// and prompt afterwards. The menu number in st() picks the rows for messages and the prompt, which
// lets printing code write to the right place without knowing which menu is open. The copy counter
// takes over the prompt's row until the menu is redrawn.
constexpr std::array<MenuRecord, 3> kMenus = {{
    {"*** MAIN PRINT-MENU [1073 Form] ***", 14, 15},
    {"*** SINGLE PAGE PRINT-MENU [1073 Form] ***", 21, 22},
    {"*** CONFIGURATION PRINT-MENU [1073 Form] ***", -1, -1},
}};

bool locked(char setting) { return setting >= 'a' && setting <= 'z'; }

std::string_view order_text(char order) {
  switch (to_upper(order)) {
    case 'N': return "Order NORM";
    case 'A': return "Order ALT ";
    case 'I': return "Order INV ";
    default: error("miscinfo()");
  }
}

}  // namespace

const MenuRecord& menu_record(int menu) {
  // A number out of range is treated as the main menu, so the index below stays inside the table.
  if (menu < kMainMenu || menu > kConfigMenu) menu = kMainMenu;
  return kMenus[menu - 1];
}

int message_row() {
  int r = menu_record(st().menu).message_row;
  // -1 marks a menu without a row of its own; the configuration menu thus gets the main menu's row
  // 14.
  return r < 0 ? kMenus[0].message_row : r;
}

int prompt_row() {
  int r = menu_record(st().menu).prompt_row;
  return r < 0 ? kMenus[0].prompt_row : r;
}

// A row inside the menu's frame.
void clear_row(int row) { write_text(row, 1, std::string(78, ' '), colour::kBackground); }

void miscinfo(int row) {
  const PrintState& s = st();
  // Worked out first, so an unknown order letter is reported even when the order is locked and not
  // shown.
  std::string_view order = order_text(s.order_f);
  if (s.developer) {
    write_text(row, 1, "T", colour::kAlert);
    if (s.reentry && !s.stateline.empty()) {
      write_text(row, 3, "Run-", colour::kDisplayValue);
      write_char_at(row, 7, s.stateline[0], colour::kDisplayValue);
    }
  }
  // Items have fixed columns and appear only when they apply. The row is not cleared here, so an
  // item that no longer applies goes away with the next full redraw.
  if (s.expando) write_text(row, 10, "X", colour::kDisplayValue);
  if (s.infinite) write_text(row, 12, "Inf copies", colour::kDisplayValue);
  if (!s.config_check) write_text(row, 24, "Config LOCKED", colour::kDisplayValue);
  if (!locked(s.order_f)) write_text(row, 39, order, colour::kDisplayValue);
  if (!locked(s.queue_f) && s.queue_f == 'N') write_text(row, 51, "Q ON", colour::kDisplayValue);
  if (!locked(s.stage_f))
    write_text(row, 57, s.stage_f == 'D' ? "Stage DRAFT" : "Stage FINAL", colour::kDisplayValue);
  if (s.copies_f != 'L') print_message(row, 70, 8, "Copies %c", s.default_copies);
}

void title_line() {
  const PrintState& s = st();
  std::string device = current_printer().device;
  // Also called without menu_frame() after a printer change, so the old, perhaps longer, device
  // name must be blanked.
  write_text(1, 1, std::string(78, ' '), colour::kBackground);
  write_text(1, 5, device, colour::kActiveLabel);
  if (!s.outdev.empty()) write_text(1, 6 + static_cast<int>(device.size()), s.outdev, colour::kDisplayValue);
  // Right-aligned to end at column 74: a title of 20 characters starts at 55. One longer than 75
  // starts at 0.
  int col = 75 - static_cast<int>(s.menu_title.size());
  write_text(1, col < 0 ? 0 : col, s.menu_title, colour::kActiveLabel);
  if (s.verbose) write_text(0, 0, "PAK TRACE", colour::kAlert);
}

void menu_frame(int menu) {
  clear_screen(colour::kBackground);
  draw_box(Rect{2, 0, 23, 79});
  write_text_centred(0, menu_record(menu).title, colour::kBoxTitle);
  std::string_view version = sess::release_version();
  // Right-aligned to the screen edge: 6 characters fill columns 74 to 79.
  write_text(0, 80 - static_cast<int>(version.size()), version, colour::kLabel);
  title_line();
}

void printer_list(int row) {
  const PrinterConfig& c = config();
  write_text(row, 3, "CURRENT PRINTER CONFIGURATION (PRINTER / FEED / PAPER):", colour::kFieldLabel);
  for (int i = 0; i < c.printer_count; ++i) {
    const Printer& p = c.printers[i];
    // current_printer counts from 1, the index from 0. The digit shown is also the key that picks
    // the printer in the configuration menu.
    int colour = i + 1 == st().current_printer ? 5 : 1;
    write_char_at(row + 1 + i, 5, static_cast<char>('1' + i), colour);
    std::string line = p.name + " / " + std::string{list_name(c.feed_names, p.feed)} + " / " +
                       std::string{list_name(c.paper_names, p.paper_type)};
    write_text_max(row + 1 + i, 7, line, colour, 71);
  }
}

void copy_counter(int copy, int copies) {
  int row = prompt_row();
  clear_row(row);
  write_text(row, 3, "PRINTING COPY # OF #   ......   Hit P anytime to stop printing", colour::kHighlight);
  // Columns 17 and 22 are the two '#' of the text. One digit fits in each, so 12 would show as 2.
  write_char_at(row, 17, static_cast<char>('0' + copy % 10), colour::kHighlight);
  write_char_at(row, 22, static_cast<char>('0' + copies % 10), colour::kHighlight);
}

// Column 24 falls in the gap after the second '#', so copy_counter() must have drawn the line
// first; drawing it again wipes the letter.
void counter_item(char letter) { write_char_at(prompt_row(), 24, letter, colour::kHighlight); }

}  // namespace prt
