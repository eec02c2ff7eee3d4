/*
 * Copies what the user enters on one page into the fields on other pages that repeat it, composing
 * words such as "Suburban/Avg." on the way. carry_forward looks up the field just left in
 * kCarries, composes the text twice, from the present source values and from those on entry, and
 * hands both to carry_text. That function overwrites a blank destination, or one still holding the
 * old composed text, without asking; otherwise the carry-forward setting decides. The client
 * address is carried once the whole block is left, so a snapshot must precede its edits. Room
 * totals are stored without asking, and guideline_note marks adjustments.
 */
#include "rules/carry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rules/context.h"
#include "rules/field_ops.h"
#include "rules/grid_layout.h"
#include "rules/grid_market.h"
#include "session/session.h"
#include "toolkit/colours.h"
#include "toolkit/key_prompts.h"
#include "toolkit/keys.h"
#include "toolkit/numbers.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"

namespace rules {

namespace {

constexpr int kValueColour = colour::kLabel;
constexpr std::string_view kGridTitle = "*** Market Data Analysis (FNMA 1073) ***";
constexpr std::string_view kLenderTitle = "**** LENDER INFORMATION ****";
constexpr std::string_view kContains = "Carry forward destination field contains:";
constexpr std::string_view kReplaceWith = "Do you wish to replace with:";
constexpr std::string_view kYesNo = "(Y/N)? _";
constexpr std::string_view kGuidelineNote = "Note Adjustments Outside Guidelines";
// Values of the session's carry-forward byte. With any other value, a destination holding text of
// its own is left alone.
constexpr int kAskAlways = 1, kReplaceAlways = 2;

// Invariants: address_equal and address_changed mean something only while
// address_snapped; reset_client_address() puts all three back.
struct CarryState {
  bool address_snapped = false;  // the snapshot of this visit to the client address is taken
  bool address_equal = false;    // the lender's address then equalled the joined client address
  // Set once any line of the address is left changed and kept while the user moves between the
  // lines, until the carry is made or the state is reset.
  bool address_changed = false;
};
CarryState state;

// A field without a value buffer reads as empty text.
std::string_view value_of(const FieldRecord& f) { return f.value ? std::string_view(f.value) : std::string_view(); }

bool blank(std::string_view t) { return trim_start(t).empty(); }

// Case-insensitive equality of the first `n` characters of both texts.
bool same_over(std::string_view a, std::string_view b, int n) {
  // A negative length becomes 0, which cuts both texts to nothing and makes them equal.
  const auto len = static_cast<std::size_t>(std::max(n, 0));
  a = a.substr(0, std::min(a.size(), len));
  b = b.substr(0, std::min(b.size(), len));
  // Sizes are compared after the cut, so texts that differ only beyond n characters count as
  // equal: "Urban/Good" and "Urban/Goodwill" match over 10.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (to_upper(a[i]) != to_upper(b[i])) return false;
  return true;
}

// Looks at the first character alone, in either case, so callers trim the text first.
bool ticked(std::string_view t) { return !t.empty() && to_upper(t[0]) == 'X'; }

std::string whole_number(double v) {
  std::array<char, 48> buf{};
  std::snprintf(buf.data(), buf.size(), "%.0f", round_to(v, 1));
  return buf.data();
}

// ---- source values, current or as they were on entering the field just left -------

struct Source {
  // True gives the values from before the edit, but just for the field being left and its group
  // members; other fields read as they are now.
  bool old = false;

