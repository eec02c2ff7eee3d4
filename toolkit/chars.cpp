/*
 * Steps over leading blanks and cuts trailing ones in place, passing null through.
 */
#include "toolkit/chars.h"

#include <cstddef>
#include <cstring>

const char* skip_blanks(const char* text) {
  while (text && is_blank(static_cast<unsigned char>(*text))) ++text;
  return text;
}

char* trim_right(char* text) {
  if (!text) return text;
  std::size_t n = std::strlen(text);
  // Carriage returns are cut here too, though is_blank() does not count them.
  while (n > 0 && (text[n - 1] == '\t' || text[n - 1] == '\n' || text[n - 1] == '\r' ||
                   text[n - 1] == ' '))
    text[--n] = '\0';
  return text;
}
