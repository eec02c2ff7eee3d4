// The room of a text window on the page drawn last: per screen row, the
// first column right of the window's own cells that the page uses for
// something else (its frame, a divider, a fixed text, another field). Text
// that runs past a row's end, a break hyphen and the last character shown
// stop short of it.
#pragma once
#include <cstdint>

#include "form/fields.h"

struct WindowRoom {
  std::uint8_t ends[25] = {};  // 0: nothing up to the screen's edge
};

// Named by draw_page; `frame` may be null, `labels` is off while a grid slot
// is selected (the labels are help lines then, not drawn).
void set_room_page(const FixedText* texts, const FieldRecord* fields, const TextWindow* windows,
                   const PageFrame* frame, bool labels);
WindowRoom window_room(const TextWindow& window);
// No page known.
void reset_window_room();
