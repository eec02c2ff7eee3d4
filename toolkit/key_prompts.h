// Keys read with a filter: only the allowed ones, Enter as a default, a
// message on row 24 until any key.
#pragma once
#include <string_view>

#include "toolkit/keys.h"

Key get_key_in(std::string_view allowed, int fold);
Key get_key_default(Key dflt);
void message_wait(std::string_view text);
