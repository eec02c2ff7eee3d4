// Choice boxes and groups: a mark in one box, several marks, or (kind 3)
// typed text in place of the boxes.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "page_editor/page_editor.h"
#include "page_editor/editor_text.h"
#include "form/page_draw.h"
#include "toolkit/key_intents.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace form {
namespace {

// Answer sets by the number of members: 0 "YNyn", 1 "12", ... 8 "123456789".
constexpr std::array<std::string_view, 9> kAnswerSets{"YNyn", "12", "123", "1234", "12345", "123456",
                                                       "1234567", "12345678", "123456789"};
// The position in this string is the box index: '!' is box 1, '#' is box 3 and ')' is box 10.
constexpr std::string_view kShiftedDigits = "!@#$%^&*()";

// Set whenever edit_group_text has run, even if the text came out blank, and kept until
// clear_group_text_edited is called.
bool group_text = false;

// Only the first character of the value is drawn. An empty or null value shows the box's number,
// counted from 1, or an underscore.
void show_box(const FieldRecord& f, int number, bool numbers) {
  if (f.value && f.value[0]) {
    write_char_at(f.value_row, f.value_col, f.value[0], colour::kValue);
  } else {
    write_char_at(f.value_row, f.value_col, numbers ? static_cast<char>('0' + number) : '_',
                  colour::kEmptyField);
  }
}

// Cuts each value at its first byte and draws nothing; callers redraw with show_group.
void empty_group(FieldRecord* fields, int head, int size) {
  for (int i = 0; i < size; ++i)
    if (fields[head + i].value) fields[head + i].value[0] = 0;
}

void show_group(FieldRecord* fields, int head, int size, bool numbers) {
  for (int i = 0; i < size; ++i) show_box(fields[head + i], i + 1, numbers);
}

void blank_typed_area(FieldRecord* fields, int head, int size) {
  const FieldRecord& h = fields[head];
  const FieldRecord& last = fields[head + size - 1];
  // Spans from the head's column to the last box's: columns 20 and 44 give 25. When the last box
  // lies to the left, as it may on another row, the width is not positive and nothing is cleared.
  int width = last.value_col - h.value_col + 1;
  if (width > 0) clear_window(colour::kBackground, h.value_row, h.value_col, h.value_row, h.value_col + width - 1);
}

// Typed text in a kind-3 head is no mark: it goes, and so does its display.
void drop_typed_text(FieldRecord* fields, int head, int size) {
  FieldRecord& h = fields[head];
  if (h.kind() != kGroupText) return;
  blank_typed_area(fields, head, size);
  // Length tells text from a mark: two or more characters were typed as text, a single one is a
  // mark and stays.
  if (h.value && std::strlen(h.value) >= 2) h.value[0] = 0;
}

void mark_box(FieldRecord* fields, int head, int size, int box, char mark) {
  // The typed area is blanked first, because show_group then draws the boxes over the same cells.
  // The value needs room for the mark and its closing zero.
  drop_typed_text(fields, head, size);
  empty_group(fields, head, size);
  show_group(fields, head, size, false);
  FieldRecord& b = fields[head + box];
  if (b.value) {
    b.value[0] = mark;
    b.value[1] = 0;
  }
  show_box(b, box + 1, false);
}

// Ctrl-S and Ctrl-D are not among a box's moves: only their arrows and F7/F8.
bool is_navigation(Key k) {
  // Keys with an intent are decided here, so Ctrl-S and Ctrl-D return false at once; only keys
  // without one go on to the second switch.
  switch (intent_of(k)) {
    case Intent::kUp: case Intent::kDown: return true;
    case Intent::kLeft: case Intent::kRight: return k != key::ctrl('s') && k != key::CtrlD;
    case Intent::kNone: break;
  }
  switch (k) {
    case key::ctrl('a'): case key::ctrl('f'): case key::Enter: case key::CtrlLeft: case key::CtrlRight:
      return true;
    default:
      return false;
  }
}

// Kind 3: the head's value typed as one line of text in the group's text window.
int edit_group_text(FieldRecord* fields, int head, int size, Key k) {
  FieldRecord& h = fields[head];
  // Starts at 1 because the head's own value is the text about to be edited.
  for (int i = 1; i < size; ++i)
    if (fields[head + i].value) fields[head + i].value[0] = 0;
  if (h.value && std::strlen(h.value) == 1) h.value[0] = 0;
  const Intent intent = intent_of(k);
  bool keep_key = intent == Intent::kLeft || intent == Intent::kRight;
  // The key that opened the editor is put back, so it becomes the first one typed. Left and right
  // only open the existing text and are dropped.
  if (!keep_key) push_key(k);
  blank_typed_area(fields, head, size);
  TextWindow w{h.length, h.value_row, h.value_col, h.length, h.length, 0, 0, 0, 0};
  int end = 0;
  std::string text = edit_in_window(w, h.value ? h.value : "", 0, end);
  // Cut before the copy, since strcpy checks nothing: the value must hold h.length characters plus
  // the closing zero.
  if (static_cast<int>(text.size()) > h.length) text.resize(static_cast<std::size_t>(h.length));
  if (h.value) std::strcpy(h.value, text.c_str());
  group_text = true;
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  // The trimmed copy serves only this test, and other text keeps its trailing spaces. All-blank
  // text counts as none and brings the boxes back.
  if (trimmed.empty()) {
    if (h.value) h.value[0] = 0;
    blank_typed_area(fields, head, size);
    show_group(fields, head, size, false);
  }
  return head;
}

}  // namespace