  // Page and number are counted from 1, as displayed, while the editor counts both from 0. The
  // result is a copy, so it stays valid when fields are rewritten afterwards.
  std::string text(char section, int page, int number) const {
    const FieldRecord& f = coded_field(section, page, number);
    const auto& ed = editor();
    if (old && section == ed.section && page - 1 == ed.page && ed.fields) {
      const int index = number - 1;
      if (index == ed.field) return ed.old_text.data();
      const FieldRecord& left = ed.fields[ed.field];
      const int kind = left.kind();
      const bool group = kind == kGroup || kind == kGroupText || kind == kChoice;
      const int k = index - ed.field;
      // Member k of the group sits k places after its head. With a head at index 23 and a group of
      // 9, index 26 gives k = 3 and reads old_members[3]; entry values are looked up for members 1
      // to 9 at most.
      if (group && k >= 1 && k <= left.group && k < 10) return ed.old_members[static_cast<std::size_t>(k)].data();
    }
    return std::string(value_of(f));
  }
  // Blank text counts as 0 without being read. The reader's flags are cleared afterwards so that
  // this reading leaves no trace for later code.
  double number(char section, int page, int number_) const {
    std::string t = text(section, page, number_);
    if (blank(t)) return 0;
    double v = read_number(t.c_str(), static_cast<int>(t.size()));
    clear_reader_flags();
    return v;
  }
};

// Expects the four rating fields side by side, in the order Good, Average, Fair, Poor, starting at
// `head`.
void append_rating(std::string& out, const Source& s, char section, int page, int head) {
  rating_text(out, s.text(section, page, head), s.text(section, page, head + 1), s.text(section, page, head + 2),
              s.text(section, page, head + 3));
}

// ---- what each carry puts in its destination ---------------------------------------------

std::string address_unit(const Source& s) {
  // Field 8 decides: when it is empty the result is empty whatever field 7 holds. "Elm Court" in
  // field 8 and "12" in field 7 give "Elm Court-12".
  std::string address = trimmed(s.text('A', 1, 8));
  if (address.empty()) return address;
  return address + "-" + trimmed(s.text('A', 1, 7));
}

std::string project_name(const Source& s) { return std::string(trim_start(s.text('A', 1, 9))); }

// Both fields filled, or neither, gives empty text. An empty result still matters: it clears a
// destination that holds the word composed before the edit.
std::string property_rights(const Source& s) {
  const bool fee = !blank(s.text('A', 1, 16)), lease = !blank(s.text('A', 1, 17));
  if (fee && !lease) return "Fee";
  if (lease && !fee) return "Leasehold";
  return {};
}

// Joins the location word and the rating at D-1-18. A tick in B-1-2 and one in D-1-19 give
// "Suburban/Avg."; without a location word the same rating gives "Average".
std::string location(const Source& s) {
  static constexpr std::array<const char*, 3> kWords{"Urban", "Suburban", "Rural"};
  std::string out;
  int marks = 0, chars = 0, which = -1;
  for (int i = 0; i < 3; ++i) {
    std::string t = trimmed(s.text('B', 1, 1 + i));
    chars += static_cast<int>(t.size());
    if (ticked(t)) {
      ++marks;
      which = i;
    }
  }
  // Demands one tick and no other character in the three fields, so an X beside a stray entry
  // yields no word.
  if (marks == 1 && chars == 1) out = kWords[static_cast<std::size_t>(which)];
  append_rating(out, s, 'D', 1, 18);
  return out;
}

// The section and head are template arguments so that each instance is a plain function that fits
// Carry::compose.
template <char Section, int Head>
std::string rating_of(const Source& s) {
  std::string out;
  append_rating(out, s, Section, 1, Head);
  return out;
}

struct Appliance {
  int number;  // E-2 field
  const char* abbreviation;
};
// Table order is the order of listing. The blank ending each abbreviation separates the items, and
// the last one is trimmed off.
constexpr std::array<Appliance, 10> kKitchen{{{24, "Ref "}, {25, "R/O "}, {26, "F/H "}, {27, "Wsh "}, {28, "Dry "},
                                              {29, "I/C "}, {30, "Dsp "}, {31, "D/W "}, {32, "M/W "}, {33, "Cmp "}}};
constexpr int kItemsPerLine = 3, kKitchenLines = 3;

template <int Line>
std::string kitchen_line(const Source& s) {
  std::string out;
  int listed = 0;
  for (const Appliance& a : kKitchen) {
    std::string t = trimmed(s.text('E', 2, a.number));
    // An entry of just P is passed over and takes up no place on the lines.
    if (t.empty() || t == "p" || t == "P") continue;
    const int line = std::min(listed / kItemsPerLine, kKitchenLines - 1);
    if (line == Line) out += a.abbreviation;
    ++listed;
  }
  return trimmed(out);
}

// Exactly one of fields 37 and 38 must be filled; with 38 alone, the wording typed in 39 is used.
std::string air_conditioning(const Source& s) {
  const bool central = !blank(s.text('E', 2, 37)), other = !blank(s.text('E', 2, 38));
  if (central && !other) return "Central Air";
  if (other && !central) return trimmed(s.text('E', 2, 39));
  return {};
}

// The long wording is kept for one-character numbers: 2 gives "2 Spaces/Unit", while 1.5 gives
// "1.5 Sp/Unt" and 12 gives "12 Sp/Unt". Blank or 0 gives nothing.
std::string parking(const Source& s) {
  const double ratio = s.number('D', 2, 21);
  if (ratio == 0) return {};
  std::array<char, 48> buf{};
  if (ratio != std::floor(ratio))
    std::snprintf(buf.data(), buf.size(), "%.1f", ratio);
  else
    std::snprintf(buf.data(), buf.size(), "%.0f", ratio);
  std::string n = buf.data();
  return n + (n.size() == 1 ? " Spaces/Unit" : " Sp/Unt");
}

std::string unit_charge(const Source& s) {
  const double v = s.number('G', 1, 1);
  return v == 0 ? std::string() : "$" + whole_number(v);
}

// A blank percentage and a typed 0 differ: blank gives empty text, 0 gives "Unfinished", and 50
// gives "50% Finished".
std::string basement_finished(const Source& s) {
  std::string t = s.text('E', 1, 6);
  if (blank(t)) return {};
  const double v = s.number('E', 1, 6);
  if (v == 0) {
    // Nothing was carried from an old 0 into an empty destination.
    if (s.old && blank(value_of(coded_field('I', 1, 19)))) return {};
    return "Unfinished";
  }
  return whole_number(v) + "% Finished";
}

std::string basement_area(const Source& s) {
  const double v = s.number('E', 1, 7);
  return v == 0 ? std::string() : whole_number(v) + " Sq.Ft.";
}

std::string client_name(const Source& s) { return trimmed(s.text('Q', 1, 3)); }

// "1 Main St", "Springfield" and "IL" give "1 Main St, Springfield IL". The comma is added when
// both first lines are filled and the first does not already end in one. Three empty lines leave
// two spaces, which blank() still treats as blank.
std::string joined_address(const Source& s) {
  std::string one = trimmed(s.text('Q', 1, 4)), two = trimmed(s.text('Q', 1, 5)), three = trimmed(s.text('Q', 1, 6));
  std::string out = one;
  if (!one.empty() && !two.empty() && one.back() != ',') out += ",";
  return out + " " + two + " " + three;
}

// ---- the carry table ---------------------------------------------------------------------------

struct Carry {
  char section;  // source fields, numbers as displayed
  int page;
  // The range of fields whose leaving triggers this row; compose may read others besides.
  int first, last;
  char dest_section;
  int dest_page, dest_number;
  // Called once for the present values and once for the entry values, so it must depend on its
  // Source alone for whatever the user may just have edited.
  std::string (*compose)(const Source&);
  std::string_view title;
};

// Every matching row is run, in table order. The kitchen range appears three times because one
// appliance more or less can shift items between the lines, so all three have to be composed
// again.
constexpr std::array kCarries{
    Carry{'A', 1, 7, 8, 'I', 1, 1, address_unit, kGridTitle},
    Carry{'A', 1, 9, 9, 'I', 1, 2, project_name, kGridTitle},
    Carry{'A', 1, 16, 16, 'I', 2, 9, property_rights, kGridTitle},
    Carry{'B', 1, 1, 1, 'I', 1, 7, location, kGridTitle},
    Carry{'D', 1, 18, 18, 'I', 1, 7, location, kGridTitle},
    Carry{'D', 1, 38, 38, 'I', 1, 10, rating_of<'D', 38>, kGridTitle},
    Carry{'D', 1, 50, 50, 'I', 1, 9, rating_of<'D', 50>, kGridTitle},
    Carry{'F', 1, 1, 1, 'I', 1, 12, rating_of<'F', 1>, kGridTitle},
    Carry{'F', 1, 5, 5, 'I', 2, 1, rating_of<'F', 5>, kGridTitle},
    Carry{'F', 1, 9, 9, 'I', 2, 3, rating_of<'F', 9>, kGridTitle},
    Carry{'E', 2, 24, 33, 'I', 2, 12, kitchen_line<0>, kGridTitle},
    Carry{'E', 2, 24, 33, 'I', 2, 13, kitchen_line<1>, kGridTitle},
    Carry{'E', 2, 24, 33, 'I', 2, 14, kitchen_line<2>, kGridTitle},
    Carry{'E', 2, 37, 37, 'I', 2, 2, air_conditioning, kGridTitle},
    Carry{'E', 2, 39, 39, 'I', 2, 2, air_conditioning, kGridTitle},
    Carry{'D', 2, 21, 21, 'I', 2, 4, parking, kGridTitle},
    Carry{'G', 1, 1, 1, 'I', 2, 8, unit_charge, kGridTitle},
    Carry{'E', 1, 6, 6, 'I', 1, 19, basement_finished, kGridTitle},
    Carry{'E', 1, 7, 7, 'I', 1, 18, basement_area, kGridTitle},
    Carry{'Q', 1, 3, 3, 'A', 1, 20, client_name, kLenderTitle},
};

// Turns the displayed numbers back into the zero-based ones field_code is given.
std::string dest_code(char section, int page, int number) { return field_code(section, page - 1, number - 1); }

bool carry_to(char section, int page, int number, const std::string& text, const std::string& comparison,
              std::string_view title) {
  FieldRecord& dest = coded_field(section, page, number);
  return carry_text(dest, text, comparison, dest_code(section, page, number), title,
                    dest.label ? std::string_view(dest.label) : std::string_view());
}

bool is_group(const FieldRecord& f) {
  const int kind = f.kind();
  return kind == kGroup || kind == kGroupText || kind == kChoice;
}

// Whether the field just left (or one of its group's members) differs from its entry value.
bool source_changed(const FieldRecord* fields, int index) {
  const FieldRecord& f = fields[index];
  if (field_changed(f)) return true;
  if (!is_group(f)) return false;
  const auto& ed = editor();
  // A member is compared by its first character, with a missing buffer counting as empty, so
  // setting or removing an X in a group marks the group as changed.
  for (int k = 1; k <= f.group && k < 10; ++k) {
    const FieldRecord& m = fields[index + k];
    if ((m.value ? m.value[0] : 0) != ed.old_members[static_cast<std::size_t>(k)][0]) return true;
  }
  return false;
}

// ---- rooms ------------------------------------------------------------------------------------

constexpr std::array<int, 3> kRoomRows{23, 33, 44};  // first field of the rows above grade
// Offsets from a row's first field. The bath, offset 5, is left out because baths are totalled
// apart and are not rooms.
constexpr std::array<int, 6> kCountedRooms{1, 2, 3, 4, 6, 7};  // Liv., Din., Kit., Bed., Fam., Rec.
constexpr int kBedroom = 4, kBath = 5;
constexpr int kTotalRooms = 54, kBedrooms = 55, kBaths = 56;       // E-1
// Same order as the E-1 totals, which room_totals relies on to turn one number into the other.
constexpr int kGridRooms = 13, kGridBedrooms = 14, kGridBaths = 15;  // I-1

// Tries 0, 1 and then 2 decimals and stops at the first text that reads back as the same value: 3
// gives "3", 2.5 gives "2.5", 2.75 gives "2.75".
std::string fewest_decimals(double v) {
  std::array<char, 48> buf{};
  for (int d = 0; d <= 2; ++d) {
    std::snprintf(buf.data(), buf.size(), "%.*f", d, v);
    if (std::fabs(std::atof(buf.data()) - v) < 1e-9) break;
  }
  return buf.data();
}

// Text already as wide as the field, or wider, comes back uncut.
std::string right_aligned(std::string t, int width) {
  if (static_cast<int>(t.size()) < width) t.insert(0, static_cast<std::size_t>(width) - t.size(), ' ');
  return t;
}

void store_rooms(double rooms, double bedrooms, const std::string& bath1, const std::string& bath2,
                 const std::string& bath3) {
  FieldRecord& e_rooms = coded_field('E', 1, kTotalRooms);
  FieldRecord& e_beds = coded_field('E', 1, kBedrooms);
  FieldRecord& e_baths = coded_field('E', 1, kBaths);
  put_number(e_rooms, rooms);
  put_number(e_beds, bedrooms);
  // The bath text is composed separately for each destination, since padding and the room for a
  // "+" depend on that field's own length.
  put_text(e_baths, bath_total(bath1, bath2, bath3, e_baths.length));
  put_number(coded_field('I', 1, kGridRooms), rooms);
  put_number(coded_field('I', 1, kGridBedrooms), bedrooms);
  FieldRecord& i_baths = coded_field('I', 1, kGridBaths);
  put_text(i_baths, bath_total(bath1, bath2, bath3, i_baths.length));
  const auto& ed = editor();
  // The totals are redrawn just when their own page is the one being edited; drawing them on
  // another page would spoil it.
  if (ed.section == 'E' && ed.page == 0)
    for (const FieldRecord* f : {&e_rooms, &e_beds, &e_baths}) redraw_field(*f);
}

}  // namespace

// Page and number are as displayed, from 1. Neither is checked here, so the caller must name a
// field that exists. The reference is to the field record itself, and writing through it changes
// the form.
FieldRecord& coded_field(char section, int page, int number) {
  return page_entry(find_page(section, page)).fields[number - 1];
}

// Returns true when the destination was written, false when it already held the text or was kept.
// `comparison` is what the source gave before the edit: if E-1-7 goes from 400 to 600, "400
// Sq.Ft." in I-1-18 matches it and becomes "600 Sq.Ft." unasked, while wording the user typed
// there does not match.
bool carry_text(FieldRecord& dest, std::string_view new_text, std::string_view comparison, std::string_view code,
                std::string_view title, std::string_view label) {
  const std::string_view current = value_of(dest);
  if (same_over(trim_start(current), trim_start(new_text), dest.length)) return false;
  std::string text(new_text), compare(comparison);
  // Done before the question, so the user is shown the text exactly as it would be stored.
  if (sess::byte(sess::kUpperCase)) {
    text = upper(text);
    compare = upper(compare);
  }
  if (!blank(current) && !same_over(trim_start(current), trim_start(compare), dest.length)) {
    const int option = sess::byte(sess::kCarryForward);
    if (option == kAskAlways) {
      if (!ask_replace(text, current, dest.length, code, title, label)) return false;
    } else if (option != kReplaceAlways) {
      return false;
    }
  }
  put_text(dest, text);
  const auto& ed = editor();
  // The code looks like "I-2-9": its first character is the section and its third the page digit.
  // Editor page 1 gives '2', so the field is redrawn when it is on the page in view.
  if (code.size() >= 3 && code[0] == ed.section && code[2] == static_cast<char>('1' + ed.page)) redraw_field(dest);
  return true;
}

bool ask_replace(std::string_view new_text, std::string_view dest_text, int length, std::string_view code,
                 std::string_view title, std::string_view label) {
  // Drops runs of two or more asterisks and keeps single ones, so the decoration around a title
  // does not appear in the box.
  const auto tidy = [](std::string_view t) {
    std::string out;
    for (std::size_t i = 0; i < t.size();) {
      std::size_t run = 0;
      while (i + run < t.size() && t[i + run] == '*') ++run;
      if (run >= 2) {
        i += run;
        continue;
      }
      if (run == 1) {
        out += '*';
        ++i;
        continue;
      }
      out += t[i++];
    }
    return out;
  };
  const std::string head = tidy(title), name = tidy(label);
  // Both texts are cut to what the destination can hold and to 75 columns at most, so that they
  // fit the box.
  const auto cut = static_cast<std::size_t>(std::clamp(length, 0, 75));
  const std::string shown_new(new_text.substr(0, std::min(new_text.size(), cut)));
  const std::string shown_old(dest_text.substr(0, std::min(dest_text.size(), cut)));
  std::size_t width = std::max({kContains.size(), kReplaceWith.size(), shown_new.size(), shown_old.size(),
                                head.size(), name.size()});
  // Centres the box with two columns to spare on each side of the text. A width of 41 gives left
  // 17 and right 61; a width of 75 gives 0 and 78, leaving column 79 for the shadow.
  const int left = (76 - static_cast<int>(width)) / 2;
  const int right = left + static_cast<int>(width) + 3;
  constexpr int kTop = 5, kBottom = 18;
  // The box's shadow falls one row below and one column right of it.
  const Rect saved{kTop, static_cast<std::uint8_t>(left), kBottom + 1,
                   static_cast<std::uint8_t>(std::min(right + 1, 79))};
  // Must come before the box is drawn, and the same rectangle is put back after the answer.
  save_window(saved);
  pop_box(left, kTop, right, kBottom, "", colour::kWarning);
  const auto centred = [&](int row, std::string_view t, int colour) {
    write_text(row, left + (right - left + 1 - static_cast<int>(t.size())) / 2, t, colour);
  };
  centred(7, kContains, colour::kWarning);
  centred(8, shown_old, kValueColour);
  centred(9, kReplaceWith, colour::kWarning);
  centred(10, shown_new, kValueColour);
  centred(12, head, colour::kWarning);
  centred(13, name, colour::kWarning);
  centred(14, code, colour::kWarning);
  centred(16, kYesNo, colour::kWarning);
  const int prompt_col = left + (right - left + 1 - static_cast<int>(kYesNo.size())) / 2;
  // Puts the cursor on the underscore that ends the prompt.
  set_cursor(16, prompt_col + static_cast<int>(kYesNo.size()) - 1);
  bell();
  const Key answer = get_key_in("YN", 1);
  restore_window(saved);
  return answer == 'Y';
}

// Adds a rating to `out`, after a "/" if something is there already. Unless exactly one field is
// ticked or the head holds typed words, `out` stays as it was.
void rating_text(std::string& out, std::string_view head, std::string_view avg, std::string_view fair,
                 std::string_view poor) {
  std::string text;
  // A head of two or more characters is the user's own wording and is taken as it stands; a
  // shorter one is treated as a tick box along with the other three.
  if (trimmed(head).size() < 2) {
    const std::array<std::string_view, 4> fields{head, avg, fair, poor};
    int marks = 0, which = -1;
    for (int i = 0; i < 4; ++i)
      if (ticked(trimmed(fields[static_cast<std::size_t>(i)]))) {
        ++marks;
        which = i;
      }
    if (marks != 1) return;
    static constexpr std::array<const char*, 4> kWords{"Good", "Avg.", "Fair", "Poor"};
    // "Average" is spelled out when it stands alone and shortened after a location word, as in
    // "Urban/Avg.".
    text = which == 1 && out.empty() ? "Average" : kWords[static_cast<std::size_t>(which)];
  } else {
    text = trimmed(head);
    if (text.empty()) return;
  }
  if (!out.empty()) out += "/";
  out += text;
}

// Runs as a field is left and hands back the proposed next field unchanged, so it does not affect
// where the user goes.
int carry_forward(int proposed, Key) {
  const auto& ed = editor();
  if (!ed.fields) return proposed;
  const FieldRecord& left = ed.fields[ed.field];
  if (!source_changed(ed.fields, ed.field)) return proposed;
  // While the user stays on the same group nothing is carried yet; the choice may still change.
  if (is_group(left) && proposed == ed.field) return proposed;
  const int number = ed.field + 1;
  for (const Carry& c : kCarries) {
    if (c.section != ed.section || c.page != ed.page + 1 || number < c.first || number > c.last) continue;
    // The second text is composed from the entry values, which lets carry_text tell its own
    // earlier result from something the user typed.
    carry_to(c.dest_section, c.dest_page, c.dest_number, c.compose(Source{false}), c.compose(Source{true}),
             c.title);
  }
  return proposed;
}

int client_address_snapshot(int field, Key) {
  // Taken once per visit, before any line is edited. Later the old joined address could not be
  // rebuilt, because the editor keeps entry values for the field being left and not for the lines
  // left earlier.
  if (!state.address_snapped) {
    const FieldRecord& lender = coded_field('A', 1, 21);
    state.address_equal = same_over(value_of(lender), joined_address(Source{false}), lender.length);
    state.address_snapped = true;
  }
  return field;
}

int client_address_left(int proposed, Key) {
  constexpr int kFirstLine = 3, kLastLine = 5;  // Q-1-4 .. Q-1-6
  const auto& ed = editor();
  // Noted before the move is judged, so a change to one line is remembered when the user goes on
  // to the next.
  if (ed.fields && field_changed(ed.fields[ed.field])) state.address_changed = true;
  // Still inside the address: wait, so that a half-entered address is not carried and the user is
  // asked once at most.
  if (proposed >= kFirstLine && proposed <= kLastLine) return proposed;
  if (!state.address_changed) return proposed;
  const std::string text = joined_address(Source{false});
  // If the lender's address matched on entry, it is compared with itself and so replaced unasked.
  // Otherwise the new text is passed, which carry_text has by then found different from the
  // destination, so the setting decides unless the destination is blank.
  const std::string comparison = state.address_equal ? std::string(value_of(coded_field('A', 1, 21))) : text;
  carry_to('A', 1, 21, text, comparison, kLenderTitle);
  // Lets the next visit take a fresh snapshot.
  state.address_snapped = false;
  state.address_changed = false;
  return proposed;
}

void reset_client_address() { state = {}; }

// Adds three bath counts whose fractions stand for kinds of bath, so they are counted by kind and
// not simply summed. A "+" says there is more than the number can show: "1.5" and "1.5" give 2.5+,
// not 3.
std::string bath_total(std::string_view first, std::string_view second, std::string_view third, int width) {
  double whole = 0;
  int quarter = 0, half = 0, three = 0;
  bool plus = false;
  for (std::string_view v : {first, second, third}) {
    std::string t = trimmed(v);
    // A "+" typed on any row is taken off before the number is read and carries over to the total;
    // a lone "+" adds nothing else.
    if (!t.empty() && t.back() == '+') {
      plus = true;
      t.pop_back();
    }
    if (t.empty()) continue;
    double n = read_number(t.c_str(), static_cast<int>(t.size()));
    clear_reader_flags();
    const double w = std::floor(n);
    whole += w;
    // Rounded to whole hundredths so that binary fractions cannot miss a match. A fraction other
    // than .25, .50 or .75 is left out of the total.
    const int hundredths = static_cast<int>(std::lround((n - w) * 100));
    quarter += hundredths == 25;
    half += hundredths == 50;
    three += hundredths == 75;
  }
  double total = whole;
  if (half >= 1) {
    // Beside a half bath each three-quarter bath counts as a whole one: 1.75 and 1.5 give 2 + 1 +
    // 0.5 = 3.5.
    total += three + 0.5;
    plus = plus || half >= 2 || quarter >= 1;
  } else if (three >= 1 && quarter == 0) {
    // A single three-quarter bath stays .75, but several count as whole ones: 1.75 twice gives 2 +
    // 2 = 4.
    total += three == 1 ? 0.75 : three;
  } else if (three >= 1) {
    // With quarter baths present, three-quarter ones count as whole: 1.75 and 1.25 give 2 + 1 +
    // 0.25 = 3.25.
    total += three + 0.25;
    plus = plus || quarter >= 2;
  } else if (quarter >= 1) {
    total += 0.25;
    plus = plus || quarter >= 2;
  }
  std::string number = fewest_decimals(total);
  std::string text = right_aligned(number, width);
  // The "+" takes the last column by dropping a leading blank: at width 5, "  2.5" becomes "
  // 2.5+". A number that fills the field has no blank to give up, so the mark is omitted.
  if (plus && static_cast<int>(number.size()) < width) text = text.substr(1) + "+";
  return text;
}

int room_totals(int proposed, Key) {
  const auto& ed = editor();
  if (!ed.fields || !field_changed(ed.fields[ed.field])) return proposed;
  const int number = ed.field + 1;
  if (number >= kTotalRooms) {
    // Typed totals go straight to the grid.
    const int grid = kGridRooms + (number - kTotalRooms);
    // The offset from field 54 picks the grid field: 55, the bedrooms, gives 14.
    FieldRecord& dest = coded_field('I', 1, grid);
    // Baths go over as text, because a "+" would be lost in a number.
    if (number == kBaths)
      put_text(dest, right_aligned(trimmed(value_of(ed.fields[ed.field])), dest.length));
    else
      put_number(dest, field_number(ed.fields[ed.field]));
    return proposed;
  }
  // Everything is added afresh from the three rows, so cleared rooms drop out and repeated calls
  // do not pile up. This also overwrites totals typed earlier.
  double rooms = 0, bedrooms = 0;
  std::array<std::string, 3> baths;
  for (std::size_t r = 0; r < kRoomRows.size(); ++r) {
    const int start = kRoomRows[r];
    // Bedrooms are among the counted rooms and are added up again on their own below. For the row
    // starting at 23 the bedrooms are field 27 and the baths field 28.
    for (int offset : kCountedRooms) rooms += field_number(coded_field('E', 1, start + offset));
    bedrooms += field_number(coded_field('E', 1, start + kBedroom));
    baths[r] = std::string(value_of(coded_field('E', 1, start + kBath)));
  }
  store_rooms(rooms, bedrooms, baths[0], baths[1], baths[2]);
  return proposed;
}

void guideline_note(int, char) {
  // Both grids are examined, but just the one on the summary page can be coloured.
  const int shown = summary_shows_second_grid() ? grid::kSecondGrid : grid::kFirstGrid;
  constexpr int kGrossOffset = 1, kNetOffset = 2;
  bool note = false;
  for (int g : {grid::kFirstGrid, grid::kSecondGrid})
    for (int c = 0; c < 3; ++c) {
      const AdjustmentFlags flags = adjustment_flags(g, c);
      if (!flags.line && !flags.gross && !flags.net) continue;
      note = true;
      // Comes after the note is set, so an adjustment in the grid out of view still brings up the
      // message.
      if (g != shown) continue;
      const int base = grid::total(grid::kSummaryTotals, c);
      // Gross and net are recoloured in the totals of that column; a line flag alone brings up the
      // note without colouring anything here.
      if (flags.gross) grid::draw_in_colour(grid::summary_field(base + kGrossOffset), colour::kWarning);
      if (flags.net) grid::draw_in_colour(grid::summary_field(base + kNetOffset), colour::kWarning);
    }
  if (note) show_at(23, 22, kGuidelineNote, colour::kWarning);
}

}  // namespace rules
