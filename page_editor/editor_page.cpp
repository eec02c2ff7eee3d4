// The page editor: the loop in which the appraiser works a page.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "form/calculator.h"
#include "page_editor/page_editor.h"
#include "page_editor/editor_text.h"
#include "form/page_draw.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "rules/context.h"
#include "rules/dispatch.h"
#include "rules/grid_columns.h"
#include "rules/field_ops.h"
#include "session/session.h"
#include "toolkit/key_intents.h"
#include "toolkit/keys.h"
#include "toolkit/numbers.h"
#include "toolkit/screen.h"
#include "toolkit/status_line.h"
#include "toolkit/utils.h"

namespace form {

void edit_choice_init();
int edit_choice(FieldRecord* fields, TextWindow* windows, int index, Key k, int size);
bool group_text_edited();
void clear_group_text_edited();

namespace {

// As a next field, this leaves the page; edit_page() then returns the key held in k.
constexpr int kNoField = -1;
// Comes back from the leave rules. edit_page() turns it into kNoField and replaces the key with
// kPreviousPage.
constexpr int kLeaveDropKey = -2;
constexpr int kHelpPage = 0, kGridHelpPage = 2, kPromptHelpPage = 7;
// Section letters the end-of-page question accepts from whichever section is open. N is not among
// them, because the question takes that key as No before it looks at letters.
constexpr std::string_view kLetterResults = "ABCDEFGHIJKLMO";

// State shared by the functions below. edit_page() sets the tables on each call, and they are
// borrowed, so they must outlive the edit; the hooks stay as installed between pages.
struct PageEditor {
  FieldRecord* fields = nullptr;
  TextWindow* windows = nullptr;
  int text_offset = 0;   // where the text engine starts next time
  EditorHooks hooks;
  ReloadHook reload = nullptr;
  ReleaseHook release = nullptr;
} pe;

// The end record is not covered here, so a forward scan must also test is_end() or a field count.
bool non_stop(const FieldRecord& f) {
  int k = f.kind();
  return k == kMember || k == kComputed || k == kDisplay || k == kHidden;
}
bool is_choice(int kind) { return kind == kBox || kind == kGroup || kind == kGroupText || kind == kMember || kind == kChoice; }
bool is_window_kind(int kind) {
  return kind == kText || kind == kNumber || kind == kAdjust || kind == kCode || kind == kRightText;
}
bool slot_selected() { return grid_slot() > 0 && is_grid_page(current_page()); }

// A group's head counts itself as well as its members: a head with group 3 gives a size of 4.
// Other kinds stand alone.
int group_size(const FieldRecord& f) {
  int k = f.kind();
  return (k == kGroup || k == kGroupText || k == kChoice) ? 1 + f.group : 1;
}

void write_field_code(int index) {
  auto& ed = rules::editor();
  clear_slot(status::kFieldCode);
  write_text(0, 0, field_code(ed.section, ed.page, index), colour::kFieldLabel);
}

void write_label(const FieldRecord& f, int colour) {
  if (f.label) write_text(f.label_row, f.label_col, f.label, colour);
}

// Each word is padded to six characters, so at column 74 it fills the row to column 79 and fully
// covers the word of the field before.
std::string_view status_word(const FieldRecord& f) {
  switch (f.kind()) {
    case kText: return " TEXT ";
    case kNumber: return "NUMBER";
    case kAdjust: return "ADJUST";
    case kCode: return " CODE ";
    case kRightText: return " RTEXT";
    default: return "CHECK ";
  }
}

void show_status(int index, bool menu_flag) {
  auto& ed = rules::editor();
  const FieldRecord& f = pe.fields[index];
  const char* code = field_code(ed.section, ed.page, index);
  if (addend_index(code) >= 0) {
    show_addend_word(code);  // colour 2 when the field's section holds text
  } else {
    write_text(24, 74, status_word(f), colour::kLabel);
  }
  if (menu_flag) write_text(24, 10, "MENU", colour::kLabel);
}

void help(int page) { view_screen_file("FORM.HLP", page); }

int help_page() { return slot_selected() ? kGridHelpPage : kHelpPage; }

// With no stop left, the result is the index of the end record, so the table must have one.
int first_stop(int from = 0) {
  int i = from;
  while (!pe.fields[i].is_end() && non_stop(pe.fields[i])) ++i;
  return i;
}

// Walks back from last_stop() over fields the cursor may not rest on. It halts at 0 even when
// field 0 is itself not a stop.
int last_stop_index() {
  int i = last_stop();
  while (i > 0 && non_stop(pe.fields[i])) --i;
  return i;
}

// Tab and Shift-Tab: the next or previous stop on the same screen row, wrapping.
int stop_on_row(int index, int step) {
  auto& ed = rules::editor();
  // On a grid column the search covers the whole table. The wider limit stays in the shared editor
  // state after this call.
  if (slot_selected()) ed.stop_limit = count_fields(pe.fields);
  int n = ed.stop_limit;
  if (n <= 0) return index;
  int row = pe.fields[index].value_row;
  for (int i = 1; i <= n; ++i) {
    // Adding n before the second remainder keeps a backward step in range: with n = 10, index 0
    // and step -1, the first try is (-1 + 10) % 10 = 9. At i = n the search is back at the
    // starting field.
    int j = ((index + step * i) % n + n) % n;
    const FieldRecord& f = pe.fields[j];
    if (!f.is_end() && !non_stop(f) && f.value_row == row) return j;
  }
  return index;
}

void redraw_value(const FieldRecord& f) {
  if (is_window_kind(f.kind())) {
    // Group 0 means the field has no window of its own, so a one-line window is built from its
    // position; other numbers index the page's window table.
    TextWindow w = f.group == 0 ? one_line_window(f) : pe.windows[f.group];
    draw_window(w);
    show_window_text(w, f.value ? f.value : "", colour::kValue);
  } else {
    rules::redraw_field(f);
  }
}

// ---- "=" carry commands of the grid pages ------------------------------------

constexpr int kFirstGridHeight = 31, kSecondGridHeight = 32;
constexpr int kNoRow = -1;
// Indexed by the row within a comparable's column, giving the subject's field index or kNoRow when
// the subject has no such entry. Row 3 gives field 2, while row 2 gives none. Its length must stay
// equal to kFirstGridHeight.
constexpr std::array<int, 31> kFirstGridSubjectRow{0, 1, -1, 2, -1, 4, 5, -1, 6, -1, 7, -1, 8, -1, 9, -1,
                                                   10, -1, 11, -1, 12, 13, 14, -1, -1, 16, -1, 17, -1, 18, -1};
// The second page is regular: an even row r maps to subject field r / 2, so row 30 gives 15, and
// odd rows have no counterpart.
constexpr std::array<int, 32> kSecondGridSubjectRow{0, -1, 1, -1, 2, -1, 3, -1, 4, -1, 5, -1, 6, -1, 7, -1,
                                                    8, -1, 9, -1, 10, -1, 11, -1, 12, -1, 13, -1, 14, -1, 15, -1};

// The editor counts pages from 0 while find_page() is given 1 or 2, hence the conversions wherever
// this result picks a table.
bool second_grid_page() { return rules::editor().page == 1; }

int subject_field_for_row(int row) {
  if (second_grid_page())
    return row >= 0 && row < kSecondGridHeight ? kSecondGridSubjectRow[static_cast<std::size_t>(row)] : kNoRow;
  return row >= 0 && row < kFirstGridHeight ? kFirstGridSubjectRow[static_cast<std::size_t>(row)] : kNoRow;
}

// The table of comparable n's grid page (1..3 first grid, 4..6 second) and its slot.
FieldRecord* comp_table(int n, int& slot) {
  bool second_grid = n >= 4;
  slot = second_grid ? n - 2 : n + 1;
  char letter = second_grid ? 'R' : 'I';
  return page_entry(find_page(letter, second_grid_page() ? 2 : 1)).fields;
}

// Puts text into a field by the rules of the receiving field. The text is copied before anything
// is written, so the source may be the field's own buffer. Null text counts as empty, and a field
// without storage is left alone.
void store_carried(FieldRecord& dst, const char* text) {
  if (!dst.value) return;
  std::string t(text ? text : "");
  if (sess::byte(sess::kUpperCase))
    for (char& c : t) c = to_upper(c);
  // Numbers are read and stored again as values, so they take the receiving field's format. Empty
  // text skips this, which keeps a blank from turning into a zero.
  if (dst.kind() == kNumber && !t.empty()) {
    double v = read_number(t.c_str(), static_cast<int>(t.size()));
    rules::put_number(dst, v);
    return;
  }
  rules::put_text(dst, t);
}

// Fills the current slot on both grid pages, whichever of the two is open. The subject's rows go
// through the row tables, because its column is laid out differently; a comparable's rows match
// one to one.
void copy_column(FieldRecord* from, int from_slot, bool subject) {
  auto& ed = rules::editor();
  int slot = grid_slot();
  bool second = second_grid_page();
  for (int p = 0; p < 2; ++p) {
    bool on_second = p == 1;
    char letter = ed.section >= 'R' ? 'R' : 'I';
    FieldRecord* table = page_entry(find_page(letter, on_second ? 2 : 1)).fields;
    FieldRecord* source = subject ? table : (on_second == second ? from : nullptr);
    if (!subject) {
      int s = 0;
      // The source comparable's table on this grid page.
      int n = 0;
      // The caller passes a table for the open page only, so the comparable's number is recovered
      // from table and slot together. That number then selects the table for each of the two pages
      // in turn.
      for (int c = 1; c <= 6; ++c) {
        FieldRecord* t = comp_table(c, s);
        if (t == from && s == from_slot) n = c;
      }
      bool src_second_grid = n >= 4;
      source = page_entry(find_page(src_second_grid ? 'R' : 'I', on_second ? 2 : 1)).fields;
    }
    int start = grid_column_start(on_second, slot), end = grid_column_end(on_second, slot);
    int from_start = grid_column_start(on_second, from_slot);
    for (int i = start; i <= end; ++i) {
      int row = i - start;
      int src = kNoRow;
      if (subject) {
        int height = on_second ? kSecondGridHeight : kFirstGridHeight;
        row %= height;
        src = on_second ? (row < kSecondGridHeight ? kSecondGridSubjectRow[static_cast<std::size_t>(row)] : kNoRow)
                        : (row < kFirstGridHeight ? kFirstGridSubjectRow[static_cast<std::size_t>(row)] : kNoRow);
      } else {
        src = from_start + row;
      }
      // A row the subject has no entry for is emptied, so nothing from the previous comparable
      // remains in the column.
      if (src == kNoRow) {
        if (table[i].value) table[i].value[0] = 0;
      } else {
        store_carried(table[i], source[src].value);
      }
    }
  }
  // Runs once, after both pages are filled, so the totals are worked out from the complete column.
  if (pe.hooks.grid_totals) pe.hooks.grid_totals();
}

// Acts on what was typed in a grid field, once next_field() finds a slot selected. A single
// character in a text field is looked up as an abbreviation; text starting with "=" copies from
// the subject or another comparable. Anything else is left as typed.
void carry_command(int index) {
  FieldRecord& f = pe.fields[index];
  if (!f.value) return;
  std::string v(skip_blanks(f.value));
  while (!v.empty() && v.back() == ' ') v.pop_back();
  auto& ed = rules::editor();
  if (v.size() == 1 && v[0] != '=' && f.kind() == kText) {
    char c = to_upper(v[0]);
    for (int i = 0; i < sess::kAbbrevCount; ++i) {
      // An entry is one key byte followed by its text, and a zero key marks an unused entry. The
      // typed character is raised to upper case but the stored key is not, so keys must be stored
      // in upper case to match.
      const std::uint8_t* e = sess::session() + sess::kAbbrevs + i * sess::kAbbrevBytes;
      if (e[0] && static_cast<char>(e[0]) == c) {
        // The text may fill all 14 bytes without a terminator, so the length is bounded here.
        std::string exp(reinterpret_cast<const char*>(e + 1), strnlen(reinterpret_cast<const char*>(e + 1), 14));
        store_carried(f, exp.c_str());
        redraw_value(f);
        return;
      }
    }
    return;
  }
  if (ed.section == 'I' || v.empty() || v[0] != '=') return;
  bool second = second_grid_page();
  int slot = grid_slot();
  int start = grid_column_start(second, slot);
  int height = second ? kSecondGridHeight : kFirstGridHeight;
  // Position within the column, used to find the same line in the subject's or another
  // comparable's column.
  int row = (index - start) % height;
  FieldRecord* subject = page_entry(find_page(ed.section >= 'R' ? 'R' : 'I', second ? 2 : 1)).fields;
  if (v == "=") {
    int s = subject_field_for_row(row);
    if (s == kNoRow) return;
    // For "=5", comp_table() is given 5 and yields slot 3 of the second grid's table; the value
    // comes from that slot's column at the same row.
    store_carried(f, subject[s].value);
  } else if (v.size() == 2 && v[1] >= '1' && v[1] <= '6') {
    int from_slot = 0;
    FieldRecord* t = comp_table(v[1] - '0', from_slot);
    store_carried(f, t[grid_column_start(second, from_slot) + row].value);
  } else if (v == "==") {
    copy_column(subject, 1, true);
    // The whole column has changed on both pages, so the page is opened again rather than one
    // field redrawn.
    open_page(current_page());
    return;
  } else if (v.size() == 3 && v[0] == '=' && v[1] == '=' && v[2] >= '1' && v[2] <= '6') {
    int from_slot = 0;
    FieldRecord* t = comp_table(v[2] - '0', from_slot);
    copy_column(t, from_slot, false);
    open_page(current_page());
    return;
  } else {
    return;
  }
  redraw_value(f);
}

// ---- Alt-1..Alt-6: exchange two comparables' columns --------------------------

void exchange_columns(int n) {
  auto& ed = rules::editor();
  bool second_grid = ed.section >= 'R';
  if ((second_grid && (n < 4 || n > 6)) || (!second_grid && (n < 1 || n > 3))) return;
  int slot = grid_slot();
  // Same numbering as comp_table(): comparable 2 is slot 3, and so is comparable 5.
  int other = second_grid ? n - 2 : n + 1;
  if (other == slot) return;
  char letter = second_grid ? 'R' : 'I';
  for (int p = 1; p <= 2; ++p) {
    bool on_second = p == 2;
    FieldRecord* t = page_entry(find_page(letter, p)).fields;
    int a = grid_column_start(on_second, slot), b = grid_column_start(on_second, other);
    int len = grid_column_end(on_second, slot) - a + 1;
    for (int i = 0; i < len; ++i) std::swap(t[a + i].value, t[b + i].value);
  }
  if (pe.hooks.grid_totals) pe.hooks.grid_totals();
  open_page(current_page());
}

// ---- Ctrl-F1..Ctrl-F6: jump to a comparable through the menu ------------------

// Pushes the comparable's letter (and F1 when the menu has to open it): the
// end-of-page question, or the menu, then reads them.
void push_comparable(Key k) {
  auto& ed = rules::editor();
  // Neighbouring function keys differ by 0x100, so the shift gives the position directly: Ctrl-F4
  // gives 3, which picks the letter R.
  int n = (k - key::CtrlF1) >> 8;  // 0..5
  char letter = "JKLRST"[n];
  // The menu is needed when the target lies in the other grid: J, K or L asked for from R onward,
  // or R, S or T from an earlier section.
  bool menu_needed = n < 3 ? ed.section > 'Q' : ed.section < 'R';
  push_key(static_cast<Key>(letter));
  if (menu_needed) push_key(key::F1);
}

// Requiring a zero low byte rejects codes that fall inside the range without being one of the six
// function keys.
bool is_ctrl_f1_to_f6(Key k) { return k >= key::CtrlF1 && k <= key::ctrl_fkey(6) && ((k & 0xFF) == 0); }

// ---- the comparables program as a child -----------------------------------------

void run_comparables(Key k, std::string_view report_path, std::string_view report_name) {
  if (!confirm_transfer(k)) {
    // A declined transfer restores saving on exit, so an earlier wish to leave unsaved does not
    // linger.
    editor_state().save_on_exit = true;
    return;
  }
  save_now(SaveMode::Quick);
  std::string command = "GRIDXF.EXE " + std::string(report_name) + (k == key::AltE ? " -A" : "");
  if (pe.release) pe.release();
  pc::run_program(command);
  // The report's disk may have been changed while the child ran, so this asks again after each key
  // until the file is found.
  while (!pc::dos_exists(report_path)) {
    write_text_centred(12, "Please Re-Insert Data Disk and", colour::kMessage);
    write_text_centred(13, "Strike a Key When Ready...", colour::kMessage);
    get_key();
  }
  // A reload hook that is not installed counts as a failed reload. Editing cannot go on without
  // the report, so the program ends here.
  if (!pe.reload || !pe.reload())
    sess::exit_with_message(2, std::string("Unable to reload report file:  ") + std::string(report_path));
  open_page(current_page());
}

// The full path serves the disk check and the save messages; the name is what the child program
// receives on its command line.
struct ReportNames {
  std::string path, name;
} report_names;

// ---- the end-of-page question -------------------------------------------------

bool is_section_letter_result(char l) {
  auto& ed = rules::editor();
  if (kLetterResults.find(l) != std::string_view::npos || l == ed.section) return true;
  return std::string_view("RSTU").find(l) != std::string_view::npos &&
         std::string_view("RSTU").find(ed.section) != std::string_view::npos;
}

// Settles whether the page is really left. kNoField confirms it, with k holding the key for the
// caller, which may have been replaced here; any other result is the field where editing goes on.
// Exits, transfers, the review box and zap have their own dialogs, and other keys get the question
// below.
int leave_page_prompt(int& k) {
  auto& st = editor_state();
  auto& ed = rules::editor();
  // Saving is off at this point when Esc brought us here, since leave_unsaved() turns it into F3
  // with the flag cleared. A plain F3 with saving on goes to the ordinary question.
  if (k == key::F3 && !st.save_on_exit) {
    switch (exit_warning()) {
      case ExitAnswer::Leave: return kNoField;
      case ExitAnswer::SaveAndLeave:
        st.save_on_exit = true;  // the ending saves
        return kNoField;
      case ExitAnswer::Stay:
        // Turning saving back on means the next F3 does not raise this warning again.
        st.save_on_exit = true;
        return st.last_entered;
    }
  }
  if (k == key::AltE || k == key::AltI || k == key::AltC || k == key::AltM) {
    if (confirm_transfer(static_cast<Key>(k))) return kNoField;
    st.save_on_exit = true;
    return st.last_entered;
  }
  if (k == key::AltR) {
    ReviewChoice c = review_box();
    if (c != ReviewChoice::None) {
      st.viewing_chosen = c == ReviewChoice::View;
      return kNoField;
    }
    st.save_on_exit = true;
    return st.last_entered;
  }
  if (k == key::AltZ) return zap_prompt() ? kNoField : st.last_entered;

  std::string_view question = k == key::F3 ? "Are you sure <Y/N>? Y" : "Are these OK <Y/N>? Y";
  int result = kNoField;
  for (;;) {
    clear_slot(status::kPrompt);
    write_text(24, 0, question, colour::kActiveLabel);
    cursor_on();
    set_cursor(24, 20);
    Key a = get_key();
    if (a == key::Enter) a = 'Y';
    // Codes of 128 and up are special keys and must keep their value; case is folded just for
    // plain characters.
    if (a < 128) a = static_cast<Key>(to_upper(static_cast<char>(a)));
    if (intent_of(a) == Intent::kUp) {
      result = last_stop_index();
      break;
    }
    if (a == 'N' || intent_of(a) == Intent::kDown) {
      // The column's first field is the base itself; on the second grid the
      // subject column before it holds no stops, so count from the base.
      result = first_stop(st.base_offset);
      break;
    }
    if (a == 'Y') break;
    if (a >= '0' && a <= '9') {
      // A digit jumps that many tenths into the page: with base 0 and limit 40, 5 gives field 20.
      // The division may land on a field that is not a stop, and edit_page() then moves forward to
      // the next one.
      result = st.base_offset + (ed.stop_limit - st.base_offset) * (a - '0') / 10;
      break;
    }
    if (a == key::F3) { k = key::F3; break; }
    // F10 is reported to the caller as Esc.
    if (a == key::F10) { k = key::Esc; break; }
    if (a == key::PgUp || a == key::PgDn) {
      rules::grid_page_change(a);  // on a grid the page change keeps to the column
      k = a;
      break;
    }
    if (is_ctrl_f1_to_f6(a) && is_grid_page(current_page())) {
      push_comparable(a);
      // Takes the next key from those just pushed, so the caller gets it as the page's result.
      k = get_key();
      break;
    }
    if (a < 128 && is_letter(a) && is_section_letter_result(static_cast<char>(a))) {
      k = a;
      break;
    }
    if (a == key::F1 || a == key::ShiftF1) { k = a; break; }
    if (a == key::F2) {
      if (save_now(SaveMode::Quick)) show_saved();
      continue;
    }
    if (a == key::alt_letter('h')) { help(kPromptHelpPage); continue; }
  }
  clear_slot(status::kPrompt);
  // The base applies to this question alone; clearing it keeps the next page from starting its
  // jumps at a grid column.
  st.base_offset = 0;
  return result;
}

// ---- editing one field by kind ---------------------------------------------------

Key last_key_of_entry() { return peek_pushed(); }

// Runs text entry for one field, tidies the result by kind and stores it. Padding and number
// formatting happen when Enter, Tab or Shift-Tab ended the entry; with other keys the text is
// stored as typed, cut to the field's length.
void edit_window_field(int index) {
  FieldRecord& f = pe.fields[index];
  // Window 0 is a scratch slot, rebuilt from the field each time, so its content is good only for
  // the field being edited.
  if (f.group == 0) pe.windows[0] = one_line_window(f);
  const TextWindow& w = pe.windows[f.group];
  auto& ed = rules::editor();
  // The addendum code is told which field is active for the length of the entry. The matching
  // clear must follow as soon as editing returns.
  name_field_for_addendum(field_code(ed.section, ed.page, index), &f, w);
  int end_offset = 0;
  std::string text = edit_in_window(w, f.value ? f.value : "", pe.text_offset, end_offset);
  clear_field_for_addendum();
  pe.text_offset = end_offset;
  if (static_cast<int>(text.size()) > f.length) text.resize(static_cast<std::size_t>(f.length));
  clear_slot(status::kInsertWord);
  Key ending = last_key_of_entry();
  bool accepting = ending == key::Enter || ending == key::Tab || ending == key::ShiftTab;
  int kind = f.kind();
  if (kind == kRightText) {
    std::string t = text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (!t.empty() && accepting) {
      // Cannot go below zero, because the text was cut to the field length above. In a field of
      // length 10, "ABC" gets 7 leading blanks.
      std::string padded(static_cast<std::size_t>(f.length) - t.size(), ' ');
      text = padded + t;
      write_text(f.value_row, f.value_col, text, colour::kValue);
    }
  } else if (kind == kNumber || kind == kAdjust) {
    double v = read_number(text.c_str(), f.length);
    bool numeric = reader_flags().numeric;
    // Wording that stands for zero in this field type reads as 0 without being numeric; it is
    // accepted here so that it is formatted like a number.
    if (!numeric && v == 0 && matches_zero_text(text, f.type)) numeric = true;
    if (numeric && accepting) {
      // Must be set before format_number() runs. The flags are shared, so they are cleared
      // afterwards to keep the sign setting from reaching the next field.
      if (kind == kAdjust) reader_flags().sign = sess::byte(sess::kSignedAdjust) != 0;
      std::string out(static_cast<std::size_t>(f.length) + 1, '\0');
      format_number(v, out.data(), f.length, f.format, f.type);
      text = out.c_str();
      set_position(f.value_row, f.value_col);
      // The formatted text can be shorter than what was typed, so the field is refilled with
      // underscores before it is written.
      write_repeat(f.length, '_', colour::kEmptyField);
      write_text(f.value_row, f.value_col, text, colour::kValue);
    }
    clear_reader_flags();
  }
  if (f.value) {
    std::strncpy(f.value, text.c_str(), static_cast<std::size_t>(f.length));
    // strncpy() adds no terminator when the text fills the field, so storage must hold length + 1
    // bytes.
    f.value[f.length] = 0;
  }
}

// Alt-= on a field: the calculator over the field's text from where the
// engine's cursor stopped; F3 hands the total back.
void calculate_into(FieldRecord& f) {
  std::string line(1000, '\0');
  // At most 999 characters are copied into the 1000 zeroed bytes, so the last one stays a
  // terminator.
  std::strncpy(line.data(), f.value ? f.value : "", 999);
  int cursor = pe.text_offset;
  if (run_calculator(line.data(), cursor, f.length) != 1 || !f.value) return;
  std::strncpy(f.value, line.c_str(), static_cast<std::size_t>(f.length));
  f.value[f.length] = 0;
  // The calculator's line can be longer than the field, so the cursor is held within the field
  // before the next entry uses it.
  pe.text_offset = std::min(cursor, static_cast<int>(f.length));
  redraw_value(f);
}

}  // namespace

// Hands out the live hooks for callers to fill in. An empty hook is allowed, as each is tested
// before it is called.
EditorHooks& editor_hooks() { return pe.hooks; }

void show_not_saved() {
  std::string_view path = report_names.path;
  // Keeps what follows the last backslash or colon, so C:\JOBS\A.RPT is shown as A.RPT; a path
  // with neither is shown whole.
  std::size_t cut = path.find_last_of("\\:");
  std::string_view file = cut == std::string_view::npos ? path : path.substr(cut + 1);
  write_text(24, 22, "Error writing " + std::string(file) + ": not saved", colour::kMessage);
}
void show_saved() {
  std::string_view path = report_names.path;
  std::size_t cut = path.find_last_of("\\:");
  std::string_view file = cut == std::string_view::npos ? path : path.substr(cut + 1);
  note_until_key(24, 22, "Saved " + std::string(file), colour::kMessage);
}
void set_reload_hook(ReloadHook hook) { pe.reload = hook; }
void set_release_hook(ReleaseHook hook) { pe.release = hook; }
// Copies both strings, so the caller's text need not outlive the call.
void set_report_paths(std::string_view path, std::string_view name) {
  report_names = {std::string(path), std::string(name)};
}

namespace {

// ---- one field: enter, act on one key, leave --------------------------------------------

// Entering a field: the rules have placed the cursor; a field that takes no
// key (the end, a group member, a computed or display field) is shown and
// passed over, any other gets its label, status and cursor.
struct Entered {
  bool takes_key;
  int next;  // where a passed-over field sends the cursor
};

// Prepares a field for its key. For window kinds the whole text entry runs in here, and the key
// that ended it is left waiting for the caller.
Entered enter_field(FieldRecord* fields, int field, int count, bool menu_flag) {
  auto& st = editor_state();
  auto& ed = rules::editor();
  // Reaching the end record asks to leave the page, which is how Enter on the last field brings up
  // the end-of-page question.
  if (fields[field].is_end()) return {false, kNoField};
  FieldRecord& f = fields[field];
  if (group_text_edited()) {
    clear_slot(status::kPrompt);
    clear_group_text_edited();
  }
  bool heads_group = field + 1 < count && fields[field + 1].kind() == kMember;
  // Coming back to a group's head that was also the last field entered keeps the old values
  // already remembered; taking them again would replace them with the edited ones.
  if (!(field == st.last_entered && heads_group)) rules::remember_old_values(fields, field);
  // The text cursor survives a return to the same field, as after the calculator, and starts at 0
  // on a different one.
  if (field != st.last_entered) pe.text_offset = 0;
  st.last_entered = field;
  ed.field = field;
  write_label(f, colour::kActiveLabel);
  int kind = f.kind();
  if (kind == kMember || kind == kComputed || kind == kDisplay) {
    if (f.value) write_text(f.value_row, f.value_col, f.value, kind == kMember ? colour::kValue : f.colour());
    return {false, field + 1};
  }
  show_status(field, menu_flag);
  if (is_choice(kind)) {
    if (kind == kGroupText && f.value && std::strlen(f.value) >= 2) {
      // Text of two or more characters is drawn through a temporary one-line window as wide as the
      // field.
      TextWindow w{f.length, f.value_row, f.value_col, f.length, f.length, 0, 0, 0, 0};
      show_window_text(w, f.value, colour::kValue);
    } else {
      cursor_on();
    }
    set_cursor(f.value_row, f.value_col);
  } else if (is_window_kind(kind)) {
    edit_window_field(field);
  }
  return {true, field};
}

// One key on the field: an act may move `next` (kNoField leaves the page),
// change the page's result key `k`, or ask for the field again without
// leaving it (`again`: no leave rules run).
struct Turn {
  FieldRecord* fields;
  TextWindow* windows;
  int field;
  bool menu_flag;
  int k;
  int next;
  bool again = false;

