// cftool end to end: the real program on host files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "reference.h"

namespace {

using ref::Bytes;

// The macro has to expand to a string literal, since it is joined to "/cftool" at compile time.
const std::string kTool = APPRAISE_BIN_DIR "/cftool";

class Cftool : public ::testing::Test {
 protected:
  // The running test's name is part of the path, so tests sharing the temporary directory keep
  // their files apart, while within one test the same name gives the same file again.
  std::string path(const std::string& name) const {
    return testing::TempDir() + "cftool_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
  }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the tool is started on it.
  static void put(const std::string& file, const Bytes& data) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                static_cast<std::streamsize>(data.size()));
  }
  // A file that cannot be opened reads as empty, so comparing with empty data does not prove that
  // the file exists.
  static Bytes get(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static std::string text(const std::string& file) {
    const Bytes b = get(file);
    return std::string(b.begin(), b.end());
  }
  // Runs the tool; its standard output and error land in files.
  int run(const std::string& args) {
    // The single quotes keep the shell from splitting the paths. Each run overwrites both capture
    // files, so out() and err() tell of the latest run only.
    const std::string cmd = "'" + kTool + "' " + args + " >'" + path("stdout") + "' 2>'" + path("stderr") + "'";
    const int status = std::system(cmd.c_str());
    // -1 lies outside the exit codes 0 to 255, so an abnormal end cannot pass for a success or an
    // expected failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string q(const std::string& name) const { return "'" + path(name) + "'"; }
  std::string out() const { return text(path("stdout")); }
  std::string err() const { return text(path("stderr")); }
};

TEST_F(Cftool, PackAndUnpack) {
  // Empty data still packs to a non-empty file: the five header bytes of the run-length form give
  // five codes, eight bytes. It also comes last, when "back" holds 80000 bytes that the tool has
  // to truncate.
  for (const Bytes& data : {ref::text(100000, 1), ref::random(50000, 2), ref::runs(80000, 3), Bytes{}}) {
    put(path("in"), data);
    ASSERT_EQ(run("pack " + q("in") + " " + q("packed")), 0) << err();
    EXPECT_EQ(get(path("packed")), ref::lzw(ref::rle(data, false)));
    ASSERT_EQ(run("unpack " + q("packed") + " " + q("back")), 0) << err();
    EXPECT_EQ(get(path("back")), data);
    EXPECT_EQ(err(), "");
  }
}

TEST_F(Cftool, LzwAndUnlzw) {
  for (const Bytes& data : {ref::text(70000, 4), ref::random(20000, 5), Bytes{'a'}}) {
    put(path("in"), data);
    ASSERT_EQ(run("lzw " + q("in") + " " + q("packed")), 0) << err();
    EXPECT_EQ(get(path("packed")), ref::lzw(data));
    ASSERT_EQ(run("unlzw " + q("packed") + " " + q("back")), 0) << err();
    EXPECT_EQ(get(path("back")), data);
  }
}

TEST_F(Cftool, TableDumpsAfterReading) {
  put(path("packed"), ref::lzw(Bytes{'a', 'b'}));
  ASSERT_EQ(run("table " + q("packed")), 0) << err();
  const std::string dump = out();
  // 257 is the 256 single bytes plus "ab", which the reader adds when the second code arrives.
  // rfind from position 0 checks how the dump starts.
  EXPECT_EQ(dump.rfind("Table Elements: 257\nTable Size: 4096\n", 0), 0u);
  EXPECT_NE(dump.find("\n4022 (1775)  'b'   'a'   \"ab\"\n"), std::string::npos);
}

TEST_F(Cftool, FailuresExitOneWithOneLine) {
  put(path("plain"), ref::text(1000, 6));
  // Two codes: 1775, which is 'a', then 0, a slot with no entry.
  put(path("corrupt"), Bytes{0xEF, 0x60, 0x00});
  const struct {
    const char* name;
    std::string args, message;
  } cases[] = {
      {"no arguments", "", "cftool: usage: "},
      {"unknown command", "squash a b", "cftool: usage: "},
      {"missing input", "pack " + q("nosuch") + " " + q("x"), "cftool: cannot open "},
      {"missing container", "unpack " + q("nosuch") + " " + q("x"), "cftool: cannot open "},
      {"not a container", "unpack " + q("plain") + " " + q("x"), "not a compressed container"},
      {"corrupt stream", "unlzw " + q("corrupt") + " " + q("x"), "corrupt LZW stream"},
      {"corrupt table", "table " + q("corrupt"), "corrupt LZW stream"},
      {"unwritable output", "pack " + q("plain") + " /nonexistent/dir/out", "cftool: cannot create "},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(run(k.args), 1) << k.name;
    const std::string e = err();
    EXPECT_NE(e.find(k.message), std::string::npos) << k.name << ": " << e;
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << k.name << ": " << e;
  }
}

}  // namespace
