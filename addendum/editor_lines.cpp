/*
 * Edits a section's text as a chain of lines from a shared pool, where a flag on a line marks the
 * end of its paragraph. One module state holds the section, the cursor and the block; begin_lines
 * sets it before the commands are used. Commands allocate the lines they need, rewrite texts,
 * relink the chain and then move the cursor and block ends to where their characters went. Typing,
 * deleting and tabs rely on reflow to refill lines, while block copies, moves and block files
 * share one splice routine. Two rules run through the commands: the line before a ruler ends its
 * paragraph, and a section keeps at least one line for the cursor.
 */
#include "addendum/editor_lines.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "addendum/docfile.h"
#include "addendum/store.h"
#include "platform/dos.h"

namespace addendum {
namespace {

// Invariants: section is a section of the store; cursor and block name lines
// of that section (an empty block: none marked).
EditorLines lines_state;

// Returns a copy, so callers can cut pieces from it while they overwrite the line it came from.
std::string text_of(int index) { return index < 0 ? std::string{} : std::string{line(index).text}; }

// Every position that follows the text.
template <class F>
void each_position(F f) {
  f(lines_state.cursor);
  f(lines_state.block.start);
  f(lines_state.block.end);
}

// Characters [0, k) of `from` went to the end of `to` (which had `n` before).
void positions_pulled(int from, int k, int to, int n) {
  each_position([&](Position& p) {
    if (p.line != from) return;
    if (p.column < k) {
      p = {to, n + p.column};
    } else {
      p.column -= k;
    }
  });
}
// Must run before anything uses the positions again, because a released line can be handed out for
// other text.
void positions_released(int gone, int to) {
  each_position([&](Position& p) {
    if (p.line == gone) p = {to, line_length(to)};
  });
}
void positions_clamped(int index) {
  const int n = line_length(index);
  each_position([&](Position& p) {
    if (p.line == index && p.column > n) p.column = n;
  });
}

void set_flag(int index, std::uint8_t flag, bool on) {
  if (index < 0) return;
  if (on) {
    line(index).flags = static_cast<std::uint8_t>(line(index).flags | flag);
  } else {
    line(index).flags = static_cast<std::uint8_t>(line(index).flags & ~flag);
  }
}

// Gives the line before `index` a paragraph end unless it is a ruler.
void end_paragraph_before(int index) {
  const int p = previous_of(index);
  if (p != kNone && !is_ruler(p)) set_flag(p, kParagraphEnd, true);
}

bool is_break_char(char c) { return c == ' ' || c == '-'; }

// Where a text longer than a filled line is cut: at the last blank (dropped)
// or after the last hyphen that fits, not before `from`; else at 77.
std::size_t fill_cut(std::string_view t, std::size_t from, std::size_t& skip) {
  skip = 0;
  const std::size_t max = kFilledLineMax;
  if (t.size() <= max) return t.size();
  for (std::size_t p = max; p >= std::max<std::size_t>(from, 1); --p) {
    if (t[p] == ' ') {
      skip = 1;
      return p;
    }
    if (t[p] == '-' && p < max) return p + 1;
  }
  return max;
}

struct Piece {
  std::string text;
  std::uint8_t flags = 0;
};

void release_all(const std::vector<int>& made) {
  for (int i : made) release_line(i);
}

// Splices new lines in at the cursor as a block copy does. They become the
// block; the cursor goes to the end of the last one. False (nothing
// changed) when the pool ran out.
bool splice_at_cursor(const std::vector<Piece>& pieces, Block* source) {
  EditorLines& s = lines_state;
  if (pieces.empty()) return false;
  const int cur = s.cursor.line;
  const int len = line_length(cur);
  const int col = std::clamp(s.cursor.column, 0, len);
  const bool split = col > 0 && col < len;
  std::vector<int> made;
  // Allocation comes before any change, including one extra line for the tail when the cursor
  // stands inside the text. Running out therefore only means giving these lines back.
  for (std::size_t n = 0; n < pieces.size() + (split ? 1 : 0); ++n) {
    const int fresh = allocate_line();
    if (fresh == kNone) {
      release_all(made);
      return false;
    }
    made.push_back(fresh);
  }
  if (split) {
    const int tail = made.back();
    made.pop_back();
    const std::string t = text_of(cur);
    set_line_text(tail, std::string_view{t}.substr(static_cast<std::size_t>(col)));
    // The tail inherits the paragraph end along with the other flags, and the front part loses it
    // because its text now runs on into the inserted lines.
    line(tail).flags = line(cur).flags;
    set_line_text(cur, std::string_view{t}.substr(0, static_cast<std::size_t>(col)));
    set_flag(cur, kParagraphEnd, false);
    link_after(s.section, cur, tail);
    if (source != nullptr) {
      // Example: with the cursor at column 4, a source from column 10 to 14 of the same line
      // becomes columns 6 to 10 of the tail.
      for (Position* p : {&source->start, &source->end})
        if (p->line == cur && p->column >= col) *p = {tail, p->column - col};
    }
  }
  for (std::size_t n = 0; n < pieces.size(); ++n) {
    set_line_text(made[n], pieces[n].text);
    line(made[n]).flags = pieces[n].flags;
  }
  // At column 0 the pieces go above the cursor's line, and linking each directly before it keeps
  // their order. Otherwise they are chained one after another, which puts them between the front
  // part and the tail.
  if (col == 0) {
    for (int i : made) link_before(s.section, cur, i);
  } else {
    int after = cur;
    for (int i : made) {
      link_after(s.section, after, i);
      after = i;
    }
  }
  const int first = made.front(), last = made.back();
  if (is_ruler(first)) end_paragraph_before(first);
  const int after = next_of(last);
  if (after != kNone && is_ruler(after) && !is_ruler(last)) set_flag(last, kParagraphEnd, true);
  s.block.start = {first, 0};
  // The block's end column is inclusive, hence length minus one; an empty last line gets column 0.
  s.block.end = {last, std::max(0, line_length(last) - 1)};
  s.block.state = kBlockShown;
  s.cursor = {last, line_length(last)};
  return true;
}

// The pieces of the block, one per line, each with its line's flags.
std::vector<Piece> block_pieces() {
  const Block& b = lines_state.block;
  std::vector<Piece> out;
  for (int i = b.start.line, n = 0; i != kNone && n < kPoolLines; i = next_of(i), ++n) {
    const std::string t = text_of(i);
    const int len = static_cast<int>(t.size());
    const int from = std::min(i == b.start.line ? b.start.column : 0, len);
    // The end column is inclusive, so one is added to get the position after the last character,
    // held to the text's length.
    const int to = i == b.end.line ? std::min(b.end.column + 1, len) : len;
    out.push_back({to > from ? t.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)) : "",
                   line(i).flags});
    if (i == b.end.line) break;
  }
  return out;
}

}  // namespace

