// What the page editor keeps and every rule reads: where the cursor is, the
// old-value slots filled on entering a field, and the draw switch.
#pragma once
#include <array>
#include <cstdint>

#include "form/fields.h"

namespace rules {

struct EditorContext {
  char section = 0;                 // current section letter
  int page = 0;                     // page index within the section, from 0
  int field = 0;                    // the field just left
  FieldRecord* fields = nullptr;    // the current page's table
  int stop_limit = 0;               // last stop + 1 (or the grid column's last field + 1)
  bool draw = true;                 // off while rules fill a page not on screen
  std::array<char, 101> old_text{};                 // slot 0: text on entry
  std::array<std::array<char, 2>, 10> old_members{};  // slots 1..9: group members
};

EditorContext& editor();

// Fills the old-value slots for the field about to be entered.
void remember_old_values(FieldRecord* fields, int index);
// True when the field's text differs from slot 0 (exact comparison).
bool field_changed(const FieldRecord& f);
// No section, no page, drawing on.
void reset_editor_context();
}  // namespace rules
