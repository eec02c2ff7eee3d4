// Key reader with its push-back stack, key filters, pick list, character
// tests and the two interrupt hooks.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include "platform/keycodes.h"

using Key = key::Code;

Key get_key();
int push_key(Key k);        // 1 when full (nothing pushed), else 0
Key peek_pushed();          // 0 when empty
void clear_pushed();
void push_keys(const Key* list);  // 0-terminated
void push_text(std::string_view text);
int pushed_count();
bool key_waiting();         // a pushed key or one at the keyboard
void bell();

Key get_key_in(std::string_view allowed, int fold);
Key get_key_default(Key dflt);
void message_wait(std::string_view text);
// Writes text that stays until the next key is read, then gives the screen back.
void note_until_key(int row, int col, std::string_view text, int colour);
int pick_list(int left, int top, int right, int bottom, std::string_view title,
              std::span<const char* const> items, int start);

// Character tests (ASCII letters only are folded).
inline char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool is_printable(int c) { return c >= 32 && c <= 126; }
inline bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_digit(int c) { return c >= '0' && c <= '9'; }
inline bool is_ascii(int c) { return c >= 0 && c < 128; }
inline bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n'; }
const char* skip_blanks(const char* text);
char* trim_right(char* text);

// Hooks: critical error (last code = DOS error + 1, 0 none) and print screen.
void install_hooks();
void remove_hooks();
int last_critical_error();
void clear_critical_error();
