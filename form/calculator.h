// The calculator window (Alt-= while a field is edited): a running total of
// an expression typed on its entry line, handed back into the work line on F3.
#pragma once
#include "toolkit/keys.h"

// Runs the window over the work line (the 1000-byte line of the field being
// edited) with the cursor column in and out. 1 on F3: the total is in the
// work line and the cursor behind it. 0 on ESC: line and cursor unchanged.
int calculator(char* work_line, int& cursor);

// The page editor's side of Alt-=: the calculator, then on F3 the work line
// cut to the field's length (and the cursor kept within it). Same result.
int run_calculator(char* work_line, int& cursor, int field_length);

// The single-line editor the entry line is edited with: edits `text` in place
// on one screen row from `index`, returns the key that ended the editing.
// The program installs the text-entry engine's plain one-row mode here; the
// built-in one is a small plain editor (printable keys, arrows, Home, End,
// BS, Del, Ctrl-Y, Ins) that ends on any other key.
using CalcLineEditor = Key (*)(char* text, int row, int col, int width, int& index);
void set_calculator_editor(CalcLineEditor editor);  // nullptr: the built-in one
Key plain_line_edit(char* text, int row, int col, int width, int& index);
// No line editor installed.
void reset_calculator();
