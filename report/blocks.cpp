/*
 * Runs a pop-up that lists files and turns typed text into a full path. pick_block_name saves the
 * screen, fills a Picker and feeds it keys until Esc or an accepted Enter, then restores the
 * screen. Enter either treats the text as a new listing, which redraws the box and goes on, or as
 * a file, which ends the loop. Both routes build their path with block_path, so the current
 * listing decides the directory and extension of a plain name.
 */
#include "report/blocks.h"

#include <algorithm>

#include "platform/dos.h"
#include "session/session.h"
#include "toolkit/colours.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"
#include "toolkit/utils.h"

namespace {

constexpr char kBlockLast = 'D';
// Stands in when the listing has no extension: any two characters, then the closing 'D'.
constexpr std::string_view kNoExtension = "??D";
// The pop-up and its parts.
constexpr int kBoxLeft = 26, kBoxTop = 8, kBoxRight = 51, kBoxBottom = 23;
constexpr int kPromptRow = 10, kEntryRow = 11, kEntryCol = 29;
constexpr int kListRow = 13, kListCol = 33, kListExtCol = 42;
constexpr int kListTop = 13, kListLeft = 27, kListBottom = 22, kListRight = 50;
constexpr int kPageRow = 23, kPageCol = 34;
constexpr int kBoxColour = colour::kBackground, kPromptColour = colour::kFrame,
              kNameColour = colour::kValue, kTypedColour = colour::kValue;
// The columns between the two side borders: 51 - 26 - 1 = 24.
constexpr int kTitleRoom = kBoxRight - kBoxLeft - 1;

BlockPickerProbe picker_probe = nullptr;

// Index just past the last '\' or ':', 0 when there is neither. For a path ending in '\' it equals
// the length, which leaves an empty last component.
std::size_t last_component_start(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\:");
  return cut == std::string_view::npos ? 0 : cut + 1;
}

// Searches the last component alone, so a dot in a directory name is not taken for an extension:
// "C:\A.B\C" has none.
std::string_view extension_of(std::string_view path) {
  const std::string_view last = path.substr(last_component_start(path));
  const std::size_t dot = last.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : last.substr(dot + 1);
}

// The typed text before the extension rule: its own path, or in the listing's directory.
std::string block_base(std::string_view listing, std::string_view typed) {
  if (typed.find_first_of("\\:") != std::string_view::npos) return std::string{typed};
  if (!listing.empty()) return std::string{listing.substr(0, last_component_start(listing))} + std::string{typed};
  return compose_path(sess::DOCPATH, typed);
}

bool is_directory(std::string_view path) {
  const int attr = pc::dos_get_attributes(path);
  // A negative result is ruled out first, because -1 has every bit set and would pass the
  // directory test.
  return attr >= 0 && (attr & pc::kAttrDirectory) != 0;
}

// The typed text asks for another listing rather than naming a file.
bool changes_listing(std::string_view listing, std::string_view typed) {
  // The typed text must not be empty here, as back() needs a character; enter checks that
  // beforehand.
  if (typed.find('*') != std::string_view::npos || typed.back() == '\\') return true;
  // Where a folder and a block file share the typed name, the file wins and the listing stays.
  return is_directory(block_base(listing, typed)) && !pc::dos_exists(block_path(listing, typed));
}

// The state the typing rules look at, counted from the text typed so far.
struct Typing {
  int typed = 0;
  int name = 0;  // characters in the current name part
  int ext = 0;   // characters after a '.'
  bool in_ext = false;
  int dots = 0;      // '.' signs in a row
  int slashes = 0;   // '\' signs in a row
};

// Counting afresh from the whole text means a deleted character needs no undoing. "AB.C" gives
// typed 4, name 2, ext 1 and in_ext set; a '\' or ':' starts name and extension over.
Typing recount(std::string_view text) {
  Typing t;
  t.typed = static_cast<int>(text.size());
  for (char c : text) {
    if (c == '\\' || c == ':') {
      t.name = t.ext = t.dots = 0;
      t.in_ext = false;
      t.slashes = c == '\\' ? t.slashes + 1 : 0;
    } else if (c == '.') {
      t.in_ext = true;
      t.ext = 0;
      ++t.dots;
      t.slashes = 0;
    } else {
      (t.in_ext ? t.ext : t.name) += 1;
      t.dots = t.slashes = 0;
    }
  }
  return t;
}

std::string fitted_title(std::string_view path) {
  if (static_cast<int>(path.size()) <= kTitleRoom) return std::string{path};
  // Keeps the end of the path, which tells more than its start: the dots and the last 21
  // characters fill the 24 columns.
  return "..." + std::string{path.substr(path.size() - static_cast<std::size_t>(kTitleRoom - 3))};
}

// The state of one pop-up. names holds the files matching listing, top is the index of the first
// one shown, and typed is the entry line; the drawing methods leave the cursor behind the typed
// text.
struct Picker {
  bool names_only = false;
  std::string_view prompt;
  std::string listing;
  std::vector<BlockName> names;
  bool show_ext = false;
  std::size_t top = 0;
  std::string typed;