EditorLines& editor_lines() { return lines_state; }

void begin_lines(int section, int line_index, int column) {
  lines_state = {};
  lines_state.section = section;
  lines_state.cursor = {line_index, column};
}

int line_length(int index) { return index < 0 ? 0 : static_cast<int>(std::strlen(line(index).text)); }
int next_of(int index) { return index < 0 ? kNone : line(index).next; }
int previous_of(int index) { return index < 0 ? kNone : line(index).previous; }
bool paragraph_end(int index) { return index >= 0 && (line(index).flags & kParagraphEnd) != 0; }

int index_in_section(int target) {
  int n = 0;
  for (int i = section_head(lines_state.section); i != kNone && n < kPoolLines; i = next_of(i), ++n)
    if (i == target) return n;
  return -1;
}

// Walks from the head, so an index past the end runs off the chain and gives kNone.
int line_at(int index) {
  int i = section_head(lines_state.section);
  for (int n = 0; i != kNone && n < index; ++n) i = next_of(i);
  return index < 0 ? kNone : i;
}

// ---- paragraphs -------------------------------------------------------------------------

int paragraph_first(int index) {
  if (index < 0 || is_ruler(index)) return index;
  for (int n = 0; n < kPoolLines; ++n) {
    const int p = previous_of(index);
    if (p == kNone || paragraph_end(p) || is_ruler(p)) break;
    index = p;
  }
  return index;
}

