/*
 * Runs the addendum window: a loop that draws ten text rows, lets the text engine edit the
 * cursor's line, stores the text back, then hands the next key to a chain of key tests and command
 * tables. The section's lines, cursor and block live in the shared object behind editor_lines(),
 * while st keeps the cursor's screen row and the hooks. Line and row are kept apart, so code that
 * changes the cursor's line adjusts st.row too, and drawing settles what is left. A window is
 * opened, edited and closed in that order.
 */
#include "addendum/addendum_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "addendum/editor_lines.h"
#include "addendum/docfile.h"
#include "addendum/library.h"
#include "addendum/store.h"
#include "text/engine.h"
#include "page_editor/page_editor.h"
#include "platform/dos.h"
#include "report/blocks.h"
#include "toolkit/colours.h"
#include "toolkit/key_intents.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace addendum {
namespace {

constexpr Rect kWindow{kEditTop, 0, kEditBottom, 79};
constexpr int kInsideColour = colour::kEmptyField, kTextColour = colour::kValue,
              kBlockColour = colour::kMessage, kBorderColour = colour::kFrame;
constexpr int kTitleCol = 34, kPromptCol = 2, kPromptKeyCol = 4, kRemainingCol = 54,
              kReturnCol = 26;
constexpr int kSaveClear = 22;
constexpr char kVertical = static_cast<char>(179);
constexpr Rect kInfoBox{9, 13, 15, 67};
constexpr int kInfoCol = 15;

// Invariants: row is a text row of the window (kFirstTextRow on); field_code
// means something only while code_set; printer is never null.
struct EditorState {
  int row = kFirstTextRow;  // the cursor's screen row
  std::string field_code;
  bool code_set = false;
  SectionExtract extract = nullptr;
  BlockPrinter printer = print_library_file;
  bool leave = false;
  bool bottom_message = false;  // a library message stands on the bottom border until the next key
};
// The hooks outlast a window: closing one clears just code_set, and edit_section sets afresh just
// leave and row.
EditorState st;

EditorLines& L() { return editor_lines(); }
int cur() { return L().cursor.line; }
// Returns a reference, so assigning to col() moves the shared cursor; cur() gives a copy, and
// changing line means writing L().cursor.
int& col() { return L().cursor.column; }
// True while a block is still being marked as well as when it is shown. In this mode the text
// engine is not run, and handle_key moves the cursor within the line itself.
bool block_mode() { return L().block.state != kBlockHidden; }

// ---- drawing ----------------------------------------------------------------------

void draw_top_border() {
  write_char_at(kEditTop, 0, static_cast<char>(218), kBorderColour);
  // write_repeat takes no position, so it has to be set first: 78 dashes from column 1, between
  // corners at columns 0 and 79.
  set_position(kEditTop, 1);
  write_repeat(78, static_cast<char>(196), kBorderColour);
  write_char_at(kEditTop, 79, static_cast<char>(191), kBorderColour);
  write_text(kEditTop, kTitleCol, kAddendumTitle, kBorderColour);
  char count[32];
  std::snprintf(count, sizeof count, kRemainingLines, free_lines());
  write_text(kEditTop, kRemainingCol, count, kBorderColour);
}

void draw_bottom_border() {
  write_char_at(kEditBottom, 0, static_cast<char>(192), kBorderColour);
  set_position(kEditBottom, 1);
  write_repeat(78, static_cast<char>(196), kBorderColour);
  write_char_at(kEditBottom, 79, static_cast<char>(217), kBorderColour);
  write_text(kEditBottom, kReturnCol, kReturnToForm, kBorderColour);
}

void draw_ruler_row() { write_text_max(kEditRuler, kTextCol, ruler_in_force(cur()), kTextColour, kTypedLineMax); }

// Columns of a line inside the shown block, [from, to).
bool block_span(int index, int& from, int& to) {
  // Gives the half-open column range to highlight on one line. For a block from column 10 of its
  // first line to column 3 of its last, the first line gives [10, kTypedLineMax), the lines
  // between give [0, kTypedLineMax) and the last gives [0, 4), because the end column belongs to
  // the block.
  const Block& b = L().block;
  // A block still being marked is not highlighted, since its end is not settled yet.
  if (b.state != kBlockShown || b.start.line < 0 || b.end.line < 0) return false;
  const Position here{index, 0};
  // The start line is tested by equality first: a start at column 10 does not come before column 0
  // of its own line, so the comparison alone would leave that line out.
  const bool after_start = index == b.start.line || before(b.start, here);
  const bool before_end = index == b.end.line || before(here, Position{b.end.line, 0});
  if (!after_start || !before_end) return false;
  from = index == b.start.line ? b.start.column : 0;
  to = index == b.end.line ? b.end.column + 1 : kTypedLineMax;
  return true;
}

void draw_row(int row, int index) {
  // Rows past the section's end are blank, with a plain bar in the marker column to close the
  // frame.
  if (index == kNone) {
    clear_window(kInsideColour, row, kTextCol, row, kTypedLineMax);
    write_char_at(row, kMarkerCol, kVertical, kBorderColour);
    return;
  }
  const std::string_view t = line(index).text;
  int from = 0, to = 0;
  const bool shown = block_span(index, from, to);
  const int n = std::min<int>(static_cast<int>(t.size()), kTypedLineMax);
  for (int c = 0; c < n; ++c)
    write_char_at(row, kTextCol + c, t[static_cast<std::size_t>(c)], shown && c >= from && c < to ? kBlockColour : kTextColour);
  // The underscores fill the typing width from the end of the text; the position is set here so
  // that this also holds for an empty line.
  set_position(row, kTextCol + n);
  write_underscores(kTypedLineMax - n);
  write_char_at(row, kMarkerCol, line_marker(index), marker_colour(index));
}

// Keeps the cursor's row inside the window and no lower than the lines above allow.
void settle_row() {
  // index_in_section can be negative for a line outside the section, hence the floor at 0.
  const int above = std::max(0, index_in_section(cur()));
  st.row = std::clamp(st.row, kFirstTextRow, kLastTextRow);
  // Stops the window from starting above the section's first line. With the cursor on the third
  // line (index 2), a row of 20 becomes 14 + 2 = 16.
  st.row = std::min(st.row, kFirstTextRow + above);
}

void draw_window() {
  settle_row();
  // The top line lies as many lines before the cursor's as the cursor's row lies below the first
  // text row: index 12 on row 17 puts index 9 at the top.
  int index = line_at(index_in_section(cur()) - (st.row - kFirstTextRow));
  for (int row = kFirstTextRow; row <= kLastTextRow; ++row) {
    draw_row(row, index);
    if (index != kNone) index = next_of(index);
  }
  draw_top_border();
  draw_ruler_row();
}

// Runs an operation and moves the cursor's row by as many lines as the
// cursor's line moved in the section.
template <class F>
void following(F op) {
  // Index and row change by the same amount, so the line at the top of the window stays put. If
  // splitting a line takes the cursor from index 4 to 5, row 18 becomes 19. The row may leave the
  // window here; settle_row brings it back before drawing.
  const int before = index_in_section(cur());
  op();
  st.row += index_in_section(cur()) - before;
}

// ---- movement -------------------------------------------------------------------

int clamp_col(int index, int c) { return std::min(c, line_length(index)); }

// The column may equal the line's length, just past its last character. A column cut down by a
// short line is not remembered for a longer line after it.
void to_line(int index, int c) { L().cursor = {index, clamp_col(index, c)}; }

// Skips blanks to the left, then the word, and stops on its first letter: in "ab cd", column 4
// goes to 3 and column 3 goes to 0. The column must not exceed the text's length.
void word_left() {
  const std::string_view t = line(cur()).text;
  int c = col();
  while (c > 0 && t[static_cast<std::size_t>(c - 1)] == ' ') --c;
  while (c > 0 && t[static_cast<std::size_t>(c - 1)] != ' ') --c;
  col() = c;
}
// Passes the rest of the word and the blanks after it: in "ab cd", column 0 goes to 3. With no
// further word it stops at the text's end.
void word_right() {
  const std::string_view t = line(cur()).text;
  const int n = static_cast<int>(t.size());
  int c = col();
  while (c < n && t[static_cast<std::size_t>(c)] != ' ') ++c;
  while (c < n && t[static_cast<std::size_t>(c)] == ' ') ++c;
  col() = c;
}

// On the section's first line Up goes to column 0 instead; line_down likewise goes to the end of
// the last line.
void line_up() {
  const int p = previous_of(cur());
  if (p == kNone) {
    col() = 0;
    return;
  }
  to_line(p, col());
  --st.row;
}
void line_down() {
  const int nx = next_of(cur());
  if (nx == kNone) {
    col() = line_length(cur());
    return;
  }
  to_line(nx, col());
  ++st.row;
}

// The arrow's aliases, and the word keys (Ctrl-A/F, Ctrl-arrows).
bool is_left_key(Key k) { return intent_of(k) == Intent::kLeft || k == key::ctrl('a') || k == key::CtrlLeft; }
bool is_right_key(Key k) { return intent_of(k) == Intent::kRight || k == key::ctrl('f') || k == key::CtrlRight; }

void key_left(Key k) {
  if (block_mode() && col() > 0) {
    // Of the left keys just Left and F7 step one character; the others, such as Ctrl-A, go back a
    // word.
    if (k == key::Left || k == key::F7) {
      --col();
    } else {
      word_left();
    }
    return;
  }
  // Outside block mode a column above 0 needs nothing here. At column 0, in either mode, the
  // cursor crosses to the end of the line before.
  if (col() > 0) return;
  const int p = previous_of(cur());
  if (p == kNone) return;
  L().cursor = {p, line_length(p)};
  --st.row;
}

void key_right(Key k) {
  const int n = line_length(cur());
  if (block_mode() && col() < n) {
    // On the last character word_right takes over, which steps past it to column n; the next press
    // then crosses to the following line.
    if ((k == key::Right || k == key::F8) && col() + 1 < n) {
      ++col();
    } else {
      word_right();
    }
    return;
  }
  if (col() < n) return;
  const int nx = next_of(cur());
  if (nx == kNone) return;
  L().cursor = {nx, 0};
  ++st.row;
}

// Goes back ten lines and puts the cursor on the top row. A target no further down than the rows
// above the cursor becomes the section's start: index 12 on row 18 gives target 2, which is not
// above 4, so it goes to 0.
void page_up() {
  const int index = index_in_section(cur());
  if (index == 0) return;
  int target = std::max(0, index - kTextRows);
  if (target <= st.row - kFirstTextRow) target = 0;
  to_line(line_at(target), col());
  st.row = kFirstTextRow;
}
void page_down() {
  if (next_of(cur()) == kNone) return;
  int target = index_in_section(cur());
  // Counts forward up to ten lines but stops at the last one: from index 18 in a section of 25
  // lines, the target is 24.
  for (int n = 0; n < kTextRows && next_of(line_at(target)) != kNone; ++n) ++target;
  to_line(line_at(target), col());
  st.row = kFirstTextRow;
}
void section_start() {
  if (previous_of(cur()) == kNone) return;
  L().cursor = {section_head(L().section), 0};
  st.row = kFirstTextRow;
}
void section_end() {
  if (next_of(cur()) == kNone) return;
  const int last = last_line(L().section);
  L().cursor = {last, line_length(last)};
  // Puts the last line on the bottom row, or higher when the section is short: four lines give
  // index 3 and row 17.
  st.row = kFirstTextRow + std::min(kTextRows - 1, index_in_section(last));
}
void paragraph_up() {
  const int p = previous_of(cur());
  if (p == kNone) return;
  int first = paragraph_first(cur());
  // From inside a paragraph the first press goes to its own first line; from that line it goes to
  // the start of the paragraph before.
  if (first == cur()) first = paragraph_first(p);
  L().cursor = {first, 0};
  st.row = kFirstTextRow;
}
void paragraph_down() {
  if (next_of(cur()) == kNone) return;
  const int nx = next_of(paragraph_last(cur()));
  // With no paragraph after this one, the cursor goes to column 0 of the section's last line.
  L().cursor = {nx != kNone ? nx : last_line(L().section), 0};
  st.row = kFirstTextRow;
}

// The moves between lines that need no more than the key: one row a key.
struct MoveRow {
  Key key;
  void (*move)();
};
constexpr MoveRow kLineMoves[] = {
    // key              move
    {key::PgUp, page_up},           {key::ctrl('r'), page_up},
    {key::PgDn, page_down},         {key::ctrl('c'), page_down},
    {key::CtrlHome, section_start}, {key::CtrlEnd, section_end},
    {key::CtrlPgUp, paragraph_up},  {key::CtrlPgDn, paragraph_down},
};

// The move of a key: Up and Down by their intent, then the table; null for
// any other key.
void (*line_move(Key k))() {
  // Intents are tried before the table, so whatever key means Up or Down needs no row there.
  switch (intent_of(k)) {
    case Intent::kUp: return line_up;
    case Intent::kDown: return line_down;
    default: break;
  }
  for (const MoveRow& row : kLineMoves)
    if (row.key == k) return row.move;
  return nullptr;
}

// A key that leaves the cursor's line: the line is filled again behind it.
bool is_vertical(Key k) {
  // edit_section asks this before handle_key moves the cursor, so the refill works on the line
  // being left. Home, End and Ctrl-B stay in the section's same place but ask for the refill too.
  return line_move(k) != nullptr || k == key::Home || k == key::End || k == key::ctrl('b');
}

// ---- commands ---------------------------------------------------------------------

void after_line_full() {
  // Refilling can carry the cursor on to another line, so the row has to follow it.
  following([] { reflow(cur(), 1); });
}

void zap() {
  form::set_addendum_editing(true);
  const bool yes = form::zap_prompt();
  form::set_addendum_editing(false);
  // The border is drawn again before the answer is looked at, so that it comes back after a No as
  // well.
  draw_bottom_border();
  if (!yes) return;
  zap_section(L().section);
  const int last = last_line(L().section);
  // The block's ends may name lines that the zap removed, so the block is dropped and the cursor
  // placed on what is now the last line.
  L().block = {};
  L().cursor = {last, line_length(last)};
  st.row = kFirstTextRow + std::min(kTextRows - 1, std::max(0, index_in_section(last)));
}

// Needs a hook to be set, which handle_key checks. The hook works on copies of the position, so a
// false result leaves cursor and block as they were.
void extract_here() {
  int at = cur(), column = col();
  if (!st.extract(L().section, at, column)) return;
  // A line the hook gives that is not in the section is replaced by the section's last line, so
  // the cursor stays on a line that can be drawn.
  if (at < 0 || index_in_section(at) < 0) at = last_line(L().section);
  L().cursor = {at, std::min(column, line_length(at))};
  L().block = {};
}

void save_all() {
  form::save_now(form::SaveMode::Quick);
  save_addendum();
  clear_window(kInsideColour, kEditBottom, 0, kEditBottom, kSaveClear - 1);
  draw_bottom_border();
}

void section_information() {
  // Saves one row and one column more than the box covers, down to row 16 and column 68; the
  // restore has to name the same rectangle.
  save_window(Rect{kInfoBox.top, kInfoBox.left, static_cast<std::uint8_t>(kInfoBox.bottom + 1),
                   static_cast<std::uint8_t>(kInfoBox.right + 1)});
  clear_window(kInsideColour, kInfoBox.top, kInfoBox.left, kInfoBox.bottom, kInfoBox.right);
  draw_box(kInfoBox);
  char text[80];
  std::snprintf(text, sizeof text, kBufferLinesText, buffer_lines(L().section));
  write_text(10, kInfoCol, text, kTextColour);
  std::snprintf(text, sizeof text, kPrintedOnText, kSeparateSheet);
  write_text(13, kInfoCol, text, kTextColour);
  std::snprintf(text, sizeof text, kPrintLinesText, print_lines(L().section));
  write_text(14, kInfoCol, text, kTextColour);
  get_key();
  restore_window(Rect{kInfoBox.top, kInfoBox.left, static_cast<std::uint8_t>(kInfoBox.bottom + 1),
                      static_cast<std::uint8_t>(kInfoBox.right + 1)});
}

// The name stays empty unless the picker fills it in. The callers take an empty name as nothing to
// do, and do not beep.
std::string ask_block_name(std::string_view prompt, bool names_only) {
  std::string name;
  pick_block_name(name, prompt, names_only);
  return name;
}

// The ^K commands, one function a letter; false beeps.
bool block_begin(Block& b) {
  // b is the shared block itself, so order_block(), which takes no argument, works on the start
  // just stored.
  b.start = L().cursor;
  // Starting past column 0 of a ruler moves the start to the line's limit, so block_span gives an
  // empty range there and the ruler's text stays out of the highlight.
  if (is_ruler(cur()) && col() > 0) b.start.column = kTypedLineMax;
  // A hidden block starts afresh and loses its old end; in one already shown just the start moves.
  if (b.state == kBlockHidden) {
    b.state = kBlockMarking;
    b.end = {};
  }
  order_block();
  return true;
}

bool block_end(Block& b) {
  // An end needs a start marked before it, so ^K K with the block hidden beeps.
  if (!block_mode()) return false;
  b.end = L().cursor;
  b.state = kBlockShown;
  order_block();
  return true;
}

bool block_hide(Block& b) {
  // Works as a switch: hiding keeps both ends, so a second ^K H shows the block again, provided
  // both have been set.
  b.state = block_mode() || b.start.line < 0 || b.end.line < 0 ? kBlockHidden : kBlockShown;
  return true;
}

bool block_copy(Block&) {
  following([] { copy_block(); });
  return true;
}

bool block_move(Block&) {
  following([] { move_block(); });
  return true;
}

bool block_delete(Block&) {
  following([] { delete_block(); });
  return true;
}

bool block_write(Block& b) {
  const std::string name = ask_block_name(kWriteBlockPrompt, true);
  if (name.empty()) return true;
  write_block(name);
  // Hiding the block returns the cursor's line to the text engine. An empty name returns earlier
  // and leaves the block shown.
  b.state = kBlockHidden;
  return true;
}

bool block_read(Block&) {
  const std::string name = ask_block_name(kReadBlockPrompt, false);
  if (!name.empty()) following([&] { read_block(name); });
  return true;
}

bool block_print(Block&) {
  const std::string name = ask_block_name(kPrintBlockPrompt, false);
  if (!name.empty() && st.printer != nullptr) st.printer(name);
  return true;
}

bool block_file_delete(Block&) {
  const std::string name = ask_block_name(kDeleteBlockPrompt, true);
  if (!name.empty()) pc::dos_remove(name);
  return true;
}

bool block_information(Block&) {
  section_information();
  return true;
}

// block_command tests whole before it calls act, so copy, move, delete and write can count on a
// complete block and do not check for one.
struct BlockRow {
  char letter;
  bool whole;  // needs a block marked from start to end, else beeps
  bool (*act)(Block&);
};
constexpr BlockRow kBlockCommands[] = {
    // letter whole  act
    {'B', false, block_begin},        // mark the start
    {'K', false, block_end},          // mark the end
    {'H', false, block_hide},
    {'C', true, block_copy},
    {'V', true, block_move},
    {'Y', true, block_delete},
    {'W', true, block_write},         // to a file
    {'R', false, block_read},         // from a file
    {'P', false, block_print},        // a file
    {'J', false, block_file_delete},  // a file
    {'?', false, block_information},
};

const BlockRow* block_row(char letter) {
  for (const BlockRow& row : kBlockCommands)
    if (row.letter == letter) return &row;
  return nullptr;
}

void block_command() {
  write_text(kEditTop, kPromptCol, "^K ", kBlockColour);
  const Key k = get_key();
  // Control keys are turned into their letters, so ^K ^B works like ^K B: 2 + 64 is 66, 'B'. Esc
  // becomes '[', which has no row, and so beeps.
  const char c = to_upper(k < 32 ? static_cast<char>(k + '@') : static_cast<char>(k & 0xFF));
  if (is_printable(static_cast<unsigned char>(c))) write_char_at(kEditTop, kPromptKeyCol, c, kBlockColour);
  // Keys above 0xFF become 0, which matches no row; otherwise one whose low byte is a letter would
  // run that letter's command.
  const BlockRow* row = block_row(k > 0xFF ? 0 : c);
  if (!row || (row->whole && !block_complete()) || !row->act(L().block)) bell();
  // Wipes the ^K prompt, whatever came of the command.
  draw_top_border();
}

void library_insert(bool scraps) {
  const std::string file = scraps ? scrap_library_name() : document_library_name(st.field_code);
  const bool exists = pc::dos_exists(file);
  const std::string text = library_text_for_editor(file, st.field_code, scraps);
  // With no library file the message stays on the border, and the flag tells edit_section to clear
  // it after the next key; with one, the border is restored at once.
  if (exists) {
    draw_bottom_border();
  } else {
    st.bottom_message = true;
  }
  if (text.empty()) return;
  following([&] {
    bool complete = true;
    // The refill starts from the line where the inserted text ended, and both steps run inside
    // following so that the row counts all lines added before the cursor.
    const int ended = insert_at_cursor(text, complete);
    reflow(ended, -1);
  });
}

// True when the key was one of the editor's; false beeps.
bool handle_key(Key k, bool was_empty) {
  // The order of the tests matters: commands for both modes come first, then moves, and the typing
  // commands last, behind the block test. Intents can cover several keys, so a key claimed by a
  // move does not reach the later switch.
  const bool blocked = block_mode();
  switch (k) {
    case key::Esc:
      // The first Esc just hides the block; a second one leaves the editor.
      if (blocked) {
        L().block.state = kBlockHidden;
      } else {
        st.leave = true;
      }
      return true;
    case key::F3: st.leave = true; return true;
    case key::F2: save_all(); return true;
    case key::AltZ: zap(); return true;
    case key::AltX:
      if (st.extract == nullptr) return false;
      extract_here();
      return true;
    case key::ctrl('k'): block_command(); return true;
    // Accepted without a beep. For Ctrl-B the refill has already been done by edit_section.
    case key::ctrl('b'): case key::ctrl('n'): return true;
    default: break;
  }
  if (is_left_key(k)) {
    key_left(k);
    return true;
  }
  if (is_right_key(k)) {
    key_right(k);
    return true;
  }
  if (auto move = line_move(k)) {
    move();
    return true;
  }
  switch (k) {
    // Outside block mode the column stays as the text engine left it, so there is nothing to set.
    case key::Home: if (blocked) col() = 0; return true;
    case key::End: if (blocked) col() = std::min(line_length(cur()), kFilledLineMax); return true;
    default: break;
  }
  // From here on the keys change text, rulers or marks, and they beep while a block is open.
  if (blocked) return false;
  switch (k) {
    case key::Enter: following([] { split_at_cursor(); }); return true;
    case key::ctrl('y'): following([] { delete_cursor_line(); }); return true;
    case key::Del: case key::ctrl('g'): case key::ctrl('t'):
      following([&] { join_after_delete(was_empty); });
      return true;
    case key::Tab: {
      char stop = 0;
      following([&] { stop = tab_to_stop(); });
      // Set after the tab has run, since the stop it reached decides the alignment; other stops
      // leave it alone.
      if (stop == 'D' || stop == 'R') text::set_alignment(1, stop == 'D');
      return true;
    }
    case key::AltI: insert_ruler(); return true;
    case key::AltM: toggle_mark(kMarkM); return true;
    case key::AltC: toggle_mark(kMarkC); return true;
    case key::F6: case key::shift_fkey(6):
      if (is_ruler(cur())) return false;
      library_insert(k != key::F6);
      return true;
    default: return false;
  }
}

}  // namespace

