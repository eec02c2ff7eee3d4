// Character tests (ASCII letters only are folded) and C-string blanks.
#pragma once

// Classifies and folds characters by fixed ASCII ranges, whatever the locale. The tests take an
// int, so a byte above 127 that arrives negative from a signed char fails each of them.
inline char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool is_printable(int c) { return c >= 32 && c <= 126; }
inline bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_digit(int c) { return c >= '0' && c <= '9'; }
inline bool is_ascii(int c) { return c >= 0 && c < 128; }
inline bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n'; }
const char* skip_blanks(const char* text);
char* trim_right(char* text);
