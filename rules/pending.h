// Rules bound in the tables whose calculations land with their own modules;
// until then each keeps the cursor's proposal and changes nothing.
#pragma once
#include "rules/dispatch.h"

namespace rules {
int room_label_highlight(int proposed, Key key);
int client_address_snapshot(int proposed, Key key);

void neighborhood_rating_highlight(int page, char section);
void neighborhood_exceptions_note(int page, char section);
void project_rating_highlight(int page, char section);
void unit_rating_highlight(int page, char section);
void guideline_note(int page, char section);
}  // namespace rules
