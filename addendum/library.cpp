/*
 * Turns what the user types at the library prompt into text for the editor, and starts the
 * document printer on a library file. Each key goes through NumberList, which takes a character
 * only if the list stays valid, and show_list redraws the list after it. Enter hands the numbers
 * to listed_text, which reads the documents from the file; if the list is empty, the replaceable
 * view held in lib fills that same list first.
 */
#include "addendum/library.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "addendum/docfile.h"
#include "addendum/library_view.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "session/session.h"
#include "toolkit/colours.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace addendum {
namespace {

constexpr int kPromptRow = 24, kPromptCol = 1, kListCol = 22, kListWidth = 57, kMissingCol = 10;
constexpr int kPromptColour = colour::kActiveLabel, kListColour = colour::kValue,
              kMissingColour = colour::kWarning, kBorderColour = colour::kFrame;
constexpr Rect kSpawnBox{10, 20, 14, 60};

// Invariant: view is never null (the built-in library view at start-up).
struct LibraryState {
  LibraryView view = view_library;
};
LibraryState lib;

// Reads the digits behind the last comma, so "12,513" gives 513 and "12," gives 0. Nothing but
// digits may stand there; the cap at 99999 keeps a long run from overflowing the int.
int last_number(std::string_view text) {
  const std::size_t comma = text.rfind(',');
  const std::string_view tail = comma == std::string_view::npos ? text : text.substr(comma + 1);
  int n = 0;
  for (char c : tail) n = std::min(n * 10 + (c - '0'), 99999);
  return n;
}

std::string_view without_directory(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\:/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

void show_list(const NumberList& list) {
  const std::string& t = list.text();
  write_text_max(kPromptRow, kListCol, t, kListColour, kListWidth);
  const int shown = std::min<int>(static_cast<int>(t.size()), kListWidth);
  set_position(kPromptRow, kListCol + shown);
  // The unused columns are refilled each time, so digits taken back by backspace vanish from the
  // row.
  write_repeat(kListWidth - shown, static_cast<char>(196), kBorderColour);
  set_cursor(kPromptRow, kListCol + shown);
}

}  // namespace

bool NumberList::add(char c) {
  if (static_cast<int>(text_.size()) >= kNumberListMax) return false;
  if (c == ',') {
    if (text_.empty() || text_.back() == ',') return false;
  } else if (c < '0' || c > '9') {
    return false;
  }
  // The character goes in first and is taken out again when the number it makes is too high: after
  // "51" a 3 would make 513 and is refused, a 2 makes 512 and stays.
  text_ += c;
  if (last_number(text_) > kHighestDocument) {
    text_.pop_back();
    return false;
  }
  return true;
}

bool NumberList::backspace() {
  if (text_.empty()) return false;
  text_.pop_back();
  return true;
}

std::vector<int> NumberList::numbers() const {
  std::vector<int> out;
  std::size_t from = 0;
  while (from <= text_.size()) {
    // Without a further comma the item runs to the end of the text, and from then lands past the
    // end and stops the loop; "3," gives just 3.
    const std::size_t comma = std::min(text_.find(',', from), text_.size());
    const std::string_view item = std::string_view{text_}.substr(from, comma - from);
    if (!item.empty()) out.push_back(last_number(item));
    from = comma + 1;
  }
  return out;
}

int NumberList::choice() const {
  const std::vector<int> n = numbers();
  return n.empty() ? 0 : n.front();
}

std::string listed_text(std::string_view file, const std::vector<int>& numbers) {
  std::string out;
  bool first = true;
  for (int n : numbers) {
    if (n <= 0) continue;
    const std::optional<DocList> doc = read_doc(file, n);
    if (!first) out += ' ';
    first = false;
    if (doc && !doc->empty()) out += doc->front();
  }
  return out;
}

void set_library_view(LibraryView view) { lib.view = view != nullptr ? view : view_library; }

int open_library_view(std::string_view file, std::string_view code, bool scraps, NumberList& list) {
  return lib.view != nullptr ? lib.view(file, code, scraps, list) : 0;
}

std::string library_text_for_editor(std::string_view file, std::string_view code, bool scraps) {
  if (!pc::dos_exists(file)) {
    write_text(kPromptRow, kMissingCol, scraps ? kNoScraps : kNoDocuments, kMissingColour);
    return {};
  }
  write_text(kPromptRow, kPromptCol, scraps ? kScrapsPrompt : kDocumentsPrompt, kPromptColour);
  NumberList list;
  show_list(list);
  for (;;) {
    const Key k = get_key();
    if (k == key::Esc) return {};
    if (k == key::Enter) {
      if (list.empty()) {
        // The view's return value is not used: what counts is the list it leaves behind, which may
        // hold several numbers.
        open_library_view(file, code, scraps, list);
        if (list.empty()) return {};
      }
      return listed_text(file, list.numbers());
    }
    // Backspace on an empty list is silent. Keys above 0xFF are refused before the cast, which
    // could turn them into a digit.
    if (k == key::BS) {
      list.backspace();
    } else if (k > 0xFF || !list.add(static_cast<char>(k))) {
      bell();
    }
    show_list(list);
  }
}

std::string printer_command(std::string_view file) {
  const std::uint8_t* entry = sess::session() + sess::kPrintEntry;
  const char* drive = reinterpret_cast<const char*>(entry);
  const char* dir = reinterpret_cast<const char*>(entry + sess::kEntryDir);
  // strnlen stops at the width of each entry part, so a part that fills its width without a
  // closing zero does not run into the next.
  std::string command{drive, strnlen(drive, sess::kEntryDir)};
  command += std::string_view{dir, strnlen(dir, sess::kEntryFile - sess::kEntryDir)};
  command += kPrinterProgram;
  command += ' ';
  command += without_directory(file);
  return command;
}

void print_library_file(std::string_view file) {
  // A negative result means the program could not be started; only then is the box shown.
  if (pc::run_program(printer_command(file)) >= 0) return;
  const Rect saved{kSpawnBox.top, kSpawnBox.left, static_cast<std::uint8_t>(kSpawnBox.bottom + 1),
                   static_cast<std::uint8_t>(kSpawnBox.right + 1)};
  save_window(saved);
  pop_box(kSpawnBox.left, kSpawnBox.top, kSpawnBox.right, kSpawnBox.bottom, "", kMissingColour);
  write_text(kSpawnBox.top + 1, kSpawnBox.left + 4, kCannotSpawn, kMissingColour);
  write_text(kSpawnBox.top + 3, kSpawnBox.left + 4, kPressToContinue, kMissingColour);
  get_key();
  restore_window(saved);
}

void reset_library() { lib = LibraryState{}; }
}  // namespace addendum
