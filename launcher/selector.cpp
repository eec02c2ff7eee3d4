// The stand-in file selector: lists the reports of the data directory and
// opens one, creates one, or quits. It names the form program as the next
// command, as the package's own selectors did.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cmdline.h"
#include "platform/dos.h"
#include "session/session.h"
#include "toolkit/key_prompts.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "toolkit/status_line.h"
#include "toolkit/utils.h"

namespace {

// Shows the reports of the data folder in a scrolling box and turns the user's choice into the
// launcher's next command. load_reports fills the shared state once, move_to changes the selection
// and the scroll position, and draw_list repaints from that state before every key. The session
// must be attached before the reports are loaded, because the folder and the file extension come
// from it. Opening and quitting both set the two command slots first and then leave through
// sess::exit_with_message, so the key loop has no exit of its own.
constexpr int kTop = 4, kLeft = 20, kRight = 59, kBottom = 20;
// 20 - 4 - 3 = 13 rows, drawn on screen rows 6 to 18, which leaves a blank row inside the box
// above and below the list.
constexpr int kListRows = kBottom - kTop - 3;
constexpr int kNameMax = 8;

struct Report {
  std::string file;  // as on disk
  std::string when;  // date of the last save
};

// Invariants: reports sorted case-blind by name; first <= current and both
// index reports when it is not empty. The launcher's own program: no test
// reaches it, so it has no reset.
struct SelectorState {
  std::vector<Report> reports;
  int current = 0;
  int first = 0;
} state;

std::string form_program() { return sess::entry_program(sess::kFormEntry); }

// Takes seconds since 1970 and counts in years that begin on 1 March, so that a leap day falls at
// the end of its year. For example 951782400 is day 11016, z = 730484, era 4, doe 146096, yoe 399,
// doy 365, mp 11, which gives 02/29/2000.
std::string date_text(std::int64_t t) {
  // Civil date from days since 1970 (no host time functions above the platform).
  std::int64_t z = t / 86400 + 719468;
  // The shift for negative z makes the division round down, so doe always lies in 0 to 146096.
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  auto doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  unsigned d = doy - (153 * mp + 2) / 5 + 1;
  unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, hence the added 1 for them.
  auto y = static_cast<long>(yoe) + era * 400 + (m <= 2);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02u/%02u/%04ld", m, d, y);
  return buf;
}

void load_reports() {
  std::string pattern = std::string("*.") + std::string(sess::form_code());
  state.reports.clear();
  for (auto& e : pc::dos_find(compose_path(sess::DATPATH, pattern))) {
    if (e.directory) continue;
    state.reports.push_back({e.name, date_text(e.mtime)});
  }
  // The letter search in main takes the first match, so this order is what makes it land on the
  // top report of that letter. Names are folded for comparing only; the stored name stays as on
  // disk.
  std::sort(state.reports.begin(), state.reports.end(), [](auto& a, auto& b) {
    return std::lexicographical_compare(a.file.begin(), a.file.end(), b.file.begin(), b.file.end(),
                                        [](char x, char y) { return to_upper(x) < to_upper(y); });
  });
}

void draw_frame() {
  clear_screen(colour::kBackground);
  write_text_centred(1, "Condominium Appraisal Report-FNMA 1073", colour::kBoxTitle);
  write_text_centred(2, "Select a report", colour::kLabel);
  pop_box(kLeft, kTop, kRight, kBottom, " Reports ", colour::kBackground);
  write_text(23, 0, "Enter=Open   Ins or N=New report   Esc or Q=Quit   letters find a report", colour::kLabel);
}

void draw_list() {
  // 59 - 20 - 3 = 36 columns: the name is cut or padded to 25, the ten-character date follows, and
  // the last column is blank.
  int width = kRight - kLeft - 3;
  for (int i = 0; i < kListRows; ++i) {
    int idx = state.first + i;
    std::string line;
    if (idx < static_cast<int>(state.reports.size())) {
      auto& r = state.reports[static_cast<std::size_t>(idx)];
      line = r.file;
      line.resize(static_cast<std::size_t>(std::max(1, width - 11)), ' ');
      line += r.when;
    }
    // Rows past the last report are written as spaces too, which wipes what stood there before
    // scrolling.
    line.resize(static_cast<std::size_t>(width), ' ');
    write_text(kTop + 2 + i, kLeft + 2, line, idx == state.current ? 5 : 4);
  }
  if (state.reports.empty()) write_text(kTop + 2, kLeft + 2, "(no reports yet)", colour::kFieldLabel);
  cursor_off();
}

void move_to(int idx) {
  int n = static_cast<int>(state.reports.size());
  if (n == 0) return;
  // Out-of-range targets are clamped, so callers may pass current - 1 or a whole page without
  // checking. With 30 reports, first 0 and current 12, Down gives 13, which is past the 13 visible
  // rows, so first becomes 1.
  state.current = std::clamp(idx, 0, n - 1);
  if (state.current < state.first) state.first = state.current;
  if (state.current >= state.first + kListRows) state.first = state.current - kListRows + 1;
}

// One-line name prompt on row 24; empty when abandoned with Esc.
std::string ask_name() {
  std::string name;
  for (;;) {
    clear_slot(status::kLine);
    std::string shown = "New report name: " + name;
    write_text(24, 0, shown, colour::kMessage);
    cursor_on();
    set_cursor(24, static_cast<int>(shown.size()));
    Key k = get_key();
    if (k == key::Esc) return {};
    // Enter on an empty line also returns an empty name, which the caller treats like Esc.
    if (k == key::Enter) return name;
    if (k == key::BS) {
      if (!name.empty()) name.pop_back();
    } else if (k < 128 && (is_letter(k) || is_digit(k) || k == '_' || k == '-') &&
               static_cast<int>(name.size()) < kNameMax) {
      name += to_upper(static_cast<char>(k));
    } else {
      bell();
    }
  }
}

[[noreturn]] void open_report(const std::string& file, bool create) {
  std::string command = form_program() + " " + file + (create ? " create" : "");
  if (!sess::set_next_command(command)) {
    message_wait("Command too long for the launcher: check the form program's location");
    sess::exit_with_message(0, "");
  }
  // With no return command, what follows the form program depends only on what that program leaves
  // in the slots.
  sess::set_return_command("");
  sess::exit_with_message(0, "Loading Form Program...");
}

}  // namespace

