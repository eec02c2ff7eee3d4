/*
 * Follows the keys typed in a text field as a small state machine that picks, recalls or saves
 * documents and scraps. selection_key hands each key to the handler of the current state; an
 * insert, save or cancel answer then reaches selection_done. Scraps are inserted or saved there,
 * while a document request is left in sel and F6 is returned, so that documents_for_field can
 * carry it out on the whole group of fields. The same sel keeps the libraries this station has
 * claimed, which outlive single selections until release_libraries gives them back.
 */
#include "addendum/library_select.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "addendum/docfile.h"
#include "addendum/library.h"
#include "addendum/store.h"
#include "page_editor/page_editor.h"
#include "form/fields.h"
#include "platform/dos.h"
#include "report/report_file.h"
#include "rules/context.h"
#include "rules/dispatch.h"
#include "rules/field_ops.h"
#include "session/session.h"
#include "toolkit/colours.h"
#include "toolkit/screen.h"
#include "toolkit/utils.h"

namespace addendum {
namespace {

constexpr int kStatusRow = 24, kStatusCol = 50, kStatusColour = colour::kEmptyField,
              kClearColour = colour::kBackground;
constexpr int kStatusWidth = 22;
constexpr char kMarker = '~';
constexpr Key kShiftF6 = key::shift_fkey(6), kAltF6 = key::alt_fkey(6);

// A library this station holds on a network drive: the hidden mark other
// stations see, and the claim lock that dies with this program, so that a
// mark whose holder is gone can be told from a live one.
struct Claim {
  std::string file;
  int lock = -1;
};
constexpr int kClaimSlot = 1;  // slot 0 of the lock file guards each rewrite
constexpr int kStaleCol = 10;
inline constexpr std::string_view kStaleClaim = "Claim of a stopped station released";

// Invariants: state is Idle between selections; every entry of claimed is a
// library this station has hidden and locked (released by release_libraries);
// numbers and number mean something only while request is not None.
struct SelectionState {
  SelectState state = SelectState::Idle;
  bool scraps = false;
  bool save = false;
  bool append = false;
  bool holder = false;
  NumberList list;
  // Characters the selection has typed into the text: each '~' and each digit or comma of the
  // list. "~12" counts 3, and remove_markers deletes that many.
  int markers = 0;
  // Handed to the page editor's F6.
  DocumentRequest request = DocumentRequest::None;
  std::vector<int> numbers;
  int number = 0;       // document to replace, 0 append
  int cursor_index = 0; // where the entry stood when F6 went back
  std::vector<Claim> claimed;  // libraries this station holds until the field is left
  bool stale_shown = false;
};
SelectionState sel;

// A new selection: everything but the claimed libraries starts afresh.
void fresh_selection() {
  std::vector<Claim> claimed = std::move(sel.claimed);
  // The flag has to survive the reset: library_status runs next and needs it to wipe the message
  // about a stopped station.
  const bool stale_shown = sel.stale_shown;
  sel = {};
  sel.claimed = std::move(claimed);
  sel.stale_shown = stale_shown;
}

bool is_digit_key(Key k) { return k >= '0' && k <= '9'; }

bool is_cursor_key(Key k) {
  switch (k) {
    case key::F5: case key::F7: case key::F8: case key::F9: case key::Up: case key::Down:
    case key::Left: case key::Right: case key::CtrlLeft: case key::CtrlRight:
      return true;
    default:
      return k == key::ctrl('a') || k == key::CtrlD || k == key::CtrlE || k == key::ctrl('f') ||
             k == key::ctrl('s') || k == key::CtrlX;
  }
}

std::string field_code_now() {
  const FieldContext* c = current_field_context();
  return c != nullptr ? c->code : std::string{};
}

std::string library_file(bool scraps) {
  return scraps ? scrap_library_name() : document_library_name(field_code_now());
}

void remove_markers() {
  // Deletes backwards from the cursor, so it must run while the cursor still stands right behind
  // the typed markers, before a cursor key is carried out.
  for (; sel.markers > 0; --sel.markers) text::delete_before_cursor();
  sel.markers = 0;
}

void clear_marks() {
  for (int which = 0; which < 2; ++which) {
    const int at = text::scrap_mark(which);
    text::set_scrap_mark(which, -1);
    if (at >= 0) text::redraw_at(at);
  }
}

void to_idle() {
  sel.state = SelectState::Idle;
  sel.list.clear();
  sel.markers = 0;
  sel.save = false;
  sel.append = false;
}

void begin_marking() {
  sel.state = SelectState::Marking;
  if (text::scrap_mark(0) < 0) {
    text::set_scrap_mark(0, text::text_index());
    text::redraw_at(text::text_index());
  }
}

// Returns -1 when the list refuses the character, so that the caller decides what happens; on
// success the count of markers grows because the engine also puts the key into the text.
int add_to_list(Key k) {
  if (!sel.list.add(static_cast<char>(k))) return -1;
  ++sel.markers;
  return text::kSelectNormal;
}

int from_idle(Key& k) {
  if (k == key::F6 || k == kShiftF6) {
    fresh_selection();
    sel.scraps = k == kShiftF6;
    sel.holder = library_status(sel.scraps);
    sel.state = SelectState::Chosen;
    sel.markers = 1;
    // The key is exchanged for the marker and passed on as an ordinary one, which makes the engine
    // type '~' where the selection began.
    k = kMarker;
    return text::kSelectNormal;
  }
  if (k == kAltF6) {
    fresh_selection();
    sel.scraps = true;
    sel.holder = library_status(true);
    clear_marks();
    begin_marking();
    return text::kSelectConsumed;
  }
  return text::kSelectNormal;
}

int from_chosen(Key& k) {
  if (k == key::F6) {
    sel.state = SelectState::Save;
    ++sel.markers;
    k = kMarker;
    return text::kSelectNormal;
  }
  if (is_digit_key(k)) {
    sel.state = SelectState::Numbers;
    if (add_to_list(k) >= 0) return text::kSelectNormal;
    clear_status();
    return text::kSelectCancel;
  }
  clear_status();
  // Enter without a number means an insert with an empty list, for which selection_done opens the
  // library view.
  return k == key::Enter ? text::kSelectInsert : text::kSelectCancel;
}

int from_save_or_numbers(Key& k) {
  const bool saving = sel.state == SelectState::Save;
  if (saving && k == key::F6) {
    // A further F6 saves without a number, as a new entry. A document can be saved at once, a
    // scrap first needs its text marked.
    sel.append = true;
    clear_status();
    if (!sel.scraps) return text::kSelectSave;
    remove_markers();
    text::redisplay(true);
    begin_marking();
    return text::kSelectConsumed;
  }
  // Moving the cursor starts marking a scrap. The list is kept, so a number typed before, say 3,
  // is the scrap that save_scrap later replaces.
  if (is_cursor_key(k) && sel.scraps) {
    remove_markers();
    text::redisplay(true);
    begin_marking();
    return text::kSelectNormal;
  }
  // A comma is taken only for inserting, since a save goes to a single number. A refused character
  // is swallowed so that the text and the marker count stay in step.
  if (is_digit_key(k) || (k == ',' && !saving)) {
    return add_to_list(k) >= 0 ? text::kSelectNormal : text::kSelectConsumed;
  }
  if (k == key::BS && !sel.list.empty()) {
    sel.list.backspace();
    // The engine carries out the backspace itself and removes the digit from the text, hence one
    // marker less.
    --sel.markers;
    return text::kSelectNormal;
  }
  clear_status();
  if (k == key::Enter) return saving ? text::kSelectSave : text::kSelectInsert;
  return text::kSelectCancel;
}

int from_marking(Key& k) {
  if (is_cursor_key(k)) return text::kSelectNormal;
  if (k == kAltF6) {
    // Alt-F6 ends the marking by setting the second mark at the cursor; with both marks already
    // set it clears them instead.
    if (text::scrap_mark(0) >= 0 && text::scrap_mark(1) >= 0) {
      clear_marks();
    } else {
      text::set_scrap_mark(1, text::text_index());
      text::redraw_at(text::text_index());
    }
    sel.state = SelectState::Marked;
    return text::kSelectConsumed;
  }
  clear_marks();
  clear_status();
  to_idle();
  return text::kSelectNormal;
}

int from_marked(Key& k) {
  if (k == key::Enter) {
    sel.save = true;
    // No number typed means a new scrap; with a number, save_scrap writes over that one.
    if (sel.list.empty()) sel.append = true;
    remove_markers();
    clear_status();
    return text::kSelectSave;
  }
  // Digits typed after marking name the scrap to replace; another key, or a digit the list
  // refuses, gives the selection up and is still passed on to the engine.
  if (is_digit_key(k) && add_to_list(k) >= 0) return text::kSelectNormal;
  remove_markers();
  text::redisplay(true);
  clear_marks();
  clear_status();
  to_idle();
  return text::kSelectNormal;
}

// The fields whose last recalled document the report header keeps.
constexpr const char* kSlotFields[] = {"A-1-20", "O-2-1", "O-2-3"};

// The place of the code in kSlotFields gives the slot, counted from 1: "O-2-1" goes to slot 2.
// Other fields leave the header alone.
void remember_choice(std::string_view code, int choice) {
  for (int slot = 0; slot < 3; ++slot)
    if (code == kSlotFields[slot]) set_document_number(slot + 1, static_cast<std::uint16_t>(choice));
}

void show_saved(const char* format, int index) {
  char text[40];
  std::snprintf(text, sizeof text, format, index + 1);
  write_text(kStatusRow, kStatusCol, text, kStatusColour);
}

void insert_scraps() {
  const std::string file = library_file(true);
  for (int n : sel.list.numbers()) {
    const std::optional<DocList> doc = read_doc(file, n);
    if (!doc || doc->empty() || doc->front().empty()) continue;
    if (text::text_index() > 0) text::insert_text_at_cursor(" ");
    text::insert_text_at_cursor(doc->front());
  }
  text::redisplay(true);
}

void save_scrap() {
  const int a = text::scrap_mark(0), b = text::scrap_mark(1);
  const std::string buffer = text::edit_buffer();
  if (sel.holder && a >= 0 && b >= 0) {
    // The marks may have been set in either order and the later one is included: marks 7 and 3
    // give from 3 and to 8, five characters. A mark at the end of the text is cut back to its
    // size.
    const std::size_t from = static_cast<std::size_t>(std::min(a, b));
    const std::size_t to = std::min(static_cast<std::size_t>(std::max(a, b)) + 1, buffer.size());
    const std::string piece = from < to ? buffer.substr(from, to - from) : std::string{};
    const int written = write_doc(library_file(true), DocList{piece}, sel.append ? 0 : sel.list.choice());
    if (written >= 0) show_saved(kScrapSaved, written);
    else report_doc_failure();
  } else {
    bell();
  }
  clear_marks();
}

}  // namespace

bool selection_busy() { return sel.state != SelectState::Idle; }
SelectState selection_state() { return sel.state; }

int selection_key(Key& k) {
  switch (sel.state) {
    case SelectState::Idle: return from_idle(k);
    case SelectState::Chosen: return from_chosen(k);
    case SelectState::Save:
    case SelectState::Numbers: return from_save_or_numbers(k);
    case SelectState::Marking: return from_marking(k);
    case SelectState::Marked: return from_marked(k);
  }
  return text::kSelectNormal;
}

// Carries out the answer that ended a selection. The markers go first in each branch, so the text
// and cursor_index are those of the field without them. Returns F6 when the page editor has to go
// on with a document request, else 0.
Key selection_done(int answer) {
  const bool scraps = sel.scraps;
  Key ending = 0;
  if (answer == text::kSelectInsert) {
    remove_markers();
    text::redisplay(true);
    if (!scraps) {
      int choice = sel.list.choice();
      if (sel.list.empty()) choice = open_library_view(library_file(false), field_code_now(), false, sel.list);
      if (choice > 0) {
        sel.request = DocumentRequest::Recall;
        sel.numbers = sel.list.empty() ? std::vector<int>{choice} : sel.list.numbers();
        sel.cursor_index = text::text_index();
        ending = key::F6;
      }
    } else {
      if (sel.list.empty()) open_library_view(library_file(true), field_code_now(), true, sel.list);
      insert_scraps();
    }
  } else if (answer == text::kSelectSave) {
    remove_markers();
    text::redisplay(true);
    if (!scraps) {
      sel.request = DocumentRequest::Store;
      sel.number = sel.append ? 0 : sel.list.choice();
      ending = key::F6;
    } else {
      save_scrap();
    }
  } else {
    remove_markers();
    text::redisplay(true);
    clear_marks();
  }
  clear_status();
  const DocumentRequest request = sel.request;
  const std::vector<int> numbers = sel.numbers;
  const int number = sel.number, cursor = sel.cursor_index;
  const bool holder = sel.holder;
  to_idle();
  sel.request = request;
  sel.numbers = numbers;
  sel.number = number;
  sel.cursor_index = cursor;
  sel.holder = holder;
  return ending;
}

void library_text_hooks(text::TextHooks& hooks) {
  hooks.selection_busy = selection_busy;
  hooks.selection_key = selection_key;
  hooks.selection_done = selection_done;
}

namespace {

bool holds(const std::string& file) {
  return std::any_of(sel.claimed.begin(), sel.claimed.end(), [&](const Claim& c) { return c.file == file; });
}

bool on_network_drive(std::string_view file) {
  const char drive = file.size() >= 2 && file[1] == ':' ? to_upper(file[0]) : pc::current_drive();
  return pc::drive_is_remote(drive);
}

// Claims a library on a network drive; false when another station holds it.
bool claim(const std::string& file) {
  // The lock, not the hidden mark, decides who holds the library, so it comes first: a file found
  // hidden once the lock is ours needs no hiding again, only the lock kept.
  const int lock = pc::dos_lock(library_lock_name(file), kClaimSlot, false);
  if (lock < 0) return false;
  const int attr = pc::dos_get_attributes(file);
  if (attr >= 0 && (attr & pc::kAttrHidden) != 0) {
    // Hidden, yet no live holder: the station that claimed it stopped.
    bell();
    sel.stale_shown = true;
    write_text_max(kStatusRow, kStaleCol, kStaleClaim, kStatusColour, kStatusCol - kStaleCol - 1);
  } else if (hide_file(file) != 1) {
    // Without the hidden mark the claim is not complete, so the lock must not be left behind.
    pc::dos_unlock(lock);
    return false;
  }
  sel.claimed.push_back({file, lock});
  return true;
}

}  // namespace

bool library_status(bool scraps) {
  if (sel.stale_shown) {  // said once: gone with the next selection
    sel.stale_shown = false;
    set_position(kStatusRow, kStaleCol);
    write_repeat(static_cast<int>(kStaleClaim.size()), ' ', kClearColour);
  }
  const std::string file = library_file(scraps);
  std::string_view status;
  bool holder = true;
  if (!pc::dos_exists(file)) {
    status = scraps ? kNoScrapsAvailable : kNoDocumentsAvailable;
    // A library made here on a network drive is made claimed (hidden).
    if (on_network_drive(file) && !holds(file)) {
      const int lock = pc::dos_lock(library_lock_name(file), kClaimSlot, false);
      if (lock >= 0) sel.claimed.push_back({file, lock});
      holder = lock >= 0;
    }
    if (holder) (scraps ? form::editor_state().unhide_scrap : form::editor_state().unhide_doc) = true;
  } else if (holds(file) || (on_network_drive(file) ? claim(file) : hide_file(file) == 1)) {
    // Reached when the library is already held or has just been claimed: by lock and mark on a
    // network drive, by the hidden mark alone on a local one.
    status = scraps ? kScrapsAvailable : kDocumentsAvailable;
    (scraps ? form::editor_state().unhide_scrap : form::editor_state().unhide_doc) = true;
  } else {
    holder = false;
    status = scraps ? kScrapsInUse : kDocumentsInUse;
  }
  write_text(kStatusRow, kStatusCol, status, kStatusColour);
  return holder;
}

void clear_status() {
  set_position(kStatusRow, kStatusCol);
  write_repeat(kStatusWidth, ' ', kClearColour);
}

void release_libraries() {
  for (const Claim& c : sel.claimed) {
    // The mark goes before the lock. In the other order another station could take the lock while
    // the file is still hidden and report a stopped station.
    unhide_file(c.file);
    pc::dos_unlock(c.lock);
  }
  sel.claimed.clear();
  form::editor_state().unhide_doc = form::editor_state().unhide_scrap = false;
}

DocumentRequest pending_request() { return sel.request; }

std::vector<std::string> fill_group(const std::vector<std::vector<std::string>>& documents,
                                    const std::vector<int>& lengths) {
  std::vector<std::string> out(lengths.size());
  bool first = true;
  for (const auto& doc : documents) {
    for (std::size_t k = 0; k < out.size() && k < doc.size(); ++k) {
      // With a length of 5, "abc" and then "def" give "abc d". A value still empty takes the later
      // string without a leading blank.
      std::string value = first ? doc[k] : (out[k].empty() ? doc[k] : out[k] + " " + doc[k]);
      value.resize(std::min(value.size(), static_cast<std::size_t>(std::max(lengths[k], 0))));
      out[k] = value;
    }
    first = false;
  }
  return out;
}

void documents_for_field(FieldRecord* fields, int index) {
  const DocumentRequest request = sel.request;
  // The request is spent at once, whatever comes of it, so a later F6 without a new selection ends
  // at the bell.
  sel.request = DocumentRequest::None;
  auto& ed = rules::editor();
  const std::string code = field_code(ed.section, ed.page, index);
  const int size = std::min(group_size(code), count_fields(fields) - index);
  const std::string file = document_library_name(code);
  if (request == DocumentRequest::None || size <= 0) {
    bell();
    return;
  }
  if (request == DocumentRequest::Store) {
    DocList values;
    for (int i = index; i < index + size; ++i) values.emplace_back(field(fields, i).value);
    if (!sel.holder) {
      bell();
      return;
    }
    const int written = write_doc(file, values, sel.number);
    if (written >= 0) show_saved(kDocSaved, written);
    else report_doc_failure();
    return;
  }
  if (!sel.numbers.empty()) remember_choice(code, sel.numbers.front());
  std::vector<std::vector<std::string>> documents;
  for (int n : sel.numbers)
    if (const std::optional<DocList> doc = read_doc(file, n)) documents.push_back(*doc);
  if (documents.empty()) return;
  FieldRecord& here = field(fields, index);
  // One string for one field goes in at the cursor instead of replacing the value, unless the
  // cursor stood at the start.
  const bool single_insert = size == 1 && documents.front().size() == 1 && sel.cursor_index > 0;
  if (single_insert) {
    std::string value = here.value;
    std::size_t at = std::min(static_cast<std::size_t>(sel.cursor_index), value.size());
    for (std::size_t d = 0; d < documents.size(); ++d) {
      if (documents[d].empty()) continue;
      // at moves behind each piece and so keeps the documents in order: "X" and "Y" at 2 in "abcd"
      // give "abX Ycd".
      const std::string piece = (d > 0 ? " " : "") + documents[d].front();
      value.insert(at, piece);
      at += piece.size();
    }
    value.resize(std::min(value.size(), static_cast<std::size_t>(std::max<int>(here.length, 0))));
    std::memcpy(here.value, value.c_str(), value.size() + 1);
  } else {
    std::vector<int> lengths;
    for (int i = index; i < index + size; ++i) lengths.push_back(field(fields, i).length);
    const std::vector<std::string> values = fill_group(documents, lengths);
    for (int k = 0; k < size; ++k) {
      FieldRecord& f = field(fields, index + k);
      // A single document shorter than the group leaves the fields beyond its strings as they are;
      // with several, the whole group is written.
      if (static_cast<std::size_t>(k) >= documents.front().size() && documents.size() == 1) continue;
      std::memcpy(f.value, values[static_cast<std::size_t>(k)].c_str(), values[static_cast<std::size_t>(k)].size() + 1);
    }
  }
  for (int k = 0; k < size; ++k) {
    const int i = index + k;
    // The rules take field numbers from 1, while ed.field and the record index count from 0.
    ed.old_text[0] = '\0';
    ed.field = i;
    rules::run_leave_rules(i + 1, 0);
    rules::run_entry_rules(i + 1, 0);
    rules::redraw_field(field(fields, i));
  }
  // One Enter for each field of the group is queued, once all of them are filled and their rules
  // have run.
  for (int k = 0; k < size; ++k) push_key(key::Enter);
}

void install_library() {
  form::editor_hooks().documents = documents_for_field;
  form::editor_hooks().release_documents = release_libraries;
  sess::on_exit_release(release_libraries);
}

void reset_selection() {
  // Must come first: clearing sel would lose the locks and names needed to release the libraries.
  release_libraries();
  sel = SelectionState{};
}
}  // namespace addendum
