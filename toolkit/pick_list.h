// The pick list: a pop-up of items, one highlighted, chosen with the arrows,
// Home/End, a hot key (each item's first byte) and Enter.
#pragma once
#include <span>
#include <string_view>

// Index of the chosen item, -1 when left with Esc or F3.
int pick_list(int left, int top, int right, int bottom, std::string_view title,
              std::span<const char* const> items, int start);
