/*
 * Edits a NUL-terminated text in place, finding its length by a scan for the NUL on each call. The
 * insert functions first cut the tail of a text that is too full, so the result stays within 998
 * characters, and the moves carry the NUL along. Deletions refuse an index outside the text;
 * insertions clamp one past its end.
 */
#include "text/buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace text {

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int text_length(const char* text) { return static_cast<int>(std::strlen(text)); }

bool insert_char(char* text, int i, char c) {
  if (i > kLastInsert || i < 0) return false;
  int len = text_length(text);
  if (len > kLastInsert) text[--len] = '\0';
  i = std::min(i, len);
  std::memmove(text + i + 1, text + i, static_cast<std::size_t>(len - i + 1));
  text[i] = c;
  return true;
}

bool overtype_char(char* text, int i, char c) {
  if (i >= 0 && i < text_length(text)) {
    text[i] = c;
    return true;
  }
  return insert_char(text, i, c);
}

bool delete_at(char* text, int i) {
  const int len = text_length(text);
  if (i < 0 || i >= len) return false;
  std::memmove(text + i, text + i + 1, static_cast<std::size_t>(len - i));
  return true;
}

bool delete_before(char* text, int i) { return i > 0 && delete_at(text, i - 1); }

int delete_word(char* text, int i) {
  const int len = text_length(text);
  if (i < 0 || i >= len) return 0;
  // "ab  cd" at index 0: the word ends at 2 and the blanks at 4, so 4 characters go. Starting on a
  // blank removes just the run of blanks.
  int end = i;
  if (text[i] != ' ') {
    while (end < len && text[end] != ' ') ++end;
  }
  while (end < len && text[end] == ' ') ++end;
  std::memmove(text + i, text + end, static_cast<std::size_t>(len - end + 1));
  return end - i;
}

int insert_string(char* text, int i, std::string_view s) {
  if (i > kLastInsert || i < 0) return -1;
  s = s.substr(0, std::min(s.size(), s.find('\0')));
  const int n = std::min(static_cast<int>(s.size()), kMaxLength - i);
  int len = text_length(text);
  if (len + n > kLastInsert) {
    // With 998 characters and n = 5 the text is cut to 993, so the total is 998 again.
    len = std::min(len, kMaxLength - n);
    text[len] = '\0';
  }
  i = std::min(i, len);
  std::memmove(text + i + n, text + i, static_cast<std::size_t>(len - i + 1));
  if (n > 0) std::memcpy(text + i, s.data(), static_cast<std::size_t>(n));
  return n;
}

DateText format_date(int month, int day, int year) {
  // The second remainder keeps negative years in range: -1 gives 99. 2005 gives 5, written as
  // "05", whereas month and day are padded with a blank.
  const int yy = ((year % 100) + 100) % 100;
  const char two[3] = {static_cast<char>('0' + yy / 10), static_cast<char>('0' + yy % 10), '\0'};
  char out[32];
  std::snprintf(out, sizeof out, "%2d/%2d/%2s", std::clamp(month, 0, 99), std::clamp(day, 0, 99), two);
  DateText d{};
  std::memcpy(d.data(), out, kDateLength);
  return d;
}

}  // namespace text
