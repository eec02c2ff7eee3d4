// The page editor: walks the cursor over one page's fields, edits each by its
// kind, runs the rules around every field, and turns the keys that leave a
// page into one result key for the navigator. Where the cursor is lives in
// rules::editor(); the rest of the editor's state is here.
#pragma once
#include <string_view>

#include "form/fields.h"
#include "toolkit/keys.h"

namespace form {

// Result of edit_page for "previous page".
constexpr int kPreviousPage = -1;

struct EditorState {
  int last_entered = -1;     // field the leave rules match on
  int start_field = -1;      // where the next edit_page starts, then reset
  int resume_field = -1;     // where F4 from the menu comes back to
  bool save_on_exit = true;  // cleared by Esc; the main loop saves only when set
  bool menu_flag = false;    // page opened from the main menu: "MENU", F4 returns
  bool editing = false;      // set while edit_page runs
  bool viewing_chosen = false;  // review question answered with Enter
  int base_offset = 0;       // the grid column-window rule's base for the end-of-page question
  bool unhide_doc = false, unhide_scrap = false;
};
EditorState& editor_state();

// Edits the page last opened; returns the key that ended it (a section
// letter, F1, Shift-F1, F3, F4, PgUp, PgDn, Alt-C/E/I/M/R/Z, Enter or Down at
// the end, or kPreviousPage).
int edit_page(FieldRecord* fields, TextWindow* windows, bool menu_flag);

// Pop-up questions.
enum class ExitAnswer { Leave, SaveAndLeave, Stay };
ExitAnswer exit_warning();
bool confirm_transfer(Key key);
enum class ReviewChoice { None, View, Analyse };
ReviewChoice review_box();
bool zap_prompt();

// The review result file the review question looks for.
void set_review_file(std::string_view path);
// While the addendum editor runs the ZAP question names the addendum.
void set_addendum_editing(bool on);
// Reloads the report after the comparables program ran as a child.
using ReloadHook = bool (*)();
void set_reload_hook(ReloadHook hook);
// Gives the report's hold up while the comparables program runs as a child
// and writes it; the reload takes it back.
using ReleaseHook = void (*)();
void set_release_hook(ReleaseHook hook);
// The report file and its name as given, for the comparables program.
void set_report_paths(std::string_view path, std::string_view name);
// Hooks of the page editor filled by later modules: F6 documents, Alt-O
// options, Alt-X extraction, grid totals after a column exchange or "==".
using FieldAction = void (*)(FieldRecord* fields, int index);
struct EditorHooks {
  FieldAction documents = nullptr;
  FieldAction options = nullptr;
  FieldAction extract = nullptr;
  void (*grid_totals)() = nullptr;
  // Gives back the document and scrap libraries claimed in the field left.
  void (*release_documents)() = nullptr;
};
EditorHooks& editor_hooks();

bool matches_zero_text(std::string_view text, std::uint8_t type_byte);

// Saving from inside the editor (F2, autosave, hand-over): installed by the
// form program; returns false when the save failed.
enum class SaveMode { Quick, WithRetry, Final };
using SaveHook = bool (*)(SaveMode mode);
void set_save_hook(SaveHook hook);
bool save_now(SaveMode mode);
// Row 24 from column 22 (right of "Saving..."): the report was not saved.
// For saves whose own failure message a later drawing has wiped.
void show_not_saved();
void show_saved();  // "Saved NAME" until the next key

// The report's form tag ("1073:") for the sibling lists.
std::string_view form_tag();

// Sibling program lists by form tag.
bool tag_in_comps_list(std::string_view tag);
bool tag_in_data_service_list(std::string_view tag);
bool tag_in_scan_list(std::string_view tag);
bool tag_in_review_list(std::string_view tag);
// The review program's command template for a tag, empty when none.
std::string_view review_command(std::string_view tag);
}  // namespace form
