// Screen layout of every page: everything on the screen, nothing on top of
// anything else, rows 0, 23 and 24 left to the editor, captions beside boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "form/fields.h"

namespace {

// Draws a page into a map of 25 by 80 cells that remember their owner, and reports a failure when
// two owners want the same cell or something leaves rows 1 to 22. lay_out() fills the map in a
// fixed order: frame, dividers, fixed texts, then fields, so a clash is reported by whichever
// comes later. These failures do not stop the walk, so one run can list several. The remaining
// tests compare positions straight from the page tables or ask a filled map for free room.
constexpr int kRows = 25, kCols = 80;

struct Cell {
  std::string owner;  // empty: free
  bool line = false;  // frame or divider
};

class Occupancy {
 public:
  explicit Occupancy(std::string page) : page_(std::move(page)), cells_(kRows * kCols) {}
  // Lines may meet or cross each other, as a divider does where it joins the frame, but may not
  // run over anything else.
  void line(int row, int col) {
    if (!inside(row, col, "frame")) return;
    Cell& c = at(row, col);
    if (!c.owner.empty() && !c.line) ADD_FAILURE() << page_ << ": line over " << c.owner;
    c.line = true;
    c.owner = "line";
  }
  // A cell may be claimed again under the same name. Passing a group name lets several records
  // share cells, since the group then counts as the owner. The first clash or off-page cell ends
  // the claim, so a long text gives one failure and not one per column.
  void take(int row, int col, int n, const std::string& who, const std::string& group = {}) {
    for (int i = 0; i < n; ++i) {
      if (!inside(row, col + i, who)) return;
      Cell& c = at(row, col + i);
      const std::string mine = group.empty() ? who : group;
      if (!c.owner.empty() && c.owner != mine) {
        ADD_FAILURE() << page_ << ": " << who << " at " << row << "," << col + i << " overlaps "
                      << c.owner;
        return;
      }
      c.owner = mine;
    }
  }
  // Cells are found as row * 80 + col, so the caller must keep col + n within 80; a longer run
  // would go on into the next row.
  bool free(int row, int col, int n) const {
    for (int i = 0; i < n; ++i)
      if (!cells_[static_cast<std::size_t>(row * kCols + col + i)].owner.empty()) return false;
    return true;
  }

