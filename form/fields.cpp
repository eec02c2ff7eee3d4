// Page and field table access, value buffers, field codes, the Custom page file.
#include "form/fields.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "form/form_data.h"
#include "platform/dos.h"
#include "toolkit/numbers.h"
#include "toolkit/text.h"
#include "toolkit/utils.h"

namespace {

constexpr int kCustomRecords = 20;
constexpr int kCustomLabelMax = 25;
constexpr int kCustomLineMax = 78;
constexpr int kCustomLabelCol = 2;
// The Custom page's table is the last one, so the ordinals from its start onwards all belong to
// it; buffer_bytes depends on this.
constexpr int kCustomTable = kTableCount - 1;

// Invariants: allocated exactly while pool holds the value buffers and every
// record's value points into it; starts holds each table's first ordinal
// once starts_known; custom_labels[k] is the label read for custom record k
// (empty: the built-in one).
struct FieldsState {
  // Every value buffer, in report order, in one block from the allocator that
  // ends the program with "Memory allocation error." when memory runs out.
  std::unique_ptr<char, void (*)(char*)> pool{nullptr, [](char* p) { std::free(p); }};
  bool allocated = false;
  std::array<int, kTableCount + 1> starts{};  // ordinal of each table's first record
  bool starts_known = false;
  char code[32] = {};
  std::array<std::array<char, kCustomLabelMax + 1>, kCustomRecords> custom_labels{};
};
FieldsState state;

// Counted on first use up to each table's end record and then kept. The tables must not change
// their number of records afterwards; reset_fields makes the next call count again.
const std::array<int, kTableCount + 1>& starts() {
  if (!state.starts_known) {
    int n = 0;
    for (int t = 0; t < kTableCount; ++t) {
      state.starts[t] = n;
      n += count_fields(form_data::tables[t]);
    }
    state.starts[kTableCount] = n;
    state.starts_known = true;
  }
  return state.starts;
}

bool grid_letter(char c) { return std::strchr("IJKLRST", c) != nullptr && c != 0; }

}  // namespace

// ---- page table -------------------------------------------------------------------
const PageEntry& page_entry(int index) {
  // An index out of range gives the extra entry behind the last page, so the table must hold
  // kPageCount + 1 entries.
  if (index < 0 || index > kPageCount) index = kPageCount;
  return form_data::pages[index];
}

int find_page(char letter) { return find_page(letter, 1); }

int find_page(char letter, int number) {
  if (letter == 0 || number < 1) return -1;
  for (int i = 0; i < kPageCount; ++i) {
    if (form_data::pages[i].letter != letter) continue;
    // Relies on the pages of a letter standing next to each other. If C started at index 4, its
    // page 3 would be index 6, provided that entry still has the letter C. The first match
    // decides; there is no further search.
    if (i + number - 1 < kPageCount && form_data::pages[i + number - 1].letter == letter)
      return i + number - 1;
    return -1;
  }
  return -1;
}

// Counts back over neighbours with the same letter, so the result starts at 0, where find_page
// takes numbers from 1. A bad index also gives 0 and cannot be told from a first page.
int page_in_section(int page_index) {
  if (page_index < 0 || page_index >= kPageCount) return 0;
  const char letter = form_data::pages[page_index].letter;
  int n = 0;
  while (page_index - n - 1 >= 0 && form_data::pages[page_index - n - 1].letter == letter) ++n;
  return n;
}

std::string_view page_title(int page_index) {
  if (page_index < 0 || page_index >= kPageCount) return {};
  return form_data::page_titles[page_index];
}

bool is_grid_page(int page_index) {
  return page_index >= 0 && page_index < kPageCount &&
         grid_letter(form_data::pages[page_index].letter);
}

// ---- field tables -------------------------------------------------------------------
FieldRecord* field_table(int table) {
  if (table < 0 || table >= kTableCount) return nullptr;
  return form_data::tables[table];
}

