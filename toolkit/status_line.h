// The status line (row 24) cut into slots, and the field code's place at the
// top left, so that clearing one text leaves the others standing.
#pragma once
#include "toolkit/screen.h"

struct Slot {
  int row, left, right;
};

namespace status {
inline constexpr Slot kFieldCode{0, 0, 9};     // the current field's code
inline constexpr Slot kInsertWord{24, 1, 8};   // the text entry's INSERT / OVERTYPE word
inline constexpr Slot kPrompt{24, 0, 21};      // questions and short messages ("Saving...")
inline constexpr Slot kMenuTexts{24, 21, 79};  // the rest of the line, after the prompt
inline constexpr Slot kLine{24, 0, 79};        // the whole line
}  // namespace status

// Blanks the slot in the background colour.
inline void clear_slot(const Slot& s) { clear_window(colour::kBackground, s.row, s.left, s.row, s.right); }
