/*
 * Gives the rule modules access to fields by code, small tests and conversions on their text, and
 * a way to run one field's leave rules from elsewhere. run_rules_of moves the shared editor
 * context to the target field, runs the rules and puts the context back, so the caller's cursor is
 * unaffected.
 */
#include "rules/site_links.h"

#include <algorithm>
#include <cstring>

#include "rules/carry.h"
#include "rules/context.h"
#include "rules/dispatch.h"
#include "rules/field_ops.h"
#include "toolkit/numbers.h"

namespace rules {

// The code must name an existing field, as the record is used without a test; run_rules_of does
// accept an unknown code.
FieldRecord& field_at(std::string_view code) { return *find_field(code).record; }

FieldRecord& field_of(char section, int page, int number) {
  // Codes count from 1 and the lookup from 0: W-1-8 becomes page 0, field 7.
  return *find_field(field_code(section, page - 1, number - 1)).record;
}

void put_calculated(FieldRecord& f, double value, char section) {
  put_number(f, value);
  if (editor().section == section) redraw_field(f);
}

std::string number_text(const FieldRecord& f, double value, int decimals) {
  // One character more than the field's width, with a negative length taken as 0.
  std::string buf(static_cast<std::size_t>(std::max<int>(f.length, 0)) + 1, '\0');
  clear_reader_flags();
  format_number(value, buf.data(), f.length, static_cast<std::uint8_t>(decimals << 4), f.type);
  clear_reader_flags();
  return buf.c_str();
}

std::string value_of(const FieldRecord& f) { return f.value ? std::string(f.value) : std::string(); }

std::string trimmed_text(std::string_view t) {
  std::size_t a = t.find_first_not_of(" \t\n");
  if (a == std::string_view::npos) return {};
  std::size_t b = t.find_last_not_of(" \t\n");
  return std::string(t.substr(a, b - a + 1));
}

// Only the first character counts, so "yes" is a yes too.
bool is_yes(const FieldRecord& f) { return f.value && (f.value[0] == 'y' || f.value[0] == 'Y'); }
bool is_mark(const FieldRecord& f) { return f.value && (f.value[0] == 'X' || f.value[0] == 'x'); }

bool on_page(char section, int page) { return editor().section == section && editor().page == page; }

bool offer_text(FieldRecord& dest, std::string_view text, std::string_view comparison, std::string_view code,
                std::string_view title) {
  std::string_view label = dest.label ? dest.label : "";
  return carry_text(dest, text, comparison, code, title, label);
}

void run_rules_of(std::string_view code, std::string_view old_text, Key key) {
  FieldRef r = find_field(code);
  if (!r) return;
  EditorContext& ed = editor();
  // A full copy, because the section, page, fields, drawing flag and old text are all replaced
  // below.
  EditorContext saved = ed;
  // A page not on screen is filled silently, as extraction does.
  if (!on_page(code[0], page_in_section(r.page))) ed.draw = false;
  ed.section = code[0];
  ed.page = page_in_section(r.page);
  ed.fields = page_entry(r.page).fields;
  ed.field = r.index;
  ed.stop_limit = count_fields(ed.fields);
  std::size_t n = std::min(old_text.size(), ed.old_text.size() - 1);
  std::memcpy(ed.old_text.data(), old_text.data(), n);
  ed.old_text[n] = 0;
  // The proposal is the next field; the rules' answer is dropped because the cursor does not move.
  run_leave_rules(r.index + 1, key);
  ed = saved;
}

}  // namespace rules
