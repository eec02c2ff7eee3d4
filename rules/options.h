// The calculation options of page W-1: their leave rules, the cursor order
// of the page, and the Alt-O dialogs that change one option from the page
// being worked on and recalculate what depends on it.
#pragma once
#include <string_view>

#include "rules/dispatch.h"

namespace rules {

// ---- leave rules of W-1 ----
int yes_no_check(int proposed, Key key);         // W-1-1
int cost_option_changed(int proposed, Key key);  // W-1-2, W-1-3, W-1-7
int grid_option_changed(int proposed, Key key);  // W-1-4 .. W-1-6
int site_option_changed(int proposed, Key key);  // W-1-8
int options_page_order(int proposed, Key key);   // W-1-1 .. W-1-8

// Alt-O: the options list of the current section.
void options_menu(char section, int page);

// One option's dialog and the recalculation after a change: `number` is the
// option's field number on W-1 (2 .. 8). True when the option changed.
bool option_dialog(int number);
// What a changed option recalculates.
void option_changed(int number);

}  // namespace rules
