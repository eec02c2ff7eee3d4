// Connects the grid rules to the page editor and the navigator. Inline, so
// that only the form program, which links the editor, pulls the editor in.
#pragma once
#include "page_editor/page_editor.h"
#include "page_editor/menu.h"
#include "rules/grid_columns.h"
#include "rules/grid_market.h"

namespace rules {

inline void install_grid_rules() {
  form::editor_hooks().grid_totals = recalc_all_grids;
  auto& st = form::editor_state();
  auto& nav = form::navigator_state();
  set_grid_links({&st.base_offset, &st.start_field, &st.resume_field, &nav.page, &nav.page_in_section});
}

}  // namespace rules
