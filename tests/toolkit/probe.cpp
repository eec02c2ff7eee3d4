// A small module for the toolkit tests that need a whole headless run: a key
// script in, screen snapshots and the exit code out.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/process.h"
#include "session/session.h"
#include "toolkit/key_prompts.h"
#include "toolkit/keys.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen.h"

namespace {

int pick(int start) {
  static constexpr std::array<const char*, 4> items = {"AApple", "BBanana", "CCherry", "BBlueberry"};
  write_text(0, 0, "under the list", 1);
  const int chosen = pick_list(10, 5, 40, 12, "Fruit", items, start);
  return chosen + 1;
}

int view(const char* name, int page) {
  write_text(0, 0, "before the viewer", 1);
  view_screen_file(name, page);
  write_text(1, 0, "after the viewer", 1);
  return window_level() + 1;
}

bool file_has(const char* path, std::string_view text) {
  std::string all;
  if (std::FILE* f = std::fopen(path, "rb")) {
    std::array<char, 4096> buf;
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;) all.append(buf.data(), n);
    std::fclose(f);
  }
  return all.find(text) != std::string::npos;
}

// Exit code 1 when the print-screen output was there before the key came back.
int print_screen(const char* printer_file) {
  install_hooks();
  write_text(0, 0, "PRINTED TEXT", 1);
  const Key k = get_key();
  const bool printed = file_has(printer_file, "PRINTED TEXT");
  remove_hooks();
  return (printed ? 1 : 0) + (k == 'a' ? 2 : 0);
}

int message() {
  write_text(24, 0, "status line", 1);
  message_wait("Press a key");
  return cell_char(24, 0) == 's' ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  // Colour index i shows as attribute 0x10 + i, so snapshots name the index.
  for (int i = 0; i < 16; ++i) sess::session()[sess::kColours + i] = static_cast<std::uint8_t>(0x10 + i);
  int code = 100;
  if (mode == "pick" && argc > 2) code = pick(std::atoi(argv[2]));
  if (mode == "view" && argc > 3) code = view(argv[2], std::atoi(argv[3]));
  if (mode == "prtsc" && argc > 2) code = print_screen(argv[2]);
  if (mode == "message") code = message();
  pc::terminate(code);
}
