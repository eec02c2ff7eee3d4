// Carrying facts forward from the early pages into the market data grid and
// the lender lines, asking before a value the appraiser typed is replaced,
// and the guideline note of the summary page.
#pragma once
#include <string>
#include <string_view>

#include "form/fields.h"
#include "rules/dispatch.h"

namespace rules {

// A field by its code as displayed: section letter, page and field number from 1.
FieldRecord& coded_field(char section, int page, int number);

// Stores `new_text` in `dest` unless the appraiser changed it (it differs from
// `comparison`, what was last carried there) and the session's option keeps it.
bool carry_text(FieldRecord& dest, std::string_view new_text, std::string_view comparison, std::string_view code,
                std::string_view title, std::string_view label);
// The replace question in a window; true for Y.
bool ask_replace(std::string_view new_text, std::string_view dest_text, int length, std::string_view code,
                 std::string_view title, std::string_view label);
// Appends the text of a rating group (head and its three one-character members).
void rating_text(std::string& out, std::string_view head, std::string_view avg, std::string_view fair,
                 std::string_view poor);

// Leave rule of every carried source field (the carry table says what goes where).
int carry_forward(int proposed, Key key);
// Client address lines Q-1-4 .. Q-1-6.
int client_address_snapshot(int field, Key key);  // entry rule
int client_address_left(int proposed, Key key);   // leave rule
// Forgets the address snapshot (a new report).
void reset_client_address();

// Room counts of E-1: totals of the rooms above grade into E-1-54 .. 56 and I-1-13 .. 15.
int room_totals(int proposed, Key key);
// The bath total of the "Bath" texts, with the plus mark applied for a field of `width`.
std::string bath_total(std::string_view first, std::string_view second, std::string_view third, int width);

// Page rule of M-1.
void guideline_note(int page, char section);
}  // namespace rules
