// The form program's main loop: pages and the main menu until a key asks for
// another program, then the save and the hand-over.
#include "edform/main_loop.h"

#include <algorithm>
#include <string>

#include "edform/handover.h"
#include "edform/report_io.h"
#include "page_editor/page_editor.h"
#include "page_editor/menu.h"
#include "platform/dos.h"
#include "rules/context.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace edform {
namespace {

// Sections whose place menu_round remembers and F4 can return to. N is absent, so it counts with
// the letters outside the list.
constexpr std::string_view kFirstColumn = "ABCDEFGHIJKLMO";

// Invariants: section_to_open is a section letter; resume_field is -1 or a
// field of resume_page in resume_section (0: no resume remembered).
struct LoopState {
  char section_to_open = 'A';
  // Set while no place in a first-column section is known: the loop then opens the menu instead of
  // a page.
  bool menu_first = false;
  // Good for one round: main_loop calls prepare_resume before the next page and clears it after.
  bool restore = false;
  bool saved_place = false;  // the restore is the place saved in the report
  // The starting value must not be a key of ends_loop, or the loop would never run.
  int last_key = 0;
  // The remembered resume position.
  char resume_section = 0;
  int resume_page = 0;
  int resume_field = -1;
} loop;

// F4 is missing here on purpose of the flow: it leaves the menu but returns to a page.
bool ends_loop(int k) {
  switch (k) {
    case key::F3: case key::AltC: case key::AltM: case key::AltI:
    case key::AltR: case key::AltE: case key::AltP: case key::Esc:
      return true;
    default:
      return false;
  }
}

// Apart from F4, each of these keys also ends the main loop, so a menu round leads either back to
// a page or to finish.
bool ends_menu(int k) {
  switch (k) {
    case key::AltE: case key::AltR: case key::AltI: case key::AltP:
    case key::AltC: case key::AltM: case key::F3: case key::F4:
      return true;
    default:
      return false;
  }
}

bool in_first_column(char letter) { return letter && kFirstColumn.find(letter) != std::string_view::npos; }

// The place saved in the report is where the first page starts; after F4
// the page editor comes back to the remembered field as its resume field.
void prepare_resume() {
  auto& nav = form::navigator_state();
  auto& st = form::editor_state();
  nav.page_offset = loop.resume_page;
  if (loop.resume_section) loop.section_to_open = loop.resume_section;
  if (loop.saved_place) {
    st.start_field = loop.resume_field;
    loop.saved_place = false;
  } else {
    st.resume_field = loop.resume_field;
  }
}

// Remembers where the editor stands, then alternates between menu and section visits until a key
// of ends_menu comes from either. That key goes into loop.last_key for main_loop to act on.
void menu_round(int k) {
  auto& ed = rules::editor();
  auto& st = form::editor_state();
  auto& nav = form::navigator_state();
  bool shift = k == key::ShiftF1;
  bool menu_mode_all = shift;
  if (in_first_column(ed.section)) {
    loop.resume_section = ed.section;
    loop.resume_page = ed.page;
    loop.resume_field = st.last_entered;
  } else {
    loop.menu_first = true;
  }
  int picked = 0;
  do {
    picked = form::main_menu();
    if (picked > 0 && picked < 128) {
      char letter = static_cast<char>(picked);
      // With no place known yet, the first first-column letter picked becomes the place. Picking C
      // stores section C, page 0, field 0 and acts as F4, so main_loop opens C as a normal page
      // instead of a visit from the menu.
      if (loop.menu_first && in_first_column(letter)) {
        loop.section_to_open = letter;
        loop.resume_section = letter;
        loop.resume_page = 0;
        loop.resume_field = 0;
        loop.menu_first = false;
        picked = key::F4;
        break;
      }
      bool menu_mode = !in_first_column(letter) || menu_mode_all;
      // A visit starts at the section's first page without a resume field; the remembered place
      // stays in loop meanwhile.
      st.resume_field = -1;
      nav.page_offset = 0;
      st.menu_flag = true;
      picked = form::navigate(letter, menu_mode, true);
      st.menu_flag = false;
    }
  } while (!ends_menu(picked));
  // The visits overwrote the navigator's and the editor's place, so the remembered one is put
  // back.
  st.start_field = -1;
  st.resume_field = loop.resume_field;
  nav.page_offset = loop.resume_page;
  loop.last_key = picked;
}

[[noreturn]] void finish() {
  auto& st = form::editor_state();
  st.editing = false;
  if (st.save_on_exit) save_report_files(form::SaveMode::Final);
  Handover h = handover_for(static_cast<Key>(loop.last_key), report_name(), rules::editor().section,
                            st.viewing_chosen, form::form_tag());
  // An unset ret skips the second call. If only ret is refused, next is already stored, which is
  // why it is cleared below.
  if (!sess::set_next_command(h.next) || (h.ret && !sess::set_return_command(*h.ret))) {
    // A cut command would start the wrong program: say so and hand over nothing.
    sess::set_next_command("");
    std::size_t longest = std::max(h.next.size(), h.ret ? h.ret->size() : 0);
    sess::exit_with_message(1, "Command too long for the launcher (" + std::to_string(longest) +
                                   " characters): nothing handed over");
  }
  // This exit comes before the removal further down, so the review result file survives for Alt-R
  // alone.
  if (h.review) {
    write_text(24, 0, "On-Screen Revalyx...Please Wait...", colour::kMessage);
    set_cursor(24, 40);
    sess::exit_with_message(0, "");
  }
  pc::dos_remove(review_result_path(report_name()));
  sess::exit_with_message(0, h.message);
}

}  // namespace

void main_loop(const Opened& opened, bool create_arg) {
  auto& st = form::editor_state();
  auto& nav = form::navigator_state();
  nav.autosave_count = sess::byte(sess::kAutosave);
  bool restored = opened.position.section != 0;
  // An existing report opens at its saved place, or at the menu if it has none. A new report or a
  // create run starts in section A.
  if (opened.existing && !create_arg) {
    loop.menu_first = !restored;
    if (restored) {
      loop.restore = true;
      loop.saved_place = true;
      loop.section_to_open = opened.position.section;
      loop.resume_section = opened.position.section;
      loop.resume_page = opened.position.page;
      loop.resume_field = opened.position.field;
    }
  } else {
    loop.section_to_open = 'A';
  }
  while (!ends_loop(loop.last_key)) {
    st.editing = true;
    int k;
    if (loop.menu_first) {
      k = key::ShiftF1;
    } else {
      if (loop.restore) prepare_resume();
      k = form::navigate(loop.section_to_open, false, false);
      loop.restore = false;
    }
    // The offset holds for one navigation; menu_round may set it again.
    nav.page_offset = 0;
    loop.last_key = k;
    if (k == key::F1 || k == key::ShiftF1) menu_round(k);
    if (loop.last_key == key::F4) {
      loop.restore = true;
      if (loop.resume_section) loop.section_to_open = loop.resume_section;
    }
  }
  finish();
}

void reset_main_loop() { loop = LoopState{}; }
}  // namespace edform