int main(int argc, char** argv) {
  // One program under two names (opener and pick): it answers to the one it was started by.
  std::string_view name = argc > 0 ? argv[0] : "opener";
  // "/usr/bin/pick" becomes "pick", so the help text shows the name the user typed.
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const pc::cli::Program program{
      name, "", "The file selector the launcher starts: lists the reports of the data folder, opens or creates one.",
      {}, "Installed as opener and as pick. Run dunsk, which starts it."};
  if (const int code = pc::cli::parse(program, argc, argv).exit_code; code >= 0) return code;
  install_hooks();
  init_video();
  sess::attach_session(sess::kModuleForm);
  load_reports();
  draw_frame();
  for (;;) {
    draw_list();
    Key k = get_key();
    int n = static_cast<int>(state.reports.size());
    switch (k) {
      case key::Up: move_to(state.current - 1); break;
      case key::Down: move_to(state.current + 1); break;
      case key::PgUp: move_to(state.current - kListRows); break;
      case key::PgDn: move_to(state.current + kListRows); break;
      case key::Home: move_to(0); break;
      case key::End: move_to(n - 1); break;
      case key::Enter:
        // open_report does not return, so the bell is reached only when the list is empty.
        if (n > 0) open_report(state.reports[static_cast<std::size_t>(state.current)].file, false);
        bell();
        break;
      case key::Ins:
      case 'n':
      case 'N': {
        std::string name = ask_name();
        clear_slot(status::kLine);
        if (name.empty()) break;
        std::string file = name + "." + std::string(sess::form_code());
        // Typing the name of an existing report opens it; "create" is added only when the file is
        // not there.
        bool exists = pc::dos_exists(compose_path(sess::DATPATH, file));
        open_report(file, !exists);
      }
      case key::Esc:
      case key::F3:
      case 'q':
      case 'Q':
        // Two empty slots are what ends the launcher's loop.
        sess::set_next_command("");
        sess::set_return_command("");
        clear_screen(colour::kBackground);
        sess::exit_with_message(0, "");
      default:
        // N and Q are commands above and never reach this search. It starts from the top every
        // time, so repeating a letter stays on the same report.
        if (k < 128 && (is_letter(k) || is_digit(k))) {
          auto it = std::find_if(state.reports.begin(), state.reports.end(),
                                 [&](const Report& r) { return to_upper(r.file[0]) == to_upper(static_cast<char>(k)); });
          if (it != state.reports.end()) move_to(static_cast<int>(it - state.reports.begin()));
          else bell();
        } else {
          bell();
        }
    }
  }
}
