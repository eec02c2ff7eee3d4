// Drawing a page of the form from its tables: frame, dividers, fixed texts,
// labels, values and the underscores of empty entry room.
#pragma once
#include <string_view>

#include "form/fields.h"

// Page rules run after every drawing (page within section from 0, letter).
// The rules subsystem installs them; until then nothing runs.
using PageRuleHook = void (*)(int page, char letter);
void set_page_rule_hook(PageRuleHook hook);

// Shows a value text in a text window (the text engine's layout). Until the
// text engine installs its own, the text is written line by line into the
// window's rows, cut at each line's width.
using WindowTextHook = void (*)(const TextWindow& window, const char* text, int colour);
void set_window_text_hook(WindowTextHook hook);
void show_window_text(const TextWindow& window, const char* text, int colour);

// The report name written on row 0 (cut at its first '.').
void set_report_name(std::string_view name);
std::string_view report_name();

// Clear, frame, dividers, grid slot and heading colour, draw_page.
void open_page(int page_index);
// Steps of a drawing that do not depend on the page table entry.
void draw_page(FixedText* texts, FieldRecord* fields, TextWindow* windows);
// The underscores (and continuation markers) of one text window.
void draw_window(const TextWindow& window);

// State the page editor reads after a drawing.
int current_page();        // page index last opened, -1 before any
int grid_slot();           // 1..4 on grid pages, 0 elsewhere
void set_grid_slot(int slot);
int last_stop();           // last record the cursor may enter
int start_field();         // first field of the slot's column, -1 when none set
void set_start_field(int index);

// Grid columns: first and last field index of slot 1..4 on a grid table
// (second = false: the first grid page, true: the second).
int grid_column_start(bool second, int slot);
int grid_column_end(bool second, int slot);
// Slot a grid page opens (I: 1; J, R: 2; K, S: 3; L, T: 4), 0 for other pages.
int slot_of_page(int page_index);

// Text of the draw error for an invalid field kind.
constexpr std::string_view kBadKindMessage = "Error - draw_page/ftype bad.";
// No page drawn, default hooks, grid slot 0.
void reset_page_draw();
