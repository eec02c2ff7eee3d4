// Page drawing: clear, frame, dividers, fixed texts, labels, values and the
// underscores of empty entry room, then the page rules.
#include "form/page_draw.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "form/window_room.h"
#include "platform/video.h"
#include "toolkit/screen.h"

namespace {

constexpr int kBackground = 11, kLabel = 4, kEmpty = 6, kValue = 7, kReportName = 5;
constexpr int kHeading = 1, kActiveHeading = 5;

// Column starts and ends of the grid slots 1..4, by grid page (first, second).
constexpr int kColumnStart[2][4] = {{0, 19, 50, 81}, {0, 16, 48, 80}};
// Each column ends one record before the next starts, so the first grid page has 19 records in
// slot 1 (0 to 18) and 31 in each of the others.
constexpr int kColumnEnd[2][4] = {{18, 49, 80, 111}, {15, 47, 79, 111}};

void default_window_text(const TextWindow& w, const char* text, int colour);

// Invariants: window_text is never null; page is -1 until a page is drawn;
// start_field is -1 or a field of that page.
struct DrawState {
  PageRuleHook page_rules = nullptr;
  WindowTextHook window_text = default_window_text;
  std::string report_name;
  int page = -1;
  int slot = 0;
  int last_stop = 0;
  int start_field = -1;
};
DrawState state;

// The value text as the window shows it, line by line, until the text engine
// installs its own layout.
void default_window_text(const TextWindow& w, const char* text, int colour) {
  std::string_view rest(text);
  auto put = [&](int row, int col, int width) {
    if (rest.empty() || width <= 0 || row < 0 || row >= pc::kRows) return;
    const auto n = std::min<std::size_t>(rest.size(), static_cast<std::size_t>(width));
    write_text_max(row, col, rest, colour, static_cast<int>(n));
    rest.remove_prefix(n);
  };
  rest = rest.substr(0, static_cast<std::size_t>(std::max<int>(w.capacity, 0)));
  const int first = std::min(w.width, w.visible);
  put(w.row, w.col, first);
  int row = w.row + 1;
  // A first line wider than its visible part goes on one row down. With capacity 100, width 40,
  // visible 30 and cont_width 50, the pieces are 30, 10, 50 and 10 characters on four successive
  // rows.
  if (w.visible < w.width) {
    put(row, w.cont_col, w.width - w.visible);
    row = w.row + 2;
  }
  for (int left = w.capacity - w.width; left > 0 && !rest.empty(); left -= w.cont_width, ++row) {
    // left would not shrink with a width of zero, so the loop has to stop here.
    if (w.cont_width <= 0) break;
    put(row, w.cont_col, std::min<int>(w.cont_width, left));
  }
}

// col must not be beyond pc::kCols, since std::clamp needs its upper bound at or above 0. On 80
// columns, col 75 and n 10 give 5.
int clip_width(int col, int n) { return std::clamp(n, 0, pc::kCols - col); }

void underscores_at(int row, int col, int n, int colour) {
  n = clip_width(col, n);
  if (n <= 0) return;
  set_position(row, col);
  write_repeat(n, '_', colour);
}

bool on_screen(int row, int col) { return row >= 0 && row < pc::kRows && col >= 0 && col < pc::kCols; }

// The count stops at length, so the scan does not run past a value's room; null counts as empty.
int text_length(const char* value, int length) {
  if (!value) return 0;
  return static_cast<int>(strnlen(value, static_cast<std::size_t>(std::max(length, 0))));
}

// Walks back over records the cursor skips. Kinds text, group, member, member, computed give 1,
// the group head. Record 0 is returned whatever its kind, and an empty table gives -1.
int compute_last_stop(const FieldRecord* fields, int count) {
  int last = count - 1;
  while (last > 0) {
    const int k = fields[last].kind();
    if (k != kMember && k != kComputed && k != kDisplay && k != kHidden) break;
    --last;
  }
  return last;
}

void draw_report_name() {
  std::string_view name = state.report_name;
  // Without a dot, find returns npos and the minimum then cuts at the screen width. "REPORT.C73"
  // becomes "REPORT" and starts six columns from the right edge.
  name = name.substr(0, std::min(name.find('.'), static_cast<std::size_t>(pc::kCols)));
  if (!name.empty()) write_text(0, pc::kCols - static_cast<int>(name.size()), name, kReportName);
}

// Boxes and choice groups: a mark per box, or a head's typed text underlined
// up to the group's last box.
int draw_choice(const FieldRecord* fields, int i) {
  const FieldRecord& f = fields[i];
  if (!on_screen(f.value_row, f.value_col)) return i;
  const int len = text_length(f.value, clip_width(f.value_col, std::max<int>(f.length, 1)));
  if (len == 0) {
    write_char_at(f.value_row, f.value_col, '_', kEmpty);
    return i;
  }
  write_text_max(f.value_row, f.value_col, f.value, kValue, len);
  const int k = f.kind();
  if (len > 1 && (k == kGroup || k == kGroupText) && f.group > 0) {
    const FieldRecord& last = fields[i + f.group];
    // The room runs through the last member's box, which is taken to lie on the head's row. With
    // the head at column 10, five characters typed and the last box at 30, 16 underscores fill
    // columns 15 to 30.
    underscores_at(f.value_row, f.value_col + len, last.value_col - f.value_col - len + 1, kEmpty);
    // Passing over the members keeps their labels and boxes from being written across the typed
    // text.
    return i + f.group;
  }
  return i;
}

void draw_display(const FieldRecord& f) {
  if (!on_screen(f.value_row, f.value_col)) return;
  const int width = clip_width(f.value_col, f.length);
  underscores_at(f.value_row, f.value_col, width, f.colour());
  const int len = text_length(f.value, width);
  if (len > 0) write_text_max(f.value_row, f.value_col, f.value, f.colour(), len);
}

void draw_window_field(const FieldRecord& f, TextWindow* windows) {
  int w = f.group;
  if (w >= count_windows(windows)) w = 0;  // a window the page does not have
  if (w == 0) {
    // Window 0 is shared by the page's single-line fields and rewritten for each. With width,
    // visible and capacity all equal to length, neither a wrapped first line nor continuation
    // lines come out.
    TextWindow& one = windows[0];
    one.capacity = f.length;
    one.row = f.value_row;
    one.col = f.value_col;
    one.width = f.length;
    one.visible = f.length;
  }
  draw_window(windows[w]);
  if (f.value && f.value[0]) state.window_text(windows[w], f.value, kValue);
}

}  // namespace

