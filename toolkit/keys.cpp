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

Key folded(Key k) {
  return (k >= 'a' && k <= 'z') ? static_cast<Key>(k - 32) : k;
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

Key get_key_in(std::string_view allowed, int fold) {
  for (;;) {
    Key k = get_key();
    if (fold) k = folded(k);
    if (k > 128) k = static_cast<Key>((k >> 8) | 0x80);
    if (k != 0 && allowed.find(static_cast<char>(k)) != std::string_view::npos) return k;
    bell();
  }
}

Key get_key_default(Key dflt) {
  const Key k = get_key();
  return k == key::Enter ? dflt : folded(k);
}

void message_wait(std::string_view text) {
  constexpr int kRow = 24;
  std::array<std::uint8_t, pc::kCols * 2> saved{};
  for (int c = 0; c < pc::kCols; ++c) {
    saved[c * 2] = cell_char(kRow, c);
    saved[c * 2 + 1] = cell_attr(kRow, c);
  }
  int row, col;
  get_position(row, col);
  set_position(kRow, 0);
  write_repeat(pc::kCols, ' ', 11);
  set_position(row, col);
  write_text(kRow, 0, text, 9);
  get_key();
  for (int c = 0; c < pc::kCols; ++c) set_cell(kRow, c, saved[c * 2], saved[c * 2 + 1]);
}

namespace {

struct PickList {
  int left, top, right;
  std::span<const char* const> items;

  void draw(int i, int colour) const {
    const char* item = items[static_cast<std::size_t>(i)];
    std::string_view shown = (item && *item) ? std::string_view{item + 1} : std::string_view{};
    const int width = right - left - 3;
    const int row = top + i + 3;
    write_text(row, left + 2, shown, colour);
    const int pad = width - static_cast<int>(shown.size());
    if (pad > 0) {
      set_position(row, left + 2 + static_cast<int>(shown.size()));
      write_repeat(pad, ' ', colour);
    }
  }

  int find_hot_key(Key k, int current) const {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i] && static_cast<unsigned char>(items[i][0]) == k) return static_cast<int>(i);
    return current;
  }
};

}  // namespace

int pick_list(int left, int top, int right, int bottom, std::string_view title,
              std::span<const char* const> items, int start) {
  const Rect area{static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(left),
                  static_cast<std::uint8_t>(bottom + 1), static_cast<std::uint8_t>(right + 1)};
  save_window(area);
  pop_box(left, top, right, bottom, title, 11);
  // A list may end early with a null item.
  const auto end = std::find(items.begin(), items.end(), nullptr);
  const PickList list{left, top, right, items.first(static_cast<std::size_t>(end - items.begin()))};
  const int count = static_cast<int>(list.items.size());
  int current = std::clamp(start, 0, std::max(count - 1, 0));
  for (int i = 0; i < count; ++i) list.draw(i, i == current ? 5 : 4);

  int result = -1;
  for (bool done = false; !done;) {
    const Key k = get_key();
    const int before = current;
    if (k == key::Up || k == key::F5 || k == key::CtrlE) {
      if (current > 0) --current;
    } else if (k == key::Down || k == key::F9 || k == key::CtrlX) {
      if (current < count - 1) ++current;
    } else if (k == key::Home) {
      current = 0;
    } else if (k == key::End) {
      current = std::max(count - 1, 0);
    } else if (k == key::Enter) {
      result = count > 0 ? current : -1;
      done = true;
    } else if (k == key::Esc || k == key::F3) {
      done = true;
    } else if (k >= 33 && k <= 122) {
      current = list.find_hot_key(folded(k), current);
    }
    if (count > 0) {
      list.draw(before, 4);
      list.draw(current, 5);
    }
  }
  restore_window(area);
  return result;
}

const char* skip_blanks(const char* text) {
  while (text && is_blank(static_cast<unsigned char>(*text))) ++text;
  return text;
}

char* trim_right(char* text) {
  if (!text) return text;
  std::size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == '\t' || text[n - 1] == '\n' || text[n - 1] == '\r' ||
                   text[n - 1] == ' '))
    text[--n] = '\0';
  return text;
}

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
