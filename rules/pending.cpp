#include "rules/pending.h"

namespace rules {
int room_label_highlight(int proposed, Key) { return proposed; }
int client_address_snapshot(int proposed, Key) { return proposed; }

void neighborhood_rating_highlight(int, char) {}
void neighborhood_exceptions_note(int, char) {}
void project_rating_highlight(int, char) {}
void unit_rating_highlight(int, char) {}
void guideline_note(int, char) {}
}  // namespace rules
