/*
 * Chooses what runs after the form: handover_for turns the last key into a command line, the
 * command that returns to this report, and a loading text. It starts nothing itself; the caller
 * gets the strings. For a review it fills the form's command template through expand_command, or
 * opens the result file named by review_result_path. info_screen is separate and shows version and
 * memory figures until a key is pressed.
 */
#include "edform/handover.h"

#include <cstdio>
#include <cstring>

#include "page_editor/page_editor.h"
#include "form/fields.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/video.h"
#include "session/session.h"
#include "toolkit/screen.h"
#include "toolkit/utils.h"

namespace edform {
namespace {

constexpr std::string_view kFormName = "Condominium Appraisal Report-FNMA 1073";
constexpr std::string_view kBuildStamp = "060392";

using sess::entry_location;
using sess::entry_program;

// Cuts at the first dot, so "SMITH.RPT" gives "SMITH"; a name without a dot is kept whole.
std::string base_name(std::string_view report) {
  auto dot = report.find('.');
  return std::string(report.substr(0, dot));
}

// Tests whether text begins with word, ignoring case, so "&file&" in a template works like
// "&FILE&".
bool starts_with_blind(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (to_upper(text[i]) != to_upper(word[i])) return false;
  return true;
}

bool plain_name(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!is_letter(c) && !is_digit(c) && c != '_' && c != '-') return false;
  return true;
}

bool any_comp_address() {
  for (auto code : {"I-1-20", "I-1-51", "I-1-82"}) {
    // A field that is not found, has no value or holds only blanks does not count as an address.
    FieldRef r = find_field(code);
    if (r && r.record->value && *skip_blanks(r.record->value)) return true;
  }
  return false;
}

std::string data_directory() {
  std::string p = compose_path(sess::DATPATH, "");
  return p;
}

}  // namespace

std::string review_result_path(std::string_view report) {
  return compose_path(sess::DATPATH, base_name(report) + ".$R$");
}

std::string expand_command(std::string_view templ, std::string_view report) {
  std::string out;
  // No step in the loop header, because each branch advances by what it consumed: the length of
  // its placeholder or one character. Inserted text goes straight to the output and is not
  // searched for placeholders again.
  for (std::size_t i = 0; i < templ.size();) {
    std::string_view rest = templ.substr(i);
    if (rest[0] == '&') {
      if (starts_with_blind(rest, "&LTYPE&")) {
        // The command so far is returned, so anything after this word, including arguments, is
        // dropped too.
        auto printer = pc::get_env("PRINTER");
        // No printer type, or one that is not a plain name (it becomes part of
        // the program's file name): the command ends before this word.
        if (!printer || !plain_name(*printer)) return out;
        out += *printer;
        i += 7;
        continue;
      }
      if (starts_with_blind(rest, "&DATPATH&")) {
        out += data_directory();
        i += 9;
        continue;
      }
      if (starts_with_blind(rest, "&FILE&")) {
        out += report;
        i += 6;
        continue;
      }
      if (starts_with_blind(rest, "&PP3&")) {
        out += any_comp_address() ? "TRUE" : "FALSE";
        i += 5;
        continue;
      }
    }
    // An "&" that begins no known placeholder is copied like any other character.
    out += rest[0];
    ++i;
  }
  return out;
}

Handover handover_for(Key last_key, std::string_view report, char section, bool viewing_chosen,
                      std::string_view form_tag) {
  std::string name(report);
  // The return command names the same report, so the user comes back to it after the other
  // program.
  std::string back = entry_program(sess::kFormEntry) + " " + name;
  std::string form_dir = entry_location(sess::kFormEntry);
  Handover h;
  switch (last_key) {
    case key::AltC:
      h = {form_dir + "GRIDXF.EXE " + name, back, "Loading Comps Import Program...", false};
      break;
    case key::AltE:
      // The same program as for Alt-C; the added "-A" is what sets the export apart.
      h = {form_dir + "GRIDXF.EXE " + name + " -A", back, "Loading Comps Export Program...", false};
      break;
    case key::AltP:
      h = {entry_program(sess::kPrintEntry) + " " + name, back, "Loading Print Program...", false};
      break;
    case key::AltM:
      h = {form_dir + "DSVC.EXE " + name + " " + std::string(1, section), back,
           "Loading Data Service Program...", false};
      break;
    case key::AltR:
      // With viewing_chosen the existing result file is shown; otherwise the review command of
      // this form is expanded and run.
      if (viewing_chosen) {
        // Large enough: the fixed text takes 23 characters, and three ints need at most 11 each.
        char tail[64];
        std::snprintf(tail, sizeof tail, " /S:3 /B /A1:%d /A2:%d /A3:%d", sess::attribute(7),
                      sess::attribute(2), sess::attribute(5));
        h = {"PAGEVU.EXE " + review_result_path(report) + tail, back, "", true};
      } else {
        h = {expand_command(form::review_command(form_tag), report), back, "", true};
      }
      break;
    default:
      // Any other key leads to the file selector, with no return command. The session byte picks
      // between the two selector programs.
      h = {sess::byte(sess::kSelectorChoice) ? "opener.exe" : "pick.exe", std::nullopt,
           "Loading File Selector...", false};
      break;
  }
  return h;
}

void info_screen() {
  clear_screen(colour::kBackground);
  set_cursor(0, 0);
  char buf[640];
  pc::MemoryFigures m = pc::memory_figures();
  auto v = sess::release_version();
  // The DOS heap, stack and segment figures have no meaning here; this
  // machine's figures stand in their places.
  std::snprintf(buf, sizeof buf,
                "Form: %.*s\nCompile version: %.*s\nRelease version: %.*s\n\nHeap: \n_memavl()=%llu "
                "\nstackavail()=%llu \nsbrk(0)=%llu\n\nFree system memory: %llu   \nds=%llu \ncs=%llu",
                static_cast<int>(kFormName.size()), kFormName.data(), static_cast<int>(kBuildStamp.size()),
                kBuildStamp.data(), static_cast<int>(v.size()), v.data(),
                static_cast<unsigned long long>(m.heap_free), static_cast<unsigned long long>(m.stack_free),
                static_cast<unsigned long long>(m.program_break), static_cast<unsigned long long>(m.system_free),
                static_cast<unsigned long long>(m.data_address), static_cast<unsigned long long>(m.code_address));
  pc::tty_write(buf);
  get_key();
  // The screen is left blank, so the caller has to repaint its own.
  clear_screen(colour::kBackground);
}

}  // namespace edform
