// The output channel over files and devices, raw mode, failing devices and
// the critical-error screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "print/messages.h"
#include "print/output.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "print/state.h"
#include "tests/print/print_env.h"

using namespace prt;
using ptest::fatal_of;

namespace {

// Each test starts from a reset state with one configured file as the default device. A test that
// wants another device sets st().outdev and, for a port name, maps it first with map(), since
// prtopen() is what picks the target.
class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    ptest::reset();
    config().paper.device = "C:\\OUT\\DEFAULT.TXT";
    ptest::remove_file("OUT/DEFAULT.TXT");
    ptest::remove_file("OUT/LPT2.TXT");
    // Mappings live in the process environment and outlast a test, so one left over would send a
    // later test's output to the wrong target. Unsetting a name that is not set does no harm.
    for (const char* d : {"PRN", "LPT1", "LPT2", "LPT3", "COM1"}) unsetenv((std::string("DUNSK_DEV_") + d).c_str());
  }
  void TearDown() override {
    // A test may end with the channel still open. The close runs inside fatal_of() because it can
    // itself end in a fatal error, whose text is dropped here.
    fatal_of([] { prtclose(); });
  }
  // The value of the variable is "file:" with a host path or "pipe:" with a shell command. The
  // last argument 1 replaces a value already there.
  void map(const char* device, const std::string& to) {
    setenv((std::string("DUNSK_DEV_") + device).c_str(), to.c_str(), 1);
  }
};

// With no outdev set, prtopen() falls back to config().paper.device and opens it as a stream, mode
// 'S'.
TEST_F(Output, DefaultDeviceIsAFileStream) {
  prtopen();
  EXPECT_TRUE(output_open());
  EXPECT_EQ(output_mode(), 'S');
  prtstr("Page 1\r\n");
  prtchr(12);
  // The literal is split because a hex escape takes as many hex digits as follow: "\x1AB" would be
  // one escape, not byte 26 and a B. The length 3 counts the joined bytes.
  prt_fwrite("A\x1A" "B", 3);  // a file takes byte 26 like any other
  prtclose();
  EXPECT_FALSE(output_open());
  EXPECT_EQ(ptest::read_file("OUT/DEFAULT.TXT"), "Page 1\r\n\x0C" "A\x1A" "B");
  prtopen();  // appends
  prtstr("more");
  prtclose();
  EXPECT_EQ(ptest::read_file("OUT/DEFAULT.TXT"), "Page 1\r\n\x0C" "A\x1A" "Bmore");
}

// A bare port name, in upper or lower case, opens as a handle, mode 'H'. With an extension, as in
// LPT2.TXT, the name no longer counts as a device.
TEST_F(Output, NamedDeviceIsAHandle) {
  map("LPT2", "file:" + ptest::host("OUT/LPT2.TXT"));
  EXPECT_TRUE(is_handle_device("lpt2"));
  EXPECT_TRUE(is_handle_device("COM1"));
  EXPECT_FALSE(is_handle_device("NUL"));
  EXPECT_FALSE(is_handle_device("LPT2.TXT"));
  // Lower case on purpose: the mapping was set under LPT2, so the output reaches the file only if
  // the lookup ignores case.
  st().outdev = "lpt2";
  prtopen();
  EXPECT_EQ(output_mode(), 'H');
  prtstr("\x1B" "E");
  prtclose();
  EXPECT_EQ(ptest::read_file("OUT/LPT2.TXT"), "\x1B" "E");
}

// Raw mode is switched on the open handle and holds until it is switched back. Byte 26 and the B
// after it arrive because the write falls between the two calls.
TEST_F(Output, RawModeLetsByteTwentySixThrough) {
  map("LPT2", "file:" + ptest::host("OUT/LPT2.TXT"));
  st().outdev = "LPT2";
  prtopen();
  ASSERT_TRUE(raw_mode(true));
  prt_fwrite("A\x1A" "B", 3);
  ASSERT_TRUE(raw_mode(false));
  prtstr("C");
  prtclose();
  EXPECT_EQ(ptest::read_file("OUT/LPT2.TXT"), "A\x1A" "BC");
}

