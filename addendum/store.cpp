/*
 * Keeps the addendum's text lines in one static pool and threads them by index into a doubly
 * linked chain per section. A new line is allocated, then linked; a single line leaves by being
 * unlinked, then released, because neither step does the other's work. The queries walk a chain
 * from its head and judge by text and flags what the section holds.
 */
#include "addendum/store.h"

#include <algorithm>
#include <bitset>
#include <cstring>

namespace addendum {

const char* const kSectionNames[kSectionCount + 1] = {
    "1", "B-3-1", "B-3-2", "C-2-8", "D-2-24", "D-2-25", "F-2-26",
    "G-1-28", "H-1-19", "M-1-1", "M-1-9", "O-1-1", "2", "",
};

namespace {

// Invariants: heads[s] is kNone or the first line of section s, and each
// line is on at most one section's list; free_count is the number of lines
// not taken; reset_store() puts the pool back as built here.
struct PoolState {
  std::array<Line, kPoolLines> lines{};
  // Lines handed out and not yet released. A line just allocated counts as
  // taken before it is linked anywhere, so two allocations in a row never
  // return the same line.
  std::bitset<kPoolLines> taken;
  std::array<std::int16_t, kSectionCount> heads{};
  int last_allocated = kPoolLines - 1;
  int free_count = kPoolLines;
};
PoolState pool = [] {
  PoolState p;
  for (Line& l : p.lines) l = Line{kNone, kNone, {}, 0, 0};
  p.heads.fill(kNone);
  return p;
}();

bool valid(int index) { return index >= 0 && index < kPoolLines; }
bool valid_section(int s) { return s >= 0 && s < kSectionCount; }

void clear_line(Line& l) {
  l.previous = kNone;
  l.next = kNone;
  l.text[0] = '\0';
  l.flags = 0;
  l.reserved = 0;
}

}  // namespace

Line& line(int index) { return pool.lines[static_cast<std::size_t>(std::clamp(index, 0, kPoolLines - 1))]; }
bool is_ruler(int index) { return valid(index) && (line(index).flags & kRuler) != 0; }
bool is_dot_line(int index) { return valid(index) && line(index).text[0] == '.'; }
bool is_empty(int index) { return !valid(index) || line(index).text[0] == '\0'; }

void set_line_text(int index, std::string_view text) {
  if (!valid(index)) return;
  Line& l = line(index);
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(kLineTextBytes - 1));
  std::memcpy(l.text, text.data(), n);
  l.text[n] = '\0';
}

int allocate_line() {
  // The last step comes back to the line allocated last, so each line is tried once before the
  // pool counts as full.
  for (int step = 1; step <= kPoolLines; ++step) {
    const int i = (pool.last_allocated + step) % kPoolLines;
    if (pool.taken[static_cast<std::size_t>(i)]) continue;
    pool.taken[static_cast<std::size_t>(i)] = true;
    clear_line(line(i));
    pool.last_allocated = i;
    --pool.free_count;
    return i;
  }
  return kNone;
}

void release_line(int index) {
  if (!valid(index)) return;
  clear_line(line(index));
  // A line that is already free is not counted again, so a second release leaves free_count right.
  if (!pool.taken[static_cast<std::size_t>(index)]) return;
  pool.taken[static_cast<std::size_t>(index)] = false;
  ++pool.free_count;
}

int free_lines() { return pool.free_count; }

int recount_free_lines() {
  int n = 0;
  for (int i = 0; i < kPoolLines; ++i) {
    const Line& l = line(i);
    if (l.previous == kNone && l.next == kNone && l.text[0] == '\0' && !pool.taken[static_cast<std::size_t>(i)]) ++n;
  }
  pool.free_count = n;
  return n;
}

int find_section(std::string_view name) {
  if (name.empty()) return kNone;
  for (int s = 0; kSectionNames[s][0] != '\0'; ++s)
    if (name == kSectionNames[s]) return s;
  return kNone;
}

int section_head(int section) { return valid_section(section) ? pool.heads[static_cast<std::size_t>(section)] : kNone; }
void set_section_head(int section, int index) {
  if (valid_section(section)) pool.heads[static_cast<std::size_t>(section)] = static_cast<std::int16_t>(valid(index) ? index : kNone);
}