int table_size(int table) {
  if (table < 0 || table >= kTableCount) return 0;
  return starts()[table + 1] - starts()[table];
}

int table_of(const FieldRecord* table) {
  for (int t = 0; t < kTableCount; ++t)
    if (form_data::tables[t] == table) return t;
  return -1;
}

int table_of_page(int page_index) {
  if (page_index < 0 || page_index >= kPageCount) return -1;
  return table_of(form_data::pages[page_index].fields);
}

int table_start(int table) {
  if (table < 0 || table > kTableCount) return -1;
  return starts()[table];
}

FieldRecord& record_at(int ordinal) {
  const auto& s = starts();
  ordinal = std::clamp(ordinal, 0, kRecordCount - 1);
  // upper_bound finds the first start above the ordinal, and the table before it holds the record.
  // With starts 0, 10, 10, 25 and ordinal 10 it stops at index 3, so t is 2, which passes over the
  // empty table 1.
  const int t = static_cast<int>(std::upper_bound(s.begin(), s.end(), ordinal) - s.begin()) - 1;
  return form_data::tables[t][ordinal - s[t]];
}

// Nothing is checked here or in field_value: table must not be null and index must lie within it.
FieldRecord& field(FieldRecord* table, int index) { return table[index]; }

char* field_value(FieldRecord* table, int index) { return table[index].value; }

int count_fields(const FieldRecord* table) {
  int n = 0;
  if (table)
    while (!table[n].is_end()) ++n;
  return n;
}

int count_texts(const FixedText* texts) {
  int n = 0;
  if (texts)
    while (texts[n].colour != kTextsEnd) ++n;
  return n;
}

int count_windows(const TextWindow* windows) {
  int n = 0;
  if (windows)
    while (windows[n].row != kWindowsEnd) ++n;
  return n;
}

// Takes page and field from 0 and writes them from 1: ('B', 2, 0) gives B-3-1, the form find_field
// reads. The text lies in a shared buffer that the next call overwrites, so a caller who keeps it
// must copy it.
const char* field_code(char letter, int page, int index) {
  std::snprintf(state.code, sizeof state.code, "%c-%d-%d", letter, page + 1, index + 1);
  return state.code;
}

FieldRef find_field(std::string_view code) {
  FieldRef ref;
  // "%c-%d-%d": letter, page from 1, field from 1.
  if (code.size() < 5 || code[1] != '-') return ref;
  // Reads at most five digits, which keeps n from overflowing; a sixth digit is left over and
  // fails the test for the dash or the end of the code. Without a digit the result is -1, which
  // the tests for < 1 reject.
  auto number = [&](std::size_t& pos) {
    int n = 0, digits = 0;
    while (pos < code.size() && code[pos] >= '0' && code[pos] <= '9' && digits < 5) {
      n = n * 10 + (code[pos++] - '0');
      ++digits;
    }
    return digits ? n : -1;
  };
  std::size_t pos = 2;
  const int page = number(pos);
  if (page < 1 || pos >= code.size() || code[pos] != '-') return ref;
  ++pos;
  const int num = number(pos);
  if (num < 1 || pos != code.size()) return ref;
  const int p = find_page(code[0], page);
  if (p < 0) return ref;
  FieldRecord* table = form_data::pages[p].fields;
  if (num > count_fields(table)) return ref;
  ref.page = p;
  ref.index = num - 1;
  ref.record = &table[num - 1];
  return ref;
}

// ---- value buffers ---------------------------------------------------------------------
namespace {
// Every record in ordinal order, table by table (record_at searches).
template <class Visit>
void for_each_record(Visit visit) {
  const auto& s = starts();
  for (int t = 0; t < kTableCount; ++t)
    for (int i = 0; i < s[t + 1] - s[t]; ++i) visit(form_data::tables[t][i], s[t] + i);
}

// A Custom page record keeps room for its built-in length, whatever the
// custom form file made of it, so that resetting the page stays safe.
std::size_t buffer_bytes(const FieldRecord& record, int ordinal) {
  int length = record.length;
  const int custom = ordinal - starts()[kCustomTable];
  if (custom >= 0) length = std::max<int>(length, form_data::custom_builtin[custom].length);
  return static_cast<std::size_t>(std::max(length, 0)) + 1;
}
}  // namespace

