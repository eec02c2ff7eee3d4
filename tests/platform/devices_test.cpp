// Device streams: file and pipe mappings, the default printer file, cooked
// and raw mode, and failing writes going through the critical-error vector.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/video.h"
#include "tests/platform/dos_fixture.h"

namespace {

using dos_test::EnvGuard;
using dos_test::read_all;
using dos_test::TempTree;

// Writes the whole text to one DOS name and closes it again. fclose is called before ok is looked
// at, so the stream is closed even after a short write, and a failing close makes the result
// false.
bool write_text(const char* dos, const std::string& text, const char* mode = "wb") {
  std::FILE* f = pc::dos_fopen(dos, mode);
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

class DevicesTest : public ::testing::Test {
 protected:
  // The tree has to stay above the guards: members are built in declaration order, and both guards
  // call tree.root() or tree.path() in their initializers.
  TempTree tree;
  dos_test::NoDeviceMaps no_maps;
  EnvGuard c{"DUNSK_DRIVE_C", tree.root()};
  EnvGuard spool{"DUNSK_SPOOL", tree.path("spool")};
};

TEST_F(DevicesTest, FileMappingAppends) {
  EnvGuard lpt2("DUNSK_DEV_LPT2", "file:" + tree.path("lpt2.txt"));
  ASSERT_TRUE(write_text("LPT2", "one\r\n"));
  ASSERT_TRUE(write_text("C:\\ANY\\DIR\\lpt2.prn", "two\r\n"));  // a device in any folder
  // Both writes opened the device with "wb", yet the first text is still there, so opening a
  // mapped file must not truncate it.
  EXPECT_EQ(read_all(tree.path("lpt2.txt")), "one\r\ntwo\r\n");
  EXPECT_FALSE(pc::dos_exists("C:\\ANY"));  // no file or folder was made for it
}

TEST_F(DevicesTest, PrnIsLpt1UnlessMappedItself) {
  EnvGuard lpt1("DUNSK_DEV_LPT1", "file:" + tree.path("lpt1.txt"));
  // Only LPT1 is mapped by this test so far, so text sent to PRN has to land in LPT1's file.
  ASSERT_TRUE(write_text("PRN", "via lpt1"));
  EXPECT_EQ(read_all(tree.path("lpt1.txt")), "via lpt1");
  EnvGuard prn("DUNSK_DEV_PRN", tree.path("prn.txt"));  // a bare path is a file too
  ASSERT_TRUE(write_text("prn", "own"));
  EXPECT_EQ(read_all(tree.path("prn.txt")), "own");
}

TEST_F(DevicesTest, UnmappedPrintersWriteToTheirDefaultFile) {
  // Without an argument the answer is LPT1's file, and Aux shares the COM1 name. Con and Nul have
  // no default file and give an empty string.
  EXPECT_EQ(pc::default_printer_file(), tree.path("spool/printer-LPT1.txt"));
  EXPECT_EQ(pc::default_printer_file(pc::Device::Aux), tree.path("spool/printer-COM1.txt"));
  EXPECT_EQ(pc::default_printer_file(pc::Device::Lpt3), tree.path("spool/printer-LPT3.txt"));
  EXPECT_EQ(pc::default_printer_file(pc::Device::Con), "");
  EXPECT_EQ(pc::default_printer_file(pc::Device::Nul), "");
  ASSERT_TRUE(write_text("PRN", "page 1\f"));
  ASSERT_TRUE(write_text("LPT1", "page 2\f"));
  ASSERT_TRUE(write_text("COM2", "serial"));
  // PRN and LPT1 were opened one after the other and share one file, so page 2 follows page 1. The
  // form feeds arrive as plain bytes.
  EXPECT_EQ(read_all(tree.path("spool/printer-LPT1.txt")), "page 1\fpage 2\f");
  EXPECT_EQ(read_all(tree.path("spool/printer-COM2.txt")), "serial");
}

TEST_F(DevicesTest, DefaultPrinterFolderFollowsXdgThenHome) {
  // The fixture points DUNSK_SPOOL into the tree. It has to be unset here, or the XDG and HOME
  // fallbacks would not be reached.
  EnvGuard no_spool("DUNSK_SPOOL", std::nullopt);
  {
    EnvGuard xdg("XDG_DATA_HOME", tree.path("xdg"));
    EXPECT_EQ(pc::default_printer_file(), tree.path("xdg/appraise/printer-LPT1.txt"));
  }
  // The host may have its own XDG_DATA_HOME, which would be taken before HOME, so it is cleared
  // rather than left alone.
  EnvGuard xdg("XDG_DATA_HOME", std::nullopt);
  EnvGuard home("HOME", tree.path("home"));
  EXPECT_EQ(pc::default_printer_file(pc::Device::Lpt2), tree.path("home/.local/share/appraise/printer-LPT2.txt"));
  // Nothing in the test creates the folders under home, so the write depends on the device layer
  // making them.
  ASSERT_TRUE(write_text("LPT2", "x"));
  EXPECT_EQ(read_all(tree.path("home/.local/share/appraise/printer-LPT2.txt")), "x");
}

TEST_F(DevicesTest, PipeMappingFeedsTheCommandAndCloseWaitsForIt) {
  EnvGuard lpt3("DUNSK_DEV_LPT3", "pipe:cat > '" + tree.path("piped.txt") + "'");
  ASSERT_TRUE(write_text("LPT3", "to the printer\r\n"));
  // The file is read straight after the close with no waiting, which works only if fclose returns
  // after the command has ended.
  EXPECT_EQ(read_all(tree.path("piped.txt")), "to the printer\r\n");
}

TEST_F(DevicesTest, ACommandThatFailsMakesTheCloseFail) {
  // cat takes all the input, so the write itself has no reason to fail. The exit status 3 is left
  // as the one sign of trouble, and it has to come out as the result of fclose.
  EnvGuard lpt3("DUNSK_DEV_LPT3", "pipe:cat >/dev/null; exit 3");
  std::FILE* f = pc::dos_fopen("LPT3", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("lost?", f);
  EXPECT_EQ(std::fclose(f), EOF);
}

TEST_F(DevicesTest, NulDiscardsAndReadsEmpty) {
  ASSERT_TRUE(write_text("NUL", "nothing"));
  std::FILE* f = pc::dos_fopen("C:\\X\\NUL.TXT", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), EOF);
  std::fclose(f);
}

// Video memory and the cursor as they were, for the tests that write the screen.
class ScreenGuard {
 public:
  ScreenGuard() {
    auto vm = pc::video_memory();
    saved_.assign(vm.begin(), vm.end());
    pc::bios_get_cursor(row_, col_);
  }
  // Copies back as many bytes as were saved, so video memory must not have become smaller while
  // the guard was alive.
  ~ScreenGuard() {
    std::copy(saved_.begin(), saved_.end(), pc::video_memory().begin());
    pc::bios_set_cursor(row_, col_);
  }
  // A copy would put the same old screen back a second time, over whatever had been written since.
  ScreenGuard(const ScreenGuard&) = delete;
  ScreenGuard& operator=(const ScreenGuard&) = delete;

 private:
  std::vector<std::uint8_t> saved_;
  int row_ = 0, col_ = 0;
};

TEST_F(DevicesTest, ConWritesToTheConsole) {
  ScreenGuard keep;
  pc::bios_set_cursor(3, 0);
  ASSERT_TRUE(write_text("CON", "HI"));
  auto vm = pc::video_memory();
  // A cell takes two bytes with the character first, so row r and column c sit at (r * kCols + c)
  // * 2. With 80 columns, 'H' is at 480 and 'I' at 482.
  EXPECT_EQ(vm[(3 * pc::kCols) * 2], 'H');
  EXPECT_EQ(vm[(3 * pc::kCols + 1) * 2], 'I');
}

TEST_F(DevicesTest, CookedModeEndsAWriteAtByte26AndRawPassesIt) {
  EnvGuard lpt2("DUNSK_DEV_LPT2", "file:" + tree.path("z.txt"));
  // The literal is split because C and D are hex digits and would otherwise be read as part of the
  // \x1a escape.
  const std::string data("AB\x1a" "CD", 5);
  std::FILE* f = pc::dos_fopen("LPT2", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());  // the stream sees no error
  EXPECT_EQ(pc::dos_write(f, data.data(), data.size()), 2u);           // a handle write comes back short
  EXPECT_FALSE(std::ferror(f));
  pc::set_raw_mode(f, true);
  EXPECT_EQ(pc::dos_write(f, data.data(), data.size()), 5u);
  pc::set_raw_mode(f, false);
  EXPECT_NE(std::fputs("EF", f), EOF);
  std::fclose(f);
  // Cooked fwrite and cooked dos_write leave AB each, the raw write passes all 5 bytes, and EF
  // follows in cooked mode: 2 + 2 + 5 + 2 = 11.
  EXPECT_EQ(read_all(tree.path("z.txt")), std::string("ABABAB\x1a" "CDEF", 11));
}

TEST_F(DevicesTest, FilesAreAlwaysRaw) {
  std::FILE* f = pc::dos_fopen("C:\\RAW.BIN", "wb");
  ASSERT_NE(f, nullptr);
  // Asking for cooked mode has no effect on a disk file, so byte 26 and the B after it must still
  // be written.
  pc::set_raw_mode(f, false);
  EXPECT_EQ(pc::dos_write(f, "A\x1a" "B", 3), 3u);
  std::fclose(f);
  EXPECT_EQ(read_all(tree.path("RAW.BIN")), std::string("A\x1a" "B", 3));
}

TEST_F(DevicesTest, DefaultPrintScreenSendsTheScreenTextToPrn) {
  ScreenGuard keep;
  auto vm = pc::video_memory();
  // Steps over the attribute bytes and blanks only the characters, so that text left by another
  // test is not printed.
  for (std::size_t i = 0; i < vm.size(); i += 2) vm[i] = ' ';
  const char* top = "Page A-1";
  for (int i = 0; top[i]; ++i) vm[static_cast<std::size_t>(i * 2)] = static_cast<std::uint8_t>(top[i]);
  vm[(24 * pc::kCols) * 2] = 0xC4;      // a frame line stays the byte it is
  vm[(24 * pc::kCols + 1) * 2] = 0x1B;  // an arrow on screen, ESC to a printer: a blank
  vm[(24 * pc::kCols + 2) * 2] = 0x10;
  vm[(24 * pc::kCols + 3) * 2] = 'x';
  pc::default_print_screen();
  std::string want = "Page A-1\r\n";
  // Rows 1 to 23 are blank and give a bare CR LF each, because trailing blanks are dropped.
  for (int r = 1; r < 24; ++r) want += "\r\n";
  // The two blanks stand for 0x1B and 0x10. They are kept because 'x' follows them.
  want += "\xC4  x\r\n";
  EXPECT_EQ(read_all(tree.path("spool/printer-LPT1.txt")), want);
}

// ---- the critical-error vector ------------------------------------------------

struct Seen {
  int calls = 0;
  pc::CriticalError last{};
  // A copy of the name, because last.device is only a pointer and need not stay valid after the
  // handler returns.
  std::string device;
};
// The handlers are plain functions and leave what they were given here. SetUp clears it before
// each CriticalTest test.
Seen seen;

// The count goes up before it is compared: call 1 answers retry, call 2 and later answer fail. A
// null device name is stored as an empty string, since std::string cannot be built from null.
pc::CriticalAnswer retry_once_then_fail(const pc::CriticalError& e) {
  seen.last = e;
  seen.device = e.device ? e.device : "";
  return ++seen.calls == 1 ? pc::kRetry : pc::kFail;
}

// Raises the soft file size limit to the hard one, which needs no privilege, and then asks for a
// retry. It never answers fail, so it suits only errors that the higher limit cures.
pc::CriticalAnswer lift_limit_and_retry(const pc::CriticalError& e) {
  seen.last = e;
  ++seen.calls;
  rlimit lim{};
  getrlimit(RLIMIT_FSIZE, &lim);
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_FSIZE, &lim);
  return pc::kRetry;
}

class CriticalTest : public DevicesTest {
 protected:
  void SetUp() override { seen = Seen{}; }
  void TearDown() override { pc::set_critical_handler(before); }
  // Runs while the fixture is being built, before SetUp. It takes the current handler out and
  // keeps it for TearDown and for the tests that call or reinstall it.
  pc::CriticalHandler before = pc::set_critical_handler(nullptr);
};

TEST_F(CriticalTest, TheDefaultHandlerAnswersFail) {
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before(pc::CriticalError{2, 0, true, "LPT1"}), pc::kFail);
}

