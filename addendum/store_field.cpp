// A form comment field and the addendum section of the same name: its text
// moves into an empty section, the addendum editor runs, and on return the
// text comes back into the field or the field says "See Attached Addendum.".
#include <algorithm>
#include <cstring>

#include "addendum/store.h"
#include "form/fields.h"
#include "session/session.h"
#include "toolkit/colours.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace addendum {
namespace {

constexpr Rect kWindow{12, 0, 24, 79};  // the addendum window, border included
constexpr int kLookBack = 21;           // a cut looks for a blank or hyphen this far back
constexpr int kStatusRow = 24, kStatusCol = 74;
constexpr int kQuestionRow = 24, kQuestionCol = 1;
constexpr int kWarningColour = colour::kWarning;

void window_saved(int) { save_window(kWindow); }
void no_editor(int, int, int) {}
void window_restored() { restore_window(kWindow); }

// Invariants: has_context exactly while context names the field being edited;
// every editor hook is set (set_section_editor fills a gap with the default).
struct FieldState {
  FieldContext context;
  bool has_context = false;
  SectionEditor editor{window_saved, no_editor, window_restored};
  std::string phrase{kSeeAddendum};
};
FieldState fst;

bool equal_blind(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return to_upper(x) == to_upper(y); });
}

int capacity_of(const FieldRecord& f) { return std::max<int>(f.length, 0); }

void store_value(FieldRecord& f, std::string_view text) {
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity_of(f)));
  std::memcpy(f.value, text.data(), n);
  f.value[n] = '\0';
}

// The field's text into the section from its empty last line on; returns how
// much of it moved (what is left stays in the field).
std::size_t move_into_section(int section, int target, std::string_view text) {
  std::size_t pos = 0;
  for (int current = target;;) {
    std::size_t skip = 0;
    const std::size_t n = cut_length(text.substr(pos), skip);
    set_line_text(current, text.substr(pos, n));
    line(current).flags = 0;
    pos = std::min(text.size(), pos + n + skip);
    if (pos >= text.size()) return pos;
    const int fresh = allocate_line();
    if (fresh == kNone) return pos;
    link_after(section, current, fresh);
    current = fresh;
  }
}

// Characters of the section's text from its first user line on, one more per line.
int section_text_size(int first) {
  int n = 0;
  for (int i = first, k = 0; i != kNone && k < kPoolLines; i = line(i).next, ++k)
    if (!is_ruler(i)) n += static_cast<int>(std::strlen(line(i).text)) + 1;
  return n;
}

std::string joined_text(int first) {
  std::string out;
  for (int i = first, k = 0; i != kNone && k < kPoolLines; i = line(i).next, ++k) {
    if (is_ruler(i)) continue;
    if (i != first && (out.empty() || out.back() != ' ')) out += ' ';
    out += line(i).text;
  }
  return out;
}

// Takes the lines from `first` on out of the section; the head stays, empty,
// when nothing would be left.
void remove_from(int section, int first) {
  int i = first;
  for (int k = 0; i != kNone && k < kPoolLines; ++k) {
    const int next = line(i).next;
    if (i == section_head(section) && next == kNone) {
      set_line_text(i, "");
      line(i).flags = 0;
      break;
    }
    unlink_line(section, i);
    release_line(i);
    i = next;
  }
  if (default_text_line(section) != kNone) {
    const int fresh = allocate_line();
    if (fresh != kNone) link_after(section, last_line(section), fresh);
  }
}

bool ask_import() {
  if (sess::byte(sess::kImportAddendumYes) != 0) return true;
  write_text(kQuestionRow, kQuestionCol, kImportQuestion, kWarningColour);
  set_cursor(kQuestionRow, kQuestionCol + static_cast<int>(kImportQuestion.size()) + 1);
  for (;;) {
    const Key k = get_key();
    if (k == 'Y' || k == 'y') return true;
    if (k == 'N' || k == 'n') return false;
    bell();
  }
}

