// Layout of the edit buffer on a text window: the pair table built from a
// window, and the field that writes the text into it row by row, breaking
// words at spaces and hyphens. The field draws through a small surface so
// that the layout can be checked without a screen.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "text/buffer.h"
#include "text/engine.h"
#include "toolkit/colours.h"

namespace text {

constexpr int kContinuationPairs = 10;
constexpr int kPairEntries = kContinuationPairs + 2;  // pair 0, ten more, the end entry
constexpr int kLookBack = 20;       // how far a wrap looks back for a space or hyphen
constexpr int kDefaultLimit = 77;   // limit column before any window was converted
constexpr int kRunPast = 5;         // columns a row may run past its end while typing
constexpr int kScreenCols = 80, kScreenRows = 25;

// Colour indexes the layout paints in.
constexpr int kTextColour = colour::kValue, kRoomColour = colour::kEmptyField,
              kBeyondColour = colour::kBackground, kOverflowColour = colour::kWarning,
              kMarkColour = colour::kActiveLabel;

struct FirstRow {
  std::uint8_t row = 0, col = 0;
  std::int16_t width = 0;         // 0: the pair has no first row
  std::int16_t overrun = 0;       // columns past (or before) the nominal end
  std::int16_t prev_overrun = 0;  // overrun at the pair's last wrap
};
struct SecondRow {
  std::uint8_t row = 0, col = 0;
  std::int16_t width = 0;  // 0: the pair has no second row
  std::int16_t extra = 0;  // columns run past the end while a word is typed
};
struct Pair {
  FirstRow first;
  SecondRow second;
  std::uint8_t hyphen = 0;  // a hyphen is shown after the first row
  bool end() const { return first.width == 0 && second.width == 0; }
};
// Per screen row, the first column that is not the field's to write: a frame,
// a divider or a neighbouring field. 0 means the screen's edge.
using RoomEnds = std::array<std::uint8_t, kScreenRows>;

struct Layout {
  std::array<Pair, kPairEntries> pairs{};
  std::int16_t limit_col = 0;
  std::int16_t field_length = 0;
  RoomEnds room_ends{};
};

// False when the window needs more than ten continuation pairs.
bool build_layout(const TextWindow& w, Layout& out);
int pair_count(const Layout& l);

// Where a character stands: pair, row of the pair (0 first, 1 second),
// screen row and column. `beyond`: past the field's last place, not shown.
struct Cursor {
  std::int8_t pair = 0;
  std::int8_t part = 0;
  std::uint8_t row = 0, col = 0;
  bool beyond = false;
};

struct Surface {
  void (*put)(int row, int col, char ch, int colour) = nullptr;
  bool (*key_waiting)() = nullptr;
  void (*show_cursor)(int row, int col) = nullptr;
  void (*hide_cursor)() = nullptr;
};

// The edit buffer on its layout. Positions of every character laid out are
// kept, so that the cursor always stands on the character at its index.
class EditField {
 public:
  explicit EditField(const Surface& surface);

  // ---- text ----
  char* text() { return text_.data(); }
  const char* text() const { return text_.data(); }
  int length() const { return text_length(text_.data()); }
  // False (nothing changed) for a text of more than 999 characters.
  bool load(std::string_view s);

  // ---- layout ----
  void convert(const Layout& l);
  // Text runs past a row's end, break hyphens and the last character shown
  // stop short of these columns.
  void set_room_ends(const RoomEnds& ends) { layout_.room_ends = ends; }
  const Layout& layout() const { return layout_; }
  int limit_col() const { return layout_.limit_col ? layout_.limit_col : kDefaultLimit; }

  // ---- display ----
  // Index 0, cursor on pair 0's first row, nothing written beyond it yet.
  void place_at_start();
  void reset_display();
  // From the cursor to the end of the text; with complete off it gives way
  // to a waiting key.
  void redisplay(bool complete) { pass(index_, complete, false); }
  // Completes what type-ahead or a word still being typed left undone.
  void finish_display();
  bool display_complete() const { return complete_; }
  // Draws one character again in its colour (an underscore at the text end).
  void redraw_at(int i);

  // ---- cursor ----
  int index() const { return index_; }
  const Cursor& cursor() const { return cur_; }
  Cursor position_of(int i) const { return pos_[static_cast<std::size_t>(i)]; }
  void move_to(int i);
  bool next_position();
  bool previous_position();
  void row_down();
  void row_up();
  void word_right();
  void word_left();
  void to_end();
  // The cursor stands past the field's last row: the field is full.
  bool field_full() const;

  // ---- edits at the cursor, shown ----
  bool type_char(char c, bool insert);  // false: refused
  bool delete_at_cursor();
  bool delete_before_cursor();
  void delete_word_at_cursor();
  bool insert_text(std::string_view s);  // the cursor moves past it
  void clear_text();                     // empty text, display reset

  // Shows the text again from `from` on; the cursor keeps its index (edits
  // made behind the cursor, as aligned typing at a tab stop does).
  void redisplay_from(int from, bool complete) { pass(from, complete, false); }
  // The buffer was changed by the caller at `at` (delta characters in or out).
  void adjust_marks(int at, int delta);

  // ---- scrap marks ----
  void set_mark(int which, int i) { marks_[static_cast<std::size_t>(which & 1)] = i; }
  int mark(int which) const { return marks_[static_cast<std::size_t>(which & 1)]; }

  // Screen row of the last row of the field (tests, callers that print below).
  int last_row() const;

 private:
  enum class Step { Go, Wrapped, Stop };
  struct RowState {
    int first_index = 0;  // text index of the row's first character
    int painted_end = 0;  // columns from here on hold nothing of ours
  };

  // Rows.
  bool has_first(int p) const { return layout_.pairs[p].first.width > 0; }
  bool has_second(int p) const { return layout_.pairs[p].second.width > 0; }
  bool splits(int p) const { return has_first(p) && has_second(p); }
  bool exists(int p, int part) const { return part == 0 ? has_first(p) : has_second(p); }
  bool is_last_row(int p, int part) const;
  int row_start(int p, int part) const;
  int row_screen(int p, int part) const;
  int nominal_end(int p, int part) const;
  int row_end(int p, int part) const;  // effective end, one past the last column
  int run_limit(int p, int part) const;
  int room_end(int row) const;
  Cursor start_of(int p) const;
  RowState& state(int p, int part) { return rows_[static_cast<std::size_t>(p * 2 + part)]; }
  bool multi_pair() const { return pair_count(layout_) > 1; }

  // Painting.
  void put_text(int p, int part, int col, char ch, int colour);
  void put_raw(int row, int col, char ch, int colour);
  void clean_cell(int p, int part, int col);
  void clear_row(int p, int part, int from);
  int colour_at(int k, const Cursor& c) const;

  // Laying out.
  void pass(int from, bool complete, bool typing);
  Step write_at(int k, int quick_row, int& next);
  void first_row_break(char ch);
  int second_row_wrap();
  void clear_after_text();
  void mark_beyond(int from);

  Surface surface_;
  std::array<char, kBufferBytes> text_{};
  Layout layout_{};
  std::array<RowState, kPairEntries * 2> rows_{};
  std::array<Cursor, kBufferBytes> pos_{};
  Cursor cur_{};
  int index_ = 0;
  int furthest_row_ = 0, furthest_col_ = -1;
  bool complete_ = true;
  int stale_ = -1;  // first index whose display is provisional
  std::array<int, 2> marks_{-1, -1};
};

}  // namespace text