 private:
  bool inside(int row, int col, const std::string& who) {
    if (row >= 1 && row <= 22 && col >= 0 && col < kCols) return true;
    ADD_FAILURE() << page_ << ": " << who << " at " << row << "," << col << " is off the page area";
    return false;
  }
  Cell& at(int row, int col) { return cells_[static_cast<std::size_t>(row * kCols + col)]; }
  std::string page_;
  std::vector<Cell> cells_;
};

std::string page_name(int p) {
  return std::string(1, page_entry(p).letter) + "-" + std::to_string(page_in_section(p) + 1);
}

// Pages whose table first appears there (J, K, L, S, T show I's and R's).
std::vector<int> owning_pages() {
  // Checking J, K, L, S and T as well would only lay out the same records a second time.
  std::vector<int> pages;
  for (int p = 0; p < kPageCount; ++p)
    if (!std::strchr("JKLST", page_entry(p).letter)) pages.push_back(p);
  return pages;
}

// Claims a multi-line field row by row. If the first line is wider than its visible part, the
// remainder moves to the continuation column one row down. With capacity 200, width 78, visible 60
// and cont_width 70, the rows take 60, 18, 70 and 52 cells. With markers on, each continuation row
// also needs the cell to its left.
void window_cells(Occupancy& occ, const TextWindow& w, bool markers, const std::string& who) {
  occ.take(w.row, w.col, std::min(w.width, w.visible), who);
  int row = w.row + 1;
  if (w.visible < w.width) {
    if (markers) occ.take(row, w.cont_col - 1, 1, who);
    occ.take(row, w.cont_col, w.width - w.visible, who);
    row = w.row + 2;
  }
  for (int left = w.capacity - w.width; left > 0; left -= w.cont_width, ++row) {
    if (markers) occ.take(row, w.cont_col - 1, 1, who);
    occ.take(row, w.cont_col, std::min<int>(w.cont_width, left), who);
  }
  if (w.capacity > w.width) {
    // The text engine lets a word run up to 5 columns past a continuation line.
    EXPECT_LE(w.cont_col + w.cont_width + 5, kCols) << who;
  }
}

Occupancy lay_out(int p) {
  const PageEntry& e = page_entry(p);
  const std::string name = page_name(p);
  const bool grid = is_grid_page(p);
  Occupancy occ(name);
  const Rect& b = e.frame->box;
  // A box of all zeros means the page has no frame.
  if (b.top + b.left + b.bottom + b.right != 0) {
    for (int c = b.left; c <= b.right; ++c) {
      occ.line(b.top, c);
      occ.line(b.bottom, c);
    }
    // The corners already belong to the top and bottom edges, so the sides start one row in.
    for (int r = b.top + 1; r < b.bottom; ++r) {
      occ.line(r, b.left);
      occ.line(r, b.right);
    }
  }
  // A horizontal divider runs from its column over `length` more; a vertical one is `length` rows.
  for (const Divider* d = e.frame->dividers; d->length; ++d) {
    if (d->orientation == 1)
      for (int i = 0; i <= d->length; ++i) occ.line(d->top, d->left + i);
    else
      for (int i = 0; i < d->length; ++i) occ.line(d->top + i, d->left);
  }
  for (int i = 0; i < count_texts(e.texts); ++i) {
    const FixedText& t = e.texts[i];
    if (t.row == 0) continue;  // the form's name beside the field code
    // Plain char may be signed, and these bytes would then be negative and miss the range; hence
    // the casts.
    if (static_cast<unsigned char>(t.text[0]) >= 0xB3 && static_cast<unsigned char>(t.text[0]) <= 0xDA) {
      EXPECT_EQ(t.colour, 3) << name << ": line glyph in another colour";
      continue;  // a crossing drawn over two dividers
    }
    occ.take(t.row, t.col, static_cast<int>(std::strlen(t.text)), "text \"" + std::string(t.text) + "\"");
  }
  const FieldRecord* f = e.fields;
  const int n = count_fields(f);
  for (int i = 0; i < n; ++i) {
    const std::string who = field_code(e.letter, page_in_section(p), i);
    const FieldRecord& r = f[i];
    if (r.label && !grid) {
      // Records of one column or one line may share a label: the same text in the same place.
      bool shared = false;
      // Only the first record with a shared label claims its cells. A second claim would carry
      // another field code and be reported as an overlap with the identical text.
      for (int j = 0; j < i && !shared; ++j)
        shared = f[j].label && std::strcmp(f[j].label, r.label) == 0 &&
                 f[j].label_row == r.label_row && f[j].label_col == r.label_col;
      if (!shared) occ.take(r.label_row, r.label_col, static_cast<int>(std::strlen(r.label)), who + " label");
    }
    // Grid labels stand on row 23, outside the area the map accepts, so they are checked for fit
    // but claim no cells.
    if (r.label && grid) {
      EXPECT_EQ(r.label_row, 23) << who;
      EXPECT_LE(r.label_col + std::strlen(r.label), 80u) << who;
    }
    switch (r.kind()) {
      case kHidden:
        break;
      case kBox: case kMember:
        occ.take(r.value_row, r.value_col, 1, who);
        break;
      case kGroup: case kGroupText: case kChoice: {
        // The head's group counts the members after it, so this is the last box. Boxes at columns
        // 33 and 45 give a span of 45 - 33 + 1 = 13.
        const FieldRecord& last = f[i + r.group];
        const int span = r.group ? last.value_col - r.value_col + 1 : 1;
        if (r.kind() == kGroupText) {
          // Typed text runs from the first box over the others.
          EXPECT_EQ(last.value_row, r.value_row) << who;
          EXPECT_GE(span, r.length) << who;
          occ.take(r.value_row, r.value_col, span, who, who + " group");
          for (int m = 1; m <= r.group; ++m) occ.take(f[i + m].value_row, f[i + m].value_col, 1, who, who + " group");
          // Skips the members, whose cells are already taken under the group name; visited on
          // their own they would clash with it. Members of the other group kinds are not skipped
          // and claim their single cells as kMember.
          i += r.group;
        } else {
          occ.take(r.value_row, r.value_col, 1, who);
        }
        break;
      }
      case kComputed: case kDisplay:
        occ.take(r.value_row, r.value_col, r.length, who);
        break;
      default:
        // For these kinds group is not a member count but an index into the page's text windows,
        // with 0 meaning a plain one-line field.
        if (r.group == 0) {
          occ.take(r.value_row, r.value_col, r.length, who);
        } else {
          if (r.group >= count_windows(e.windows)) {
            ADD_FAILURE() << who << ": no window " << int(r.group);
            break;
          }
          const TextWindow& w = e.windows[r.group];
          // The window must show exactly as many characters as the field can hold.
          EXPECT_EQ(w.capacity, r.length) << who;
          window_cells(occ, w, !grid, who);
        }
    }
  }
  return occ;
}

TEST(FormLayout, EveryPageFitsAndNothingOverlaps) {
  // The returned map is not needed here; the checks happen while it is filled.
  for (int p : owning_pages()) lay_out(p);
}

TEST(FormLayout, EveryLabelledRecordHasAPlace) {
  for (int p : owning_pages()) {
    const PageEntry& e = page_entry(p);
    for (int i = 0; i < count_fields(e.fields); ++i) {
      const FieldRecord& r = e.fields[i];
      const std::string who = field_code(e.letter, page_in_section(p), i);
      if (r.kind() != kHidden) {
        EXPECT_GT(r.value_row, 0) << who;
      }
      if (r.label) {
        EXPECT_GT(r.label_row, 0) << who;
      } else {
        // A record without a label must not keep a label position either.
        EXPECT_EQ(r.label_row + r.label_col, 0) << who;
      }
    }
  }
}

struct Place {
  const char* code;
  int row, col;
};
// The first page's telling rows.
constexpr Place kFirstPage[] = {{"A-1-1", 4, 2},   {"A-1-3", 4, 69},  {"A-1-4", 6, 12},
                                {"A-1-8", 8, 33},  {"A-1-14", 13, 11}, {"A-1-15", 13, 43},
                                {"A-1-20", 18, 17}, {"A-1-25", 22, 2}};

TEST(FormLayout, FirstPageRows) {
  for (const Place& pl : kFirstPage) {
    const FieldRef ref = find_field(pl.code);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref.record->value_row, pl.row) << pl.code;
    EXPECT_EQ(ref.record->value_col, pl.col) << pl.code;
  }
}