// What the field holds once the editor is done.
void settle_field_text(int section, FieldRecord& f) {
  const int first = first_user_line(section);
  const std::string current = f.value;
  const bool is_phrase = equal_blind(current, fst.phrase);
  const bool free = first != kNone && (current.empty() || is_phrase);
  if (free && section_text_size(first) < capacity_of(f) && ask_import()) {
    const std::string text = joined_text(first);
    remove_from(section, first);
    store_value(f, text);
  } else if (free) {
    store_value(f, fst.phrase);
  } else if (is_phrase) {
    store_value(f, "");
  }
}

void run_editor(int section) {
  const int last = last_line(section);
  fst.editor.edit(section, last, last == kNone ? 0 : static_cast<int>(std::strlen(line(last).text)));
}

int field_section() { return fst.has_context ? find_section(fst.context.code) : kNone; }

}  // namespace

std::size_t cut_length(std::string_view text, std::size_t& skip) {
  skip = 0;
  const std::size_t max = kFilledLineMax;
  if (text.size() <= max) return text.size();
  for (std::size_t p = max - 1; p + kLookBack >= max; --p) {
    if (text[p] == ' ') {
      skip = 1;
      return p;
    }
    if (text[p] == '-') return p + 1;
  }
  return max;
}

std::string_view see_addendum_phrase() { return fst.phrase; }

void set_field_context(const FieldContext& context) {
  fst.context = context;
  fst.has_context = context.record != nullptr && context.record->value != nullptr;
}
const FieldContext* current_field_context() { return fst.has_context ? &fst.context : nullptr; }

void clear_field_context() {
  fst.context = {};
  fst.has_context = false;
}

void set_section_editor(const SectionEditor& editor) {
  fst.editor.open_window = editor.open_window ? editor.open_window : window_saved;
  fst.editor.edit = editor.edit ? editor.edit : no_editor;
  fst.editor.close_window = editor.close_window ? editor.close_window : window_restored;
}

void open_section_for_field(int section) {
  if (section < 0 || section >= kSectionCount || !fst.has_context) return;
  FieldRecord& f = *fst.context.record;
  if (sess::byte(sess::kUpperCase) != 0)
    std::transform(fst.phrase.begin(), fst.phrase.end(), fst.phrase.begin(), to_upper);
  const std::string typed = text::edit_buffer();
  store_value(f, typed);
  text::reset_display();
  fst.editor.open_window(section);
  const int user = first_user_line(section);
  const int target = user != kNone ? user : last_line(section);
  if (target != kNone && target == last_line(section) && is_empty(target) && !typed.empty()) {
    const std::size_t moved = move_into_section(section, target, typed);
    store_value(f, std::string_view{typed}.substr(moved));
  }
  run_editor(section);
  settle_field_text(section, f);
  fst.editor.close_window();
  text::SCREEN_CONVERT(fst.context.window);
  text::set_room_ends(fst.context.room_ends);
  text::INIT_TEXT(f.value);
  show_addend_word(fst.context.code);
}

void open_section_from_menu(int section) {
  if (section < 0 || section >= kSectionCount) return;
  fst.editor.open_window(section);
  run_editor(section);
  fst.editor.close_window();
}

bool field_section_free() {
  const int s = field_section();
  return s != kNone && first_user_line(s) == kNone;
}

void open_field_sections() {
  if (!fst.has_context) return;
  for (int s = 0; kSectionNames[s][0] != '\0'; ++s)
    if (fst.context.code == kSectionNames[s]) open_section_for_field(s);
}

void fill_text_hooks(text::TextHooks& hooks) {
  hooks.overflow_section_free = field_section_free;
  hooks.open_field_addendum = open_field_sections;
}

bool field_section_has_content(std::string_view code) {
  const int s = find_section(code);
  return s != kNone && has_content(s);
}

void show_addend_word(std::string_view code) {
  write_text(kStatusRow, kStatusCol, "ADDEND", field_section_has_content(code) ? 2 : 1);
}

void reset_field_state() { fst = FieldState{}; }
}  // namespace addendum
