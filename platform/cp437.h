// Code page 437 and Unicode: what the screen shows and what typed text means.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {
// The glyph of a character cell. 0 shows as a blank; 1..31 and 127 as the
// PC's picture characters, as the video hardware draws them.
char32_t to_unicode(std::uint8_t c);
// The code page 437 character for a code point, or -1 when it has none.
// ASCII (controls included) maps to itself.
int from_unicode(char32_t u);

void append_utf8(std::string& out, char32_t u);
// Decodes one UTF-8 sequence at text[pos] and advances pos. A malformed or
// cut sequence gives U+FFFD and advances by one byte.
char32_t next_utf8(std::string_view text, std::size_t& pos);
}  // namespace cp437
