/*
 * Shows a boxed list over the screen and runs its own key loop until Enter, Esc or F3. The area
 * beneath is saved before the box is drawn and put back at the end, so both calls must stay paired
 * around the loop. Keys only move an index; the old and new rows are then redrawn in the plain and
 * highlight colours.
 */
#include "toolkit/pick_list.h"

#include <algorithm>
#include <cstdint>

#include "toolkit/key_intents.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace {

struct PickList {
  int left, top, right;
  std::span<const char* const> items;

  // The hot key byte is skipped, and blanks fill the row to its full width so that the highlight
  // reaches across it. A null or empty item gives a blank row.
  void draw(int i, int colour) const {
    const char* item = items[static_cast<std::size_t>(i)];
    std::string_view shown = (item && *item) ? std::string_view{item + 1} : std::string_view{};
    const int width = right - left - 3;
    const int row = top + i + 3;
    write_text(row, left + 2, shown, colour);
    const int pad = width - static_cast<int>(shown.size());
    if (pad > 0) {
      set_position(row, left + 2 + static_cast<int>(shown.size()));
      write_repeat(pad, ' ', colour);
    }
  }

  // The first match wins, so a later item with the same key is not reached this way; no match
  // keeps the highlight in place.
  int find_hot_key(Key k, int current) const {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i] && static_cast<unsigned char>(items[i][0]) == k) return static_cast<int>(i);
    return current;
  }
};

}  // namespace

int pick_list(int left, int top, int right, int bottom, std::string_view title,
              std::span<const char* const> items, int start) {
  // One row and one column more than the box, for the shadow that pop_box() draws there.
  const Rect area{static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(left),
                  static_cast<std::uint8_t>(bottom + 1), static_cast<std::uint8_t>(right + 1)};
  save_window(area);
  pop_box(left, top, right, bottom, title, colour::kBackground);
  // A list may end early with a null item.
  const auto end = std::find(items.begin(), items.end(), nullptr);
  const PickList list{left, top, right, items.first(static_cast<std::size_t>(end - items.begin()))};
  const int count = static_cast<int>(list.items.size());
  // std::clamp needs its low bound not above its high one, so an empty list uses 0 instead of -1.
  int current = std::clamp(start, 0, std::max(count - 1, 0));
  for (int i = 0; i < count; ++i) list.draw(i, i == current ? 5 : 4);

  int result = -1;
  for (bool done = false; !done;) {
    const Key k = get_key();
    const int before = current;
    if (intent_of(k) == Intent::kUp) {
      if (current > 0) --current;
    } else if (intent_of(k) == Intent::kDown) {
      if (current < count - 1) ++current;
    } else if (k == key::Home) {
      current = 0;
    } else if (k == key::End) {
      current = std::max(count - 1, 0);
    } else if (k == key::Enter) {
      result = count > 0 ? current : -1;
      done = true;
    } else if (k == key::Esc || k == key::F3) {
      done = true;
    } else if (k >= 33 && k <= 122) {
      current = list.find_hot_key(fold_key(k), current);
    }
    if (count > 0) {
      // The plain row goes first: when the highlight has not moved, both calls draw the same row
      // and the second must win.
      list.draw(before, 4);
      list.draw(current, 5);
    }
  }
  restore_window(area);
  return result;
}
