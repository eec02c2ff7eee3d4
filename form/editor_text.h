// The page editor's door to the text-entry engine.
#pragma once
#include <string>

#include "form/fields.h"

namespace form {
// Lays the window out, loads the value and lets the user edit it from
// `start_offset`. Returns the edited text; the key that ended the entry is
// pushed back; `end_offset` is where the engine's cursor stopped.
std::string edit_in_window(const TextWindow& window, const char* value, int start_offset, int& end_offset);
// A one-line window made from a record: capacity, row, column and both widths = length.
TextWindow one_line_window(const FieldRecord& f);
// Names the field the engine is about to edit to the addendum store (Alt-A
// and the overflow into a section of the field's name), or none.
void name_field_for_addendum(const char* code, FieldRecord* f, const TextWindow& window);
void clear_field_for_addendum();
// Page drawing shows window values through the engine from now on.
void install_text_engine();
}  // namespace form
