// The session block's contents: every location, program entry and text the
// modules take from it, whatever the launcher (or a damaged block) left.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "addendum/docfile.h"
#include "addendum/library.h"
#include "addendum/store.h"
#include "report/report_file.h"
#include "session/session.h"
#include "toolkit/utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t* s = sess::session();
  // Clearing first keeps each run independent of the one before: a 10-byte input leaves every
  // later byte zero instead of bytes from an earlier, longer input.
  std::memset(s, 0, sess::kSessionBytes);
  // Input beyond kSessionBytes is cut off, so the copy stays inside the block.
  std::memcpy(s, data, size < static_cast<std::size_t>(sess::kSessionBytes) ? size : sess::kSessionBytes);
  sess::form_code();
  // The results are dropped here and below; what counts is that each call copes with fields that
  // may hold any bytes, with or without a terminating NUL.
  for (int loc : {sess::MASPATH, sess::DATPATH, sess::DEFPATH, sess::DOCPATH, sess::PIMPATH, sess::ADDPATH,
                  sess::TEXTPATH, sess::PAKPATH, sess::COMPATH, sess::COPYPATH, sess::ARCPATH})
    compose_path(loc, "SMITH.C73");
  for (int entry : {sess::kSketchEntry, sess::kFormEntry, sess::kPrintEntry}) {
    sess::entry_location(entry);
    sess::entry_program(entry);
  }
  for (int k = 0; k < 16; ++k) sess::attribute(k);
  sess::field_text(sess::kZeroTexts, sess::kZeroTextBytes);
  compose_report_path("SMITH.C73");
  compose_report_path("DEFAULTS.C73");
  companion_name("C:\\DATA\\SMITH.C73", 'A');
  addendum::addendum_path("SMITH.C73");
  addendum::document_library_name("A-1-20");
  addendum::printer_command("C:\\DOCS\\A-1-20.C7D");
  return 0;
}
