/*
 * Runs the list of addendum sections in a loop: a pass marks the sections that have content, lets
 * one be picked, makes its field the editor's current field, empties the edit buffer and opens the
 * section. One index serves for the item shown, the section's name and its chain in the store, so
 * the item table must keep the order of kSectionNames.
 */
#include "addendum/sections_menu.h"

#include <cstdio>
#include <span>

#include "addendum/addendum_editor.h"
#include "text/engine.h"
#include "form/fields.h"
#include "page_editor/menu.h"
#include "rules/context.h"
#include "toolkit/keys.h"
#include "toolkit/pick_list.h"

namespace addendum {

const char* const kSectionItems[kSectionCount] = {
    "1  1. <Beginning Addenda>",
    "B. B. Potenial For Additional Condo/Pud Units",
    "B. B. Factors Affecting Marketability",
    "C  C. Site Comments",
    "D  D. Common Elements or Facilities",
    "D  D. Common Facilities Leased",
    "F  F. Subject Unit",
    "G  G. Budget Analysis",
    "H  H. Cost Approach",
    "M  M. Market Data Analysis",
    "M  M. Comments & Conditions of Appraisal",
    "O  O. Final Reconciliation",
    "2  2. <Ending Addenda>",
};

namespace {
void first_page_current() {
  auto& ed = rules::editor();
  ed.section = page_entry(0).letter;
  ed.page = 0;
  ed.field = 0;
  ed.fields = page_entry(0).fields;
}
}  // namespace

std::array<std::string, kSectionCount> marked_items() {
  std::array<std::string, kSectionCount> out;
  for (int s = 0; s < kSectionCount; ++s) {
    out[static_cast<std::size_t>(s)] = kSectionItems[s];
    // Position 1 is overwritten whatever it held, so "B. B. Factors" is shown as "B* B. Factors"
    // when the section has content.
    out[static_cast<std::size_t>(s)][1] = has_content(s) ? '*' : ' ';
  }
  return out;
}

void make_section_current(int section) {
  const std::string_view name = kSectionNames[section];
  char letter = 0;
  int number = 0, field_number = 0;
  // "D-2-24" splits into letter D, number 2 and field 24. The names "1" and "2" are too short and
  // take the fallback below, as does a page that find_page does not find.
  const bool named = name.size() >= 5 && std::sscanf(kSectionNames[section], "%c-%d-%d", &letter, &number, &field_number) == 3;
  const int page = named ? find_page(letter, number) : -1;
  if (page < 0) {
    set_editor_field_code("");
    first_page_current();
    return;
  }
  set_editor_field_code(name);
  auto& ed = rules::editor();
  ed.section = letter;
  ed.page = page_in_section(page);
  // Names count fields from 1 and the editor from 0, so "D-2-24" gives field 23.
  ed.field = field_number - 1;
  ed.fields = page_entry(page).fields;
}

void addendum_sections_menu() {
  int last = 0;
  for (;;) {
    const std::array<std::string, kSectionCount> items = marked_items();
    std::array<const char*, kSectionCount> shown{};
    // These pointers reach into the strings of items, which must stay alive and unchanged until
    // pick_list returns.
    for (int s = 0; s < kSectionCount; ++s) shown[static_cast<std::size_t>(s)] = items[static_cast<std::size_t>(s)].c_str();
    const int chosen = pick_list(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom, kSectionsMenuTitle,
                                 std::span<const char* const>{shown}, last);
    if (chosen < 0 || chosen >= kSectionCount) return;
    last = chosen;
    make_section_current(chosen);
    text::edit_buffer()[0] = '\0';
    open_section_from_menu(chosen);
  }
}

void install_addendum_writer() {
  install_addendum_editor();
  form::set_addendum_menu(addendum_sections_menu);
}

}  // namespace addendum
