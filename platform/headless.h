// Headless running: the key script (DUNSK_KEYS) and screen snapshots
// (DUNSK_SCREEN), the contract the end-to-end tests are written against.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video.h"

namespace pc::script {
// Exit code of a module whose key script cannot be read or understood.
constexpr int kScriptError = 98;
// Exit code when the program asks for a key after the script is used up.
constexpr int kScriptUsedUp = 99;

enum class ItemKind : std::uint8_t { Key, Dump, PrintScreen };
struct Item {
  ItemKind kind = ItemKind::Key;
  std::uint16_t code = 0;
  std::uint32_t end = 0;  // offset in the script just after the item
};
struct Parsed {
  std::vector<Item> items;
  std::string error;  // empty when the whole script was understood
};
// The script's items; on an error, the items before it and the message.
Parsed parse(std::string_view text);
// The key a name in angle brackets stands for ("Enter", "S-F1", "A-x", "0x3B00").
std::optional<std::uint16_t> named_key(std::string_view name);

// One snapshot in the headless screen format.
std::string snapshot(int number, int bells, std::span<const std::uint8_t, kVideoBytes> cells,
                     int row, int col, bool cursor_on);
}  // namespace pc::script