int paragraph_last(int index) {
  if (index < 0 || is_ruler(index)) return index;
  for (int n = 0; n < kPoolLines; ++n) {
    const int nx = next_of(index);
    if (paragraph_end(index) || nx == kNone || is_ruler(nx)) break;
    index = nx;
  }
  return index;
}

// Pulls words up from the following line into the current one, at most one line's worth per turn.
// A following line that is emptied is removed and the current line goes on filling; otherwise the
// next turn fills the line just pulled from. Paragraph ends and rulers stop it. With count 1 it
// stops after one pull, which is enough after a single edit.
int reflow(int first, int count) {
  EditorLines& s = lines_state;
  int cur = first;
  if (cur < 0 || is_ruler(cur)) return cur;
  // An overlong line gets an empty line above it, and the loop then pulls its first part up into
  // that. This is why the returned line can differ from the one passed in; the paragraph end stays
  // with the lower line.
  if (line_length(cur) > kFilledLineMax) {
    const int fresh = allocate_line();
    if (fresh != kNone) {
      line(fresh).flags = static_cast<std::uint8_t>(line(cur).flags & ~kParagraphEnd);
      link_before(s.section, cur, fresh);
      cur = fresh;
    }
  }
  const int result = cur;
  bool cut = false;
  for (int guard = 0; guard < kPoolLines && !paragraph_end(cur) && next_of(cur) != kNone; ++guard) {
    const int nx = next_of(cur);
    if (is_ruler(nx)) break;
    std::string a = text_of(cur);
    std::string b = text_of(nx);
    // Lines are stored without the blank between them, so it is put back before joining; a line
    // ending in a blank or hyphen needs none.
    if (!a.empty() && !is_break_char(a.back()) && !cut) a += ' ';
    cut = false;
    const int n = static_cast<int>(a.size()), len = static_cast<int>(b.size());
    const int fit = std::min(len, std::max(0, kFilledLineMax - n));
    int boundary = -1;
    // Looks for the longest part of the next line that fits and ends at its end, at a blank or at
    // a hyphen. The blank may fall just past the limit because it is dropped afterwards, but a
    // hyphen needs a column of its own.
    for (int p = fit; p >= 1; --p) {
      if (p == len || b[static_cast<std::size_t>(p)] == ' ' || (b[static_cast<std::size_t>(p)] == '-' && n + p < kFilledLineMax)) {
        boundary = p;
        break;
      }
    }
    // Example: the line has 70 characters including the joining blank, and the next line has a
    // blank at index 7. Then 8 characters are pulled, making 78, and removing the trailing blank
    // leaves 77. If no word fits, nothing is pulled, except into an empty line, which takes up to
    // 77 characters of an unbroken word.
    int k = 0;
    if (boundary == len) {
      k = len;
    } else if (boundary > 0) {
      k = boundary + 1;
    } else if (n == 0) {
      k = std::min(len, kFilledLineMax);
      cut = true;
    }
    a += b.substr(0, static_cast<std::size_t>(k));
    b.erase(0, static_cast<std::size_t>(k));
    if (!a.empty() && a.back() == ' ') a.pop_back();
    set_line_text(cur, a);
    set_line_text(nx, b);
    // Positions move by the length before the pull, joining blank included. The clamp comes after
    // it because the trailing blank just dropped may have held one.
    positions_pulled(nx, k, cur, n);
    positions_clamped(cur);
    if (!b.empty()) {
      cur = nx;
      if (count == 1) break;
      continue;
    }
    // The merged line takes over the paragraph end of the line it swallowed, which must be read
    // before that line is released. Otherwise the fill would run on into the next paragraph.
    set_flag(cur, kParagraphEnd, paragraph_end(nx));
    unlink_line(s.section, nx);
    release_line(nx);
    positions_released(nx, cur);
    if (count == 1) break;
  }
  return result;
}

// The search starts at the line itself, so a ruler is in force on its own line. A shorter ruler
// text is padded, which lets callers index every typed column.
std::string ruler_in_force(int index) {
  for (int i = index, n = 0; i != kNone && n < kPoolLines; i = previous_of(i), ++n) {
    if (!is_ruler(i)) continue;
    std::string r = text_of(i);
    r.resize(kTypedLineMax, kNoStop);
    return r;
  }
  return std::string(kTypedLineMax, kNoStop);
}