  void draw_entry() {
    set_position(kEntryRow, kEntryCol);
    // The underscores cover the whole field first, which wipes a character just deleted.
    write_underscores(kBlockTypedMax);
    write_text(kEntryRow, kEntryCol, typed, kTypedColour);
    set_cursor(kEntryRow, kEntryCol + static_cast<int>(typed.size()));
  }

  void draw_list() {
    clear_window(kBoxColour, kListTop, kListLeft, kListBottom, kListRight);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kBlockPageNames) && top + i < names.size(); ++i) {
      const int row = kListRow + static_cast<int>(i);
      write_text(row, kListCol, names[top + i].name, kNameColour);
      if (show_ext) write_text(row, kListExtCol, names[top + i].ext, kNameColour);
    }
    set_cursor(kEntryRow, kEntryCol + static_cast<int>(typed.size()));
  }

  void rebuild() {
    pop_box(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, fitted_title(listing), kBoxColour);
    write_text_centred(kPromptRow, prompt, kPromptColour);
    write_text(kPageRow, kPageCol, "PGUP/PGDN", kPromptColour);
    // Extensions are shown when the listing's own differs from the usual one, as the files may
    // then vary in it.
    show_ext = !equals_blind(extension_of(listing), block_extension());
    names = list_block_names(listing, names_only);
    top = 0;
    draw_entry();
    draw_list();
  }

  void page(int step) {
    // The last page is kept full: with 25 names PgDn moves top from 0 to 10 to 15, and PgUp goes
    // back to 5 and then 0. Ten names or fewer stay at 0.
    const std::size_t last_top = names.size() > static_cast<std::size_t>(kBlockPageNames) ? names.size() - kBlockPageNames : 0;
    if (step < 0) {
      top = top > static_cast<std::size_t>(kBlockPageNames) ? top - kBlockPageNames : 0;
    } else {
      top = std::min(top + kBlockPageNames, last_top);
    }
    draw_list();
  }

  void type(char c) {
    if (!block_char_accepted(typed, c, names_only)) {
      bell();
      return;
    }
    write_char_at(kEntryRow, kEntryCol + static_cast<int>(typed.size()), c, kTypedColour);
    typed += c;
    set_cursor(kEntryRow, kEntryCol + static_cast<int>(typed.size()));
  }

  void back_space() {
    if (typed.empty()) {
      bell();
      return;
    }
    typed.pop_back();
    draw_entry();
  }

  // Enter: true when the picker ends with `result`.
  bool enter(std::string& result) {
    std::string text = typed;
    // "C:" becomes "C:.", the current directory of that drive, so that the folder test has a
    // directory to look at.
    if (!text.empty() && text.back() == ':') text += '.';
    if (!text.empty() && changes_listing(listing, text)) {
      // A folder's name lists that folder, wherever the name alone would lie.
      const bool dir = text.back() != '\\' && text.find('*') == std::string::npos;
      // The added '\' leaves an empty last component, which block_path fills with '*' and the
      // listing's extension.
      listing = block_path(listing, dir ? block_base(listing, text) + "\\" : text);
      typed.clear();
      rebuild();
      return false;
    }
    // With nothing typed the path is empty, so the picker ends with an empty result, the same as
    // after Esc.
    const std::string path = block_path(listing, text);
    if (names_scrap(path)) {
      bell();
      typed.clear();
      draw_entry();
      return false;
    }
    result = path;
    return true;
  }
};

}  // namespace

std::string block_extension() {
  std::string ext{sess::form_code()};
  // back() needs a character to replace, so an empty form code gives just "D"; C73 gives C7D.
  if (ext.empty()) ext = " ";
  ext.back() = kBlockLast;
  return ext;
}