// Two passes over the records in the same order: the first adds up the sizes, the second hands out
// consecutive slices of the block. Both must get the same sizes from buffer_bytes, or slices would
// run past the total. The zero fill makes each value an empty string.
void allocate_values() {
  free_values();
  std::size_t total = 0;
  for_each_record([&](const FieldRecord& r, int ordinal) { total += buffer_bytes(r, ordinal); });
  state.pool.reset(static_cast<char*>(alloc_or_die(total)));
  std::memset(state.pool.get(), 0, total);
  std::size_t at = 0;
  for_each_record([&](FieldRecord& r, int ordinal) {
    r.value = state.pool.get() + at;
    at += buffer_bytes(r, ordinal);
  });
  state.allocated = true;
}

// Clears the records' pointers before the block is released, so none keeps an address in freed
// memory.
void free_values() {
  // Values never given out are null already (and their pages stay untouched).
  if (state.allocated || state.pool) for_each_record([](FieldRecord& r, int) { r.value = nullptr; });
  state.pool.reset();
  state.allocated = false;
}

bool values_allocated() { return state.allocated; }

// ---- Custom page -------------------------------------------------------------------------
namespace {

constexpr std::string_view kItemBlanks = " \t";

double item_number(std::string_view item) {
  std::string text(trim(item, kItemBlanks));
  return read_number(text.c_str(), static_cast<int>(text.size()));
}

// Splits off the text up to the next comma; false when no comma starts `rest`.
bool next_item(std::string_view& rest, std::string_view& item) {
  rest = trim(rest, kItemBlanks);
  if (rest.empty() || rest.front() != ',') return false;
  rest.remove_prefix(1);
  const auto comma = rest.find(',');
  item = rest.substr(0, comma);
  // The comma stays at the front of rest for the next call: from ,30,NUMBER,2 the item is 30 and
  // rest becomes ,NUMBER,2.
  rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma);
  return true;
}

// Takes a line such as "Roof",30,NUMBER,2 with label, length, kind and decimals; a later item is
// read only if the earlier ones are there. A line that does not start with a quote leaves the
// record as it is.
void apply_custom_line(int k, std::string_view line) {
  if (line.empty() || line.front() != '"') return;
  FieldRecord& r = form_data::tables[kCustomTable][k];
  line.remove_prefix(1);
  const auto close = line.find('"');
  // Without a closing quote the label is the rest of the line, up to 25 characters, and no items
  // follow. The buffer is one byte longer and zeroed before the copy, so the label stays
  // terminated.
  const std::string_view label = line.substr(0, std::min<std::size_t>(close, kCustomLabelMax));
  auto& buf = state.custom_labels[k];
  buf.fill('\0');
  std::copy(label.begin(), label.end(), buf.begin());
  r.label = buf.data();
  r.label_row = r.value_row;
  r.label_col = kCustomLabelCol;
  // A missing or unknown kind makes the field plain text, whatever the record had before.
  int kind = kText;
  std::string_view rest = close == std::string_view::npos ? std::string_view{} : line.substr(close + 1);
  std::string_view item;
  if (next_item(rest, item)) {
    // Only a length that leaves the field some room and stays within its buffer.
    const double n = item_number(item);
    if (n >= 1 && n < kCustomLength) r.length = static_cast<std::int16_t>(n);
    if (next_item(rest, item)) {
      const std::string_view word = trim(item, kItemBlanks);
      if (equals_blind(word, "HOT_BOX"))
        kind = kBox;
      else if (equals_blind(word, "NUMBER"))
        kind = kNumber;
      else if (equals_blind(word, "RIGHTTEXT"))
        kind = kRightText;
      if (next_item(rest, item)) {
        const double d = item_number(item);
        // The decimals go in the high four bits of format, and the low four are kept. Other
        // values, fractions such as 2.5 included, change nothing.
        if (d == 1 || d == 2 || d == 3)
          r.format = static_cast<std::uint8_t>((static_cast<int>(d) << 4) | (r.format & 0x0F));
      }
    }
  }
  r.type = static_cast<std::uint8_t>((r.type & 0xF0) | kind);
}

}  // namespace