// The line must not be on a chain, since its old links are overwritten. With 3 followed by 5,
// linking 7 after 3 sets 7's links to 3 and 5, then 5's previous and 3's next to 7; a.next is
// changed last because the steps before it still read it.
void link_after(int section, int after, int index) {
  if (!valid(index) || !valid_section(section)) return;
  Line& l = line(index);
  if (!valid(after)) {
    const int head = section_head(section);
    l.previous = kNone;
    l.next = static_cast<std::int16_t>(head);
    if (valid(head)) line(head).previous = static_cast<std::int16_t>(index);
    set_section_head(section, index);
    return;
  }
  Line& a = line(after);
  l.previous = static_cast<std::int16_t>(after);
  l.next = a.next;
  if (valid(a.next)) line(a.next).previous = static_cast<std::int16_t>(index);
  a.next = static_cast<std::int16_t>(index);
}

void link_before(int section, int before, int index) {
  // With no line to go before, the new one is appended; in an empty section last_line gives kNone,
  // and link_after then makes it the head.
  if (!valid(before)) {
    link_after(section, last_line(section), index);
    return;
  }
  link_after(section, line(before).previous, index);
}

void unlink_line(int section, int index) {
  if (!valid(index)) return;
  Line& l = line(index);
  if (valid(l.previous)) line(l.previous).next = l.next;
  if (valid(l.next)) line(l.next).previous = l.previous;
  // This needs l.next before it is cleared, and the line's own section: with another one, the true
  // head would still name the unlinked line.
  if (section_head(section) == index) set_section_head(section, l.next);
  l.previous = kNone;
  l.next = kNone;
}

void release_section(int section) {
  int i = section_head(section);
  // A damaged chain cannot run for ever: a section holds at most the pool.
  for (int n = 0; valid(i) && n < kPoolLines; ++n) {
    // release_line wipes the links, so the way onward is saved first.
    const int next = line(i).next;
    release_line(i);
    i = next;
  }
  set_section_head(section, kNone);
}

void reset_store() {
  for (int i = 0; i < kPoolLines; ++i) clear_line(line(i));
  pool.taken.reset();
  pool.heads.fill(kNone);
  pool.last_allocated = kPoolLines - 1;
  pool.free_count = kPoolLines;
}

// ---- queries ------------------------------------------------------------------------

namespace {
// Walks a chain from `from`, at most the pool's size of steps.
template <typename Visit>
void walk(int from, Visit visit) {
  // The link is read after visit returns, so a visitor must not release or relink the line it is
  // given.
  for (int i = from, n = 0; valid(i) && n < kPoolLines; i = line(i).next, ++n)
    if (!visit(i)) return;
}

int first_non_empty_text(int from) {
  int found = kNone;
  walk(from, [&](int i) {
    // Dot lines count as text here; just rulers and empty lines are skipped.
    if (is_ruler(i) || is_empty(i)) return true;
    found = i;
    return false;
  });
  return found;
}

bool passed_over(int i) { return is_ruler(i) || is_dot_line(i); }
}  // namespace

int last_line(int section) {
  int last = kNone;
  walk(section_head(section), [&](int i) {
    last = i;
    return true;
  });
  return last;
}

int first_user_line(int section) {
  const int head = section_head(section);
  int first = kNone;
  walk(head, [&](int i) {
    if (passed_over(i)) return true;
    first = i;
    return false;
  });
  if (first == kNone || (line(first).flags & kDefaultText) == 0) return first_non_empty_text(head);
  // Through the default paragraph: it ends at a paragraph end or the last line.
  int end = first;
  walk(first, [&](int i) {
    end = i;
    return (line(i).flags & kParagraphEnd) == 0;
  });
  return first_non_empty_text(line(end).next);
}

int default_text_line(int section) {
  int found = kNone;
  walk(section_head(section), [&](int i) {
    if (passed_over(i)) return true;
    if (line(i).flags & kDefaultText) {
      found = i;
      return false;
    }
    return is_empty(i);  // a line with text before it: no default text line
  });
  return found;
}

bool has_content(int section) {
  if (first_user_line(section) != kNone) return true;
  const int d = default_text_line(section);
  // Default text at the head does not count as content by itself, but default text behind a ruler,
  // a dot line or an empty line does.
  return d != kNone && d != section_head(section);
}

int print_lines(int section) {
  int counted = 0, upto_last_text = 0;
  walk(section_head(section), [&](int i) {
    if (is_ruler(i)) return true;
    ++counted;
    // Empty lines count only when text follows them: a ruler, "A", an empty line, "B" and an empty
    // line give 3.
    if (!is_empty(i)) upto_last_text = counted;
    return true;
  });
  return upto_last_text;
}

int buffer_lines(int section) {
  int n = 0;
  walk(section_head(section), [&](int) {
    ++n;
    return true;
  });
  return n;
}

}  // namespace addendum
