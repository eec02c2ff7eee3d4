// The colour indexes of the screen toolkit, by what they colour. Every write
// names one; the attribute comes from the session block's colour table, so
// the numbers are fixed: the launcher's configuration and the screen files
// (the help file) use the same ones.
#pragma once

namespace colour {
enum Role : int {
  kBoxTitle = 0,      // the centred title of a pop-up box
  kLabel = 1,         // labels and the status words of row 24
  kHighlight = 2,     // a highlighted status word or entry
  kFrame = 3,         // box frames, dividers and the basis of the shadow
  kFieldLabel = 4,    // field labels and field codes
  kActiveLabel = 5,   // the active field's label, "Saving..."
  kEmptyField = 6,    // the underscores of empty entry room, continuation marks
  kValue = 7,         // entered values
  kDisplayValue = 8,  // display-only values
  kMessage = 9,       // messages at rows 23 and 24, and warnings
  kAlert = 10,        // a question box's text, and notices that must be seen
  kBackground = 11,   // the page background, and erasing
};
// A value beyond a limit, a failed check: shown in the messages' colour.
inline constexpr Role kWarning = kMessage;
}  // namespace colour
