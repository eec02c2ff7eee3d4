// Arithmetic typed where a number is wanted: 120x200, (12+14)/2x11, 125K.
// One table-driven shift-reduce parse over the four operations and
// parentheses; any error gives 0 without a message.
#pragma once

// Evaluates at most the first 999 characters of `text` (case does not
// matter; the text is left as it was). 0 on any error.
double calc_expr(const char* text);

// What the last calc_expr call saw: number tokens read, and multiplications
// written with the letter X (either case; '*' is not counted). The site-area
// rules use them to tell 120x200 from other input.
int calc_number_count();
int calc_times_count();
// An empty stack and text, no counts.
void reset_calc();