TEST_F(CriticalTest, AFailingPipeWriteAsksTheHandlerRetriesAndFails) {
  pc::set_critical_handler(retry_once_then_fail);
  EnvGuard lpt2("DUNSK_DEV_LPT2", "pipe:exit 0");  // the printer command never reads
  std::FILE* f = pc::dos_fopen("LPT2", "wb");
  ASSERT_NE(f, nullptr);
  std::string big(1 << 20, 'x');  // more than a pipe holds: the write sees the reader go
  EXPECT_LT(std::fwrite(big.data(), 1, big.size(), f), big.size());
  EXPECT_TRUE(std::ferror(f));
  std::fclose(f);
  EXPECT_EQ(seen.calls, 2);  // asked, retried, asked again, failed
  EXPECT_EQ(seen.last.code, 2);  // device not ready
  // A device error has no drive letter, while the file write further down reports 'C'.
  EXPECT_EQ(seen.last.drive, 0);
  EXPECT_TRUE(seen.last.writing);
  EXPECT_EQ(seen.device, "LPT2");
}

TEST_F(CriticalTest, AFullDeviceFailsTheWriteWithTheDefaultHandler) {
  // The fixture has swapped the default handler out, so this test puts it back first.
  pc::set_critical_handler(before);
  // On Linux each write to /dev/full fails with ENOSPC.
  EnvGuard com2("DUNSK_DEV_COM2", "file:/dev/full");
  std::FILE* f = pc::dos_fopen("COM2", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fputs("lost", f), EOF);
  EXPECT_TRUE(std::ferror(f));
  std::fclose(f);
}

