// The page editor's door to the text-entry engine.
#pragma once
#include <string>
#include <string_view>

#include "form/fields.h"
#include "form/window_room.h"
#include "text/engine.h"

namespace form {
// The addendum writer's side of a text field. The addendum sits above the
// page editor, so the program hands these in with install_text_engine.
struct AddendumHooks {
  // Fills the engine's hooks for F6 and the libraries, Alt-A and the overflow.
  void (*text_hooks)(text::TextHooks& hooks) = nullptr;
  // The field the engine is about to edit, so that Alt-A and the overflow find
  // it; `room` is where the window's rows must stop on the page.
  void (*name_field)(const char* code, FieldRecord* f, const text::TextWindow& window, const WindowRoom& room) = nullptr;
  void (*clear_field)() = nullptr;
  // The ADDEND word of the status line for a field that has a section.
  void (*show_addend_word)(std::string_view code) = nullptr;
};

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
// The ADDEND word for the field, through the addendum's hook.
void show_addend_word(std::string_view code);
// Page drawing shows window values through the engine from now on, and text
// fields reach the addendum through its hooks.
void install_text_engine(const AddendumHooks& addendum);
}  // namespace form
