// The key reader with its push-back stack, and the two interrupt hooks (the
// print-screen key is run between reads).
#pragma once
#include <cstdint>
#include <string_view>
#include "platform/keycodes.h"
#include "toolkit/chars.h"  // the character tests most key users want

using Key = key::Code;

Key get_key();
int push_key(Key k);        // 1 when full (nothing pushed), else 0
Key peek_pushed();          // 0 when empty
void clear_pushed();
// Back to the reader's state at start-up: nothing pushed, no print screen
// pending, no critical error, no note standing. Installed hooks stay installed.
void reset_keys();
void push_keys(const Key* list);  // 0-terminated
void push_text(std::string_view text);
int pushed_count();
bool key_waiting();         // a pushed key or one at the keyboard
void bell();
// A letter key as its upper-case letter; other keys as they are.
inline Key fold_key(Key k) { return (k >= 'a' && k <= 'z') ? static_cast<Key>(k - 32) : k; }

// Writes text that stays until the next key is read, then gives the screen back.
void note_until_key(int row, int col, std::string_view text, int colour);

// Hooks: critical error (last code = DOS error + 1, 0 none) and print screen.
void install_hooks();
void remove_hooks();
int last_critical_error();
void clear_critical_error();