// The tests run by rank: a ruler hides the other flags, and a paragraph's end that also carries
// kMarkC shows '*' rather than '<' or '+'. kMarkM has no sign of its own and shows through the
// colour.
char line_marker(int index) {
  const std::uint8_t f = line(index).flags;
  if (f & kRuler) return static_cast<char>(249);
  if (f & kParagraphEnd) return (f & kMarkC) ? '*' : '<';
  if (f & kMarkC) return '+';
  return kVertical;
}

int marker_colour(int index) {
  if (line(index).flags & kMarkM) return 2;
  return line_marker(index) == kVertical ? 3 : 1;
}

void set_section_extract(SectionExtract fn) { st.extract = fn; }
// Null brings back the default, which keeps st.printer callable.
void set_block_printer(BlockPrinter fn) { st.printer = fn != nullptr ? fn : print_library_file; }
// Call it before the window opens: code_set stops open_addendum_window from putting the section's
// name in its place, even when the code is empty.
void set_editor_field_code(std::string_view code) {
  st.field_code = code;
  st.code_set = true;
}

void open_addendum_window(int section) {
  save_window(kWindow);
  clear_window(kInsideColour, kEditTop + 1, 1, kEditBottom - 1, 78);
  // Draws the left side alone; on the text rows the markers from draw_row form the right side.
  for (int row = kEditTop + 1; row < kEditBottom; ++row) write_char_at(row, 0, kVertical, kBorderColour);
  // The top border prints the count of free lines, so the recount comes before it.
  recount_free_lines();
  draw_top_border();
  draw_bottom_border();
  if (!st.code_set) st.field_code = section >= 0 && section < kSectionCount ? kSectionNames[section] : "";
}

