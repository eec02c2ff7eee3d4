#include "toolkit/keys.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/video.h"
#include "session/session.h"
#include "toolkit/screen.h"

namespace {

constexpr int kStackKeys = 51;
constexpr int kIdleEvery = 11;

// Invariants: -1 <= top < kStackKeys, stack[0..top] the pushed keys with the
// last pushed on top; `hooked` exactly while both handlers are ours, the old
// ones kept for remove_hooks.
struct KeyState {
  std::array<Key, kStackKeys> stack{};
  int top = -1;
  bool print_pending = false;
  int critical = 0;  // DOS error number + 1, 0 none
  bool hooked = false;
  pc::PrintScreenHandler old_print_screen = nullptr;
  pc::CriticalHandler old_critical = nullptr;
};
KeyState ks;

void on_print_screen() { ks.print_pending = true; }

pc::CriticalAnswer on_critical_error(const pc::CriticalError& e) {
  ks.critical = e.code + 1;
  return pc::kFail;
}

void run_pending_print_screen() {
  if (!ks.print_pending) return;
  ks.print_pending = false;
  if (ks.old_print_screen) ks.old_print_screen();
}

void idle_hook() {}

// A note that stands until the next key: the cells it covered come back then,
// unless something else has written over it meanwhile.
struct Note {
  int at = -1;  // byte offset in video memory, -1: none
  std::vector<std::uint8_t> covered, shown;
};
Note note;

void lift_note() {
  if (note.at < 0) return;
  auto video = pc::video_memory();
  if (std::equal(note.shown.begin(), note.shown.end(), video.begin() + note.at))
    std::copy(note.covered.begin(), note.covered.end(), video.begin() + note.at);
  note.at = -1;
}

}  // namespace

Key get_key() {
  if (ks.top >= 0) return ks.stack[static_cast<std::size_t>(ks.top--)];
  if (!pc::headless()) pc::console_refresh();
  for (int polls = 0;; ++polls) {
    run_pending_print_screen();
    if (polls % kIdleEvery == 0) idle_hook();
    // Sleeps until a key or a print-screen request arrives.
    if (pc::bios_wait_key()) break;
    // Headless, the script itself decides what comes next (a snapshot, or its end).
    if (pc::headless()) break;
  }
  run_pending_print_screen();  // one asked for while waiting goes out before the next key is read
  const std::uint16_t word = pc::bios_read_key();
  lift_note();
  run_pending_print_screen();
  return (word & 0xFF) ? static_cast<Key>(word & 0xFF) : static_cast<Key>(word);
}

void note_until_key(int row, int col, std::string_view text, int colour) {
  lift_note();
  auto video = pc::video_memory();
  const int n = std::min<int>(static_cast<int>(text.size()), pc::kCols - col);
  if (row < 0 || row >= pc::kRows || col < 0 || n <= 0) return;
  const int at = (row * pc::kCols + col) * 2;
  note.covered.assign(video.begin() + at, video.begin() + at + n * 2);
  write_text(row, col, text.substr(0, static_cast<std::size_t>(n)), colour);
  note.shown.assign(video.begin() + at, video.begin() + at + n * 2);
  note.at = at;
}

int push_key(Key k) {
  if (ks.top >= kStackKeys - 1) return 1;
  ks.stack[static_cast<std::size_t>(++ks.top)] = k;
  return 0;
}

Key peek_pushed() { return ks.top >= 0 ? ks.stack[static_cast<std::size_t>(ks.top)] : 0; }

void clear_pushed() { ks.top = -1; }

void reset_keys() {
  ks.top = -1;
  ks.print_pending = false;
  ks.critical = 0;
  note.at = -1;
}

void push_keys(const Key* list) {
  if (!list) return;
  std::size_t n = 0;
  while (list[n] != 0) ++n;
  while (n > 0)
    if (push_key(list[--n]) != 0) return;
}

void push_text(std::string_view text) {
  for (std::size_t n = text.size(); n > 0;)
    if (push_key(static_cast<unsigned char>(text[--n])) != 0) return;
}

int pushed_count() { return ks.top + 1; }

bool key_waiting() { return ks.top >= 0 || pc::bios_key_ready(); }

void bell() { pc::console_bell(); }

void install_hooks() {
  if (ks.hooked) return;
  ks.old_critical = pc::set_critical_handler(on_critical_error);
  ks.old_print_screen = pc::set_print_screen_handler(on_print_screen);
  ks.hooked = true;
  sess::on_exit_remove_hooks(remove_hooks);
}

void remove_hooks() {
  if (!ks.hooked) return;
  pc::set_critical_handler(ks.old_critical);
  pc::set_print_screen_handler(ks.old_print_screen);
  ks.hooked = false;
}

int last_critical_error() { return ks.critical; }
void clear_critical_error() { ks.critical = 0; }
