/*
 * Checks and guides entry on several form pages: land use percentages, predominant values against
 * their range, highlighted ratings, skips over fields that do not apply, and moves in the room
 * list. A leave rule gets the proposed next field and returns the one to go to; returning the
 * current field holds the cursor there. The rules share no state of their own but read the
 * editor's section, page and field. land_use_total has to run before the two other land use rules,
 * which rely on the total it stores.
 */
#include "rules/neighborhood.h"

#include <array>
#include <cstring>
#include <span>
#include <cstdlib>
#include <string>
#include <string_view>

#include "form/page_draw.h"
#include "rules/carry.h"
#include "rules/context.h"
#include "rules/field_ops.h"
#include "session/session.h"
#include "toolkit/colours.h"
#include "toolkit/keys.h"
#include "toolkit/numbers.h"
#include "toolkit/screen.h"

namespace rules {

namespace {

constexpr int kClearColour = colour::kBackground, kCurrentRow = 5;
constexpr int kMessageRow = 24, kMessageCol = 43;
// Widths to blank out, each at least as long as its messages: 26 characters for land use, 30 for
// the longer range message. A longer message needs a larger width, or its end stays on screen.
constexpr int kLandUseWidth = 28, kRangeWidth = 31;
constexpr std::string_view kLandUseOver = "Total Land Usage Over 100%";
constexpr std::string_view kValueOut = "Predominant Value Out of Range";
constexpr std::string_view kAgeOut = "Predominant Age Out of Range";
constexpr std::string_view kExceptionsNote = "Note Neighborhood Analysis Exceptions";

// B-1, indices from 0.
constexpr int kFirstUse = 19, kOtherUse = 26, kOtherDescription = 27, kChangeOfUse = 28,
              kTotalUse = 48;
// Twelve fields in four groups of three, each holding low, high and predominant in this order.
constexpr int kFirstRange = 36, kLastRange = 47, kRangeSize = 3;

const char* text(const FieldRecord& f) { return f.value ? f.value : ""; }
// A field of blanks counts as empty, as does one without a value.
bool empty(const FieldRecord& f) { return *skip_blanks(text(f)) == 0; }
bool marked(const FieldRecord& f) { return !empty(f); }

// True for a move to a later field by a key other than Tab or Shift-Tab, so that skips do not get
// in the way of those keys or of going back.
bool forward(int proposed, Key key) {
  return proposed > editor().field && key != key::Tab && key != key::ShiftTab;
}

void message(std::string_view t, int colour) { show_at(kMessageRow, kMessageCol, t, colour); }
void clear_message(int width) { message(std::string(static_cast<std::size_t>(width), ' '), kClearColour); }

void ring() {
  if (editor().draw) bell();
}

// Pages count from 0 here and from 1 in find_page. The fields are those of the page asked for,
// which need not be the one being edited.
FieldRecord* page_fields(char section, int page) { return page_entry(find_page(section, page + 1)).fields; }

// ---- rating rows -----------------------------------------------------------------------

constexpr std::array<int, 14> kNeighborhoodRows{0, 4, 8, 12, 16, 20, 24, 28, 32, 37, 42, 47, 52, 57};
constexpr std::array<int, 9> kProjectRows{17, 21, 25, 29, 33, 37, 41, 45, 49};
constexpr std::array<int, 11> kUnitRows{0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40};
// Offsets from the row's first field, the head, which is what the row tables list.
constexpr int kFairColumn = 2, kPoorColumn = 3;
constexpr int kFirstDistanceRow = 9;  // B-2 rows from here have a distance field in front

// A page without ratings gives an empty span, so loops over its rows do nothing. The spans refer
// to constant tables and stay valid.
std::span<const int> rating_rows(char section, int page) {
  if (section == 'B' && page == 1) return kNeighborhoodRows;
  if (section == 'D' && page == 0) return kProjectRows;
  if (section == 'F' && page == 0) return kUnitRows;
  return {};
}

// Needs a capital X as the very first character; a leading blank or another mark does not count.
bool holds_x(const FieldRecord& f) { return text(f)[0] == 'X'; }
bool exception_row(const FieldRecord* fields, int head) {
  return holds_x(fields[head + kFairColumn]) || holds_x(fields[head + kPoorColumn]);
}

void highlight_row(const FieldRecord* fields, int head) {
  const FieldRecord& f = fields[head];
  if (f.label && exception_row(fields, head)) show_at(f.label_row, f.label_col, f.label, colour::kWarning);
}

// ---- forward skips ----------------------------------------------------------------------

using Test = bool (*)(const FieldRecord* fields, int index);
// Negative, so they cannot be taken for a field index. One further counts from the proposed field
// and two further from the field left; both give the same result when the proposal is simply the
// next field.
constexpr int kOneFurther = -1, kTwoFurther = -2;

// A row applies when section, page and field match and its test passes. The test gets the page's
// whole field table, so it can also look at fields other than the one left.
struct Skip {
  char section;
  int page;   // from 0
  int field;  // index from 0 of the field left
  Test test;
  int target;  // index, or kOneFurther / kTwoFurther
};

bool is_marked(const FieldRecord* f, int i) { return marked(f[i]); }
bool is_empty(const FieldRecord* f, int i) { return empty(f[i]); }
bool next_empty(const FieldRecord* f, int i) { return empty(f[i + 1]); }
bool always(const FieldRecord*, int) { return true; }

// Order matters, as the first row that passes wins. On leaving E, page 1, field 0, a marked field
// 1 leads to 3, otherwise a marked field 2 leads to 4, and otherwise the unconditional row leads
// to 5. An unconditional row placed earlier would hide those after it.
constexpr std::array kSkips{
    Skip{'B', 0, 28, [](const FieldRecord* f, int) { return marked(f[28]) && empty(f[29]) && empty(f[30]); }, 33},
    Skip{'C', 0, 7, [](const FieldRecord* f, int) { return marked(f[7]) && empty(f[8]); }, 10},
    Skip{'C', 0, 10, [](const FieldRecord* f, int i) { return marked(f[i]) && text(f[i])[0] != 26; }, kTwoFurther},
    Skip{'C', 0, 12, [](const FieldRecord* f, int i) { return marked(f[i]) && text(f[i])[0] != 26; }, kTwoFurther},
    Skip{'C', 0, 14, [](const FieldRecord* f, int i) { return marked(f[i]) && text(f[i])[0] != 26; }, kTwoFurther},
    Skip{'C', 0, 16, [](const FieldRecord* f, int i) { return marked(f[i]) && text(f[i])[0] != 26; }, kTwoFurther},
    Skip{'D', 0, 0, is_empty, 3},
    Skip{'D', 0, 5, is_empty, 7},
    Skip{'D', 0, 10, is_empty, 12},
    Skip{'D', 0, 13, is_empty, 15},
    Skip{'E', 1, 0, [](const FieldRecord* f, int) { return marked(f[1]); }, 3},
    Skip{'E', 1, 0, [](const FieldRecord* f, int) { return marked(f[2]); }, 4},
    Skip{'E', 1, 0, always, 5},
    Skip{'E', 1, 3, [](const FieldRecord* f, int) { return marked(f[2]); }, 4},
    Skip{'E', 1, 3, always, 5},
    Skip{'E', 1, 5, [](const FieldRecord* f, int) { return empty(f[7]); }, kOneFurther},
    Skip{'E', 1, 13, next_empty, kOneFurther},
    Skip{'E', 1, 16, next_empty, kOneFurther},
    Skip{'E', 1, 36, next_empty, kOneFurther},
    Skip{'F', 1, 9, is_empty, kOneFurther},
    Skip{'F', 1, 11, is_empty, kOneFurther},
    Skip{'F', 1, 13, is_empty, kOneFurther},
    Skip{'F', 1, 15, is_empty, kOneFurther},
    Skip{'F', 1, 17, is_empty, kOneFurther},
    Skip{'G', 0, 4, is_marked, 11},
    Skip{'G', 0, 18,
         [](const FieldRecord* f, int) { return (marked(f[18]) != marked(f[19])) && empty(f[20]); }, 22},
    Skip{'O', 0, 1, [](const FieldRecord* f, int) { return empty(f[1]) && marked(f[2]); }, 5},
    Skip{'O', 0, 5, is_empty, 9},
    Skip{'P', 0, 6, [](const FieldRecord* f, int i) { return empty(f[i]) && empty(f[i + 1]); }, 16},
    Skip{'P', 0, 8, [](const FieldRecord* f, int i) { return empty(f[i]) && empty(f[i + 1]); }, 16},
    Skip{'P', 0, 10, [](const FieldRecord* f, int i) { return empty(f[i]) && empty(f[i + 1]); }, 16},
    Skip{'P', 0, 12, [](const FieldRecord* f, int i) { return empty(f[i]) && empty(f[i + 1]); }, 16},
    Skip{'P', 0, 14, [](const FieldRecord* f, int i) { return empty(f[i]) && empty(f[i + 1]); }, 16},
    Skip{'H', 0, 3, [](const FieldRecord* f, int) { return !(empty(f[3]) && marked(f[4])); }, 8},
    Skip{'H', 0, 7, [](const FieldRecord* f, int) { return empty(f[3]) && marked(f[4]); }, 11},
    Skip{'E', 0, 11, always, 22},
};

// ---- the room list ------------------------------------------------------------------------

constexpr int kConvenience = 11;                // E-1-12
constexpr int kFirstRoom = 12, kLastRoom = 52;  // E-1-13 .. E-1-53
constexpr int kRowName = 42;                    // E-1-43, the typed name of the fourth row
constexpr int kTotalRooms = 53;                 // E-1-54
constexpr std::array<std::string_view, 3> kRowLabels{"Basement", "1st Level", "2nd Level"};

enum class Move { None, Left, Right, Up, Down, Totals };

// Several codes stand for one direction. A code not listed gives None, and room_list_keys then
// keeps the proposed field.
Move move_of(Key k) {
  switch (k) {
    case key::Left: case 1: case 0x4100: case 0x7300: return Move::Left;
    case key::Right: case 6: case 0x4200: case 0x7400: return Move::Right;
    case key::Up: case 5: case 0x3F00: return Move::Up;
    case 0x5000: case 24: case 0x4300: return Move::Down;
    case 0x4400: return Move::Totals;
    default: return Move::None;
  }
}

// The room field on the same screen row (Left/Right) or column (Up/Down)
// nearest in the direction of the move, wrapping round.
int room_neighbour(const FieldRecord* f, int from, Move m) {
  // A move along a row compares columns among fields on the same screen row; a move along a column
  // does the reverse. Fields must share the exact row or column to be considered.
  const bool along_row = m == Move::Left || m == Move::Right;
  const bool ahead = m == Move::Right || m == Move::Down;
  const auto pos = [&](int i) { return along_row ? f[i].value_col : f[i].value_row; };
  const auto lined_up = [&](int i) {
    return along_row ? f[i].value_row == f[from].value_row : f[i].value_col == f[from].value_col;
  };
  // best is the nearest field ahead, wrap the farthest one behind. With columns 10, 20 and 30,
  // Right from 10 gives 20, while Right from 30 finds nothing ahead and wraps to 10.
  int best = -1, wrap = -1;
  for (int i = kFirstRoom; i <= kLastRoom; ++i) {
    if (i == from || !lined_up(i)) continue;
    const int d = pos(i) - pos(from);
    if ((ahead && d > 0) || (!ahead && d < 0)) {
      if (best < 0 || std::abs(d) < std::abs(pos(best) - pos(from))) best = i;
    }
    // Wrapping goes to the far end on the other side.
    if (wrap < 0 || (ahead ? pos(i) < pos(wrap) : pos(i) > pos(wrap))) wrap = i;
  }
  if (best >= 0) return best;
  // Upwards from the typed row name the cursor leaves the list instead of wrapping, provided no
  // field lies above it in its column.
  if (m == Move::Up && from == kRowName) return kConvenience;
  // A field alone on its row or column has nowhere to wrap to and keeps the cursor.
  return wrap >= 0 ? wrap : from;
}

}  // namespace

int land_use_total(int proposed, Key) {
  auto& ed = editor();
  // An unchanged field leaves the stored total as it is.
  if (!ed.fields || !field_changed(ed.fields[ed.field])) return proposed;
  double total = 0;
  for (int i = kFirstUse; i <= kOtherUse; ++i) total += field_number(ed.fields[i]);
  put_number(ed.fields[kTotalUse], total);
  redraw_field(ed.fields[kTotalUse]);
  return proposed;
}

int land_use_skips(int proposed, Key key) {
  const auto& ed = editor();
  if (!ed.fields || !forward(proposed, key)) return proposed;
  // Once the uses make up exactly 100, the remaining ones are passed over: with 60 and 40 entered,
  // leaving the second goes straight to index 28.
  if (ed.field < kOtherUse) return field_number(ed.fields[kTotalUse]) == 100 ? kChangeOfUse : proposed;
  // No other use means that there is nothing to describe, so the description at index 27 is
  // skipped.
  if (ed.field == kOtherUse && field_number(ed.fields[kOtherUse]) == 0) return kChangeOfUse;
  return proposed;
}

int land_use_check(int proposed, Key) {
  const auto& ed = editor();
  if (!ed.fields) return proposed;
  if (field_number(ed.fields[kTotalUse]) <= 100) {
    clear_message(kLandUseWidth);
    return proposed;
  }
  message(kLandUseOver, colour::kWarning);
  // While the total is over 100, the cursor may move among the uses and the description so that
  // the figures can be corrected. A move outside them rings and is held back.
  if (proposed >= kFirstUse && proposed <= kOtherDescription) return proposed;
  ring();
  return ed.field;
}

int predominant_check(int proposed, Key) {
  const auto& ed = editor();
  if (!ed.fields || ed.field < kFirstRange || ed.field > kLastRange) return proposed;
  // Integer division finds the start of the group: field 43 is 7 past the first, 7 / 3 * 3 is 6,
  // and the group starts at 42.
  const int low = kFirstRange + (ed.field - kFirstRange) / kRangeSize * kRangeSize;
  std::array<double, kRangeSize> v{};
  for (int k = 0; k < kRangeSize; ++k) {
    const FieldRecord& f = ed.fields[low + k];
    std::string t = skip_blanks(text(f));
    // The check waits until the three fields of the group are filled.
    if (t.empty()) return proposed;
    const char* zero = sess::text(sess::kZeroTexts + sess::kZeroTextBytes * f.zero_text());
    // The result is copied into z within this statement, since the temporary string that
    // skip_blanks points into is gone after it.
    std::string z = skip_blanks(std::string(zero, strnlen(zero, sess::kZeroTextBytes)).c_str());
    while (!z.empty() && z.back() == ' ') z.pop_back();
    std::string bare = t;
    while (!bare.empty() && bare.back() == ' ') bare.pop_back();
    v[static_cast<std::size_t>(k)] = read_number(t.c_str(), static_cast<int>(t.size()));
    // Saved before clearing, so that the verdict on this field is kept and the next read starts
    // with fresh flags.
    const ReaderFlags flags = reader_flags();
    clear_reader_flags();
    const bool number = flags.numeric && !flags.invalid && t.find_first_of("0123456789") != std::string::npos;
    if (!number) {
      // The field's own zero text counts as 0. Other text that is not a number ends the check
      // without a message, because there is nothing to compare.
      if (z.empty() || bare != z) return proposed;
      v[static_cast<std::size_t>(k)] = 0;
    }
  }
  // The order is low, predominant, high with both ends included: 100, 200 and a predominant 150
  // pass, as would 100 or 200.
  if (v[0] <= v[2] && v[2] <= v[1]) {
    clear_message(kRangeWidth);
    return proposed;
  }
  // Moves within the group stay free so that the wrong figure can be reached; leaving the group is
  // refused.
  if (proposed >= low && proposed < low + kRangeSize) return proposed;
  ring();
  // Price and age groups alternate: condominium price, age, single family price, age.
  const bool price = ((low - kFirstRange) / kRangeSize) % 2 == 0;
  message(price ? kValueOut : kAgeOut, colour::kWarning);
  return ed.field;
}

int rating_exception(int proposed, Key) {
  const auto& ed = editor();
  if (!ed.fields) return proposed;
  const auto rows = rating_rows(ed.section, ed.page);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int head = rows[r];
    // The distance field comes right before its row's head: row 8 ends at index 35, 36 is the
    // distance of row 9, and 37 is that row's head. Leaving either one highlights the row's label.
    const bool distance = ed.section == 'B' && r >= kFirstDistanceRow && ed.field == head - 1;
    if (ed.field == head || distance) highlight_row(ed.fields, head);
  }
  return proposed;
}

