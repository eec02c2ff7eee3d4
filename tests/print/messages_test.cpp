// Message boxes, their text and wrapping, the stop question, the RETURN wait
// and the exit routine's saved return command.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include "print/messages.h"
#include "session/session.h"
#include "tests/print/print_env.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

using namespace prt;
using ptest::fatal_of;

namespace {

// Passes its arguments on as a va_list, so the text can be checked without a box or the end of the
// program.
std::string built(MsgKind kind, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = build_message(kind, fmt, args);
  va_end(args);
  return s;
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    ptest::reset();
    // Clears what earlier tests drew, since the tests compare whole rows of the screen.
    clear_screen(11);
  }
};

TEST_F(Messages, PrefixAndFinalPoint) {
  EXPECT_EQ(built(MsgKind::kError, "loadpak() PAK file [%s] not found", "X.PAK"),
            "ERROR: loadpak() PAK file [X.PAK] not found.");
  EXPECT_EQ(built(MsgKind::kWarning, "Bad argv[2] <%s>", "X1"), "WARNING: Bad argv[2] <X1>.");
  EXPECT_EQ(built(MsgKind::kInfo, "%d pages", 3), "INFORMATIONAL: 3 pages.");
}

TEST_F(Messages, FormatCutAtTwoHundred) {
  std::string fmt(250, 'f');
  // The limit of 200 applies to the format; the prefix and the final point are added to what is
  // left.
  EXPECT_EQ(built(MsgKind::kInfo, fmt.c_str()), "INFORMATIONAL: " + std::string(200, 'f') + ".");
  // a conversion that the cut would split is left out whole
  std::string split = std::string(199, 'a') + "%s";
  // The format is 201 characters, and cutting at 200 would leave a lone % at the end. The % goes
  // too, so the argument is not read. With one letter less the format is exactly 200 and %s still
  // works.
  EXPECT_EQ(built(MsgKind::kWarning, split.c_str(), "never read"),
            "WARNING: " + std::string(199, 'a') + ".");
  std::string whole = std::string(198, 'a') + "%s";
  EXPECT_EQ(built(MsgKind::kWarning, whole.c_str(), "ok"), "WARNING: " + std::string(198, 'a') + "ok.");
  EXPECT_EQ(cut_format("abc%", 10), "abc");
  EXPECT_EQ(cut_format("100%% sure", 5), "100%%");
  // The two signs of %% stay together: at 5 both fit, while at 4 only one would, so both are left
  // out.
  EXPECT_EQ(cut_format("100%% sure", 4), "100");
}

TEST_F(Messages, OverflowEndsWithCodeOne) {
  std::string big(300, 'b');
  // Text too long for the buffer gives an empty string here. warning() cannot show such a message
  // and ends the program with code 1 instead.
  EXPECT_EQ(built(MsgKind::kError, "%s", big.c_str()), "");
  try {
    warning("%s", big.c_str());
    FAIL() << "no overflow";
  } catch (const ptest::Fatal& f) {
    EXPECT_EQ(f.code, 1);
  }
}

TEST_F(Messages, WrapsAtBlanks) {
  std::string text;
  while (text.size() < 150) text += "word" + std::to_string(text.size() % 10) + " ";
  // Each word with its digit and blank is 6 characters, so 25 of them give exactly 150. The last
  // blank becomes z, which leaves no blank at the end for the wrapping to drop.
  text.resize(150);
  text.back() = 'z';
  auto lines = wrap_message(text);
  ASSERT_EQ(lines.size(), 3u);
  for (auto& l : lines) {
    EXPECT_LE(l.size(), 68u);
    EXPECT_NE(l.back(), ' ');
  }
  // Each break drops one blank. Eleven words fill 65 characters and a twelfth would need 71, over
  // the limit of 68, so the lines are 65, 65 and 18 long; the two blanks put back make 150 again.
  std::string rejoined = lines[0] + " " + lines[1] + " " + lines[2];
  EXPECT_EQ(rejoined, text.substr(0, rejoined.size()));
  auto cut = wrap_message(std::string(150, 'x'));  // one long word is cut
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(cut[0].size(), 68u);
  // Without blanks the text is cut at the limit: 68 + 68 leaves 14.
  EXPECT_EQ(cut[2].size(), 14u);
  EXPECT_EQ(wrap_message("line\nend")[0], "line end");
}

