/*
 * Fills the table of hooks through which the page editor reaches the addendum and library code,
 * and records the field being edited together with its window.
 */
#include "addendum/page_editor_hooks.h"

#include <algorithm>
#include <iterator>

#include "addendum/library_select.h"
#include "addendum/store.h"
#include "form/window_room.h"

namespace addendum {
namespace {

void text_hooks(text::TextHooks& hooks) {
  fill_text_hooks(hooks);
  library_text_hooks(hooks);
}

void name_field(const char* code, FieldRecord* f, const text::TextWindow& window, const WindowRoom& room) {
  FieldContext context{code, f, window};
  // Arrays cannot be assigned, so the row ends are copied one by one; the context's array must be
  // at least as long as the room's.
  std::copy(std::begin(room.ends), std::end(room.ends), std::begin(context.room_ends));
  set_field_context(context);
}

}  // namespace

form::AddendumHooks page_editor_hooks() {
  form::AddendumHooks hooks;
  hooks.text_hooks = text_hooks;
  hooks.name_field = name_field;
  hooks.clear_field = clear_field_context;
  hooks.show_addend_word = show_addend_word;
  return hooks;
}

}  // namespace addendum
