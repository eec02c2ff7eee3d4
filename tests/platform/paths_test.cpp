// DOS paths to host paths: drive map, case-blind components, new names,
// relative paths and the current drive and directory.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos.h"
#include "tests/platform/dos_fixture.h"

namespace {

using dos_test::CwdGuard;
using dos_test::EnvGuard;
using dos_test::TempTree;

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.file("APPRAISE/Data/Smith.C73", "report");
    tree.file("APPRAISE/Data/README");
    tree.dir("APPRAISE/PAK");
    // Two siblings that differ only in case. C:\DUP\dup matches neither exactly, and DUP wins
    // because 'U' (0x55) sorts before 'u' (0x75).
    tree.dir("dup/Dup");
    tree.dir("dup/DUP");
    // SetUp runs after the members are built, so DUNSK_DRIVE_D is already set when this call makes
    // the folder it names.
    tree.dir("d/sub");
  }
  // Must stay ahead of the guards: their initialisers call it, and members are built in
  // declaration order and destroyed in reverse.
  TempTree tree;
  EnvGuard c{"DUNSK_DRIVE_C", tree.root()};
  EnvGuard d{"DUNSK_DRIVE_D", tree.path("d")};
  EnvGuard e{"DUNSK_DRIVE_E", std::nullopt};
  EnvGuard f{"DUNSK_DRIVE_F", tree.path("missing")};
};

struct PathCase {
  const char* dos;
  const char* host;  // below the tree, "" when the path cannot be mapped
};

TEST_F(PathsTest, MapsDosPathsToHostPaths) {
  // Relative entries start from this folder, so DATA\SMITH.C73 and C:DATA\SMITH.C73 both land in
  // APPRAISE/Data. D:FILE.TXT starts at D's root, because the working directory is not on D.
  CwdGuard here(tree.path("APPRAISE"));
  ASSERT_TRUE(here.ok());
  const PathCase cases[] = {
      {"C:\\APPRAISE\\Data\\Smith.C73", "APPRAISE/Data/Smith.C73"},   // exact
      {"C:\\APPRAISE\\DATA\\SMITH.C73", "APPRAISE/Data/Smith.C73"},   // case-blind
      {"c:\\appraise\\data\\smith.c73", "APPRAISE/Data/Smith.C73"},
      {"C:\\APPRAISE\\DATA\\NEW.C73", "APPRAISE/Data/NEW.C73"},       // new file keeps its case
      {"C:\\NOSUCH\\Dir\\File.Txt", "NOSUCH/Dir/File.Txt"},
      {"C:/APPRAISE/data/smith.c73", "APPRAISE/Data/Smith.C73"},
      {"C:\\APPRAISE\\\\DATA\\", "APPRAISE/Data"},
      {"C:\\APPRAISE\\DATA\\README.", "APPRAISE/Data/README"},         // "NAME." is NAME
      {"DATA\\SMITH.C73", "APPRAISE/Data/Smith.C73"},                  // relative to the cwd
      {".\\DATA\\..\\PAK", "APPRAISE/PAK"},
      {"..\\APPRAISE\\PAK", "APPRAISE/PAK"},
      {"\\APPRAISE", "APPRAISE"},
      {"C:DATA\\SMITH.C73", "APPRAISE/Data/Smith.C73"},                // drive-relative, current drive
      {"C:\\..\\..\\APPRAISE", "APPRAISE"},                            // stops at the root
      {"C:\\", ""},
      {"D:FILE.TXT", "d/FILE.TXT"},                                    // other drive: its root
      {"d:\\SUB\\x", "d/sub/x"},
      {"C:\\DUP\\dup", "dup/DUP"},                                     // first in byte order
  };
  for (auto& c : cases) {
    std::string want = c.host[0] ? tree.path(c.host) : tree.root();
    EXPECT_EQ(pc::host_path(c.dos), want) << c.dos;
  }
}

TEST_F(PathsTest, RefusesPathsItCannotMap) {
  // The refusals cover an unset drive, a drive whose folder does not exist, a drive that is not a
  // letter, characters DOS forbids in names, an empty path and a component of three dots.
  for (const char* bad : {"E:\\X", "F:\\X", "1:\\X", "C:\\A<B", "C:\\A*B", "C:\\A?B", "C:\\A:B",
                          "C:\\A|B", "C:\\A\"B", "C:\\A\tB", "", "C:\\...\\X"}) {
    EXPECT_EQ(pc::host_path(bad), "") << bad;
    // Cleared on each pass so that ENOENT must come from this dos_fopen and not from the previous
    // path. DOS error 3 is "path not found".
    errno = 0;
    EXPECT_EQ(pc::dos_fopen(bad, "rb"), nullptr) << bad;
    EXPECT_EQ(errno, ENOENT) << bad;
    EXPECT_EQ(pc::dos_error(), 3) << bad;
  }
  // The name holds no forbidden character, so its length alone gets it refused.
  EXPECT_EQ(pc::host_path(std::string(2000, 'A')), "");
}

TEST_F(PathsTest, DriveCDefaultsToTheHostRoot) {
  // Takes precedence over the fixture's own setting of the same variable for the length of this
  // test. With no mapping C: is the host's /, where TMP finds /tmp whatever its case.
  EnvGuard unset("DUNSK_DRIVE_C", std::nullopt);
  EXPECT_EQ(pc::host_path("C:\\TMP"), "/tmp");
  EXPECT_TRUE(pc::drive_valid('C'));
}

