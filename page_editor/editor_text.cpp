#include "page_editor/editor_text.h"

#include <cstring>

#include "form/calculator.h"
#include "form/page_draw.h"
#include "form/window_room.h"
#include "text/engine.h"
#include "toolkit/keys.h"

namespace form {
namespace {
AddendumHooks addendum_hooks;  // as the program installed them; none before

text::TextWindow to_engine(const TextWindow& w) {
  return {w.capacity, w.row, w.col, w.width, w.visible, w.cont_row, w.cont_col, w.cont_capacity, w.cont_width};
}

// Page drawing shows a window's value through the engine's layout.
void show_through_engine(const TextWindow& w, const char* value, int /*colour*/) {
  text::SCREEN_CONVERT(to_engine(w));
  text::set_room_ends(window_room(w).ends);
  text::INIT_TEXT(value);
}
}  // namespace

TextWindow one_line_window(const FieldRecord& f) {
  TextWindow w{};
  w.capacity = f.length;
  w.row = f.value_row;
  w.col = f.value_col;
  w.width = f.length;
  w.visible = f.length;
  return w;
}

std::string edit_in_window(const TextWindow& window, const char* value, int start_offset, int& end_offset) {
  text::SCREEN_CONVERT(to_engine(window));
  text::set_room_ends(window_room(window).ends);
  text::INIT_TEXT(value);
  std::string out = text::edit(start_offset, false);
  end_offset = text::text_index();
  return out;
}

namespace {
// The calculator's entry line through the engine's plain one-row mode.
Key calculator_line(char* text, int row, int col, int width, int& index) {
  text::SCREEN_CONVERT(text::one_line(row, col, width));
  text::INIT_TEXT(text);
  const char* out = text::edit(index, true);
  std::strncpy(text, out, static_cast<std::size_t>(width));
  text[width] = 0;
  index = text::text_index();
  return get_key();  // the key that ended the entry, pushed back by the engine
}

// Alt-H inside a text field: the grid help page on a grid column.
int field_help_page() { return grid_slot() > 0 ? 2 : 0; }
}  // namespace

void install_text_engine(const AddendumHooks& addendum) {
  addendum_hooks = addendum;
  set_window_text_hook(show_through_engine);
  set_calculator_editor(calculator_line);
  text::TextHooks hooks;
  hooks.help_page = field_help_page;
  if (addendum.text_hooks) addendum.text_hooks(hooks);
  text::set_text_hooks(hooks);
}

void name_field_for_addendum(const char* code, FieldRecord* f, const TextWindow& window) {
  if (addendum_hooks.name_field) addendum_hooks.name_field(code, f, to_engine(window), window_room(window));
}

void clear_field_for_addendum() {
  if (addendum_hooks.clear_field) addendum_hooks.clear_field();
}

void show_addend_word(std::string_view code) {
  if (addendum_hooks.show_addend_word) addendum_hooks.show_addend_word(code);
}

}  // namespace form