bool group_text_edited() { return group_text; }
void clear_group_text_edited() { group_text = false; }

// Handles one key on the group whose head is index and returns a field index: the same one to
// stay, or one further on when the answer is complete. size must be at least 1, since size - 1
// selects the answer set.
int edit_choice(FieldRecord* fields, TextWindow* /*windows*/, int index, Key k, int size) {
  FieldRecord& f = fields[index];
  int kind = f.kind();
  int after = index + size;
  // Both keys empty the group; '0' then shows the box numbers, space the underscores. They are
  // caught before the kinds are told apart, so neither can be typed into a plain box.
  if (k == ' ' || k == '0') {
    if (kind == kGroupText) blank_typed_area(fields, index, size);
    empty_group(fields, index, size);
    show_group(fields, index, size, k == '0');
    return index;
  }
  if (k == key::alt_letter('h')) {
    view_screen_file("FORM.HLP", grid_slot() > 0 ? 2 : 0);
    return index;
  }
  if (k == key::Enter || intent_of(k) == Intent::kDown) return index;

  if (kind == kBox) {
    if (k >= 32 && k <= 126) {
      if (f.value) {
        f.value[0] = static_cast<char>(k);
        f.value[1] = 0;
      }
      write_char_at(f.value_row, f.value_col, static_cast<char>(k), colour::kValue);
      return index + 1;
    }
    if (!is_navigation(k)) bell();
    return index;
  }

  bool marks = kind == kGroup || kind == kGroupText;
  // An apostrophe, a box digit and any printable character put that character in the box instead
  // of X: '3* marks box 3 with an asterisk.
  if (marks && k == '\'') {
    Key d = get_key();
    int box = d - '1';
    if (box < 0 || box >= size) {
      bell();
      return index;
    }
    const FieldRecord& b = fields[index + box];
    set_cursor(b.value_row, b.value_col);
    Key m = get_key();
    if (m < 32 || m > 126) {
      bell();
      return index;
    }
    mark_box(fields, index, size, box, static_cast<char>(m));
    return after;
  }
  // A size of 3 picks "123". Groups of more than nine boxes share the last set, so plain digits
  // reach their first nine.
  std::string_view answers = kAnswerSets[static_cast<std::size_t>(std::min(size - 1, 8))];
  if (k < 128) {
    auto pos = answers.find(static_cast<char>(k));
    if (pos != std::string_view::npos) {
      int box = static_cast<int>(pos);
      if (size == 1) {  // Y/N on a lone box: Y marks it, N clears it
        empty_group(fields, index, 1);
        // In "YNyn" both forms of Y stand at even positions, 0 and 2.
        if (box % 2 == 0) mark_box(fields, index, 1, 0, 'X');
        else show_group(fields, index, 1, false);
        return after;
      }
      mark_box(fields, index, size, box, 'X');
      return after;
    }
    auto shifted = kShiftedDigits.find(static_cast<char>(k));
    if (marks && shifted != std::string_view::npos) {
      int box = static_cast<int>(shifted);
      if (box >= size) {
        bell();
        return index;
      }
      // Shifted digits add a mark and leave the others, so the index stays for more. Typed text
      // must go first, or its first character would be left in the head as a mark.
      drop_typed_text(fields, index, size);
      FieldRecord& b = fields[index + box];
      if (b.value) {
        b.value[0] = 'X';
        b.value[1] = 0;
      }
      show_group(fields, index, size, false);
      return index;
    }
  }
  // A key that no rule above has claimed begins a text, so digits of the answer set mark a box
  // here instead of starting one.
  if (kind == kGroupText) return edit_group_text(fields, index, size, k);
  // For the other kinds an unclaimed key empties the group and shows the numbers that can be
  // pressed.
  empty_group(fields, index, size);
  show_group(fields, index, size, true);
  bell();
  return index;
}

}  // namespace form
