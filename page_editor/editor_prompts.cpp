// The page editor's pop-up questions and the editor's shared state.
#include <array>
#include <cstring>
#include <string>

#include "page_editor/page_editor.h"
#include "form/page_draw.h"
#include "platform/dos.h"
#include "session/session.h"
#include "toolkit/colours.h"
#include "toolkit/key_prompts.h"
#include "toolkit/keys.h"
#include "toolkit/numbers.h"
#include "toolkit/screen.h"
#include "toolkit/status_line.h"
#include "toolkit/utils.h"

namespace form {
namespace {

// Asks the editor's questions, in boxes laid over the page or on row 24, and keeps state that
// other code reaches through accessors. A box question saves the screen under it, draws its texts,
// waits for a key, puts the screen back and turns the key into an answer. One static record holds
// the editor state, the save hook, the review file's path and the addendum flag. The last function
// compares a field's text with the session's zero texts.
struct PromptText {
  std::uint8_t row, col;
  const char* text;
};

constexpr int kBoxColour = colour::kBackground, kTextColour = colour::kAlert;

// Each question's box (left, top, right, bottom) and texts.
constexpr Rect kExitBox{7, 21, 13, 58};
constexpr std::array kExitTexts{PromptText{8, 35, "WARNING!"},
                                PromptText{9, 22, "You Are About To Exit Without Saving"},
                                PromptText{11, 25, "Exit Without Saving? (Y/N)"},
                                PromptText{12, 28, "or F3 to Save and Exit"}};
constexpr Rect kTransferBox{9, 16, 13, 63};
constexpr Rect kReviewBox{7, 24, 14, 55};

struct EditorShared {
  EditorState state;
  SaveHook save = nullptr;
  std::string review_file;
  bool addendum_editing = false;
} shared;

// Saves one row and one column beyond the box at the bottom and right. close_box must get the same
// Rect, since it works out the same enlarged area to put back.
void open_box(const Rect& r) {
  save_window(Rect{r.top, r.left, static_cast<std::uint8_t>(r.bottom + 1), static_cast<std::uint8_t>(r.right + 1)});
  pop_box(r.left, r.top, r.right, r.bottom, "", kBoxColour);
}

void close_box(const Rect& r) {
  restore_window(Rect{r.top, r.left, static_cast<std::uint8_t>(r.bottom + 1), static_cast<std::uint8_t>(r.right + 1)});
}

// An odd spare cell goes to the right: 17 characters in the 32 columns from 24 to 55 leave 15,
// half is 7, so the text starts at column 31.
void centred_in(const Rect& r, int row, std::string_view text) {
  int col = r.left + (r.right - r.left + 1 - static_cast<int>(text.size())) / 2;
  write_text(row, col, text, kTextColour);
}

}  // namespace

EditorState& editor_state() { return shared.state; }

void set_save_hook(SaveHook hook) { shared.save = hook; }
// Without a hook the answer is false, the same as a failed save.
bool save_now(SaveMode mode) { return shared.save ? shared.save(mode) : false; }

ExitAnswer exit_warning() {
  open_box(kExitBox);
  for (const PromptText& t : kExitTexts) write_text(t.row, t.col, t.text, kTextColour);
  cursor_on();
  set_cursor(11, 52);
  // F3 joins the accepted keys as its high byte with the top bit set, so that it fits in one char;
  // the test below uses the same form. N and Enter both come out as Stay.
  Key k = get_key_in(std::string("YN\r") + static_cast<char>((key::F3 >> 8) | 0x80), 1);
  close_box(kExitBox);
  if (k == 'Y') return ExitAnswer::Leave;
  if (k == ((key::F3 >> 8) | 0x80)) return ExitAnswer::SaveAndLeave;
  return ExitAnswer::Stay;
}

bool confirm_transfer(Key k) {
  std::string_view text;
  switch (k) {
    case key::AltC: text = "Import Market Grid Data from Comps? Y"; break;
    case key::AltE: text = "Export Market Grid Data to Comps? Y"; break;
    case key::AltI: text = "Scan Data Into Form? Y"; break;
    default: text = "Import Market Grid Data from Data Service? Y"; break;
  }
  open_box(kTransferBox);
  int col = kTransferBox.left + (kTransferBox.right - kTransferBox.left + 1 - static_cast<int>(text.size())) / 2;
  write_text(11, col, text, kTextColour);
  cursor_on();
  set_cursor(11, col + static_cast<int>(text.size()) - 1);
  Key answer = get_key_in("YN\r", 1);
  close_box(kTransferBox);
  // Enter counts as yes, matching the Y under the cursor.
  return answer != 'N';
}


ReviewChoice review_box() {
  // Without a result file Enter does not give View, and the box offers just the analysis.
  bool done = !shared.review_file.empty() && pc::dos_exists(shared.review_file);
  open_box(kReviewBox);
  centred_in(kReviewBox, 8, "On-Screen Revalyx");
  if (done) {
    centred_in(kReviewBox, 10, "Analysis Complete");
    centred_in(kReviewBox, 11, "Press <Return> to View or");
    centred_in(kReviewBox, 12, "Press A to begin Analysis");
  } else {
    centred_in(kReviewBox, 11, "Press A to begin Analysis");
  }
  cursor_off();
  Key k = get_key();
  close_box(kReviewBox);
  cursor_on();
  if (k == 'a' || k == 'A') return ReviewChoice::Analyse;
  if (done && k == key::Enter) return ReviewChoice::View;
  return ReviewChoice::None;
}

void set_review_file(std::string_view path) { shared.review_file = path; }
void set_addendum_editing(bool on) { shared.addendum_editing = on; }

bool zap_prompt() {
  std::string_view text = grid_slot() > 0        ? "ZAP Comp <Y/N>? N"
                          : shared.addendum_editing ? "ZAP Addendum <Y/N>? N"
                                                  : "ZAP Screen <Y/N>? N";
  clear_slot(status::kPrompt);
  write_text(24, 0, text, colour::kActiveLabel);
  cursor_on();
  set_cursor(24, static_cast<int>(text.size()) - 1);
  Key k = get_key();
  clear_slot(status::kPrompt);
  // The reverse of confirm_transfer: Enter means no here, matching the N under the cursor.
  return k == 'y' || k == 'Y';
}

bool matches_zero_text(std::string_view text, std::uint8_t type_byte) {
  std::string t(text);
  trim_right(t.data());
  t.resize(std::strlen(t.c_str()));
  // The high four bits of the type pick the entry: 0x23 gives entry 2. strnlen stops at the
  // entry's size if it has no terminating zero.
  const char* z = sess::text(sess::kZeroTexts + sess::kZeroTextBytes * (type_byte >> 4));
  std::string zt(z, strnlen(z, sess::kZeroTextBytes));
  zt = skip_blanks(zt.c_str());
  trim_right(zt.data());
  zt.resize(std::strlen(zt.c_str()));
  const char* start = skip_blanks(t.c_str());
  std::string_view s(start);
  // A blank entry matches nothing, so an empty field is not taken for a zero text.
  if (s.size() != zt.size() || zt.empty()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (to_upper(s[i]) != to_upper(zt[i])) return false;
  return true;
}

}  // namespace form
