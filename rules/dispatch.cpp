/*
 * Runs the rules whose table rows match the current section, page and field, handing each rule the
 * result of the one before. Leave rules match the field held in the context, entry rules the field
 * being entered, and page rules run for their effects alone. The single EditorContext is shared
 * through editor(); remember_old_values must fill it before an edit for field_changed to have
 * something to compare with.
 */
#include "rules/dispatch.h"

#include <cstring>

#include "form/page_draw.h"
#include "rules/context.h"
#include "toolkit/utils.h"

namespace rules {

namespace {
// Invariants: fields is null or the table of page `page` of `section`;
// old_text and old_members hold the field entered last.
EditorContext context;
}

EditorContext& editor() { return context; }

int keep_proposal(int proposed, Key) { return proposed; }

// Section and page are read again for each row, so a rule that changes them changes which later
// rows match. An out-of-range result also discards what earlier rules chose.
int dispatch(std::span<const Binding> table, int match_field, int proposed, Key key) {
  int result = proposed;
  for (const Binding& row : table) {
    if (row.section != context.section || row.page != context.page) continue;
    if (match_field < row.first || match_field > row.last) continue;
    reset_arena();
    result = row.rule(result, key);
    // A faulty rule may not send the cursor off the page: the original proposal stands.
    if (result < -2 || result > context.stop_limit) result = proposed;
  }
  return result;
}

int run_leave_rules(int proposed, Key key) { return dispatch(leave_table(), context.field, proposed, key); }

int run_entry_rules(int field, Key key) { return dispatch(entry_table(), field, field, key); }

void dispatch_pages(std::span<const PageBinding> table, int page, char section) {
  for (const PageBinding& row : table) {
    if (row.section == 0 || row.rule == nullptr) break;
    if (row.section != section || row.page != page) continue;
    reset_arena();
    row.rule(page, section);
  }
}

void run_page_rules(int page, char section) { dispatch_pages(page_table(), page, section); }

void install_page_rules() { set_page_rule_hook(run_page_rules); }

// Null is stored as empty text, and longer text is cut to the buffer. Group members keep only
// their first character, at positions 1 to 9; position 0 stays zero.
void remember_old_values(FieldRecord* fields, int index) {
  FieldRecord& f = fields[index];
  const char* v = f.value ? f.value : "";
  std::strncpy(context.old_text.data(), v, context.old_text.size() - 1);
  context.old_text.back() = 0;
  for (auto& m : context.old_members) m = {0, 0};
  int kind = f.kind();
  if (kind == kGroup || kind == kGroupText || kind == kChoice) {
    for (int k = 1; k <= f.group && k < 10; ++k) {
      const FieldRecord& member = fields[index + k];
      context.old_members[static_cast<std::size_t>(k)][0] = member.value ? member.value[0] : 0;
    }
  }
}

// Compares characters, not numbers: "10" and "10.0" differ. Valid only for the field remembered
// last.
bool field_changed(const FieldRecord& f) {
  return std::strcmp(f.value ? f.value : "", context.old_text.data()) != 0;
}


void reset_editor_context() { context = EditorContext{}; }
}  // namespace rules
