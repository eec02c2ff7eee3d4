// Alt-X in the addendum editor: one section of another report's addendum
// inserted at the cursor, appended, or put in place of the section.
#include <cstring>
#include <string>
#include <vector>

#include "addendum/store.h"
#include "exchange/exchange.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace exchange {
namespace {

// Corner cells of the window, both ends inclusive. These are what pop_box is given; window_area
// adds one to the far corner.
constexpr int kTop = 9, kLeft = 11, kBottom = 15, kRight = 67;
constexpr std::string_view kTitle = "Extract Section From Report";
// extract_prompt's placement answer is compared with these values as a plain int, so a negative
// answer can stand for "no choice".
enum Placement { kInsert = 0, kAppend = 1, kReplace = 2 };

// The far corner becomes row 16 and column 68, one past the box's 15 and 67. Saving and restoring
// both use this area, so the two match.
Rect window_area() {
  return Rect{static_cast<std::uint8_t>(kTop), static_cast<std::uint8_t>(kLeft), static_cast<std::uint8_t>(kBottom + 1),
              static_cast<std::uint8_t>(kRight + 1)};
}

// Compares file names without regard to case. Unequal lengths are settled first, so the loop may
// index both names with the same i.
bool same_file(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (to_upper(a[i]) != to_upper(b[i])) return false;
  return true;
}

// Takes the line numbers of a section in chain order. Working from this copy lets callers release
// or relink lines without losing the way to the next one.
std::vector<int> chain_of(int section) {
  std::vector<int> lines;
  for (int i = addendum::section_head(section); i != addendum::kNone; i = addendum::line(i).next)
    lines.push_back(i);
  return lines;
}

void release_all(const std::vector<int>& lines) {
  for (int i : lines) addendum::release_line(i);
}

// The other report's section in a chain of its own, without its leading
// default paragraph; empty when no user text remains. The section keeps its
// own lines throughout.
std::vector<int> read_other_section(int section, const std::string& file) {
  // The section's head is set aside so that the load builds its chain from an empty section. It
  // must be put back on every path.
  const int own = addendum::section_head(section);
  addendum::set_section_head(section, addendum::kNone);
  addendum::load_addendum(addendum::Source::Report, section, file, false);
  std::vector<int> lines;
  // Both queries take only the section, so they have to run while the loaded chain is still its
  // head.
  const int first_user = addendum::first_user_line(section);
  const int default_line = addendum::default_text_line(section);
  std::vector<int> loaded = chain_of(section);
  addendum::set_section_head(section, own);
  if (first_user == addendum::kNone) {
    release_all(loaded);
    return lines;
  }
  bool dropping = false;
  for (int i : loaded) {
    if (i == default_line) dropping = true;
    if (i == first_user) dropping = false;
    if (dropping) addendum::release_line(i);
    else lines.push_back(i);
  }
  return lines;
}

// Clears the links a line still has from the loaded chain, before it is linked into the section.
void fresh(int index) {
  addendum::line(index).previous = addendum::kNone;
  addendum::line(index).next = addendum::kNone;
}

int text_length(int index) { return static_cast<int>(std::strlen(addendum::line(index).text)); }

}  // namespace

// Returns false when the user cancels, the report cannot be opened, there is nothing to take over
// or no line can be allocated for a split. On success line and column are moved to the new cursor
// position. A negative line on entry means there is no cursor line.
bool extract_addendum_section(int section, int& line, int& column) {
  int placement = -1;
  {
    save_window(window_area());
    pop_box(kLeft, kTop, kRight, kBottom, kTitle, colour::kBackground);
    if (extract_prompt(Ask::ReportName) == 1) placement = extract_prompt(Ask::Placement);
    OtherReport check;
    // The report is opened here only to test it. A cancelled prompt leaves placement negative,
    // which skips the open.
    if (placement >= 0 && !check.open(extract_path(), 0)) {
      extract_prompt(Ask::BadReport);
      placement = -1;
    }
    restore_window(window_area());
  }
  if (placement < 0) return false;
  // Without an addendum file of the other report nothing changes here.
  const std::string other = other_addendum_file(extract_path());

  if (placement == kReplace) {
    // When the chosen report's addendum is the one being edited, there is no other text to bring
    // in. A defaults report then loads the section again from its own file, and another report
    // gets the section from the defaults.
    if (!same_file(other_addendum_home(extract_path()), addendum::addendum_path(addendum::addendum_report()))) {
      if (other.empty()) return false;
      addendum::load_addendum(addendum::Source::Report, section, other, false);
    } else if (addendum::is_defaults_report(addendum::addendum_report())) {
      addendum::load_addendum(addendum::Source::Report, section, {}, false);
    } else {
      addendum::release_section(section);
      addendum::load_addendum(addendum::Source::Defaults, section, {}, true);
    }
    line = addendum::last_line(section);
    column = 0;
    return true;
  }

  if (other.empty()) return false;
  std::vector<int> lines = read_other_section(section, other);
  if (lines.empty()) return false;

  if (placement == kAppend) {
    // Moving after along keeps the order: adding 7 and 8 behind 3 gives 3, 7, 8.
    int after = addendum::last_line(section);
    for (int i : lines) {
      fresh(i);
      addendum::link_after(section, after, i);
      after = i;
    }
    line = addendum::last_line(section);
    column = text_length(line);
    return true;
  }

  // Insert: a cursor inside the text splits its line; the tail keeps the flags.
  const bool inside = line >= 0 && column > 0 && column < text_length(line);
  // In a text of 5 characters, columns 1 to 4 are inside and column 5 is at the end. Column 0 is
  // neither, so the new lines go in front of the whole line.
  const bool at_end = line >= 0 && column > 0 && !inside;
  int before = line;
  if (inside) {
    // The tail is allocated before any text is changed, so a failure leaves the section as it was
    // and only the loaded lines have to be given back.
    int tail = addendum::allocate_line();
    if (tail == addendum::kNone) {
      release_all(lines);
      return false;
    }
    addendum::Line& head = addendum::line(line);
    // The tail must be copied before the head is cut at the same column. The head then loses its
    // paragraph end, since the paragraph now finishes in the tail.
    addendum::set_line_text(tail, head.text + column);
    addendum::line(tail).flags = head.flags;
    head.text[column] = 0;
    head.flags = static_cast<std::uint8_t>(head.flags & ~addendum::kParagraphEnd);
    addendum::link_after(section, line, tail);
    before = tail;
  }
  const int cursor_line = line;
  // Each line goes directly in front of the same line, so the order holds: 7 and then 8 before 4
  // gives 7, 8, 4. Without a cursor line they are added at the end.
  for (int i : lines) {
    fresh(i);
    if (before == addendum::kNone) addendum::link_after(section, addendum::last_line(section), i);
    else addendum::link_before(section, before, i);
  }
  if (inside) {
    line = before;
    column = 0;
  } else if (at_end && addendum::line(cursor_line).next != addendum::kNone) {
    line = addendum::line(cursor_line).next;
    column = 0;
  } else {
    line = addendum::last_line(section);
    column = text_length(line);
  }
  return true;
}

}  // namespace exchange