  FieldRecord& f() const { return fields[field]; }
  int kind() const { return f().kind(); }
};
using PageAct = void (*)(Turn& t);

// Carry commands run first, so "=" is replaced before the leave rules look at the field.
void next_field(Turn& t) {
  if (slot_selected()) carry_command(t.field);
  if (is_choice(t.kind())) edit_choice(t.fields, t.windows, t.field, static_cast<Key>(t.k), group_size(t.f()));
  t.next = t.field + 1;
}

void previous_field(Turn& t) {
  int i = t.field - 1;
  while (i >= 0 && non_stop(t.fields[i])) --i;
  // Moving up from the first stop leaves for the previous page, and edit_page() does so without
  // asking.
  if (i < 0) {
    t.next = kNoField;
    t.k = kPreviousPage;
  } else {
    t.next = i;
  }
}

void next_on_row(Turn& t) { t.next = stop_on_row(t.field, 1); }
void previous_on_row(Turn& t) { t.next = stop_on_row(t.field, -1); }
// Turn starts with next equal to the field itself, so doing nothing enters the same field again
// after the leave rules have run.
void stay(Turn&) {}
void leave_page(Turn& t) { t.next = kNoField; }

// Esc travels on as F3 with saving off, the pair that makes leave_page_prompt() show its exit
// warning.
void leave_unsaved(Turn& t) {
  editor_state().save_on_exit = false;
  t.k = key::F3;
  t.next = kNoField;
}

void to_menu(Turn& t) {
  if (t.menu_flag) t.next = kNoField;
}

void save_quick(Turn&) {
  const bool saved = save_now(SaveMode::Quick);
  clear_slot(status::kPrompt);
  if (saved) show_saved();
}

void documents(Turn& t) {
  if (pe.hooks.documents) pe.hooks.documents(t.fields, t.field);
  else bell();
}

void field_help(Turn&) { help(help_page()); }

void options(Turn& t) {
  if (pe.hooks.options) pe.hooks.options(t.fields, t.field);
  // Set even when no hook is installed, so the field is entered again without its leave rules.
  t.again = true;
}

void extract(Turn& t) {
  if (pe.hooks.extract) pe.hooks.extract(t.fields, t.field);
  t.again = true;
}

// The calculator puts the screen back itself; on F3 the field shows its new
// text, and the leave rules see the change like any other.
void calculator(Turn& t) {
  if (is_window_kind(t.kind())) calculate_into(t.f());
}

// Depending on a session setting, the comparables program runs as a child and editing continues,
// or the page is left with this key as its result. Both ways ask for confirmation of the transfer
// first.
void comparables(Turn& t) {
  if (slot_selected() && tag_in_comps_list(form_tag())) {
    if (sess::byte(sess::kCompsAsChild)) {
      run_comparables(static_cast<Key>(t.k), report_names.path, report_names.name);
    } else {
      t.next = kNoField;
    }
  }
}

// A sibling program that the form program hands over to, saving first.
void hand_over_if(Turn& t, bool offered) {
  if (offered) {
    editor_state().save_on_exit = true;
    t.next = kNoField;
  }
}
void data_service(Turn& t) { hand_over_if(t, tag_in_data_service_list(form_tag()) && slot_selected()); }
void scan(Turn& t) { hand_over_if(t, tag_in_scan_list(form_tag())); }
void review(Turn& t) { hand_over_if(t, tag_in_review_list(form_tag())); }

// Alt-1..Alt-6 swap columns, Ctrl-F1..Ctrl-F6 jump to a comparable, any other
// key goes to a choice field.
void other_key(Turn& t) {
  const Key k = static_cast<Key>(t.k);
  if (t.k >= key::Alt1 && t.k <= key::alt_digit(6) && (t.k & 0xFF) == 0) {
    char l = rules::editor().section;
    // Alt-3 is two steps of 0x100 above Alt-1, so 2 + 1 asks for comparable 3. exchange_columns()
    // itself refuses numbers from the other grid.
    if (std::string_view("JKLRST").find(l) != std::string_view::npos) exchange_columns((t.k - key::Alt1) / 0x100 + 1);
    else if (l == 'I') bell();
    t.again = true;
    return;
  }
  if (is_ctrl_f1_to_f6(k)) {
    if (is_grid_page(current_page())) {
      push_comparable(k);
      t.next = kNoField;
    }
    return;
  }
  // The choice editor decides where the cursor goes next; on other kinds an unmatched key leaves
  // the cursor where it is.
  if (is_choice(t.kind())) t.next = edit_choice(t.fields, t.windows, t.field, k, group_size(t.f()));
}

struct PageKeyRow {
  Key key;
  PageAct act;
};
// Searched from the top before any intent is considered, so a key listed here keeps its own action
// even if it also carries an intent.
constexpr PageKeyRow kPageKeys[] = {
    // key                 act
    {key::Enter, next_field},
    {key::Tab, next_on_row},
    {key::ShiftTab, previous_on_row},
    {key::Esc, leave_unsaved},
    {key::F1, leave_page},
    {key::ShiftF1, leave_page},
    {key::F3, leave_page},
    {key::F10, leave_page},
    {key::PgUp, leave_page},
    {key::PgDn, leave_page},
    {key::AltZ, leave_page},
    {key::F4, to_menu},
    {key::F2, save_quick},
    {key::F6, documents},
    {key::alt_letter('h'), field_help},
    {key::AltO, options},
    {key::AltX, extract},
    {key::AltEquals, calculator},
    {key::AltC, comparables},
    {key::AltE, comparables},
    {key::AltM, data_service},
    {key::AltI, scan},
    {key::AltR, review},
};

struct PageIntentRow {
  Intent intent;
  PageAct act;
};
constexpr PageIntentRow kPageIntents[] = {
    {Intent::kDown, next_field},
    {Intent::kUp, previous_field},
    {Intent::kRight, stay},
};

PageAct page_act(Key k) {
  for (const PageKeyRow& row : kPageKeys)
    if (row.key == k) return row.act;
  const Intent intent = intent_of(k);
  for (const PageIntentRow& row : kPageIntents)
    if (row.intent == intent) return row.act;
  return other_key;
}

// Leaving a field: its label goes back to the field-label colour, or on a
// grid column its help line is blanked.
void leave_field(const FieldRecord& f) {
  if (slot_selected()) {
    if (f.kind() != kComputed && f.label) {
      // Help lines run past column 50; blank the whole line shown.
      int end = f.label_col + static_cast<int>(std::strlen(f.label));
      // Clears at least columns 0 to 49 and stops at the screen edge: a label ending at 60 clears
      // to column 59, one ending at 95 to column 79.
      clear_window(colour::kBackground, 23, 0, 23, end > 50 ? std::min(end, 80) - 1 : 49);
    }
  } else {
    write_label(f, colour::kFieldLabel);
  }
}

}  // namespace

// Runs the page until it is left and returns the key that ended it, or kPreviousPage. Each pass
// runs entry rules, enters the field, acts on one key and runs leave rules, in that order, so the
// rules can redirect the cursor both before and after the key.
int edit_page(FieldRecord* fields, TextWindow* windows, bool menu_flag) {
  auto& st = editor_state();
  auto& ed = rules::editor();
  pe.fields = fields;
  pe.windows = windows;
  ed.fields = fields;
  ed.stop_limit = last_stop() + 1;
  st.menu_flag = menu_flag;
  st.editing = true;
  int k = 0;
  int field = 0;
  // A requested start field wins over a resume field. Whichever is used is reset to -1, so it
  // applies to one opening of the page.
  if (st.start_field != -1) {
    field = st.start_field;
    st.start_field = -1;
  } else if (st.resume_field != -1 && st.last_entered != -1) {
    field = st.resume_field;
    st.resume_field = -1;
  }
  st.last_entered = -1;
  ed.field = -1;  // the leave rules match on the field last entered: none yet
  int count = count_fields(fields);
  if (field < 0 || field > count) field = 0;

  bool again = false;  // the same field once more, as Alt-O and Alt-X ask
  for (;;) {
    // Skipped on a repeat, so the cursor is not moved off the field that asked for it.
    if (!again) {
      while (field < count && non_stop(fields[field])) ++field;
    }
    again = false;
    // Results that are not positive key codes, such as the initial 0, are passed to the rules as
    // 0.
    field = rules::run_entry_rules(field, static_cast<Key>(k > 0 ? k : 0));
    if (field < 0 || field > count) field = count;
    write_field_code(field);

    const Entered entered = enter_field(fields, field, count, menu_flag);
    int next = entered.next;
    if (entered.takes_key) {
      // The key is read after enter_field() returns, so for a text field it is the one that ended
      // the entry.
      Turn turn{fields, windows, field, menu_flag, get_key(), field};
      page_act(static_cast<Key>(turn.k))(turn);
      k = turn.k;
      next = turn.next;
      if (turn.again) {
        again = true;
        // Goes round without restoring the label or running leave rules, since the field has not
        // been left.
        continue;
      }
    }

    if (field < count) leave_field(fields[field]);
    // The rules receive the proposed next field and may answer with another, so the tests below
    // must use their result.
    next = rules::run_leave_rules(next, static_cast<Key>(k > 0 ? k : 0));
    if ((st.unhide_doc || st.unhide_scrap) && next != field) {
      st.unhide_doc = st.unhide_scrap = false;
      if (pe.hooks.release_documents) pe.hooks.release_documents();
    }
    if (next == kLeaveDropKey) {
      next = kNoField;
      k = kPreviousPage;
    }
    // Menu and page-turning keys leave at once. Other ways out, including Enter past the last
    // field, must get through the prompt, which may send the cursor back to a field.
    if (next == kNoField && k != key::F1 && k != key::ShiftF1 && k != key::F4 && k != kPreviousPage &&
        k != key::PgUp && k != key::PgDn)
      next = leave_page_prompt(k);
    if (next == kNoField) {
      st.editing = false;
      return k;
    }
    field = next;
  }
}

}  // namespace form
