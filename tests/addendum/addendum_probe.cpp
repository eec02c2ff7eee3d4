// A small module for the addendum editor's headless runs: sections are
// filled from the arguments, then the editor (or the sections menu) runs on
// the keys of the script; every section's lines go to RESULT.TXT as
// "flags|text", each section after a line "#n".
//
//   addendum_probe edit SECTION [FLAGS:TEXT ...]   the editor on one section
//   addendum_probe menu [SECTION FLAGS:TEXT ...]   the sections menu
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "addendum/addendum_editor.h"
#include "addendum/sections_menu.h"
#include "addendum/store.h"
#include "text/engine.h"
#include "platform/process.h"
#include "session/session.h"
#include "toolkit/screen.h"

namespace {

void set_location(int offset, const char* drive, const char* dir) {
  std::uint8_t* s = sess::session();
  std::memset(s + offset, 0, sess::kLocationBytes);
  std::memcpy(s + offset, drive, std::strlen(drive));
  std::memcpy(s + offset + 3, dir, std::strlen(dir));
}

void add_line(int section, std::string_view entry) {
  const std::size_t colon = entry.find(':');
  const int flags = colon == std::string_view::npos ? 0 : std::atoi(std::string{entry.substr(0, colon)}.c_str());
  const int i = addendum::allocate_line();
  if (i < 0) return;
  addendum::set_line_text(i, colon == std::string_view::npos ? entry : entry.substr(colon + 1));
  addendum::line(i).flags = static_cast<std::uint8_t>(flags);
  addendum::link_after(section, addendum::last_line(section), i);
}

void write_result() {
  std::FILE* f = std::fopen("RESULT.TXT", "wb");
  if (f == nullptr) return;
  for (int s = 0; s < addendum::kSectionCount; ++s) {
    std::fprintf(f, "#%d\n", s);
    for (int i = addendum::section_head(s), n = 0; i != -1 && n < addendum::kPoolLines; i = addendum::line(i).next, ++n)
      std::fprintf(f, "%d|%s\n", addendum::line(i).flags, addendum::line(i).text);
  }
  std::fprintf(f, "free %d\n", addendum::free_lines());
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (pc::psp_block_segment() != 0) {
    sess::attach_session(sess::kModuleForm);
  } else {
    text::set_insert_mode(true);
  }
  std::uint8_t* s = sess::session();
  for (int i = 0; i < 16; ++i) s[sess::kColours + i] = static_cast<std::uint8_t>(0x10 + i);
  std::memcpy(s + sess::kFormCode, "C73", 4);
  for (int loc : {sess::DATPATH, sess::DEFPATH, sess::ADDPATH, sess::DOCPATH}) set_location(loc, "C:", "\\APPRAISE\\");
  set_location(sess::kPrintEntry, "C:", "\\APPRAISE\\");
  addendum::reset_store();
  addendum::set_addendum_report("PROBE.C73");
  addendum::install_addendum_editor();
  clear_screen(11);
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "edit" && argc > 2) {
    const int section = std::atoi(argv[2]);
    for (int a = 3; a < argc; ++a) add_line(section, argv[a]);
    addendum::open_section_from_menu(section);
  } else if (mode == "menu") {
    if (argc > 2) {
      const int section = std::atoi(argv[2]);
      for (int a = 3; a < argc; ++a) add_line(section, argv[a]);
    }
    addendum::addendum_sections_menu();
  } else {
    pc::terminate(100);
  }
  write_result();
  pc::terminate(0);
}
