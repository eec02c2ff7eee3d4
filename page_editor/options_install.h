// Connects Alt-O of the page editor to the options dialogs. Inline, so that
// only the form program, which links the editor, pulls the editor in.
#pragma once
#include "page_editor/page_editor.h"
#include "rules/context.h"
#include "rules/options.h"

namespace rules {

inline void install_options_dialog() {
  form::editor_hooks().options = [](FieldRecord*, int) { options_menu(editor().section, editor().page); };
}

}  // namespace rules