// ---- line commands -------------------------------------------------------------------

bool split_at_cursor() {
  EditorLines& s = lines_state;
  const int cur = s.cursor.line;
  const int fresh = allocate_line();
  if (fresh == kNone) return false;
  if (is_ruler(cur)) {
    if (s.cursor.column == 0) {
      // The new line stands directly above a ruler, so it must end its paragraph.
      line(fresh).flags = kParagraphEnd;
      link_before(s.section, cur, fresh);
      return true;
    }
    const int after = next_of(cur);
    line(fresh).flags = after != kNone && is_ruler(after) ? kParagraphEnd : 0;
    link_after(s.section, cur, fresh);
    s.cursor = {fresh, 0};
    return true;
  }
  const std::string t = text_of(cur);
  const int col = std::clamp(s.cursor.column, 0, static_cast<int>(t.size()));
  line(fresh).flags = line(cur).flags;
  // At the end of the text the new line starts empty, so it does not inherit the M and C marks.
  if (col >= static_cast<int>(t.size())) set_flag(fresh, kMarkM | kMarkC, false);
  set_flag(cur, kParagraphEnd, true);
  set_line_text(fresh, std::string_view{t}.substr(static_cast<std::size_t>(col)));
  set_line_text(cur, std::string_view{t}.substr(0, static_cast<std::size_t>(col)));
  link_after(s.section, cur, fresh);
  // Block ends behind the split follow their characters: with a split at column 5, column 9
  // becomes column 4 of the new line. The cursor is then set to column 0 explicitly, since its old
  // column may have been past the text.
  each_position([&](Position& p) {
    if (p.line == cur && p.column >= col) p = {fresh, p.column - col};
  });
  s.cursor = {fresh, 0};
  return true;
}

void delete_cursor_line() {
  EditorLines& s = lines_state;
  const int cur = s.cursor.line;
  // A block end on this line would name a line about to be released or emptied, so the whole block
  // is dropped.
  if (s.block.start.line == cur || s.block.end.line == cur) s.block = {};
  const int nx = next_of(cur);
  // The last line of the section is emptied rather than removed, and loses its ruler flag and
  // marks, so the cursor keeps a valid line.
  if (nx == kNone) {
    set_line_text(cur, "");
    set_flag(cur, kParagraphEnd | kMarkM | kMarkC | kRuler, false);
    s.cursor.column = 0;
    return;
  }
  unlink_line(s.section, cur);
  release_line(cur);
  s.cursor = {nx, 0};
  if (is_ruler(nx)) end_paragraph_before(nx);
}

// Dropping the paragraph end is what joins the next line: reflow does nothing on a line that still
// has one. Example: deleting with the cursor at column 3 of "abc" pulls up the following text,
// while at column 0 of a line that had text the paragraph end stays.
void join_after_delete(bool was_empty) {
  EditorLines& s = lines_state;
  const int cur = s.cursor.line;
  if (is_ruler(cur)) return;  // a ruler keeps its 78 columns and joins nothing
  const int len = line_length(cur);
  const int nx = next_of(cur);
  if ((was_empty || (s.cursor.column == len && s.cursor.column > 0)) && nx != kNone && !is_ruler(nx))
    set_flag(cur, kParagraphEnd, false);
  reflow(cur, 1);
}

// The cursor line's own flag decides the new value for the whole paragraph, so a paragraph with
// mixed marks becomes uniform.
void toggle_mark(std::uint8_t mark) {
  const int cur = lines_state.cursor.line;
  const bool on = (line(cur).flags & mark) == 0;
  const int last = paragraph_last(cur);
  for (int i = paragraph_first(cur), n = 0; i != kNone && n < kPoolLines; i = next_of(i), ++n) {
    set_flag(i, mark, on);
    if (i == last) break;
  }
}

// The ruler starts with no stops in its columns, and the line above it is made to end its
// paragraph so that no fill crosses the ruler.
bool insert_ruler() {
  EditorLines& s = lines_state;
  const int fresh = allocate_line();
  if (fresh == kNone) return false;
  set_line_text(fresh, std::string(kTypedLineMax, kNoStop));
  line(fresh).flags = kRuler;
  link_before(s.section, s.cursor.line, fresh);
  end_paragraph_before(fresh);
  s.cursor = {fresh, 0};
  return true;
}

