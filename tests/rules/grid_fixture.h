// Field values and an editor context for the grid rules: values put in by
// field code, a field left as the page editor leaves it, and the colour a
// cell shows.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "form/fields.h"
#include "form/page_draw.h"
#include "rules/context.h"
#include "rules/dispatch.h"
#include "rules/grid_columns.h"
#include "rules/grid_layout.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace gridtest {

inline FieldRef ref(const std::string& code) {
  FieldRef r = find_field(code);
  EXPECT_TRUE(r) << code;
  return r;
}

inline void put(const std::string& code, const std::string& text) {
  FieldRecord& f = *ref(code).record;
  std::strncpy(f.value, text.c_str(), static_cast<std::size_t>(f.length));
  f.value[f.length] = 0;
}

inline std::string get(const std::string& code) { return ref(code).record->value; }

// Colour index i shows as attribute 0x20 + i.
inline int colour_at(int row, int col) { return cell_attr(row, col) - 0x20; }
inline int colour_of(const std::string& code) {
  const FieldRecord& f = *ref(code).record;
  return colour_at(f.value_row, f.value_col);
}
inline std::string screen_text(int row, int col, int n) {
  std::string s;
  for (int c = col; c < col + n; ++c) s += static_cast<char>(cell_char(row, c));
  return s;
}

class GridTest : public testing::Test {
 protected:
  void SetUp() override {
    if (values_allocated()) free_values();
    allocate_values();
    std::uint8_t* s = sess::session();
    for (int i = 0; i < 16; ++i) s[sess::kColours + i] = static_cast<std::uint8_t>(0x20 + i);
    std::memset(s + sess::kZeroTexts, 0, 2 * sess::kZeroTextBytes);
    std::strcpy(reinterpret_cast<char*>(s + sess::kZeroTexts), "0");
    std::strcpy(reinterpret_cast<char*>(s + sess::kZeroTexts + sess::kZeroTextBytes), "N/A");
    limits(25, 15, 10);
    s[sess::kSignedAdjust] = 0;
    s[sess::kUpperCase] = 0;
    clear_screen(11);
    clear_pushed();
    rules::set_grid_links({&base, &start, &resume, &nav_page, &nav_in_section});
    at("J-1-20");
  }
  void TearDown() override {
    clear_pushed();
    set_grid_slot(0);
    rules::set_grid_links({});
  }

  static void limits(int gross, int net, int line) {
    std::uint8_t* s = sess::session();
    s[sess::kGrossLimit] = static_cast<std::uint8_t>(gross);
    s[sess::kNetLimit] = static_cast<std::uint8_t>(net);
    s[sess::kLineLimit] = static_cast<std::uint8_t>(line);
  }

  // The cursor on a field, as the page editor leaves it there: section, page,
  // field, the slot of a grid page and the old-value slots.
  void at(const std::string& code) {
    FieldRef r = ref(code);
    auto& ed = rules::editor();
    ed.section = code[0];
    ed.page = page_in_section(r.page);
    ed.fields = page_entry(r.page).fields;
    ed.field = r.index;
    ed.stop_limit = count_fields(ed.fields);
    ed.draw = true;
    set_grid_slot(slot_of_page(r.page));
    rules::remember_old_values(ed.fields, r.index);
  }

  // Types a text into a field and leaves it with a key towards `proposed`
  // (default: the next field).
  int leave(const std::string& code, const std::string& text, Key key = key::Enter, int proposed = -100) {
    at(code);
    put(code, text);
    int index = ref(code).index;
    return rules::run_leave_rules(proposed == -100 ? index + 1 : proposed, key);
  }

  int base = 0, start = 0, resume = 0, nav_page = 0, nav_in_section = 0;
};

}  // namespace gridtest
