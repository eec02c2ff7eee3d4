/*
 * Works out, for each screen row of a text window, how far right text may run before it meets
 * something else on the page. set_room_page keeps pointers to one page's tables. window_room marks
 * from them a grid of used cells and a second grid of the window's own cells, then compares the
 * two row by row. The grids are rebuilt on each call, so the tables must outlive the pointers, and
 * later changes to them show in the next answer.
 */
#include "form/window_room.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>

namespace {

// kRows has to match the 25 entries of WindowRoom::ends, which are indexed by row.
constexpr int kRows = 25, kCols = 80;

// Invariant: the pointers are null or the tables of one page, set together.
struct RoomPage {
  const FixedText* texts = nullptr;
  const FieldRecord* fields = nullptr;
  const TextWindow* windows = nullptr;
  const PageFrame* frame = nullptr;
  bool labels = true;
};
RoomPage room;

using Cells = std::array<std::bitset<kCols>, kRows>;

// Clips to the screen, so callers may pass cells outside it: a marker before column 0 (col -1, n
// 1) marks nothing.
void mark(Cells& c, int row, int col, int n, bool on = true) {
  if (row < 0 || row >= kRows) return;
  for (int x = std::max(col, 0); x < std::min(col + n, kCols); ++x) c[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] = on;
}

// The cells a window's underscores take, as draw_window lays them out, and
// the continuation markers before its lines.
void mark_window(Cells& c, const TextWindow& w, bool markers, bool on) {
  mark(c, w.row, w.col, std::min(w.width, w.visible), on);
  int row = w.row + 1;
  if (w.visible < w.width) {
    if (markers) mark(c, row, w.cont_col - 1, 1, on);
    mark(c, row, w.cont_col, w.width - w.visible, on);
    row = w.row + 2;
  }
  for (int left = w.capacity - w.width; left > 0 && w.cont_width > 0; left -= w.cont_width, ++row) {
    if (markers) mark(c, row, w.cont_col - 1, 1, on);
    mark(c, row, w.cont_col, std::min<int>(w.cont_width, left), on);
  }
}

bool window_kind(int k) { return k == kText || k == kNumber || k == kAdjust || k == kCode || k == kRightText; }

void mark_field(Cells& c, const FieldRecord& f) {
  if (room.labels && f.label) mark(c, f.label_row, f.label_col, static_cast<int>(std::strlen(f.label)));
  const int k = f.kind();
  if (window_kind(k)) {
    const int n = room.windows ? count_windows(room.windows) : 0;
    // Window 0 holds only the single-line field drawn or edited last, so these fields are marked
    // from their own position and length. An index past the page's windows counts as 0, as in
    // draw_window_field.
    if (f.group == 0 || f.group >= n) {
      mark(c, f.value_row, f.value_col, f.length);
    } else {
      mark_window(c, room.windows[f.group], room.labels, true);
    }
  } else if (k == kComputed || k == kDisplay) {
    mark(c, f.value_row, f.value_col, f.length);
  } else if (k != kHidden) {
    mark(c, f.value_row, f.value_col, 1);
  }
}

void mark_frame(Cells& c, const PageFrame& frame) {
  const Rect& b = frame.box;
  // A rectangle of four zeros means the page has no frame; without the test, cell 0,0 would be
  // marked.
  if (b.top + b.left + b.bottom + b.right != 0) {
    mark(c, b.top, b.left, b.right - b.left + 1);
    mark(c, b.bottom, b.left, b.right - b.left + 1);
    for (int row = b.top; row <= b.bottom; ++row) {
      mark(c, row, b.left, 1);
      mark(c, row, b.right, 1);
    }
  }
  for (const Divider* d = frame.dividers; d && d->length; ++d) {
    if (d->orientation == 1) {
      mark(c, d->top, d->left, d->length);
    } else {
      for (int row = d->top; row < d->top + d->length; ++row) mark(c, row, d->left, 1);
    }
  }
}

}  // namespace

void set_room_page(const FixedText* texts, const FieldRecord* fields, const TextWindow* windows,
                   const PageFrame* frame, bool labels) {
  room = {texts, fields, windows, frame, labels};
}

WindowRoom window_room(const TextWindow& window) {
  WindowRoom out;
  if (!room.fields) return out;
  Cells used{};
  if (room.frame) mark_frame(used, *room.frame);
  for (const FixedText* t = room.texts; t && t->colour != kTextsEnd; ++t)
    if (t->text) mark(used, t->row, t->col, static_cast<int>(std::strlen(t->text)));
  for (const FieldRecord* f = room.fields; !f->is_end(); ++f) mark_field(used, *f);
  Cells own{};
  mark_window(own, window, false, true);
  for (int row = 0; row < kRows; ++row) {
    const auto& mine = own[static_cast<std::size_t>(row)];
    if (mine.none()) continue;
    // end becomes one past the window's last cell. If its cells are columns 10 to 39 and a divider
    // stands at 60, the search starts at 40 and stores 60.
    int end = kCols;
    while (end > 0 && !mine[static_cast<std::size_t>(end - 1)]) --end;
    const auto& others = used[static_cast<std::size_t>(row)];
    for (int col = end; col < kCols; ++col) {
      if (others[static_cast<std::size_t>(col)] && !mine[static_cast<std::size_t>(col)]) {
        // col is at least 1 here, which leaves 0 free to mean that nothing was found.
        out.ends[row] = static_cast<std::uint8_t>(col);
        break;
      }
    }
  }
  return out;
}

void reset_window_room() { room = RoomPage{}; }
