// The neighborhood, project and unit checks (land use adding up, predominant
// values inside their ranges, Fair and Poor ratings highlighted) and the
// entry flow: forward moves skipping fields that do not apply.
#pragma once
#include "rules/dispatch.h"

namespace rules {

// ---- leave rules ----
int land_use_total(int proposed, Key key);     // B-1-20 .. 27
int land_use_skips(int proposed, Key key);     // B-1-20 .. 27
int land_use_check(int proposed, Key key);     // B-1-20 .. 28
int predominant_check(int proposed, Key key);  // B-1-37 .. 48
int rating_exception(int proposed, Key key);   // rating rows of B-2, D-1, F-1
int forward_skip(int proposed, Key key);       // the fields of the skip table
int room_list_keys(int proposed, Key key);     // E-1-12 .. 53

// ---- entry rules ----
int room_label_highlight(int field, Key key);  // E-1-13 .. 54

// ---- page rules ----
void neighborhood_rating_highlight(int page, char section);  // B-2
void neighborhood_exceptions_note(int page, char section);   // B-3
void project_rating_highlight(int page, char section);       // D-1
void unit_rating_highlight(int page, char section);          // F-1

// The label colour of every rating row of a page: the warning colour for Fair or Poor.
void page_exceptions(char section, int page);
}  // namespace rules