void set_page_rule_hook(PageRuleHook hook) { state.page_rules = hook; }

void set_window_text_hook(WindowTextHook hook) {
  state.window_text = hook ? hook : default_window_text;
}

void show_window_text(const TextWindow& window, const char* text, int colour) {
  if (text) state.window_text(window, text, colour);
}

void set_report_name(std::string_view name) { state.report_name = name; }
std::string_view report_name() { return state.report_name; }

int current_page() { return state.page; }
int grid_slot() { return state.slot; }
void set_grid_slot(int slot) { state.slot = std::clamp(slot, 0, 4); }
int last_stop() { return state.last_stop; }
int start_field() { return state.start_field; }
void set_start_field(int index) { state.start_field = index; }

int grid_column_start(bool second, int slot) {
  return slot >= 1 && slot <= 4 ? kColumnStart[second][slot - 1] : -1;
}
int grid_column_end(bool second, int slot) {
  return slot >= 1 && slot <= 4 ? kColumnEnd[second][slot - 1] : -1;
}

int slot_of_page(int page_index) {
  if (!is_grid_page(page_index)) return 0;
  switch (page_entry(page_index).letter) {
    case 'I': return 1;
    case 'J': case 'R': return 2;
    case 'K': case 'S': return 3;
    default: return 4;  // L, T
  }
}

