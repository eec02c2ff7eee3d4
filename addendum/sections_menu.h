// The addendum writer's list of the 13 sections, marked where they hold
// text; the chosen one opens in the addendum editor with its field current.
#pragma once
#include <array>
#include <string>

#include "addendum/store.h"

namespace addendum {

inline constexpr const char* kSectionsMenuTitle = "ADDENDUM WRITER SECTIONS";
constexpr int kMenuLeft = 16, kMenuTop = 4, kMenuRight = 63, kMenuBottom = 20;

// One item per section: the hot key, the mark, the label.
extern const char* const kSectionItems[kSectionCount];

// The items as the list shows them now: the second character '*' for a
// section with content, else a blank.
std::array<std::string, kSectionCount> marked_items();

// Makes the section's field the current field (code, page, field); "1" and
// "2" empty the code and go back to the first page.
void make_section_current(int section);

// Runs until Esc or F3 (Alt-A in the main menu).
void addendum_sections_menu();

// Everything the addendum writer needs: the section editor for the store
// and this menu on the main menu's Alt-A.
void install_addendum_writer();

}  // namespace addendum
