// The package as a user meets it: every program's --help and --version, the
// launcher's start-up checks (--check, folders made, warnings with lines),
// and an installation into a DESTDIR whose dunsk sets up a new user's
// folders on its first run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

// The two streams are kept apart so that a test can require silence on one of them, as --help does
// for stderr.
struct Ran {
  int code = -1;
  std::string out, err;
};

// Runs a program with extra (or, empty value, removed) variables, in `cwd`.
Ran run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
        const fs::path& cwd = fs::temp_directory_path()) {
  // Each call gets its own folder for the captured output, so this helper needs no Sandbox and
  // works for programs that know nothing of the DUNSK_ variables, such as cmake.
  char templ[] = "/tmp/appraise-run-XXXXXX";
  const fs::path dir = mkdtemp(templ);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    // Settings inherited from the shell that runs the tests are cleared first, then env is
    // applied. The order matters: the other way round, a DUNSK_CONFIG given by a test would be
    // wiped again.
    for (const char* v : {"DUNSK_KEYS", "DUNSK_SCREEN", "DUNSK_BLOCK", "DUNSK_BLOCK_OFFSET", "DUNSK_CONFIG",
                          "DUNSK_DRIVE_C", "DUNSK_VIDEO"})
      unsetenv(v);
    for (auto& [k, v] : env) {
      if (v.empty()) unsetenv(k.c_str());
      else setenv(k.c_str(), v.c_str(), 1);
    }
    // A redirection that fails ends the child with 127, the same code as a failed chdir or exec,
    // so a test sees a wrong exit code rather than missing output.
    if (!std::freopen((dir / "out").c_str(), "w", stdout) || !std::freopen((dir / "err").c_str(), "w", stderr))
      _exit(127);
    std::vector<char*> args;
    // execv wants char* but does not change the strings, and argv outlives the call. Its first
    // entry is used as the path itself, with no search through PATH.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Braced initialisers are evaluated left to right and finish before remove_all deletes the files
  // they read. Any death by signal becomes a plain 128 here, while Sandbox::run adds the signal
  // number.
  Ran r{WIFEXITED(status) ? WEXITSTATUS(status) : 128, read_text(dir / "out"), read_text(dir / "err")};
  fs::remove_all(dir);
  return r;
}

// ---- --help and --version ------------------------------------------------------

class CommandLine : public testing::TestWithParam<const char*> {};

