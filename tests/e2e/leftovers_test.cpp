// Temporary files a crash left beside a report are removed at the next start,
// never read as data.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "form_e2e.h"
#include "harness.h"

using namespace fe;

namespace {

// The stream is a temporary, so the file is written and closed before the program under test
// starts.
void leave(const fs::path& p) { std::ofstream(p, std::ios::binary) << "half a file"; }

TEST(Leftovers, TheFormProgramRemovesTheTemporariesOfACutSave) {
  Form f;
  write_file(f.data(), report_bytes(5, patterns(kRecordCount)));
  // Kept to show that the clean-up takes only the leftovers and leaves the report byte for byte as
  // it was.
  const Bytes before = read_file(f.data());
  for (const char* name : {"SMITH.C7$", "SMITH.C7~", "SMITH.C7#"}) leave(f.data(name));
  auto r = f.run("<dump>");
  EXPECT_EQ(r.exit_code, 99);
  for (const char* name : {"SMITH.C7$", "SMITH.C7~", "SMITH.C7#"}) EXPECT_FALSE(fs::exists(f.data(name))) << name;
  EXPECT_EQ(read_file(f.data()), before);
}

TEST(Leftovers, ThePrintProgramRemovesTheTemporariesOfItsDataFiles) {
  Form f;
  f.set_slots("", "C:\\APPRAISE\\EDFORM.EXE SMITH.C73");
  const fs::path pak = f.box().c() / "APPRAISE" / "PAK";
  fs::create_directories(pak);
  // Both source folders end up in the one PAK folder; overwriting lets a file that is already
  // there be replaced instead of throwing.
  for (const char* d : {"pak", "printers"})
    for (auto& e : fs::directory_iterator(fs::path(APPRAISE_SOURCE_DIR) / "data" / d))
      fs::copy_file(e.path(), pak / e.path().filename(), fs::copy_options::overwrite_existing);
  write_file(f.data(), report_bytes(5, patterns(kRecordCount)));
  for (const char* name : {"SMITH.C7%", "SMITH.C7^"}) leave(f.data(name));
  e2e::Options o;
  o.args = {kReport};
  o.keys = "<dump>";
  // Needed because run() unsets DUNSK_BLOCK before it applies env; without a block prform only
  // says that it must run with dunsk.
  o.env["DUNSK_BLOCK"] = (f.box().root() / "block").string();
  auto r = f.box().run("prform", o);
  EXPECT_EQ(r.exit_code, 99);
  for (const char* name : {"SMITH.C7%", "SMITH.C7^"}) EXPECT_FALSE(fs::exists(f.data(name))) << name;
}

}  // namespace