TEST_F(Messages, OneLineErrorBox) {
  std::string text = built(MsgKind::kError, "loadpak() PAK file [%s] not found", "X.PAK");
  auto lines = wrap_message(text);
  std::string before = ptest::row(12);
  // Returns the number of text lines, which close_message_box needs to take away a box of the same
  // height.
  int n = draw_message_box(MsgKind::kError, lines);
  EXPECT_EQ(n, 1);
  EXPECT_NE(ptest::row(10).find(" Error Message "), std::string::npos);
  EXPECT_EQ(ptest::row(11).substr(6, text.size()), text);
  EXPECT_NE(ptest::row(12).find(" Press RETURN to continue "), std::string::npos);
  EXPECT_EQ(ptest::row(13).substr(5, 5), "     ");
  // The corners are line-drawing characters of code page 437. The box covers columns 5 to 74,
  // which leaves 68 for text between its sides, the same limit as in the wrapping.
  EXPECT_EQ(cell_char(10, 5), 0xDA);
  EXPECT_EQ(cell_char(12, 74), 0xD9);
  close_message_box(n);
  EXPECT_EQ(ptest::row(12), before);
  // A level of -1 means that no window is open any more.
  EXPECT_EQ(window_level(), -1);
}

TEST_F(Messages, ShownBoxWaitsForReturn) {
  // Without the test's sink, messages are drawn as real boxes and wait for keys.
  set_message_sink(nullptr);
  set_cursor(3, 7);
  std::string before = ptest::row(11);
  // The x must be read and ignored before RETURN closes the box. The array is a temporary that
  // ends with this statement, so the keys have to be copied during the call.
  push_keys(std::array<Key, 3>{'x', key::Enter, 0}.data());
  info("all done");
  EXPECT_EQ(ptest::row(11), before);
  EXPECT_EQ(pushed_count(), 0);
  int r, c;
  read_cursor(r, c);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(c, 7);
  push_key(22);  // Ctrl-V closes a warning
  warning("careful");
  EXPECT_EQ(pushed_count(), 0);
}

TEST_F(Messages, SystemErrorText) {
  // sys_error adds the system's text for the current errno, so errno is set right before the call.
  errno = ENOENT;
  EXPECT_EQ(fatal_of([] { sys_error("prtopen() fopen error"); }),
            "ERROR: prtopen() fopen error: No such file or directory.");
}

TEST_F(Messages, StopQuestion) {
  set_cursor(5, 9);
  // The q is no answer and is passed over; n then answers no. Afterwards the bottom row is blank
  // and the cursor back in its place.
  push_keys(std::array<Key, 3>{'q', 'n', 0}.data());
  EXPECT_FALSE(ask_stop());
  EXPECT_EQ(ptest::row(24), std::string(80, ' '));
  int r, c;
  read_cursor(r, c);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(c, 9);
  for (Key yes : {Key(key::Enter), Key('Y'), Key('y'), Key(key::F3)}) {
    push_key(yes);
    EXPECT_TRUE(ask_stop());
  }
}

TEST_F(Messages, HitReturn) {
  // The blank must not end the wait; an empty queue afterwards shows that both keys were read.
  push_keys(std::array<Key, 3>{' ', key::Enter, 0}.data());
  hit_return();
  EXPECT_EQ(pushed_count(), 0);
  EXPECT_EQ(ptest::row(24), std::string(80, ' '));
}

TEST_F(Messages, PrintMessage) {
  print_message(2, 4, 7, "%s=%03d", "n", 7);
  EXPECT_EQ(ptest::row(2).substr(4, 5), "n=007");
}

TEST_F(Messages, SavedReturnCommand) {
  // Offsets are counted from the start of the block, but session() points kSessionStart bytes into
  // it, so that amount is taken off before the field's offset is added.
  char* ret = reinterpret_cast<char*>(sess::session() - sess::kSessionStart + sess::kReturnCommand);
  std::strcpy(ret, "C:\\APPRAISE\\EDFORM.EXE SMITH.C73");
  keep_return_command();
  EXPECT_EQ(saved_return_command(), "C:\\APPRAISE\\EDFORM.EXE SMITH.C73");
  // Static so that the exit step can count without a capture.
  static int steps = 0;
  on_exit_print([] { ++steps; });
  // error ends the program through the exit routine, which runs the registered step; here the end
  // is caught as an exception, so its effects can be checked.
  EXPECT_EQ(fatal_of([] { error("stop"); }), "ERROR: stop.");
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(sess::session()[-1], 171);  // module id byte of the block
  EXPECT_EQ(fatal_of([] { error("again"); }), "ERROR: again.");
  EXPECT_EQ(steps, 1);  // the exit steps run once
}

}  // namespace
