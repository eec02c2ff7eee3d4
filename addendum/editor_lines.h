// The addendum editor's operations on a section's lines: paragraph fill,
// splitting and deleting lines, marks, rulers, tab stops, blocks and block
// files, and the insertion of library text. No screen work here; the editor
// draws what these leave behind. Positions that must follow the text (the
// cursor, the block's ends) are moved along when their lines change.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace addendum {

struct Position {
  int line = -1;
  int column = -1;
};

// Block states.
constexpr int kBlockHidden = 0, kBlockMarking = 1, kBlockShown = 2;
struct Block {
  Position start, end;
  int state = kBlockHidden;
};

struct EditorLines {
  int section = 0;
  Position cursor{};
  Block block{};
};
EditorLines& editor_lines();
// Starts on a section: cursor where given, no block.
void begin_lines(int section, int line, int column);

int line_length(int index);
int next_of(int index);
int previous_of(int index);
bool paragraph_end(int index);

// ---- paragraphs -----------------------------------------------------------------------
int paragraph_first(int index);
int paragraph_last(int index);
// Fills from `line` on (count 1: that line only, -1: to the paragraph end);
// returns the line that now holds the first part of the text.
int reflow(int line, int count);

// The ruler in force at a line: the nearest ruler at or above it, or 78
// no-stop characters.
std::string ruler_in_force(int line);
inline constexpr char kNoStop = static_cast<char>(249);

// ---- line commands -----------------------------------------------------------------
// Enter at the cursor. False when the pool is full. At column 0 of a ruler
// the new line goes above and the cursor stays on the ruler.
bool split_at_cursor();
// Ctrl-Y on the cursor's line.
void delete_cursor_line();
// After Del, Ctrl-G or Ctrl-T: whether the paragraph end goes (the line was
// empty before, or the cursor stands at the end of its text past column 0).
void join_after_delete(bool was_empty);
// Alt-M, Alt-C: toggles a mark over the cursor's paragraph.
void toggle_mark(std::uint8_t mark);
// Alt-I: a ruler above the cursor's line; it becomes current.
bool insert_ruler();
// Tab: returns the stop letter reached ('L', 'D', 'R') or 0 when none.
char tab_to_stop();

// ---- blocks -------------------------------------------------------------------------
bool block_complete();
// Puts start and end in text order (by line order in the section).
void order_block();
bool before(const Position& a, const Position& b);
bool cursor_inside_block();
// Copies the block to the cursor; the copy becomes the block. False when
// refused or the pool ran out (nothing changed).
bool copy_block();
// Deletes the block (the cursor leaves it first); the block is dropped.
void delete_block();
// Copy, then delete the source.
bool move_block();
// The block file's text (paragraph ends as CR LF).
std::string block_text();
// Splits text read from a block file into lines and splices them in at the
// cursor; the lines become the block. False (nothing changed) when the pool
// ran out.
bool insert_block_text(std::string_view text);
// Reads and writes block files: 0 done, 1 not.
int write_block(std::string_view path);
int read_block(std::string_view path);

// ---- library text --------------------------------------------------------------------
// Inserts a string at the cursor, cutting it into lines; the cursor ends
// after the text. Returns the line where the insertion ended. False in
// `complete` when the pool ran out on the way.
int insert_at_cursor(std::string_view text, bool& complete);

// A line's place in the section (0 for the head), -1 when not in it.
int index_in_section(int line);
int line_at(int index);  // -1 past the end

// Section 0, cursor at its start, no block.
void reset_editor_lines();
}  // namespace addendum