void draw_window(const TextWindow& w) {
  const bool markers = state.slot == 0;
  const int first = std::min(w.width, w.visible);
  underscores_at(w.row, w.col, first, kEmpty);
  int row = w.row + 1;
  if (w.visible < w.width) {
    if (markers && w.cont_col > 0 && on_screen(row, w.cont_col - 1)) {
      set_position(row, w.cont_col - 1);
      write_plus();
    }
    underscores_at(row, w.cont_col, w.width - w.visible, kEmpty);
    row = w.row + 2;
  }
  int remaining = w.capacity - w.width;
  for (int line = 0; remaining > 0 && w.cont_width > 0; ++line, ++row) {
    if (row >= pc::kRows) break;
    if (markers && w.cont_col > 0) {
      set_position(row, w.cont_col - 1);
      line % 2 == 0 ? write_minus() : write_plus();
    }
    underscores_at(row, w.cont_col, std::min<int>(w.cont_width, remaining), kEmpty);
    remaining -= w.cont_width;
  }
}

void draw_page(FixedText* texts, FieldRecord* fields, TextWindow* windows) {
  cursor_off();
  const int nt = count_texts(texts);
  const int nf = count_fields(fields);
  state.last_stop = compute_last_stop(fields, nf);
  draw_report_name();
  // The tables passed in may not be the open page's; its frame does not belong to them then, so
  // none is recorded.
  const bool own_page = state.page >= 0 && page_entry(state.page).fields == fields;
  // This comes before the values so that a text hook asking window_room gets the page being drawn.
  set_room_page(texts, fields, windows, own_page ? page_entry(state.page).frame : nullptr, state.slot == 0);
  for (int i = 0; i < nt; ++i)
    if (on_screen(texts[i].row, texts[i].col)) write_text(texts[i].row, texts[i].col, texts[i].text, texts[i].colour);
  for (int i = 0; i < nf; ++i) {
    const FieldRecord& f = fields[i];
    if (f.label && state.slot == 0 && on_screen(f.label_row, f.label_col))
      write_text(f.label_row, f.label_col, f.label, kLabel);
    switch (f.kind()) {
      case kBox: case kGroup: case kGroupText: case kMember: case kChoice:
        i = draw_choice(fields, i);
        break;
      case kComputed: case kDisplay:
        draw_display(f);
        break;
      case kHidden:
        break;
      case kText: case kNumber: case kAdjust: case kCode: case kRightText:
        if (windows) draw_window_field(f, windows);
        break;
      default:
        // Kinds 12, 14 and 15 are not in FieldKind and end up here; drawing goes on with the next
        // record.
        pc::tty_write(kBadKindMessage);
        break;
    }
  }
  cursor_off();
  if (state.page_rules && state.page >= 0)
    state.page_rules(page_in_section(state.page), page_entry(state.page).letter);
  cursor_on();
}

void open_page(int page_index) {
  const PageEntry& page = page_entry(page_index);
  // The end entry has letter 0; the page opened before then stays current and the screen is left
  // as it was.
  if (!page.letter) return;
  state.page = page_index;
  clear_screen(kBackground);
  draw_box(page.frame->box);
  for (const Divider* d = page.frame->dividers; d && d->length; ++d) draw_divider(*d);
  // The slot is set before draw_page, which reads it to decide on labels and markers.
  state.slot = slot_of_page(page_index);
  state.start_field = -1;
  FixedText* heading = nullptr;
  if (state.slot) {
    // The first four fixed texts of a grid page head its columns, in slot order.
    if (count_texts(page.texts) >= 4) heading = &page.texts[state.slot - 1];
    if (heading) heading->colour = kActiveHeading;
    // Page 1 within the section is the second grid page: slot 2 starts at field 19 on the first
    // page and at 16 on the second.
    state.start_field = grid_column_start(page_in_section(page_index) == 1, state.slot);
  }
  draw_page(page.texts, page.fields, page.windows);
  // The colour was changed in the page's own table, so the heading would stay active in later
  // drawings if it were not put back.
  if (heading) heading->colour = kHeading;
}

void reset_page_draw() { state = DrawState{}; }