TEST_F(PathsTest, ValidDrivesAreTheMappedFoldersThatExist) {
  EXPECT_TRUE(pc::drive_valid('C'));
  EXPECT_TRUE(pc::drive_valid('d'));
  EXPECT_FALSE(pc::drive_valid('E'));
  EXPECT_FALSE(pc::drive_valid('F'));
  EXPECT_FALSE(pc::drive_valid('1'));
}

TEST_F(PathsTest, CurrentDriveAndDirectoryFollowTheWorkingDirectory) {
  {
    CwdGuard here(tree.path("APPRAISE/Data"));
    EXPECT_EQ(pc::current_drive(), 'C');
    // The answer uses the spelling on disk and starts with a backslash. A mapped drive that does
    // not hold the working directory reports its root, and an unmapped one reports an empty
    // string.
    EXPECT_EQ(pc::current_directory('C'), "\\APPRAISE\\Data");
    EXPECT_EQ(pc::current_directory('D'), "\\");
    EXPECT_EQ(pc::current_directory('E'), "");
  }
  {
    CwdGuard here(tree.root());
    EXPECT_EQ(pc::current_directory('C'), "\\");
  }
  {
    CwdGuard inside_d(tree.path("d/sub"));  // D's folder lies inside C's: the longer one wins
    EXPECT_EQ(pc::current_drive(), 'D');
    EXPECT_EQ(pc::current_directory('D'), "\\sub");
    EXPECT_EQ(pc::host_path("NEW"), tree.path("d/sub/NEW"));
    // The working directory lies below C's folder on the host, yet it counts as D's. C: therefore
    // has no current directory of its own here, and C:X starts at C's root.
    EXPECT_EQ(pc::host_path("C:X"), tree.path("X"));
  }
}

TEST_F(PathsTest, RelativePathsOutsideEveryDriveAreRelativeToTheWorkingDirectory) {
  TempTree other;
  other.dir("w");
  CwdGuard here(other.path("w"));
  EXPECT_EQ(pc::current_drive(), 'C');
  // The current drive falls back to C when no mapped folder holds the working directory, but a
  // name without a drive still resolves against the working directory, not against C's root.
  EXPECT_EQ(pc::host_path("FILE"), other.path("w/FILE"));
  EXPECT_EQ(pc::host_path("C:\\FILE"), tree.path("FILE"));
}

TEST_F(PathsTest, HostPathsBackToDosPaths) {
  EXPECT_EQ(pc::dos_path_of(tree.path("APPRAISE/Data/x.tmp")), "C:\\APPRAISE\\Data\\x.tmp");
  EXPECT_EQ(pc::dos_path_of(tree.root()), "C:\\");
  EXPECT_EQ(pc::dos_path_of(tree.path("d/sub")), "D:\\sub");
  EXPECT_EQ(pc::dos_path_of(tree.path("APPRAISE/../d")), "D:\\");
  EXPECT_EQ(pc::dos_path_of("/etc"), "");
  CwdGuard here(tree.path("APPRAISE"));
  EXPECT_EQ(pc::dos_path_of("Data"), "C:\\APPRAISE\\Data");
}

TEST_F(PathsTest, DeviceNamesAreDevicesInAnyFolder) {
  struct DeviceCase {
    const char* path;
    pc::Device device;
  };
  // Only the last component decides, with case, extension and a trailing colon ignored: prn.txt is
  // Prn, while C:\CON\FILE is an ordinary file. The name must match whole, so PRNX and CONFIG.SYS
  // are no devices, and neither are COM3 and LPT4.
  const DeviceCase cases[] = {
      {"PRN", pc::Device::Prn},           {"prn.txt", pc::Device::Prn},
      {"C:\\APPRAISE\\LPT1.DAT", pc::Device::Lpt1}, {"lpt2:", pc::Device::Lpt2},
      {"D:nul", pc::Device::Nul},         {"C:\\X\\Lpt3", pc::Device::Lpt3},
      {"aux", pc::Device::Aux},           {"COM1", pc::Device::Com1},
      {"Com2.Out", pc::Device::Com2},     {"C:/dev/CON", pc::Device::Con},
      {"CONFIG.SYS", pc::Device::None},   {"PRNX", pc::Device::None},
      {"COM3", pc::Device::None},         {"LPT4", pc::Device::None},
      {"C:\\CON\\FILE", pc::Device::None}, {"", pc::Device::None},
  };
  for (auto& c : cases) EXPECT_EQ(pc::device_of(c.path), c.device) << c.path;
  EXPECT_STREQ(pc::device_name(pc::Device::Lpt2), "LPT2");
  EXPECT_STREQ(pc::device_name(pc::Device::None), "");
}

TEST_F(PathsTest, ChangesAndMakesDirectories) {
  CwdGuard here(tree.root());
  EXPECT_EQ(pc::dos_mkdir("C:\\APPRAISE\\NEWDIR"), 0);
  // A case-sensitive host would accept both names side by side, so the refusal has to come from a
  // case-blind look at the existing entries.
  EXPECT_EQ(pc::dos_mkdir("C:\\APPRAISE\\newdir"), -1);  // DOS names are case-blind
  EXPECT_EQ(pc::dos_chdir("C:\\appraise\\data"), 0);
  EXPECT_EQ(pc::current_directory('C'), "\\APPRAISE\\Data");
  EXPECT_EQ(pc::dos_chdir("C:\\NOPE"), -1);
  // Error 2 is "file not found", left by the failed chdir just above.
  EXPECT_EQ(pc::dos_error(), 2);
}

}  // namespace