// In cooked mode byte 26 cuts off only the write that holds it. Three writes, A-26-B, C-26-D and
// E, leave "ACE" in the file, so the channel stays usable after a short write.
TEST_F(Output, CookedDeviceStopsAtByteTwentySix) {
  map("LPT2", "file:" + ptest::host("OUT/LPT2.TXT"));
  st().outdev = "LPT2";
  prtopen();
  // The device ends the data at the byte 26; the short write is no error.
  EXPECT_EQ(fatal_of([] { prt_fwrite("A\x1A" "B", 3); }), "");
  EXPECT_EQ(ptest::count(MsgKind::kWarning), 0);
  st().developer = true;  // developer mode says why the rest went missing
  EXPECT_EQ(fatal_of([] { prt_fwrite("C\x1A" "D", 3); }), "");
  EXPECT_EQ(ptest::last(MsgKind::kWarning), "WARNING: prt_fwrite() write error due to CTRL-Z in data.");
  EXPECT_TRUE(output_open());
  prtstr("E");
  prtclose();
  EXPECT_EQ(ptest::read_file("OUT/LPT2.TXT"), "ACE");
}

// The channel is open here, so the false comes from its being a stream and not from its being
// closed.
TEST_F(Output, FileStreamIsNeverRaw) {
  prtopen();
  EXPECT_FALSE(raw_mode(true));
}

// With queue_f at 'N' prtopen() opens nothing, yet callers still run their whole sequence.
// Writing, send_init() and closing must therefore all pass quietly on a closed channel and create
// no file.
TEST_F(Output, QueuingOpensAndWritesNothing) {
  st().queue_f = 'N';
  prtopen();
  EXPECT_FALSE(output_open());
  prtstr("x");
  send_init();
  prtclose();
  EXPECT_FALSE(ptest::exists("OUT/DEFAULT.TXT"));
  st().queue_f = 'n';  // locked on
  prtopen();
  EXPECT_FALSE(output_open());
}

TEST_F(Output, InitAndEndCommands) {
  // A stored command is its type letter followed by its bytes, so "C", 27, "E" sends the two bytes
  // 27 and E. They go through the output channel, which is why the sends stand between open and
  // close.
  config().paper.commands[kInit] = "C\x1B" "E";
  config().paper.commands[kEnd] = "C\x0C";
  prtopen();
  send_init();
  prtstr("text");
  send_end();
  prtclose();
  EXPECT_EQ(ptest::read_file("OUT/DEFAULT.TXT"), "\x1B" "Etext\x0C");
}

TEST_F(Output, CommandRunnerTakesPaperCommands) {
  // Static, so that the lambda can reach it without a capture.
  static std::string ran;
  set_command_runner([](std::string_view c) { ran = std::string{c}; });
  config().paper.commands[kInit] = "S echo hi";
  send_init();
  EXPECT_EQ(ran, "S echo hi");
  // Takes the test's runner out again, so that no later paper command ends up in it.
  set_command_runner(nullptr);
}

// A file fails in fopen and a device in open, and the two messages differ. For the device only the
// first 27 characters are compared, which leaves out the system's reason.
TEST_F(Output, OpenErrors) {
  config().paper.device = "C:\\NO\\SUCH\\DIR\\X.TXT";
  EXPECT_EQ(fatal_of([] { prtopen(); }), "ERROR: prtopen() fopen error: No such file or directory.");
  map("LPT3", "file:/no/such/dir/x");
  st().outdev = "LPT3";
  EXPECT_EQ(fatal_of([] { prtopen(); }).substr(0, 27), "ERROR: prtopen() open error");
}

// /dev/full opens without complaint and refuses each write with ENOSPC, so the error comes from
// the write and not from prtopen(). The fatal error has already closed the channel, hence the
// second prtopen() before prtchr() is tried.
TEST_F(Output, FailingDeviceIsAFatalWriteError) {
  map("LPT2", "file:/dev/full");
  st().outdev = "LPT2";
  prtopen();
  EXPECT_EQ(fatal_of([] { prtstr("x"); }), "ERROR: prtstr() write error: No space left on device.");
  EXPECT_FALSE(output_open());
  prtopen();
  EXPECT_EQ(fatal_of([] { prtchr('x'); }), "ERROR: prtchr() write error: No space left on device.");
}