// Looks for the first stop strictly right of the cursor and inserts blanks until the cursor
// reaches it. From column 3 with a stop at 8, that is five blanks. Without a stop nothing changes.
char tab_to_stop() {
  EditorLines& s = lines_state;
  const std::string r = ruler_in_force(s.cursor.line);
  int stop = -1;
  for (int c = s.cursor.column + 1; c < kTypedLineMax; ++c) {
    const char ch = r[static_cast<std::size_t>(c)];
    if (ch == 'L' || ch == 'D' || ch == 'R') {
      stop = c;
      break;
    }
  }
  if (stop < 0) return 0;
  // A cursor beyond the text is brought back to its end, so the gap is filled with real blanks.
  s.cursor.column = std::min(s.cursor.column, line_length(s.cursor.line));
  // The cursor's line is read again in each turn because a fill can carry it to another line. Its
  // column can fall again then, so the number of turns is bounded.
  for (int guard = 0; s.cursor.column < stop && guard < 2 * kTypedLineMax; ++guard) {
    const int cur = s.cursor.line;
    std::string t = text_of(cur);
    t.insert(static_cast<std::size_t>(s.cursor.column), 1, ' ');
    set_line_text(cur, t);
    // The cursor is left out here because it is advanced separately below; otherwise it would move
    // two columns per blank.
    each_position([&](Position& p) {
      if (p.line == cur && p.column >= s.cursor.column && &p != &s.cursor) ++p.column;
    });
    ++s.cursor.column;
    if (line_length(cur) > kFilledLineMax) reflow(cur, 1);
  }
  // Ends the paragraph above, so a later fill does not pull the tabbed line up into it.
  end_paragraph_before(s.cursor.line);
  return r[static_cast<std::size_t>(stop)];
}

// ---- blocks ---------------------------------------------------------------------------

bool block_complete() {
  const Block& b = lines_state.block;
  return b.state == kBlockShown && b.start.line >= 0 && b.end.line >= 0;
}

// For different lines it walks forward from a, so a line that is not reached counts as not before.
bool before(const Position& a, const Position& b) {
  if (a.line == b.line) return a.column < b.column;
  for (int i = next_of(a.line), n = 0; i != kNone && n < kPoolLines; i = next_of(i), ++n)
    if (i == b.line) return true;
  return false;
}

void order_block() {
  Block& b = lines_state.block;
  if (b.start.line >= 0 && b.end.line >= 0 && before(b.end, b.start)) std::swap(b.start, b.end);
}

// The edges count as outside, so a copy can go directly before or after the block. With a block
// from column 3 to 6 on one longer line, columns 4 to 6 are inside, while 3 and 7 are not.
bool cursor_inside_block() {
  const Block& b = lines_state.block;
  const Position& c = lines_state.cursor;
  const bool at_text_end = c.column >= line_length(c.line);
  if (b.start.line == b.end.line)
    return c.line == b.start.line && c.column > b.start.column && c.column <= b.end.column && !at_text_end;
  if (c.line == b.start.line) return c.column > b.start.column;
  if (c.line == b.end.line) return c.column <= b.end.column && !at_text_end;
  return before(b.start, c) && before(c, b.end);
}

bool copy_block() {
  if (!block_complete() || cursor_inside_block()) return false;
  return splice_at_cursor(block_pieces(), nullptr);
}

