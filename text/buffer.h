// Edits of the shared edit buffer: a NUL-terminated text of at most 998
// characters in 1000 bytes. Pure functions over the text; the engine shows
// the result.
#pragma once
#include <array>
#include <string_view>

namespace text {

constexpr int kBufferBytes = 1000;
constexpr int kMaxLength = 998;   // characters the buffer holds
constexpr int kLastInsert = 997;  // highest index a character may go in at
constexpr int kDateLength = 8;    // "%2d/%2d/%2s"

// Blank, tab, line feed, vertical tab, form feed, carriage return.
bool is_white(char c);
inline bool is_break(char c) { return c == ' ' || c == '-'; }

int text_length(const char* text);
// Refused (false) above index 997. A full text loses its last character first.
bool insert_char(char* text, int i, char c);
// Replaces the character at i; at the end of the text it inserts.
bool overtype_char(char* text, int i, char c);
bool delete_at(char* text, int i);
bool delete_before(char* text, int i);
// Ctrl-T: the rest of the word from i, then the blanks that follow. Returns
// the number of characters removed.
int delete_word(char* text, int i);
// Inserts s at i; a text that would grow past 998 characters is first cut so
// that s fits (s itself is cut to what fits after i). -1 when refused.
int insert_string(char* text, int i, std::string_view s);

using DateText = std::array<char, kDateLength + 1>;
// Month and day right-aligned in two columns, the year's last two digits.
DateText format_date(int month, int day, int year);

}  // namespace text