TEST_F(Output, FullDiskFileStream) {
  config().paper.device = "C:\\OUT\\FULL.TXT";
  std::remove(ptest::host("OUT/FULL.TXT").c_str());
  // The paper device is given as a DOS path, so a link under the host directory leads it to
  // /dev/full. symlink() fails if the name exists, hence the remove before it; the remove at the
  // end takes away the link, not its target.
  ASSERT_EQ(symlink("/dev/full", ptest::host("OUT/FULL.TXT").c_str()), 0);
  prtopen();
  prtstr("buffered");  // a stream keeps it until the close
  EXPECT_EQ(fatal_of([] { prtclose(); }), "ERROR: prtclose() fclose error: No space left on device.");
  std::remove(ptest::host("OUT/FULL.TXT").c_str());
}

// The command reads its input, so the write succeeds. Its exit status 3 is known only once the
// pipe is closed, and prtclose() reports a non-zero status as an input/output error.
TEST_F(Output, PipeWhoseCommandFails) {
  map("LPT2", "pipe:cat >/dev/null; exit 3");
  st().outdev = "LPT2";
  prtopen();
  prtstr("x");
  EXPECT_EQ(fatal_of([] { prtclose(); }), "ERROR: prtclose() close error: Input/output error.");
}

// On reentry prtopen() takes the device from the D command at d_block and d_com, both counted from
// 0. &FILE& becomes the report name without its extension, so SMITH.C73 gives C:\OUT\SMITH.PRN.
TEST_F(Output, ReentryReopensTheRememberedDevice) {
  st().reentry = true;
  st().report_name = "SMITH.C73";
  st().d_block = 0;
  st().d_com = 1;
  auto& b = pak().blocks[0];
  b.title = "Page";
  b.com[0].text = "C\x01";
  b.com[1].text = "DC:\\OUT\\&FILE&.PRN";
  prtopen();
  prtstr("again");
  prtclose();
  EXPECT_EQ(st().outdev, "C:\\OUT\\SMITH.PRN");
  EXPECT_EQ(ptest::read_file("OUT/SMITH.PRN"), "again");
  // Without the closing '&' the name cannot be expanded. prtopen() then empties outdev and opens
  // the default device instead of ending in an error.
  b.com[1].text = "DC:\\OUT\\&FILE";  // fails: the default device
  prtopen();
  EXPECT_EQ(st().outdev, "");
  prtclose();
}

// ---- the critical-error screen -----------------------------------------------------------

std::string screen_file() { return ptest::host("critical.screen"); }

// Runs in a child process of its own: the key script is read once per process.
[[noreturn]] void write_to_a_failing_printer(const char* keys) {
  std::ofstream(ptest::host("critical.keys")) << keys;
  setenv("DUNSK_KEYS", ptest::host("critical.keys").c_str(), 1);
  unsetenv("DUNSK_KEYS_FD");
  setenv("DUNSK_SCREEN", screen_file().c_str(), 1);
  unsetenv("DUNSK_SCREEN_FD");
  setenv("DUNSK_DEV_LPT1", "file:/dev/full", 1);
  // The reset comes before the device and the handler are set, and the handler must be in place
  // before the write that is to fail.
  ptest::reset();
  st().outdev = "LPT1";
  install_critical_handler();
  prtopen();
  std::string e = fatal_of([] { prtstr("page"); });
  // The death tests match their pattern against stderr, so the error text and the screen count are
  // handed to the parent this way. Exit code 3 shows that this point was reached, while Quit
  // leaves earlier with code 1.
  std::fprintf(stderr, "[%s] screens %d\n", e.c_str(), critical_screens_shown());
  std::fflush(stderr);
  std::_Exit(3);
}

