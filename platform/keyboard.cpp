// BIOS keyboard services over the key script or the terminal, and the
// print-screen vector (interrupt 5).
#include "platform/keyboard.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/console_backend.h"
#include "platform/dos.h"
#include "platform/keydecode.h"

namespace pc {
namespace {
// Invariants: keys are decoded codes not yet read, in typed order; decoder
// is used only once decoder_ready. No reset: pending keys belong to the
// terminal session.
struct KeyboardState {
  PrintScreenHandler print_screen = default_print_screen;
  bool decoder_ready = false;
  KeyDecoder decoder;
  std::deque<key::Code> keys;  // decoded, not yet read
  std::vector<key::Code> scratch;
  std::string bytes;
  std::int64_t last_refresh = 0;  // ms
  std::int64_t last_look = 0;     // us: the terminal was last asked for type-ahead
};
constexpr std::int64_t kRefreshEveryMs = 40;
// Type-ahead checks come in bursts (a redisplay asks before every
// character): the terminal is asked at most this often.
constexpr std::int64_t kLookEveryUs = 500;
KeyboardState ks;

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
std::int64_t now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The screen as it stands to the terminal. Type-ahead checks show it again
// only when the program has been busy for a while, so a key's work shows
// as one frame.
void refresh() {
  detail::terminal_refresh();
  ks.last_refresh = now_ms();
}

KeyDecoder& decoder() {
  if (!ks.decoder_ready) {
    ks.decoder_ready = true;
    const char* term = std::getenv("TERM");
    const char* delay = std::getenv("ESCDELAY");
    int ms = delay && *delay ? std::atoi(delay) : 25;
    if (ms <= 0 || ms > 5000) ms = 25;
    ks.decoder = KeyDecoder(flavour_for_term(term ? term : ""), ms);
  }
  return ks.decoder;
}

[[noreturn]] void no_terminal() {
  std::fprintf(stderr, "no terminal to read keys from (/dev/tty); set DUNSK_KEYS=FILE to run headless\n");
  std::exit(2);
}

// Moves what the terminal sent (waiting up to timeout_ms) into the key queue.
void pump(int timeout_ms) {
  KeyDecoder& d = decoder();
  const int wait = d.wait_ms(now_ms());
  if (wait >= 0 && (timeout_ms < 0 || wait < timeout_ms)) timeout_ms = wait;
  ks.bytes.clear();
  ks.scratch.clear();
  if (detail::terminal_read(ks.bytes, timeout_ms)) d.feed(ks.bytes, now_ms(), ks.scratch);
  d.tick(now_ms(), ks.scratch);
  ks.keys.insert(ks.keys.end(), ks.scratch.begin(), ks.scratch.end());
}

// Print Screen never reaches the program as a key: it runs interrupt 5.
// True when it ran at least once.
bool run_print_screens() {
  bool ran = false;
  while (!ks.keys.empty() && ks.keys.front() == kPrintScreenKey) {
    ks.keys.pop_front();
    detail::run_print_screen();
    ran = true;
  }
  return ran;
}
}  // namespace

PrintScreenHandler set_print_screen_handler(PrintScreenHandler h) {
  const PrintScreenHandler old = ks.print_screen;
  ks.print_screen = h;
  return old;
}

namespace detail {
void run_print_screen() {
  if (ks.print_screen) ks.print_screen();
}
void keyboard_refresh() { refresh(); }
}  // namespace detail

bool bios_key_ready() {
  if (detail::headless_enabled()) return detail::headless_key_ready();
  // With no terminal at all a key is "ready", so that the read which follows
  // says how to run headless instead of the program polling forever.
  if (!detail::terminal_start()) return true;
  // A program that only checks for type-ahead while it works (printing,
  // saving) still shows what it writes, as the PC's screen always did.
  if (now_ms() - ks.last_refresh >= kRefreshEveryMs) refresh();
  const std::int64_t now = now_us();
  if (ks.keys.empty() && (now - ks.last_look >= kLookEveryUs || decoder().wait_ms(now_ms()) >= 0)) {
    ks.last_look = now;
    pump(0);
  }
  run_print_screens();
  return !ks.keys.empty();
}

bool bios_wait_key() {
  if (detail::headless_enabled()) return detail::headless_key_ready();
  if (!detail::terminal_start()) return true;
  for (;;) {
    if (run_print_screens()) return !ks.keys.empty();
    if (!ks.keys.empty()) return true;
    detail::flush_devices();
    refresh();
    pump(-1);
  }
}

std::uint16_t bios_read_key() {
  if (detail::headless_enabled()) {
    detail::flush_devices();
    return detail::headless_read_key();
  }
  if (!detail::terminal_start()) no_terminal();
  for (;;) {
    run_print_screens();
    if (!ks.keys.empty()) {
      const key::Code k = ks.keys.front();
      ks.keys.pop_front();
      return k;
    }
    detail::flush_devices();
    refresh();
    pump(-1);
  }
}
}  // namespace pc
