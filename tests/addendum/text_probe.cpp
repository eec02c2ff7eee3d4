// A small module for the text-engine tests that need a whole headless run:
// a window is drawn, a text loaded and edited until Esc; the text and the
// cursor index go to RESULT.TXT in the current directory.
//
//   text_probe field CAP ROW COL WIDTH VISIBLE CCOL CWIDTH [TEXT]
//   text_probe plain LENGTH [TEXT]
//   text_probe addendum [ruler | right START | decimal START] [TEXT]
//   text_probe init LENGTH          INIT_TEXT of LENGTH letters
//   text_probe convert CAP WIDTH CWIDTH
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "text/engine.h"
#include "platform/process.h"
#include "session/session.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace {

using namespace text;

int arg(int argc, char** argv, int i) { return i < argc ? std::atoi(argv[i]) : 0; }
const char* arg_text(int argc, char** argv, int i) { return i < argc ? argv[i] : ""; }

TextWindow window(int cap, int row, int col, int width, int visible, int cc, int cw) {
  TextWindow w;
  w.capacity = static_cast<std::int16_t>(cap);
  w.row = static_cast<std::uint8_t>(row);
  w.col = static_cast<std::uint8_t>(col);
  w.width = static_cast<std::int16_t>(width);
  w.visible = static_cast<std::int16_t>(visible);
  w.cont_col = static_cast<std::uint8_t>(cc);
  w.cont_width = static_cast<std::int16_t>(cw);
  return w;
}

// The underscores the page draws for a window, with its row markers.
void draw(const TextWindow& w) {
  set_position(w.row, w.col);
  write_underscores(std::min(w.width, w.visible));
  int row = w.row + 1;
  if (w.visible < w.width) {
    write_char_at(row, w.cont_col - 1, '+', 6);
    set_position(row, w.cont_col);
    write_underscores(w.width - w.visible);
    ++row;
  }
  bool minus = true;
  for (int left = w.capacity - w.width; left > 0 && w.cont_width > 0; left -= w.cont_width, ++row) {
    write_char_at(row, w.cont_col - 1, minus ? '-' : '+', 6);
    minus = !minus;
    set_position(row, w.cont_col);
    write_underscores(std::min<int>(w.cont_width, left));
  }
}

void write_result() {
  if (std::FILE* f = std::fopen("RESULT.TXT", "wb")) {
    std::fprintf(f, "%s\n%d\n%d\n", edit_buffer(), text_index(), line_full() ? 1 : 0);
    std::fclose(f);
  }
}

// Edits until Esc; any other ending key goes back into the entry.
void edit_until_esc(bool plain) {
  for (;;) {
    edit(text_index(), plain);
    if (addendum_line() && line_full()) return;
    if (get_key() == key::Esc) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (pc::psp_block_segment() != 0) {
    sess::attach_session(sess::kModuleForm);
  } else {
    set_insert_mode(true);
  }
  // Colour index i shows as attribute 0x10 + i, so snapshots name the index.
  for (int i = 0; i < 16; ++i) sess::session()[sess::kColours + i] = static_cast<std::uint8_t>(0x10 + i);
  const std::string_view mode = argc > 1 ? argv[1] : "";
  clear_screen(11);
  if (mode == "field") {
    const TextWindow w = window(arg(argc, argv, 2), arg(argc, argv, 3), arg(argc, argv, 4),
                                arg(argc, argv, 5), arg(argc, argv, 6), arg(argc, argv, 7),
                                arg(argc, argv, 8));
    draw(w);
    SCREEN_CONVERT(w);
    INIT_TEXT(arg_text(argc, argv, 9));
    edit_until_esc(false);
  } else if (mode == "plain") {
    const TextWindow w = one_line(9, 15, arg(argc, argv, 2));
    draw(w);
    SCREEN_CONVERT(w);
    INIT_TEXT(arg_text(argc, argv, 3));
    edit_until_esc(true);
  } else if (mode == "addendum") {
    set_addendum_line(true);
    const std::string_view how = arg_text(argc, argv, 2);
    const int text_at = how == "ruler" ? 3 : (how == "right" || how == "decimal") ? 4 : 2;
    SCREEN_CONVERT(one_line(14, 1, 78));
    INIT_TEXT(arg_text(argc, argv, text_at));
    if (how == "ruler") set_ruler_line(0);
    if (how == "right" || how == "decimal") {
      set_alignment(1, how == "decimal");
      edit(arg(argc, argv, 3), false);
      if (get_key() != key::Esc) edit_until_esc(false);
    } else {
      edit_until_esc(false);
    }
  } else if (mode == "init") {
    INIT_TEXT(std::string(static_cast<std::size_t>(arg(argc, argv, 2)), 'a').c_str());
  } else if (mode == "convert") {
    SCREEN_CONVERT(window(arg(argc, argv, 2), 0, 0, arg(argc, argv, 3), arg(argc, argv, 3), 0,
                          arg(argc, argv, 4)));
  } else {
    pc::terminate(100);
  }
  write_result();
  pc::terminate(0);
}