TEST_P(CommandLine, HelpAndVersionBeforeAnythingElse) {
  const std::string name = GetParam();
  // No session, no terminal, no configuration: they answer all the same.
  const Ran help = run({bin(name), "--help"}, {{"TERM", "dumb"}});
  EXPECT_EQ(help.code, 0) << help.err;
  // rfind with position 0 can only match at the start, so this is a prefix test: the usage line
  // must come first.
  EXPECT_EQ(help.out.rfind("usage: " + name + " ", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const Ran version = run({bin(name), "--version"}, {{"TERM", "dumb"}});
  EXPECT_EQ(version.code, 0);
  // Compared whole, newline included, so any extra output fails the test.
  EXPECT_EQ(version.out, name + " " + APPRAISE_VERSION + "\n");
  // Wherever it stands, and an unknown option is refused with a pointer to --help.
  EXPECT_EQ(run({bin(name), "X.C73", "--version"}).out, version.out);
  const Ran bad = run({bin(name), "--bogus"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("--help"), std::string::npos) << bad.err;
}

// Each name is both the file looked up by bin() and the word expected in the usage and version
// output.
INSTANTIATE_TEST_SUITE_P(Programs, CommandLine,
                         testing::Values("dunsk", "edform", "prform", "prpages", "pdfset", "gridxf", "opener", "pick", "cftool", "mkhelp"));

TEST(CommandLine, FormAndPrintProgramsAloneSayToStartDunsk) {
  for (const char* program : {"edform", "prform"}) {
    Sandbox box;
    // Sandbox::run removes DUNSK_BLOCK and this test does not put it back, so the program starts
    // without a session. The refusal must appear on the screen and on stderr.
    const Result r = box.run(program, Options{{"SMITH.C73"}, "<Enter>", {}, {}});
    // Has to stop the test here, since last() takes the back of the vector and needs at least one
    // screen.
    ASSERT_FALSE(r.screens.empty()) << program;
    EXPECT_TRUE(r.last().contains("MUST RUN WITH DUNSK")) << program;
    EXPECT_NE(r.err.find("run dunsk"), std::string::npos) << program << ": " << r.err;
  }
}

// ---- the launcher's start-up checks -------------------------------------------

struct CheckCase {
  // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  const char* ini;
  int code;
  // Each is the text after the file's path and a colon, beginning with the line number. An empty
  // list leaves only the exit code to check.
  std::vector<std::string> lines;  // in the output, each
};

class Check : public testing::TestWithParam<CheckCase> {};

TEST_P(Check, ListsWarningsWithLinesAndExitsNonZero) {
  Sandbox box;
  const fs::path ini = box.root() / "dunsk.ini";
  std::ofstream(ini) << "[drives]\nC = c\n" << GetParam().ini;
  for (const char* d : {"COMPS", "COPY", "ARCHIVE"}) fs::create_directories(box.c() / "APPRAISE" / d);
  std::ofstream(box.c() / "BLOCKED") << "a file where a folder should be";
  const Ran r = run({bin("dunsk"), "--check"}, {{"DUNSK_CONFIG", ini.string()}});
  EXPECT_EQ(r.code, GetParam().code) << r.out << r.err;
  for (const std::string& line : GetParam().lines)
    EXPECT_NE(r.out.find(ini.string() + ":" + line), std::string::npos) << line << "\n" << r.out;
  EXPECT_FALSE(fs::exists(box.c() / "REPORTS"));  // a check creates nothing
}

// Line numbers count from the top of the whole file. In BadValue the blank line is 3 and [options]
// is 4, which puts economic_life on 5. In Several, [form] is 3, code 4, [colours] 5 and the key 99
// is 6, which also shows that checking goes on after the first warning.
INSTANTIATE_TEST_SUITE_P(
    Files, Check,
    testing::Values(CheckCase{"Clean", "[options]\nautosave = 3\n", 0, {}},
                    CheckCase{"MisspeltKey", "[options]\nautosav = 3\n", 1, {"4: unknown key 'autosav'"}},
                    CheckCase{"UnknownSection", "[option]\n", 1, {"3: unknown section [option]"}},
                    CheckCase{"BadValue", "\n[options]\neconomic_life = many\n", 1, {"5: options: economic_life"}},
                    // Made at start, so only said.
                    CheckCase{"MissingFolder", "[locations]\nDATPATH = C:\\REPORTS\\\n", 0, {}},
                    CheckCase{"FolderInTheWay", "[locations]\nDATPATH = C:\\BLOCKED\\X\\\n", 1, {}},
                    CheckCase{"Several", "[form]\ncode = TOOLONG\n[colours]\n99 = 1\n", 1,
                              {"4: form code", "6: unknown key '99'"}}),
    [](const testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

TEST(StartUp, MissingFoldersAreMadeBeforeTheFirstSave) {
  Sandbox box;
  const fs::path ini = box.root() / "dunsk.ini";
  std::ofstream(ini) << "[drives]\nC = c\n[locations]\nDATPATH = C:\\REPORTS\\\nDOCPATH = 0:\\APPRAISE\\MYDOCS\\\n";
  Options o;
  // The first dump comes right after F2, while the message about the save is still on the screen;
  // Esc and Y then leave the form and Q ends the selector.
  o.keys = "NSMITH<Enter><F2><dump><Esc>Y<dump>Q";
  o.env["DUNSK_CONFIG"] = ini.string();
  const Result r = box.run("dunsk", o);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(box.c() / "APPRAISE" / "MYDOCS"));
  EXPECT_TRUE(fs::exists(box.c() / "REPORTS" / "SMITH.C73"));
  // Looks through every screen instead of a fixed index, because modules that end add screens of
  // their own. Row 24 is the bottom one of the 25.
  const auto saved = std::find_if(r.screens.begin(), r.screens.end(), [](const Snapshot& s) {
    return s.rows[24].find("Saved SMITH.C73") != std::string::npos;
  });
  EXPECT_NE(saved, r.screens.end());
}

TEST(StartUp, AFolderThatCannotBeMadeIsNamedBeforeAnyScreen) {
  Sandbox box;
  const fs::path ini = box.root() / "dunsk.ini";
  std::ofstream(box.c() / "BLOCKED") << "a file where a folder should be";
  std::ofstream(ini) << "[drives]\nC = c\n[locations]\nDATPATH = C:\\BLOCKED\\DATA\\\n";
  Options o;
  o.keys = "Q";
  o.env["DUNSK_CONFIG"] = ini.string();
  const Result r = box.run("dunsk", o);
  EXPECT_EQ(r.exit_code, 1);
  // Empty when the screen file is absent or holds no snapshot header, so the failure came before
  // anything was drawn.
  EXPECT_TRUE(r.screens.empty());
  EXPECT_NE(r.err.find("DATPATH C:\\BLOCKED\\DATA\\: cannot create"), std::string::npos) << r.err;
}

TEST(StartUp, WarningsCarryTheLineAndTheSessionGoesOn) {
  Sandbox box;
  const fs::path ini = box.root() / "dunsk.ini";
  std::ofstream(ini) << "[drives]\nC = c\n[options]\nautosav = 3\n";
  Options o;
  o.keys = "Q";
  o.env["DUNSK_CONFIG"] = ini.string();
  const Result r = box.run("dunsk", o);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find(ini.string() + ":4: unknown key 'autosav' in [options] is ignored"), std::string::npos) << r.err;
}

// Headless runs never look at the terminal: no TERM, a dumb one, NO_COLOR.
TEST(StartUp, HeadlessRunsIgnoreTerm) {
  // The empty string makes Sandbox::run unset TERM, which gives the case of no TERM at all.
  for (const char* term : {"", "dumb", "no-such-terminal"}) {
    Sandbox box;
    const fs::path ini = box.root() / "dunsk.ini";
    std::ofstream(ini) << "[drives]\nC = c\n";
    Options o;
    o.keys = "<dump>";
    o.env["DUNSK_CONFIG"] = ini.string();
    o.env["TERM"] = term;
    o.env["NO_COLOR"] = "1";
    const Result r = box.run("dunsk", o);
    // The script has no Q, so it runs out while the selector is still open, and that ends with 99
    // rather than 0.
    EXPECT_EQ(r.exit_code, 99) << term << ": " << r.err;
    ASSERT_FALSE(r.screens.empty()) << term;
    EXPECT_TRUE(r.screens[0].contains("Select a report")) << term;
    // 0x07 is plain light grey on black, the look of a screen without colours; NO_COLOR must not
    // bring it about here.
    EXPECT_NE(r.screens[0].attr(24, 0), 0x07) << term;  // the colour scheme, as always headless
  }
}

// ---- installed ----------------------------------------------------------------------

TEST(Install, IntoADestdirThenAFirstRunMakesTheUsersFolders) {
  char templ[] = "/tmp/appraise-install-XXXXXX";
  const fs::path root = mkdtemp(templ);
  const fs::path build = fs::path(APPRAISE_BIN_DIR).parent_path();
  // DESTDIR goes in front of the prefix, so bin/dunsk lands in stage/usr/bin and the real /usr is
  // left alone.
  const Ran installed = run({APPRAISE_CMAKE, "--install", build.string(), "--prefix", "/usr"}, {{"DESTDIR", (root / "stage").string()}});
  ASSERT_EQ(installed.code, 0) << installed.out << installed.err;
  const fs::path usr = root / "stage" / "usr";
  for (const char* f : {"bin/dunsk", "bin/edform", "bin/prform", "bin/prpages", "bin/pdfset", "bin/opener", "bin/pick", "bin/cftool",
                        "share/man/man1/dunsk.1", "share/man/man1/edform.1", "share/man/man1/prform.1",
                        "share/man/man1/cftool.1", "share/man/man5/dunsk.ini.5",
                        "share/appraise/template/dunsk.ini", "share/appraise/template/c/APPRAISE/FORM.HLP",
                        "share/appraise/template/c/APPRAISE/C73_MAP.FMI",
                        "share/appraise/template/c/APPRAISE/PAK/1073-A.PAK",
                        "share/appraise/template/c/APPRAISE/PAK/1073-E.PAK",
                        "share/appraise/template/c/APPRAISE/PAK/torb.pcd"})
    EXPECT_TRUE(fs::exists(usr / f)) << f;
  EXPECT_TRUE(fs::is_directory(usr / "share/appraise/template/c/APPRAISE/DATA"));
  EXPECT_TRUE(fs::is_directory(usr / "share/appraise/template/c/APPRAISE/DATA/PDF"));  // the PDF printer's folder

  // A new user: an empty home, XDG folders named.
  fs::create_directories(root / "home");
  const fs::path data = root / "xdg-data", config = root / "xdg-config";
  std::ofstream(root / "keys") << "NSMITH<Enter>1<F1><dump><F2><Esc>Y<dump>Q";
  // DUNSK_CONFIG is left out and run() clears an inherited one, so the launcher has to settle on
  // its folders from HOME and the XDG variables.
  const std::map<std::string, std::string> env{{"HOME", (root / "home").string()},
                                               {"XDG_DATA_HOME", data.string()},
                                               {"XDG_CONFIG_HOME", config.string()},
                                               {"DUNSK_KEYS", (root / "keys").string()},
                                               {"DUNSK_SCREEN", (root / "screens").string()}};
  const Ran first = run({(usr / "bin/dunsk").string()}, env, root / "home");
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_NE(first.err.find("first run"), std::string::npos) << first.err;
  EXPECT_TRUE(fs::exists(config / "appraise" / "dunsk.ini"));
  EXPECT_TRUE(fs::exists(data / "appraise" / "c" / "APPRAISE" / "DATA" / "SMITH.C73"));
  const auto screens = parse_snapshots(read_text(root / "screens"));
  // The release file of the package names its version in the menu.
  const auto menu = std::find_if(screens.begin(), screens.end(),
                                 [](const Snapshot& s) { return s.contains("Please Make a Selection"); });
  // Must stop here if no menu was found, as the next line dereferences the iterator.
  ASSERT_NE(menu, screens.end());
  EXPECT_NE(menu->rows[23].find(APPRAISE_VERSION), std::string::npos) << menu->text();

  // Said once: the second run uses what the first made.
  std::ofstream(root / "keys") << "Q";
  // Same environment and home as before, with only the key script replaced, so the configuration
  // and data of the first run are found again.
  const Ran second = run({(usr / "bin/dunsk").string()}, env, root / "home");
  EXPECT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(second.err.find("first run"), std::string::npos) << second.err;
  fs::remove_all(root);
}

}  // namespace