const FixedText* text_named(const PageEntry& e, const char* s) {
  for (int i = 0; i < count_texts(e.texts); ++i)
    if (std::strcmp(e.texts[i].text, s) == 0) return &e.texts[i];
  return nullptr;
}

// The headings must be the first four texts of the page, in this order. Only the subject column
// moves, from 3 on the first page to 4 on the second, and R's comparables are numbered 4 to 6 on
// both of its pages.
TEST(FormLayout, GridPagesHeadTheirColumns) {
  const char* first[] = {"Subject", "Comparable #1", "Comparable #2", "Comparable #3"};
  const char* second[] = {"Subject", "Comparable #4", "Comparable #5", "Comparable #6"};
  const int cols[2][4] = {{3, 18, 40, 62}, {4, 18, 40, 62}};
  for (char letter : {'I', 'R'})
    for (int n = 1; n <= 2; ++n) {
      const PageEntry& e = page_entry(find_page(letter, n));
      ASSERT_GE(count_texts(e.texts), 4);
      for (int s = 0; s < 4; ++s) {
        EXPECT_STREQ(e.texts[s].text, letter == 'I' ? first[s] : second[s]);
        EXPECT_EQ(e.texts[s].row, 1);
        EXPECT_EQ(e.texts[s].col, cols[n - 1][s]);
        EXPECT_EQ(e.texts[s].colour, 1);
      }
    }
}

TEST(FormLayout, RoomForTheRulesTexts) {
  // Comparables summary headers on M-1, neighborhood note on B-3.
  Occupancy m1 = lay_out(find_page('M'));
  // Each gap is 13 cells wide: columns 14 to 26, 36 to 48 and 58 to 70 of row 3.
  for (int col : {14, 36, 58}) EXPECT_TRUE(m1.free(3, col, 13)) << col;
  Occupancy b3 = lay_out(find_page('B', 3));
  EXPECT_TRUE(b3.free(20, 43, 37));
}

TEST(FormLayout, CaptionsStandBesideTheirBoxes) {
  for (int p : owning_pages()) {
    const PageEntry& e = page_entry(p);
    const FieldRecord* f = e.fields;
    for (int i = 0; i < count_fields(f); ++i) {
      const ChoiceGroup* g = find_choice_group(field_code(e.letter, page_in_section(p), i));
      if (!g) continue;
      for (int b = 0; b < g->boxes; ++b) {
        // Box b is record i + b, because the members follow their head directly.
        const FieldRecord& box = f[i + b];
        const std::string who = std::string(g->code) + " box " + std::to_string(b + 1);
        const std::string cap = g->caption[b];
        if (cap.empty() || cap == page_title(p)) {
          // Named by a text field after the group, standing right of the box.
          bool named = false;
          // Looks at up to three records after the group for one that starts two columns right of
          // the box: a box at column 12 needs its field at 14.
          for (int k = i + g->boxes; k < std::min(i + g->boxes + 3, count_fields(f)); ++k)
            named |= f[k].value_row == box.value_row && f[k].value_col == box.value_col + 2;
          EXPECT_TRUE(named) << who;
          continue;
        }
        if (g->boxes == 4 && std::strcmp(g->caption[0], "G") == 0) {
          // Rating columns: G, A, F, P stand above the boxes.
          bool found = false;
          for (int t = 0; t < count_texts(e.texts); ++t)
            found |= e.texts[t].col == box.value_col && e.texts[t].row < box.value_row &&
                     cap == e.texts[t].text;
          EXPECT_TRUE(found) << who;
          continue;
        }
        const bool as_label = box.label && cap == box.label && box.label_row == box.value_row &&
                              box.label_col == box.value_col + 2;
        // Used only to word the failure: it tells a caption that is missing from one that stands
        // in the wrong place. The position check needs its own loop, because the same text may
        // occur more than once and text_named() returns just the first.
        const FixedText* t = text_named(e, cap.c_str());
        bool as_text = false;
        for (int k = 0; k < count_texts(e.texts); ++k)
          as_text |= cap == e.texts[k].text && e.texts[k].row == box.value_row &&
                     e.texts[k].col == box.value_col + 2;
        EXPECT_TRUE(as_label || as_text) << who << " \"" << cap << "\"" << (t ? "" : " (no such text)");
      }
    }
  }
}

}  // namespace
