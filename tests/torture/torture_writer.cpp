// The saver of the crash-torture run: writes one kind of file over and over,
// alternating two versions, until it is killed. `prepare` writes each
// version once and keeps a copy of it, the two contents a kill may leave.
//   torture_writer KIND ROOT prepare|loop
//   KIND: report, addendum, library, printdata; ROOT: the folder for drive C:
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "addendum/docfile.h"
#include "addendum/store.h"
#include "form/fields.h"
#include "print/printdata.h"
#include "print/state.h"
#include "report/report_file.h"
#include "session/session.h"

namespace {

namespace fs = std::filesystem;

// The record holds the drive at offset 0 and the directory at offset 3. Its C: is the drive that
// setup maps onto the root folder.
void set_location(int offset, const char* dir) {
  std::uint8_t* s = sess::session();
  std::memset(s + offset, 0, sess::kLocationBytes);
  std::strcpy(reinterpret_cast<char*>(s + offset), "C:");
  std::strcpy(reinterpret_cast<char*>(s + offset + 3), dir);
}

// Has to run before the first save: the drive mapping and the session's locations together decide
// where the files land.
void setup(const std::string& root) {
  for (const char* d : {"DATA", "DOCS", "DEFAULTS"}) fs::create_directories(fs::path(root) / d);
  setenv("DUNSK_DRIVE_C", root.c_str(), 1);
  setenv("DUNSK_SCREEN", "/dev/null", 1);
  const std::string keys = root + "/empty.keys";
  if (std::FILE* f = std::fopen(keys.c_str(), "w")) std::fclose(f);
  setenv("DUNSK_KEYS", keys.c_str(), 1);
  for (int loc : {sess::MASPATH, sess::DATPATH, sess::ADDPATH}) set_location(loc, "\\DATA\\");
  set_location(sess::DEFPATH, "\\DEFAULTS\\");
  set_location(sess::DOCPATH, "\\DOCS\\");
  std::memcpy(sess::session() + sess::kFormCode, "C73", 4);
}

// Every value filled to its length with the version's letters.
void fill_values(int version) {
  if (!values_allocated()) allocate_values();
  for (int k = 0; k < 1372; ++k) {
    FieldRecord& r = record_at(k);
    if (!r.value || r.length <= 0) continue;
    // The letter depends on both record and position, so shifted data shows: record 27, position 0
    // gives 27 % 26 = 1, 'b' in version 0 and 'B' in version 1. With the NUL below, length + 1
    // bytes are written per value.
    for (int i = 0; i < r.length; ++i) r.value[i] = static_cast<char>((version ? 'A' : 'a') + (k + i) % 26);
    r.value[r.length] = '\0';
  }
}

void fill_addendum(int version) {
  addendum::reset_store();
  int prev = -1;
  for (int n = 0; n < 300; ++n) {
    const int line = addendum::allocate_line();
    if (line < 0) break;
    addendum::set_line_text(line, std::string(70, static_cast<char>((version ? 'A' : 'a') + n % 26)));
    // The first line becomes the head of section 0 and each later one is linked behind its
    // predecessor, so the chain keeps the order of n.
    if (prev < 0) addendum::set_section_head(0, line);
    else addendum::link_after(0, prev, line);
    prev = line;
  }
}

addendum::DocList document(int version) {
  return {std::string(900, version ? 'B' : 'a'), std::string(500, version ? 'C' : 'd')};
}

const char* const kLibrary = "C:\\DOCS\\A-1-4.C7D";

// The writers report success in different ways: 0, a value not below 0, or true. An unknown kind
// returns false, which main turns into exit code 1.
bool save(std::string_view kind, int version) {
  if (kind == "report") {
    fill_values(version);
    return save_report("C:\\DATA\\BIG.C73") == 0;
  }
  if (kind == "addendum") {
    fill_addendum(version);
    return addendum::save_addendum() == 0;
  }
  if (kind == "library") return addendum::write_doc(kLibrary, document(version), 150) >= 0;
  if (kind == "printdata") {
    fill_values(version);
    return prt::write_print_data();
  }
  return false;
}

// Has to name, as a host path, the file that save writes for the same kind, because prepare copies
// it right after the save.
std::string target(std::string_view kind, const std::string& root) {
  if (kind == "report") return root + "/DATA/BIG.C73";
  if (kind == "addendum") return root + "/DATA/BIG.C7A";
  if (kind == "library") return root + "/DOCS/A-1-4.C7D";
  return root + "/DATA/BIG.C7S";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: torture_writer report|addendum|library|printdata ROOT prepare|loop\n");
    return 2;
  }
  const std::string_view kind = argv[1];
  const std::string root = argv[2];
  setup(root);
  addendum::set_addendum_report("BIG.C73");
  prt::st().report_name = "BIG.C73";
  if (std::string_view(argv[3]) == "prepare") {
    if (kind == "library")
      for (int n = 0; n < 300; ++n) addendum::write_doc(kLibrary, {"document " + std::to_string(n), std::string(200, 'x')}, 0);
    for (int version : {0, 1}) {
      if (!save(kind, version)) return 1;
      // Version 0 ends up in expect-0 and version 1 in expect-1; copies from an earlier run are
      // replaced.
      fs::copy_file(target(kind, root), root + "/expect-" + std::to_string(version), fs::copy_options::overwrite_existing);
    }
    return 0;
  }
  // XOR with 1 gives versions 0, 1, 0, 1 and so on. The loop's one way out is a failed save, which
  // exits with 1.
  for (int version = 0;; version ^= 1)
    if (!save(kind, version)) return 1;
}