void reset_custom_form() {
  FieldRecord* t = form_data::tables[kCustomTable];
  for (int k = 0; k < kCustomRecords; ++k) {
    // Copying the built-in record would overwrite the buffer address handed out by
    // allocate_values, so the address is carried across.
    char* value = t[k].value;
    t[k] = form_data::custom_builtin[k];
    t[k].value = value;
    state.custom_labels[k].fill('\0');
  }
}

void apply_custom_form_text(std::string_view contents) {
  int k = 0;
  std::size_t pos = 0;
  while (k < kCustomRecords && pos < contents.size()) {
    auto end = contents.find('\n', pos);
    if (end == std::string_view::npos) end = contents.size();
    std::string_view line = contents.substr(pos, std::min<std::size_t>(end - pos, kCustomLineMax));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
      line.remove_suffix(1);
    apply_custom_line(k, line);
    // A blank line or one without a quote counts as well, so the third line belongs to the third
    // record whatever stands above it. Records past the last line are not touched.
    ++k;
    pos = end + 1;
  }
}

bool apply_custom_form() {
  const char* name = pc::dos_exists("1073.FRM") ? "1073.FRM" : "CUSTOM.FRM";
  std::FILE* f = pc::dos_fopen(name, "rb");
  if (!f) return false;
  // Only the first 78 characters of the first lines matter; the rest is skipped
  // unread into memory, so a long or binary file costs nothing.
  std::string contents, line;
  int lines = 0, c;
  while (lines < kCustomRecords && (c = std::fgetc(f)) != EOF) {
    if (c == '\n') {
      contents += line;
      contents += '\n';
      line.clear();
      ++lines;
    } else if (line.size() < kCustomLineMax) {
      line.push_back(static_cast<char>(c));
    }
  }
  contents += line;
  const bool ok = !std::ferror(f);
  std::fclose(f);
  // The text is applied only after the reading has succeeded, so a read error changes no record.
  if (ok) apply_custom_form_text(contents);
  return ok;
}

// ---- choice groups ------------------------------------------------------------------------
int choice_group_count() { return form_data::choice_group_count; }

const ChoiceGroup& choice_group(int i) { return form_data::choice_groups[i]; }

const ChoiceGroup* find_choice_group(std::string_view code) {
  for (int i = 0; i < form_data::choice_group_count; ++i)
    if (code == form_data::choice_groups[i].code) return &form_data::choice_groups[i];
  return nullptr;
}

// ---- fields whose overflow goes to the addendum ------------------------------------------
const char* const kAddendCodes[kAddendCount] = {"B-3-1",  "B-3-2", "C-2-8", "D-2-24",
                                                 "D-2-25", "F-2-26", "G-1-28", "H-1-19",
                                                 "M-1-1",  "M-1-9", "O-1-1"};

// Compares the text exactly, so the code must look the way field_code writes it: C-2-8 gives 2,
// but C-2-08 gives -1.
int addend_index(std::string_view code) {
  for (int i = 0; i < kAddendCount; ++i)
    if (code == kAddendCodes[i]) return i;
  return -1;
}

void reset_fields() {
  reset_custom_form();
  // Must run before the state is replaced: it goes by allocated and pool, and with both already
  // cleared the records would keep addresses in the freed block.
  free_values();
  state = FieldsState{};
}