void close_addendum_window() {
  restore_window(kWindow);
  // The next window goes back to its section's name unless a code is set again.
  st.code_set = false;
}

void edit_section(int section, int start_line, int start_column) {
  if (section < 0 || section >= kSectionCount) return;
  // An empty section gets one line to type in; when none can be allocated, the editor returns
  // without running.
  if (start_line == kNone) {
    const int fresh = allocate_line();
    if (fresh == kNone) return;
    link_after(section, kNone, fresh);
    start_line = fresh;
  }
  begin_lines(section, start_line, start_column);
  st.leave = false;
  // Shows the start line as near the top as the lines above it allow: index 3 gives row 17, index
  // 30 the bottom row, 23.
  st.row = kFirstTextRow + std::min(kTextRows - 1, std::max(0, index_in_section(start_line)));
  text::set_addendum_line(true);
  bool read_key = true;
  while (!st.leave) {
    draw_window();
    // Kept because handle_key may move the cursor, while the refill and the empty test below still
    // concern this line.
    const int current = cur();
    const bool was_empty = is_empty(current);
    if (!block_mode()) {
      text::SCREEN_CONVERT(text::one_line(st.row, kTextCol, kTypedLineMax));
      // The engine works on its own buffer: the line is loaded, edited and stored back, and the
      // column is taken over last.
      text::INIT_TEXT(line(current).text);
      text::set_ruler_line(is_ruler(current) ? current : -1);
      text::edit(col(), false);
      set_line_text(current, text::edit_buffer());
      col() = text::text_index();
      // A full line ends the edit without a key to act on, so the loop refills the paragraph and
      // goes on editing.
      read_key = !text::line_full();
    } else {
      // The column can stand just past the text, so on a full line it is held to the last typing
      // column.
      set_cursor(st.row, kTextCol + std::min(col(), kTypedLineMax - 1));
      read_key = true;
    }
    if (!read_key) {
      after_line_full();
      continue;
    }
    const Key k = get_key();
    // Cleared before the key is handled, so that a message this key brings up stays until the one
    // after.
    if (st.bottom_message) {
      draw_bottom_border();
      st.bottom_message = false;
    }
    if (!block_mode() && is_vertical(k) && !is_ruler(current)) reflow(current, -1);
    // Delete is told the line was empty just when it was so both before and after the edit, so a
    // line emptied in this pass does not count.
    if (!handle_key(k, was_empty && is_empty(current))) bell();
  }
  text::set_addendum_line(false);
}

void install_addendum_editor() {
  set_section_editor({open_addendum_window, edit_section, close_addendum_window});
}

// Resets this file's state alone; the lines, cursor and block behind editor_lines() are not
// touched.
void reset_addendum_editor() { st = EditorState{}; }
}  // namespace addendum