// Expects capitals, since both character sets hold no small letters; pick_block_name converts the
// key before it gets here.
bool block_char_accepted(std::string_view typed, char c, bool names_only) {
  const bool in_names = kBlockNameChars.find(c) != std::string_view::npos;
  if (names_only && !in_names) return false;
  if (!names_only && !in_names && kBlockPathChars.find(c) == std::string_view::npos && c != '-') return false;
  const Typing t = recount(typed);
  if (t.typed >= kBlockTypedMax) return false;
  switch (c) {
    case '.':
      // Allows ".." but no third dot in a row.
      return t.dots <= 1;
    case ':':
      // A colon fits only as the second character, behind a drive letter.
      return t.typed == 1 && is_letter(typed[0]);
    case '\\':
      return t.slashes == 0;
    default:
      // After ".." a separator must come before further characters; otherwise the 8 and 3
      // character limits apply to the part being typed.
      return t.dots < 2 && (t.in_ext ? t.ext < kBlockExtMax : t.name < kBlockNameMax);
  }
}

bool names_scrap(std::string_view path) {
  std::string_view last = path.substr(last_component_start(path));
  last = last.substr(0, last.find('.'));
  return equals_blind(last, kReservedBlockName);
}

std::vector<BlockName> list_block_names(std::string_view pattern, bool names_only) {
  const std::string_view allowed = names_only ? kBlockNameChars : kBlockPathChars;
  std::vector<BlockName> out;
  for (const pc::DirEntry& e : pc::dos_find(pattern)) {
    // The limit counts accepted names and applies before sorting, so in a larger directory the
    // search order decides which ones are listed.
    if (out.size() >= static_cast<std::size_t>(kMaxBlockNames)) break;
    if (e.directory) continue;
    const std::string name = upper(e.name);
    const std::size_t dot = name.find('.');
    BlockName b{name.substr(0, dot), dot == std::string::npos ? std::string{} : name.substr(dot + 1)};
    if (b.name.empty() || equals_blind(b.name, kReservedBlockName)) continue;
    const bool ok = std::all_of(b.name.begin(), b.name.end(), [&](char c) {
      return allowed.find(c) != std::string_view::npos || (!names_only && c == '-');
    });
    if (ok) out.push_back(std::move(b));
  }
  // The names are in capitals already, so a plain comparison will do; files that differ just in
  // extension keep their search order.
  std::stable_sort(out.begin(), out.end(), [](const BlockName& a, const BlockName& b) { return a.name < b.name; });
  return out;
}

// With the listing "C:\DOC\*.C7D", "LOT" and "LOT.TXT" both give "C:\DOC\LOT.C7D", while "LOT.ABD"
// keeps its extension because it ends in 'D'. Empty text gives an empty path.
std::string block_path(std::string_view listing, std::string_view typed) {
  if (typed.empty()) return {};
  std::string base = block_base(listing, typed);
  std::string last = base.substr(last_component_start(base));
  // Without this the dots would be read as the start of an extension; ".." becomes a pattern for
  // the files inside that directory.
  if (last == "." || last == "..") {  // a directory of its own
    base += '\\';
    last.clear();
  }
  std::string ext{extension_of(listing)};
  if (ext.empty()) ext = kNoExtension;
  const std::size_t dot = last.rfind('.');
  if (dot == std::string::npos) {
    if (last.empty()) base += '*';
    return base + "." + ext;
  }
  const std::string own = last.substr(dot + 1);
  if (!own.empty() && to_upper(own.back()) == kBlockLast) return base;
  // Replaces what follows the dot and keeps the dot itself, so "LOT." is completed too.
  return base.substr(0, base.size() - own.size()) + ext;
}

void set_block_picker_probe(BlockPickerProbe probe) { picker_probe = probe; }

int pick_block_name(std::string& result, std::string_view prompt, bool names_only) {
  result.clear();
  const Rect whole{0, 0, 24, 79};
  // Paired with restore_window below; leave the loop with break so that the screen is put back.
  save_window(whole);
  Picker p;
  p.names_only = names_only;
  p.prompt = prompt;
  p.listing = compose_path(sess::DOCPATH, "*." + block_extension());
  p.rebuild();
  for (;;) {
    if (picker_probe != nullptr) picker_probe();
    Key k = get_key();
    // Keys from 0x80 up are left alone, as the cast to char would lose their value.
    if (k < 0x80) k = static_cast<Key>(to_upper(static_cast<char>(k)));
    if (k == key::Esc) {
      result.clear();
      break;
    }
    if (k == key::Enter) {
      if (p.enter(result)) break;
      continue;
    }
    if (k == key::BS) {
      p.back_space();
    } else if (k == key::PgUp || k == key::PgDn) {
      p.page(k == key::PgUp ? -1 : 1);
    } else if (k > 32 && k < 0x7F) {
      p.type(static_cast<char>(k));
    } else {
      bell();
    }
  }
  restore_window(whole);
  return static_cast<int>(result.size());
}