// Text left of the block stays on the start line and text right of it on the end line; covered
// lines with nothing left are released. On a single line both remains are joined: columns 2 to 4
// cut from "abcdefgh" leave "abfgh". Remains on two different lines are not joined.
void delete_block() {
  EditorLines& s = lines_state;
  if (!block_complete()) return;
  const Position start = s.block.start, end = s.block.end;
  // The covered lines are listed before any is unlinked, since the chain cannot be followed
  // through a released line.
  std::vector<int> covered;
  for (int i = start.line, n = 0; i != kNone && n < kPoolLines; i = next_of(i), ++n) {
    covered.push_back(i);
    if (i == end.line) break;
  }
  const bool same = start.line == end.line;
  const std::string end_text = text_of(end.line);
  const bool tail = end.column + 1 < static_cast<int>(end_text.size());
  const bool cursor_in = std::find(covered.begin(), covered.end(), s.cursor.line) != covered.end();
  // This applies to a cursor on any covered line, even outside the block's columns. It goes to the
  // block's start if text remains before it, else to the remaining tail, else to the end of the
  // line above, or to the line below when there is none above.
  if (cursor_in) {
    if (start.column > 0) {
      s.cursor = start;
    } else if (!tail) {
      const int p = previous_of(start.line);
      if (p != kNone) {
        s.cursor = {p, line_length(p)};
      } else {
        s.cursor = {next_of(end.line), 0};
      }
    } else {
      s.cursor = {end.line, 0};
    }
  }
  const std::string head = text_of(start.line).substr(0, static_cast<std::size_t>(std::min(start.column, line_length(start.line))));
  const std::string rest = tail ? end_text.substr(static_cast<std::size_t>(end.column + 1)) : "";
  if (same) {
    set_line_text(start.line, head + rest);
  } else {
    set_line_text(start.line, head);
    if (tail) set_line_text(end.line, rest);
  }
  // The last line that survives before the gap is noted now, while the start line's link can still
  // be read. It is needed afterwards to find out whether a ruler has moved up behind it.
  const int before_range = start.column > 0 || (same && tail) ? start.line : previous_of(start.line);
  for (int i : covered) {
    const bool keep = (i == start.line && (start.column > 0 || (same && tail))) || (i == end.line && tail && !same);
    if (keep) continue;
    unlink_line(s.section, i);
    release_line(i);
  }
  const int after = before_range == kNone ? section_head(s.section) : next_of(before_range);
  if (after != kNone && is_ruler(after)) end_paragraph_before(after);
  // When the block covered the whole section, a new empty line is linked in as its head to give
  // the cursor a place.
  if (section_head(s.section) == kNone) {
    const int fresh = allocate_line();
    if (fresh != kNone) link_after(s.section, kNone, fresh);
    s.cursor = {fresh, 0};
  } else if (s.cursor.line == kNone) {
    s.cursor = {section_head(s.section), 0};
  }
  s.cursor.column = std::min(s.cursor.column, line_length(s.cursor.line));
  s.block = {};
}

// The copy is made first, so a full pool leaves the source in place. The splice corrects the
// source's ends if it split their line, then the source is made the current block for
// delete_block. That call clears the block, so the copy is set again as the block afterwards.
bool move_block() {
  EditorLines& s = lines_state;
  if (!block_complete() || cursor_inside_block()) return false;
  Block source = s.block;
  if (!splice_at_cursor(block_pieces(), &source)) return false;
  const Block copy = s.block;
  const Position copy_end = copy.end;
  s.block = source;
  s.cursor = copy_end;  // outside the source: the source is left alone by the cursor rule
  delete_block();
  s.block = copy;
  s.cursor = copy_end;
  return true;
}

// Lines of one paragraph are joined with a blank unless one is already there, so the text no
// longer depends on how the lines were filled.
std::string block_text() {
  if (!block_complete()) return {};
  const Block& b = lines_state.block;
  std::string out;
  for (int i = b.start.line, n = 0; i != kNone && n < kPoolLines; i = next_of(i), ++n) {
    const std::string t = text_of(i);
    const int len = static_cast<int>(t.size());
    const int from = std::min(i == b.start.line ? b.start.column : 0, len);
    const int to = i == b.end.line ? std::min(b.end.column + 1, len) : len;
    if (to > from) out += t.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    // A last line that is only partly covered adds no separator, because the block stops before
    // that line's end.
    if (i != b.end.line || b.end.column + 1 >= len) {
      if (paragraph_end(i)) {
        out += "\r\n";
      } else if (out.empty() || out.back() != ' ') {
        out += ' ';
      }
    }
    if (i == b.end.line) break;
  }
  return out;
}