// Returns the dump up to its attribute section. If the marker is absent find() gives npos and the
// whole text is returned; if there is no dump the result is empty.
std::string snapshot_rows() {
  std::ifstream in(screen_file());
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return all.substr(0, all.find("--- attributes"));
}

TEST(CriticalError, FailAnswerReportsTheWriteError) {
  // The threadsafe style starts the test program anew for the child, which gives it a fresh read
  // of the key script.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::remove(screen_file().c_str());
  // The keys first dump the screen to the file, then give x, which is no answer and brings up no
  // second screen, then F to fail the write.
  EXPECT_EXIT(write_to_a_failing_printer("<dump>xF"), ::testing::ExitedWithCode(3),
              "\\[ERROR: prtstr\\(\\) write error: No space left on device.\\] screens 1");
  std::string rows = snapshot_rows();
  EXPECT_NE(rows.find("The following error has occurred:"), std::string::npos) << rows;
  EXPECT_NE(rows.find("WRITE FAULT"), std::string::npos);
  EXPECT_NE(rows.find(" Device name.............LPT1"), std::string::npos);
  EXPECT_NE(rows.find(" DOS critical error......10"), std::string::npos);
  EXPECT_NE(rows.find(" Device attribute word...0x8000"), std::string::npos);
  EXPECT_NE(rows.find(" Extended error..........28"), std::string::npos);  // ENOSPC
  EXPECT_NE(rows.find("(R)etry (F)ail (Q)uit?"), std::string::npos);
  EXPECT_NE(rows.find("cursor 20,50"), std::string::npos);
  EXPECT_NE(rows.find("bells 1"), std::string::npos) << "the screen rings as it opens";
}

TEST(CriticalError, RetryAsksAgain) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each R repeats the write, which fails again and opens another screen: the first, one for 'r'
  // and one for 'R' make three. The closing 'f' shows that lower case answers too.
  EXPECT_EXIT(write_to_a_failing_printer("rRf"), ::testing::ExitedWithCode(3),
              "write error: No space left on device.\\] screens 3");
}

TEST(CriticalError, QuitEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(write_to_a_failing_printer("q"), ::testing::ExitedWithCode(1), "");
}

// Rows are compared by position. The box is 41 columns wide from column 18: a corner, 39 line
// characters and a corner.
TEST(CriticalError, ScreenLayout) {
  ptest::reset();
  pc::CriticalError e{9, 0, true, "PRN"};
  draw_critical_screen(e, 5);
  EXPECT_EQ(ptest::row(3).substr(18, 41), "\xDA" + std::string(39, '\xC4') + "\xBF");
  EXPECT_EQ(ptest::row(4).substr(18, 41), "\xB3 The following error has occurred:     \xB3");
  EXPECT_EQ(ptest::row(5).substr(23, 20), "PRINTER OUT OF PAPER");
  EXPECT_EQ(ptest::row(7).substr(44, 4), "PRN ");
  EXPECT_EQ(ptest::row(8).substr(44, 2), "9 ");
  EXPECT_EQ(ptest::row(13).substr(19, 39), " Locus...................4             ");
  EXPECT_EQ(ptest::row(21).substr(18, 41), "\xC0" + std::string(39, '\xC4') + "\xD9");
  // With a null device name the screen shows the drive letter instead.
  pc::CriticalError d{2, 'A', true, nullptr};
  draw_critical_screen(d, 6);
  EXPECT_EQ(ptest::row(5).substr(23, 16), "DEVICE NOT READY");
  EXPECT_EQ(ptest::row(7).substr(44, 8), "Drive A:");
  EXPECT_EQ(critical_error_name(0), "WRITE-PROTECTED");
  EXPECT_EQ(critical_error_name(13), "INVALID DISK CHANGE");
  EXPECT_EQ(critical_error_name(14), "DOS ERROR");
  // The name goes by the low byte: 0x102 is named like 2, while 0x110 leaves 16, which is past the
  // last named code, 13.
  EXPECT_EQ(critical_error_name(0x110), "DOS ERROR");
  EXPECT_EQ(critical_error_name(0x102), "DEVICE NOT READY");
}

}  // namespace
