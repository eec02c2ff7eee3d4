// Terminal input to BIOS key codes: a table-driven state machine fed with the
// bytes the terminal sends and the time they arrived. Knows the xterm (and
// tmux, VTE, konsole), rxvt, PuTTY and Linux console forms of the PC's keys.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/keycodes.h"

namespace pc {
// What the decoder reports for the Print Screen binding (F12 with or
// without Shift, Ctrl or Alt; in rxvt and PuTTY, where F12 is Shift-F2,
// Shift-F12 and Ctrl-F12): Ctrl-PrtSc's BIOS code, which the key reader turns into the
// interrupt 5 call instead of a key.
constexpr key::Code kPrintScreenKey = 0x7200;

// Where the F-key sequences of terminals disagree (ESC[23~ .. ESC[34~).
enum class TermFlavour : std::uint8_t {
  Xterm,  // ESC[23~ / ESC[24~ are F11 / F12; shifted F-keys come as ESC[1;2P ...
  Rxvt,   // rxvt and PuTTY: Shift-F1..F10 send F11..F20
  Linux,  // the Linux console with the usual keymaps: Shift-F1..F8 send F13..F20
};
TermFlavour flavour_for_term(std::string_view term);

class KeyDecoder {
 public:
  explicit KeyDecoder(TermFlavour flavour = TermFlavour::Xterm, int escape_delay_ms = 25)
      : flavour_(flavour), delay_(escape_delay_ms) {}

  // One byte that arrived at now_ms; completed keys are appended to out.
  void feed(std::uint8_t byte, std::int64_t now_ms, std::vector<key::Code>& out);
  void feed(std::string_view bytes, std::int64_t now_ms, std::vector<key::Code>& out);
  // Time passing without input: a lone ESC becomes Esc once the delay is over.
  void tick(std::int64_t now_ms, std::vector<key::Code>& out);
  // Milliseconds until tick() has something to decide, -1 when nothing waits.
  int wait_ms(std::int64_t now_ms) const;
  bool pending() const { return len_ > 0; }

 private:
  void resolve_timeout(std::vector<key::Code>& out);
  bool try_finish(std::vector<key::Code>& out);  // true when buf_ is decided

  TermFlavour flavour_;
  int delay_;
  std::int64_t since_ = 0;  // when the pending bytes started
  unsigned char buf_[32] = {};
  int len_ = 0;
  bool skipping_ = false;  // dropping the rest of an over-long sequence
};
}  // namespace pc