TEST_F(CriticalTest, ARetryAfterTheProblemIsFixedCompletesTheFileWrite) {
  pc::set_critical_handler(lift_limit_and_retry);
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with EFBIG instead and can reach the handler.
  auto old_signal = signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  std::FILE* f = pc::dos_fopen("C:\\BIG.BIN", "wb");
  ASSERT_NE(f, nullptr);
  rlimit small = saved;
  // Of the 100 bytes only 10 fit under this limit. The handler then lifts it, and the retry must
  // add the remaining 90 without a gap or a repeat.
  small.rlim_cur = 10;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string data(100, 'y');
  std::fwrite(data.data(), 1, data.size(), f);
  // Pushes out what stdio still holds, so the failure and the retry have happened by now, whether
  // in fwrite or here.
  EXPECT_TRUE(pc::dos_flush_file(f));
  std::fclose(f);
  // The limit and the signal setting belong to the whole process and would otherwise carry over
  // into later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_signal);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.last.code, 10);  // write fault
  EXPECT_EQ(seen.last.drive, 'C');
  EXPECT_EQ(read_all(tree.path("BIG.BIN")), data);
}

TEST(CriticalCodes, FromErrno) {
  struct Case {
    int err, code;
  };
  // The expected codes are 0 for write protected, 2 for not ready, 10 for a write fault and 12 for
  // a general failure.
  const Case cases[] = {{EROFS, 0}, {ENXIO, 2}, {EPIPE, 2}, {ETIMEDOUT, 2}, {ENOSPC, 10},
                        {EIO, 10},  {EFBIG, 10}, {EINVAL, 12}, {EACCES, 12}};
  for (auto& c : cases) EXPECT_EQ(pc::critical_code_from_errno(c.err), c.code) << c.err;
}

}  // namespace
