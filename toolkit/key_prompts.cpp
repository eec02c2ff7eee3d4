/*
 * Builds prompts on get_key(): a filtered read, a read where Enter means a default, and a message
 * that borrows row 24 and puts its cells back after a key.
 */
#include "toolkit/key_prompts.h"

#include <array>
#include <cstdint>

#include "platform/video.h"
#include "toolkit/screen.h"

Key get_key_in(std::string_view allowed, int fold) {
  for (;;) {
    Key k = get_key();
    if (fold) k = fold_key(k);
    // Squeezes an extended key into one byte so that `allowed` can list it: 0x3B00 becomes 0x3B |
    // 0x80 = 0xBB.
    if (k > 128) k = static_cast<Key>((k >> 8) | 0x80);
    if (k != 0 && allowed.find(static_cast<char>(k)) != std::string_view::npos) return k;
    bell();
  }
}

Key get_key_default(Key dflt) {
  const Key k = get_key();
  return k == key::Enter ? dflt : fold_key(k);
}

void message_wait(std::string_view text) {
  constexpr int kRow = 24;
  std::array<std::uint8_t, pc::kCols * 2> saved{};
  for (int c = 0; c < pc::kCols; ++c) {
    saved[c * 2] = cell_char(kRow, c);
    saved[c * 2 + 1] = cell_attr(kRow, c);
  }
  int row, col;
  get_position(row, col);
  set_position(kRow, 0);
  write_repeat(pc::kCols, ' ', colour::kBackground);
  set_position(row, col);
  write_text(kRow, 0, text, colour::kMessage);
  get_key();
  for (int c = 0; c < pc::kCols; ++c) set_cell(kRow, c, saved[c * 2], saved[c * 2 + 1]);
}