// CR ends a paragraph and LF is skipped, so "one", CR, LF, "two" gives a piece with a paragraph
// end and one without. Two CRs in a row give an empty line. Text with no characters to insert
// gives no pieces and is refused by the splice.
bool insert_block_text(std::string_view text) {
  std::vector<Piece> pieces;
  Piece current;
  auto push = [&](bool hard) {
    std::string t = current.text;
    while (t.size() > static_cast<std::size_t>(kFilledLineMax)) {
      std::size_t skip = 0;
      const std::size_t n = fill_cut(t, 0, skip);
      // Only the last piece of a cut paragraph carries the paragraph end; the ones before it run
      // on.
      pieces.push_back({t.substr(0, n), 0});
      t.erase(0, n + skip);
    }
    pieces.push_back({t, static_cast<std::uint8_t>(hard ? kParagraphEnd : 0)});
    current = {};
  };
  for (char c : text) {
    // The NUL closing the document's string ends the text, so the end byte and whatever follows it
    // in a block file are not inserted.
    if (c == '\0') break;
    if (c == '\n') continue;
    if (c == '\r') {
      push(true);
      continue;
    }
    current.text += c;
  }
  if (!current.text.empty()) push(false);
  return splice_at_cursor(pieces, nullptr);
}

int write_block(std::string_view path) { return write_block_file(path, block_text()); }

// The marker is checked byte by byte: FF 01 low byte first is 255 + 256 = 511. The count in the
// other two header bytes is not looked at. The file is read and closed before any line changes,
// and a body without text also returns 1.
int read_block(std::string_view path) {
  std::FILE* f = pc::dos_fopen(path, "rb");
  if (f == nullptr) return 1;
  std::array<unsigned char, 4> header{};
  const bool ok = std::fread(header.data(), 1, header.size(), f) == header.size() && header[0] == 0xFF && header[1] == 0x01;
  std::string body;
  std::array<char, 80> chunk{};
  for (std::size_t n; ok && (n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0;) body.append(chunk.data(), n);
  std::fclose(f);
  if (!ok) return 1;
  return insert_block_text(body) ? 0 : 1;
}

// ---- library text -------------------------------------------------------------------

int insert_at_cursor(std::string_view text, bool& complete) {
  EditorLines& s = lines_state;
  complete = true;
  int cur = s.cursor.line;
  const std::string t = text_of(cur);
  const int col = std::clamp(s.cursor.column, 0, static_cast<int>(t.size()));
  if (text.empty()) return cur;
  if (col < static_cast<int>(t.size())) {
    const int tail = allocate_line();
    // Running out here changes nothing, because the tail is allocated before any text is touched.
    if (tail == kNone) {
      complete = false;
      return cur;
    }
    set_line_text(tail, std::string_view{t}.substr(static_cast<std::size_t>(col)));
    line(tail).flags = line(cur).flags;
    set_flag(cur, kParagraphEnd, false);
    link_after(s.section, cur, tail);
  }
  std::string rest = t.substr(0, static_cast<std::size_t>(col)) + std::string{text};
  // The first cut may not fall before the insertion point, so a break is not made at an older
  // blank; later lines have no such limit.
  std::size_t from = static_cast<std::size_t>(col);
  while (rest.size() > static_cast<std::size_t>(kFilledLineMax)) {
    std::size_t skip = 0;
    const std::size_t n = fill_cut(rest, from, skip);
    set_line_text(cur, std::string_view{rest}.substr(0, n));
    rest.erase(0, n + skip);
    const int fresh = allocate_line();
    // The lines already filled stay in the section and the rest of the text is dropped. The cursor
    // goes to the end of what fitted, and `complete` tells the caller.
    if (fresh == kNone) {
      complete = false;
      s.cursor = {cur, line_length(cur)};
      return cur;
    }
    // The flags are handed on from line to line, so a paragraph end that was still on the cursor's
    // line ends up on the last one.
    line(fresh).flags = line(cur).flags;
    set_flag(cur, kParagraphEnd, false);
    link_after(s.section, cur, fresh);
    cur = fresh;
    from = 0;
  }
  set_line_text(cur, rest);
  s.cursor = {cur, static_cast<int>(rest.size())};
  return cur;
}


void reset_editor_lines() { lines_state = EditorLines{}; }
}  // namespace addendum
