// What a key means where a cursor moves, decoded once: the PC's arrows and
// their WordStar (Ctrl-E/X/S/D) and function-key (F5/F9/F7/F8) aliases, so
// that every screen compares one intent instead of spelling the aliases out.
#pragma once
#include <cstdint>

#include "toolkit/keys.h"

enum class Intent : std::uint8_t { kNone, kUp, kDown, kLeft, kRight };

struct IntentRow {
  Key key;
  Intent intent;
};
inline constexpr IntentRow kIntents[] = {
    // key            intent
    {key::Up, Intent::kUp},       {key::CtrlE, Intent::kUp},       {key::F5, Intent::kUp},
    {key::Down, Intent::kDown},   {key::CtrlX, Intent::kDown},     {key::F9, Intent::kDown},
    {key::Left, Intent::kLeft},   {key::ctrl('s'), Intent::kLeft}, {key::F7, Intent::kLeft},
    {key::Right, Intent::kRight}, {key::CtrlD, Intent::kRight},    {key::F8, Intent::kRight},
};

constexpr Intent intent_of(Key k) {
  for (const IntentRow& row : kIntents)
    if (row.key == k) return row.intent;
  return Intent::kNone;
}

// The arrow a key stands for (Ctrl-E and F5 stand for Up ...), any other key
// as it is: a switch over it names each move once for all its aliases.
constexpr Key as_arrow(Key k) {
  switch (intent_of(k)) {
    case Intent::kUp: return key::Up;
    case Intent::kDown: return key::Down;
    case Intent::kLeft: return key::Left;
    case Intent::kRight: return key::Right;
    case Intent::kNone: break;
  }
  return k;
}
