/*
 * Lays the text of one edit buffer out over the screen rows of a window and records in pos_ where
 * the characters landed, so cursor moves are lookups rather than new layout work. build_layout
 * turns a window into pairs of rows; convert adopts that table and load takes the text, and
 * neither paints. Typing, deletion and insertion change the text, shift the marks and normally run
 * pass, which places and paints characters through write_at. The two rows of a pair share one
 * budget of columns: what the first row overruns, the second gives up. A pass may stop for a
 * waiting key or let a typed word run on; stale_ then holds the index from which finish_display
 * has to lay out again.
 */
#include "text/layout.h"

#include <algorithm>
#include <cstring>

namespace text {

namespace {
// Clamping keeps a row below the screen out of range, where put_raw drops it; a plain cast would
// turn row 256 into row 0.
std::uint8_t u8(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }
std::int16_t i16(int v) { return static_cast<std::int16_t>(v); }
}  // namespace

// Pair 0 holds the first line, split over two rows when its visible part is narrower than its
// width; the remaining capacity fills pairs of continuation rows. With capacity 200, width 100,
// visible 60 and cont_width 70, pair 0 gets 60 + 40 columns and pair 1 gets 70 + 30. False means
// the window needs too many pairs, and out is then only partly filled.
bool build_layout(const TextWindow& w, Layout& out) {
  // This clears room_ends as well, so they have to be set after the table is built.
  out = Layout{};
  const int width = std::max<int>(w.width, 0);
  const int visible = std::max<int>(w.visible, 0);
  Pair& p0 = out.pairs[0];
  int next_row = 0;
  if (visible < width) {
    p0.first.row = w.row;
    p0.first.col = w.col;
    p0.first.width = i16(visible);
    p0.second.row = u8(w.row + 1);
    p0.second.col = w.cont_col;
    p0.second.width = i16(width - visible);
    next_row = w.row + 2;
  } else {
    // An unsplit first line uses only the second part, so it follows the rules of a tail row: no
    // hyphen and no trading of columns.
    p0.second.row = w.row;
    p0.second.col = w.col;
    p0.second.width = i16(width);
    next_row = w.row + 1;
  }
  int remaining = w.capacity - width;
  // A window without continuation lines cannot take more text.
  for (int p = 1; remaining > 0 && w.cont_width > 0; ++p, next_row += 2) {
    // Loops such as the one in reset_display run until an end pair without checking a bound, so
    // the table must keep an end entry behind its last pair.
    if (p > kContinuationPairs) return false;
    Pair& pair = out.pairs[static_cast<std::size_t>(p)];
    const int w1 = std::min<int>(w.cont_width, remaining);
    remaining -= w1;
    pair.first.row = u8(next_row);
    pair.first.col = w.cont_col;
    pair.first.width = i16(w1);
    const int w2 = std::min<int>(w.cont_width, remaining);
    remaining -= w2;
    if (w2 > 0) {
      pair.second.row = u8(next_row + 1);
      pair.second.col = w.cont_col;
      pair.second.width = i16(w2);
    }
  }
  out.limit_col = i16(w.cont_col + w.cont_width + kRunPast);
  out.field_length = w.capacity;
  return true;
}

int pair_count(const Layout& l) {
  int n = 0;
  while (n < kPairEntries && !l.pairs[static_cast<std::size_t>(n)].end()) ++n;
  return n;
}

// ---- EditField: rows ----------------------------------------------------------------

EditField::EditField(const Surface& surface) : surface_(surface) {}

// Takes the text up to its first NUL and refuses one that leaves no room for the terminator, with
// the old text untouched. Positions in pos_ still belong to the former text until a layout
// replaces them.
bool EditField::load(std::string_view s) {
  s = s.substr(0, std::min(s.size(), s.find('\0')));
  if (s.size() + 1 > static_cast<std::size_t>(kBufferBytes)) return false;
  // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
  if (!s.empty()) std::memcpy(text_.data(), s.data(), s.size());
  text_[s.size()] = '\0';
  marks_ = {-1, -1};
  return true;
}

// Adopts the table and puts the cursor at the field start without painting. Only pos_[0] is set,
// which is all a pass from index 0 needs.
void EditField::convert(const Layout& l) {
  layout_ = l;
  for (int p = 0; p < kPairEntries; ++p) {
    for (int part = 0; part < 2; ++part) state(p, part) = RowState{0, row_start(p, part)};
  }
  index_ = 0;
  cur_ = start_of(0);
  pos_[0] = cur_;
  complete_ = true;
  stale_ = -1;
}

bool EditField::is_last_row(int p, int part) const {
  return p == pair_count(layout_) - 1 && (part == 1 || !has_second(p));
}

int EditField::row_start(int p, int part) const {
  const Pair& pr = layout_.pairs[static_cast<std::size_t>(p)];
  return part == 0 ? pr.first.col : pr.second.col;
}

int EditField::row_screen(int p, int part) const {
  const Pair& pr = layout_.pairs[static_cast<std::size_t>(p)];
  return part == 0 ? pr.first.row : pr.second.row;
}

int EditField::nominal_end(int p, int part) const {
  const Pair& pr = layout_.pairs[static_cast<std::size_t>(p)];
  return part == 0 ? pr.first.col + pr.first.width : pr.second.col + pr.second.width;
}

// The column just after the row's last usable one, as the layout stands now. With an overrun of 3,
// a first row nominally ending at 60 ends at 63, and a second row nominally ending at 42 ends at
// 39, so the pair holds as many characters as before.
int EditField::row_end(int p, int part) const {
  const Pair& pr = layout_.pairs[static_cast<std::size_t>(p)];
  // A first row without a second row has nothing to trade columns with.
  const int overrun = splits(p) ? pr.first.overrun : 0;
  return part == 0 ? nominal_end(p, 0) + overrun
                   : nominal_end(p, 1) + pr.second.extra - overrun;
}

// How far a row may run on: the limit column, but never more than a few
// columns past the row's own end (a first line may end well left of the
// continuation lines, with other fields beside it), and never off the screen.
int EditField::run_limit(int p, int part) const {
  // A break hyphen goes one column after a first row's last character.
  const int room = room_end(row_screen(p, part)) - (part == 0 ? 1 : 0);
  // A first row gives up one more column of its room than a second row does.
  return std::min({limit_col(), nominal_end(p, part) + kRunPast, kScreenCols, room});
}

// First column of the row that must not be written; an entry of 0, or a row off the screen, gives
// the full screen width.
int EditField::room_end(int row) const {
  if (row < 0 || row >= kScreenRows) return kScreenCols;
  const int end = layout_.room_ends[static_cast<std::size_t>(row)];
  return end > 0 ? std::min(end, kScreenCols) : kScreenCols;
}

Cursor EditField::start_of(int p) const {
  Cursor c;
  c.pair = static_cast<std::int8_t>(p);
  c.part = has_first(p) ? 0 : 1;
  c.row = u8(row_screen(p, c.part));
  c.col = u8(row_start(p, c.part));
  return c;
}

int EditField::last_row() const {
  const int p = std::max(0, pair_count(layout_) - 1);
  return row_screen(p, has_second(p) ? 1 : 0);
}

// ---- painting ----------------------------------------------------------------------

void EditField::put_raw(int row, int col, char ch, int colour) {
  // Each cell this class paints goes through here, so this one test protects the neighbouring
  // fields. A refused cell is dropped silently, while the callers go on counting columns as if it
  // had been drawn.
  if (row < 0 || row >= kScreenRows || col < 0 || col >= room_end(row) || !surface_.put) return;
  surface_.put(row, col, ch, colour);
}

void EditField::put_text(int p, int part, int col, char ch, int colour) {
  const int row = row_screen(p, part);
  put_raw(row, col, ch, colour);
  RowState& rs = state(p, part);
  // painted_end remembers how far the row was ever drawn, so that clear_row can also wipe
  // characters beyond the row's present end.
  rs.painted_end = std::max(rs.painted_end, col + 1);
  if (row > furthest_row_ || (row == furthest_row_ && col > furthest_col_)) {
    furthest_row_ = row;
    furthest_col_ = col;
  }
}

// A cell with no text: an underscore within the row's room, else a blank.
void EditField::clean_cell(int p, int part, int col) {
  // The smaller end matters for a second row that lent columns: with a nominal end of 42 and an
  // overrun of 3, columns 39 to 41 become blanks, not underscores.
  const int room = std::min(nominal_end(p, part), row_end(p, part));
  if (col < room) {
    put_raw(row_screen(p, part), col, '_', kRoomColour);
  } else {
    put_raw(row_screen(p, part), col, ' ', kBeyondColour);
  }
}

void EditField::clear_row(int p, int part, int from) {
  if (!exists(p, part)) return;
  RowState& rs = state(p, part);
  from = std::max(from, row_start(p, part));
  const int to = std::min({std::max({nominal_end(p, part), row_end(p, part), rs.painted_end}),
                           kScreenCols});
  for (int col = from; col < to; ++col) clean_cell(p, part, col);
  rs.painted_end = std::min(rs.painted_end, from);
}

// A mark wins over the overflow colour. A first row that splits has no overflow colour, because
// its excess is borrowed from the second row.
int EditField::colour_at(int k, const Cursor& c) const {
  if (k == marks_[0] || k == marks_[1]) return kMarkColour;
  const bool tail_row = c.part == 1 || !splits(c.pair);
  if (tail_row && c.col >= row_end(c.pair, c.part)) return kOverflowColour;
  return kTextColour;
}

// Repaints one character at its recorded position without laying anything out, so the position
// must come from a pass that is still valid. Positions beyond the field have no cell and are
// skipped.
void EditField::redraw_at(int i) {
  const int len = length();
  if (i < 0 || i > len) return;
  const Cursor& c = pos_[static_cast<std::size_t>(i)];
  if (c.beyond) return;
  if (i == len) {
    const bool marked = i == marks_[0] || i == marks_[1];
    put_raw(c.row, c.col, '_', marked ? kMarkColour : kRoomColour);
  } else {
    put_raw(c.row, c.col, text_[static_cast<std::size_t>(i)], colour_at(i, c));
  }
}

// ---- laying out ----------------------------------------------------------------------

void EditField::place_at_start() {
  index_ = 0;
  cur_ = start_of(0);
  pos_[0] = cur_;
  furthest_row_ = cur_.row;
  // One column before the start means that nothing has been painted yet.
  furthest_col_ = cur_.col - 1;
  complete_ = true;
  stale_ = -1;
}

void EditField::reset_display() {
  for (int p = 0; !layout_.pairs[static_cast<std::size_t>(p)].end(); ++p) {
    Pair& pr = layout_.pairs[static_cast<std::size_t>(p)];
    for (int part = 0; part < 2; ++part) {
      if (!exists(p, part)) continue;
      RowState& rs = state(p, part);
      const int start = row_start(p, part), nominal = nominal_end(p, part);
      const int to = std::min({std::max({nominal, row_end(p, part), rs.painted_end}), kScreenCols});
      for (int col = start; col < to; ++col) {
        // Underscores go by the nominal width, not by clean_cell, because the overruns are about
        // to be dropped. They are zeroed only after both rows are painted, since row_end still
        // reads them.
        put_raw(row_screen(p, part), col, col < nominal ? '_' : ' ',
                col < nominal ? kRoomColour : kBeyondColour);
      }
      rs = RowState{0, start};
    }
    pr.first.overrun = pr.first.prev_overrun = 0;
    pr.second.extra = 0;
    pr.hyphen = 0;
  }
  place_at_start();
}

// Gives the indexes from here to the text end, the end included, one shared position just past the
// last row. The beyond flag keeps next_position from stepping there and redraw_at from painting
// there.
void EditField::mark_beyond(int from) {
  const int p = std::max(0, pair_count(layout_) - 1);
  const int part = has_second(p) ? 1 : 0;
  Cursor c;
  c.pair = static_cast<std::int8_t>(p);
  c.part = static_cast<std::int8_t>(part);
  c.row = u8(row_screen(p, part));
  c.col = u8(std::min(row_end(p, part) + 1, kScreenCols - 1));
  c.beyond = true;
  for (int j = std::max(from, 0); j <= length(); ++j) pos_[static_cast<std::size_t>(j)] = c;
}

// Lays out and paints from index `from` to the end of the text, then returns the cursor to its
// index. pos_[from] must already be valid, as writing resumes there. A complete pass ignores
// waiting keys, starts no later than stale_ and withdraws the extra columns given to running
// words; a typing pass lets the word on the starting row run on.
void EditField::pass(int from, bool complete, bool typing) {
  const int len = length();
  if (complete && stale_ >= 0) from = std::min(from, stale_);
  from = std::clamp(from, 0, len);
  if (complete) {
    for (Pair& pr : layout_.pairs) pr.second.extra = 0;
    stale_ = -1;
  } else if (stale_ >= from) {
    stale_ = -1;  // this pass lays that part out again
  }
  const int saved = std::clamp(index_, 0, len);
  if (surface_.hide_cursor) surface_.hide_cursor();
  cur_ = pos_[static_cast<std::size_t>(from)];
  const int quick_row = typing && !complete ? cur_.row : -1;
  int k = from;
  bool stopped = false;
  if (pair_count(layout_) == 0) {  // no window: nothing has a place
    mark_beyond(from);
    stopped = true;
    k = len;
  }
  while (k < len) {
    if (cur_.beyond) {
      mark_beyond(k);
      stopped = true;
      break;
    }
    // Type-ahead: give way once the characters up to the cursor are placed.
    if (!complete && k > saved && surface_.key_waiting && surface_.key_waiting()) {
      // Recording this position before giving way matters: after typing at index i, the earliest
      // stop is at i + 1, which is exactly where type_char moves next.
      pos_[static_cast<std::size_t>(k)] = cur_;
      stale_ = stale_ < 0 ? k : std::min(stale_, k);
      break;
    }
    int next = k + 1;
    // After a wrap, next can lie before k: the word that crossed the row end is placed and painted
    // a second time, on the next pair.
    if (write_at(k, quick_row, next) == Step::Stop) {
      mark_beyond(k + 1);
      stopped = true;
      break;
    }
    k = next;
  }
  if (k >= len && !stopped) {
    pos_[static_cast<std::size_t>(len)] = cur_;
    clear_after_text();
  }
  // Besides an interrupted pass, a word still running past its row leaves stale_ set, so the
  // display then counts as incomplete too.
  complete_ = stale_ < 0;
  move_to(saved);
  if (surface_.show_cursor) surface_.show_cursor(cur_.row, cur_.col);
}

// Writes one character at cur_, advances, and decides whether the row goes on, breaks to the
// second row, wraps to the next pair or ends the field. On Wrapped, next is the index to continue
// from.
EditField::Step EditField::write_at(int k, int quick_row, int& next) {
  const int p = cur_.pair, part = cur_.part;
  pos_[static_cast<std::size_t>(k)] = cur_;
  if (cur_.col == row_start(p, part)) state(p, part).first_index = k;
  const char ch = text_[static_cast<std::size_t>(k)];
  put_text(p, part, cur_.col, ch, colour_at(k, cur_));
  cur_.col = u8(cur_.col + 1);
  next = k + 1;
  // The character just written past the last row is the last one shown.
  if (is_last_row(p, part) && cur_.col > row_end(p, part)) return Step::Stop;

  Pair& pr = layout_.pairs[static_cast<std::size_t>(p)];
  if (splits(p) && part == 0) {
    const int nominal = nominal_end(p, 0);
    // With a nominal end of 15, a letter in column 14 leaves the cursor at 15 and grown at 1, so
    // the row borrows one column for the rest of the word. A blank there instead breaks the row
    // with an overrun of 0.
    if (cur_.col >= nominal) {
      const int grown = cur_.col + 1 - nominal;
      // Growth stops while the second row still has a column of its own, and one cell before the
      // room end so that a break hyphen fits.
      const bool room = grown < pr.second.width && cur_.col < room_end(cur_.row) - 1;
      const bool at_limit = multi_pair() && cur_.col >= run_limit(p, 0);
      if (is_break(ch) || at_limit || !room) {
        first_row_break(ch);
      } else if (grown > pr.first.overrun) {
        pr.first.overrun = i16(grown);  // the word stays on this row
      }
    }
    return Step::Go;
  }
  const int end = row_end(p, part);
  if (cur_.col > end) {
    // While a word is typed at the end of a row it may run on past it; it
    // is wrapped once it is finished, or when it gets too long.
    if (quick_row == cur_.row && part == 1 && !is_break(ch) && cur_.col < run_limit(p, part)) {
      // base is the row end without the extra columns, and t the first index lying past it. For a
      // row starting at column 0 with base 70 and first index 100, a letter in column 70 sets
      // extra to 1 and marks index 170 stale; a later complete pass resumes there and wraps the
      // word.
      const int base = end - pr.second.extra;
      pr.second.extra = i16(cur_.col - base);
      const RowState& rs = state(p, part);
      const int t = rs.first_index + (base - row_start(p, part));
      stale_ = stale_ < 0 ? t : std::min(stale_, t);
      return Step::Go;
    }
    if (layout_.pairs[static_cast<std::size_t>(p + 1)].end()) return Step::Stop;
    next = second_row_wrap();
    return Step::Wrapped;
  }
  return Step::Go;
}

// Ends the first row just before cur_.col and moves on to the second. Ending at column 20 with a
// nominal end of 15 fixes the overrun at 5, so the second row ends 5 columns earlier. A row cut
// inside a word gets a hyphen in the next column, which the overrun does not count.
void EditField::first_row_break(char ch) {
  const int p = cur_.pair;
  Pair& pr = layout_.pairs[static_cast<std::size_t>(p)];
  const int nominal = nominal_end(p, 0);
  const int old_end = nominal + pr.first.overrun;
  pr.first.overrun = i16(cur_.col - nominal);
  int from = cur_.col;
  pr.hyphen = 0;
  if (!is_break(ch)) {
    // Display only: the text holds no hyphen.
    put_text(p, 0, cur_.col, '-', kRoomColour);
    pr.hyphen = 1;
    ++from;
  }
  RowState& rs = state(p, 0);
  const int to = std::min(std::max(old_end, rs.painted_end), kScreenCols);
  // An earlier layout may have run further on this row; its leftovers are blanked here.
  for (int col = from; col < to; ++col) put_raw(pr.first.row, col, ' ', kBeyondColour);
  rs.painted_end = from;
  cur_.part = 1;
  cur_.row = pr.second.row;
  cur_.col = pr.second.col;
}

// The pair is full: the word that crosses the end of its second row goes
// to the next pair. Returns the index writing goes on from.
int EditField::second_row_wrap() {
  const int p = cur_.pair, part = cur_.part;
  Pair& pr = layout_.pairs[static_cast<std::size_t>(p)];
  // The extra columns must go before row_end is read, or the break would be sought at the
  // stretched end.
  pr.second.extra = 0;
  const int start = row_start(p, part);
  const int end = row_end(p, part);
  const RowState& rs = state(p, part);
  // The first character without room on the row.
  const int t = std::clamp(rs.first_index + (end - start), rs.first_index, length());
  int wrap = t;
  for (int j = t; j >= rs.first_index && j > t - kLookBack; --j) {
    // A hyphen with no room of its own cannot end the row; a blank can.
    const char c = text_[static_cast<std::size_t>(j)];
    if (c == ' ' || (c == '-' && j < t)) {
      wrap = j + 1;
      break;
    }
  }
  int from_col = start + (wrap - rs.first_index);
  if (wrap == t + 1 && text_[static_cast<std::size_t>(t)] == ' ') --from_col;  // a blank left hanging
  clear_row(p, part, from_col);
  if (stale_ >= wrap) stale_ = -1;  // laid out again from here on
  pr.first.prev_overrun = pr.first.overrun;
  cur_ = start_of(p + 1);
  return wrap;
}

// Wipes what an earlier, longer text left behind the new end: the rest of this row, the pair's
// second row and the pairs below, whose overruns are reset as well.
void EditField::clear_after_text() {
  if (cur_.beyond) return;
  const int p = cur_.pair, part = cur_.part;
  Pair& pr = layout_.pairs[static_cast<std::size_t>(p)];
  if (part == 0) {
    // The text ends on this row: the overrun covers the cursor and no more.
    if (splits(p)) pr.first.overrun = i16(std::max(0, cur_.col + 1 - nominal_end(p, 0)));
    pr.hyphen = 0;
    pr.second.extra = 0;
  }
  clear_row(p, part, cur_.col);
  if (part == 0) clear_row(p, 1, row_start(p, 1));
  for (int q = p + 1; !layout_.pairs[static_cast<std::size_t>(q)].end(); ++q) {
    Pair& next = layout_.pairs[static_cast<std::size_t>(q)];
    next.first.overrun = next.first.prev_overrun = 0;
    next.second.extra = 0;
    next.hyphen = 0;
    for (int qp = 0; qp < 2; ++qp) {
      // Rows below the furthest one painted hold no old text, so they need no repainting.
      if (exists(q, qp) && row_screen(q, qp) <= furthest_row_) clear_row(q, qp, row_start(q, qp));
    }
  }
}

// ---- cursor ---------------------------------------------------------------------------

void EditField::move_to(int i) {
  index_ = std::clamp(i, 0, length());
  cur_ = pos_[static_cast<std::size_t>(index_)];
}

bool EditField::next_position() {
  // The cursor stops at the last position that has a place on the screen, even if the text goes on
  // past it.
  if (index_ >= length() || pos_[static_cast<std::size_t>(index_ + 1)].beyond) return false;
  move_to(index_ + 1);
  return true;
}

bool EditField::previous_position() {
  if (index_ <= 0) return false;
  move_to(index_ - 1);
  return true;
}

// Walks forward to the first position on the next row at or right of the old column. If that row
// is too short, the walk reaches the row after it and steps back, ending on the next row's last
// position. At the end of the text the cursor stays there.
void EditField::row_down() {
  const int r0 = cur_.row, c0 = cur_.col;
  while (next_position()) {
    if (cur_.row == r0 + 1 && cur_.col >= c0) return;
    if (cur_.row >= r0 + 2) {
      previous_position();
      return;
    }
  }
}

// The mirror of row_down: the first position met going back that is on the row above and not right
// of the old column.
void EditField::row_up() {
  const int r0 = cur_.row, c0 = cur_.col;
  while (previous_position()) {
    if (cur_.row + 1 == r0 && cur_.col <= c0) return;
    if (cur_.row + 2 <= r0) {
      next_position();
      return;
    }
  }
}

void EditField::word_right() {
  const int len = length();
  while (index_ < len && !is_white(text_[static_cast<std::size_t>(index_)])) {
    if (!next_position()) return;
  }
  while (index_ < len && is_white(text_[static_cast<std::size_t>(index_)])) {
    if (!next_position()) return;
  }
}

void EditField::word_left() {
  while (index_ > 0 && is_white(text_[static_cast<std::size_t>(index_ - 1)])) previous_position();
  while (index_ > 0 && !is_white(text_[static_cast<std::size_t>(index_ - 1)])) previous_position();
}

void EditField::to_end() {
  while (next_position()) {
  }
}

bool EditField::field_full() const {
  if (cur_.beyond) return true;
  return is_last_row(cur_.pair, cur_.part) && cur_.col >= row_end(cur_.pair, cur_.part);
}

// ---- edits ------------------------------------------------------------------------------

void EditField::adjust_marks(int at, int delta) {
  for (int& m : marks_) {
    if (m < 0) continue;
    if (delta > 0 && m >= at) m += delta;
    if (delta < 0 && m > at) m = std::max(at, m + delta);
  }
}

bool EditField::type_char(char c, bool insert) {
  const int i = index_;
  const int before = length();
  if (!(insert ? insert_char(text(), i, c) : overtype_char(text(), i, c))) return false;
  // Overtyping at the end of the text lengthens it, so it shifts the marks just as insertion does.
  if (length() != before || insert) adjust_marks(i, 1);
  if (cur_.beyond) {
    // Past the field's last row the character is kept but not shown.
    mark_beyond(i + 1);
    index_ = i + 1;
    return true;
  }
  pass(i, false, true);
  move_to(i + 1);
  return true;
}

bool EditField::delete_at_cursor() {
  if (!delete_at(text(), index_)) return false;
  adjust_marks(index_, -1);
  pass(index_, false, false);
  return true;
}

bool EditField::delete_before_cursor() {
  if (index_ <= 0 || !delete_before(text(), index_)) return false;
  adjust_marks(index_ - 1, -1);
  // The cursor steps back before the pass, because the old index no longer names the same
  // character and pass restores the cursor to index_.
  move_to(index_ - 1);
  pass(index_, false, false);
  return true;
}

void EditField::delete_word_at_cursor() {
  const int n = delete_word(text(), index_);
  if (n == 0) return;
  adjust_marks(index_, -n);
  pass(index_, false, false);
}

bool EditField::insert_text(std::string_view s) {
  const int i = index_;
  const int n = insert_string(text(), i, s);
  if (n < 0) return false;
  adjust_marks(i, n);
  // The pass has to be complete: one that gave way to a key could leave the position at i + n
  // unset, and the cursor moves there next.
  pass(i, true, false);
  move_to(i + n);
  return true;
}

void EditField::clear_text() {
  text_[0] = '\0';
  marks_ = {-1, -1};
  reset_display();
}

void EditField::finish_display() {
  // The pass may start before the cursor, since it falls back to stale_ when that is earlier.
  if (!complete_) pass(index_, true, false);
}

}  // namespace text
