// The addendum's side of the page editor's text fields: the hooks the
// program hands to form::install_text_engine (F6 and the libraries, Alt-A and
// the overflow into a section, the ADDEND word).
#pragma once
#include "page_editor/editor_text.h"

namespace addendum {
form::AddendumHooks page_editor_hooks();
}  // namespace addendum