void page_exceptions(char section, int page) {
  const FieldRecord* fields = page_fields(section, page);
  for (int head : rating_rows(section, page)) highlight_row(fields, head);
}

// The three rules share one body, as the section picks the rows. Note that page and section change
// places in the call.
void neighborhood_rating_highlight(int page, char section) { page_exceptions(section, page); }
void project_rating_highlight(int page, char section) { page_exceptions(section, page); }
void unit_rating_highlight(int page, char section) { page_exceptions(section, page); }

void neighborhood_exceptions_note(int, char) {
  const FieldRecord* fields = page_fields('B', 1);
  for (int head : kNeighborhoodRows)
    if (!empty(fields[head + kFairColumn]) || !empty(fields[head + kPoorColumn])) {
      show_at(20, 43, kExceptionsNote, colour::kWarning);
      return;
    }
}

int forward_skip(int proposed, Key key) {
  const auto& ed = editor();
  if (!ed.fields || !forward(proposed, key)) return proposed;
  for (const Skip& s : kSkips) {
    if (s.section != ed.section || s.page != ed.page || s.field != ed.field) continue;
    if (!s.test(ed.fields, ed.field)) continue;
    if (s.target == kOneFurther) return proposed + 1;
    if (s.target == kTwoFurther) return ed.field + 2;
    return s.target;
  }
  return proposed;
}

int room_list_keys(int proposed, Key key) {
  const auto& ed = editor();
  const Move m = move_of(key);
  if (!ed.fields || m == Move::None || ed.field < kFirstRoom || ed.field > kLastRoom) return proposed;
  // Goes to the totals from anywhere in the list, whatever the screen positions.
  if (m == Move::Totals) return kTotalRooms;
  return room_neighbour(ed.fields, ed.field, m);
}

int room_label_highlight(int field, Key) {
  const auto& ed = editor();
  if (!ed.fields) return field;
  // Rows 1..3 of the list are labelled by fixed texts; the fourth by a field.
  const int current = field >= kFirstRoom && field < kRowName ? ed.fields[field].value_row : -1;
  // The list ends at an entry whose colour is kTextsEnd, not at one without text; those are passed
  // over.
  for (const FixedText* t = page_entry(find_page('E', 1)).texts; t && t->colour != kTextsEnd; ++t) {
    if (!t->text) continue;
    for (std::string_view label : kRowLabels)
      if (label == t->text) show_at(t->row, t->col, label, t->row == current ? kCurrentRow : t->colour);
  }
  return field;
}

}  // namespace rules
