// The interpreter over small PAKs: repetitions, jumps, loops, conditions,
// modifiers, children, files and queuing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "form/fields.h"
#include "print/interp.h"
#include "print/output.h"
#include "print/pak.h"
#include "print/pconfig.h"
#include "print/state.h"
#include "tests/print/print_env.h"

using namespace prt;
using ptest::fatal_of;

namespace {

// Sets up printers and paper by hand, runs a PAK written by the test and reads back the text file
// that stands in for the printer.
class Interp : public ::testing::Test {
 protected:
  void SetUp() override {
    ptest::reset();
    if (!values_allocated()) allocate_values();
    set_command_runner(docommand);
    // Output is added to an existing file, so text left by another test would show up in the
    // result. Tests that run more than one PAK remove the file in between for the same reason.
    ptest::remove_file("OUT/P.TXT");
    ptest::remove_file("OUT/E.TXT");
    PrinterConfig& c = config();
    // The two printers differ in device kind, 2 and 3, and in feed, 0 and 1; the modifier test
    // depends on this.
    c.printers[0] = Printer{1, 0, 0, 2, "Test", "C:\\OUT\\P.TXT"};
    c.printers[1] = Printer{2, 1, 7, 3, "Laser", "C:\\OUT\\P.TXT"};
    c.printer_count = 2;
    c.paper.device = "C:\\OUT\\P.TXT";
    c.paper.commands[kNewLine] = "C\n";
    c.paper.printer_kind = kAlignPrinter;
    st().report_name = "SMITH.C73";
    st().current_printer = 1;
    st().copies = 1;
    st().config_check = false;  // the printers stay as set here
  }
  void TearDown() override {
    // A run that ends in a fatal error leaves run() before its own prtclose, so the output is
    // closed here. fatal_of keeps an error in closing from escaping the fixture.
    fatal_of([] { prtclose(); });
  }
  // Runs a PAK of the given blocks and returns what reached the output.
  std::string run(const std::string& blocks, int start = -1) {
    // Supplies the version and title lines, so a test gives only its blocks.
    ptest::write_file("PAK/T.PAK", "V 071387\nT Test\n" + blocks);
    prtopen();
    last_result = propak("C:\\PAK\\T.PAK", start == -1 ? 0 : 0, false, 0, 0);
    if (start == -1) {
      loadpak("C:\\PAK\\T.PAK");
      // The default start stands for the whole PAK and is passed on as -2; any other start goes to
      // propak as the number of one block.
      last_result = propak("C:\\PAK\\T.PAK", -2, false, 0, 0);
    } else {
      last_result = propak("C:\\PAK\\T.PAK", start, false, 0, 0);
    }
    // Closed before the file is read, so that all output has reached it.
    prtclose();
    return ptest::read_file("OUT/P.TXT");
  }
  int last_result = 0;
};

TEST_F(Interp, RepetitionsRunTheCommandsInOrder) {
  // The second number of the N line is the repetition count: block One prints 12 three times, then
  // Two prints x once.
  EXPECT_EQ(run("T One\nN 1 3 0 0 0\nC \"1\"\nC \"2\"\n*\nT Two\nN 2 1 0 0 0\nC \"x\"\n*\n"), "121212x");
}

TEST_F(Interp, JumpsIntoOtherBlocksRunThemOnceToTheirEnd) {
  // Block A is to run twice, but the jump in its first pass drops the rest of that pass and the
  // second one. B is entered at L2, so its b is skipped, and the run goes on into C: acd.
  const std::string later = "T A\nN 1 2 0 0 0\nC \"a\"\nG L2\nC \"never\"\n*\n"
                            "T B\nN 2 1 0 0 0\nC \"b\"\n: L2\nC \"c\"\n*\nT C\nN 3 1 0 0 0\nC \"d\"\n*\n";
  EXPECT_EQ(run(later), "acd");
  ptest::remove_file("OUT/P.TXT");
  const std::string earlier = "T A\nN 1 1 0 0 0\n: TOP\nC \"a\"\n*\n"
                              "T B\nN 2 1 0 0 0\nC \"b\"\nJ \"N\" \"&ORDER&\" \"==\" \"N\" \"OUT\"\nG TOP\n: OUT\n*\n";
  // The first time in B the order is N: jump out; so B runs once and ends.
  EXPECT_EQ(run(earlier), "ab");
  ptest::remove_file("OUT/P.TXT");
  const std::string back = "T A\nN 1 1 0 0 0\n: TOP\nC \"a\"\n*\n"
                           "T B\nN 2 1 0 0 0\nC \"b\"\nI \"N\" \"C:\\OUT\\FLAG\" \"END\"\nK C:\\OUT\\FLAG\nG TOP\n: END\n*\n";
  ptest::write_file("OUT/FLAG", "");
  EXPECT_EQ(run(back), "abab");  // A again once, then B, whose flag is gone
}

TEST_F(Interp, FileConditions) {
  ptest::write_file("OUT/THERE", "");
  // The %s is replaced by with(), not by a print function. The point after the label is printed on
  // both paths and shows that the run got there.
  const std::string pak = "T A\nN 1 1 0 0 0\nI \"%s\" \"C:\\OUT\\THERE\" \"SKIP\"\nC \"run\"\n: SKIP\nC \".\"\n*\n";
  auto with = [&](const char* first) {
    ptest::remove_file("OUT/P.TXT");
    std::string p = pak;
    p.replace(p.find("%s"), 2, first);
    return run(p);
  };
  EXPECT_EQ(with("Y"), ".");     // exists: jumps
  EXPECT_EQ(with("N"), "run.");  // exists: no jump
  EXPECT_EQ(with("X"), ".");     // always jumps
  // The label is left out, so the line is refused. The message counts blocks and commands from 0.
  EXPECT_EQ(fatal_of([&] { run("T A\nN 1 1 0 0 0\nI \"Y\" \"C:\\OUT\\THERE\"\n*\n"); }),
            "ERROR: Bad I line. {B0 C0 [C:\\PAK\\T.PAK]}.");
}

TEST_F(Interp, StringComparisons) {
  // Tells whether the jump was taken: if it was, the C line is skipped and the output is empty.
  auto jumps = [&](const std::string& strings) {
    ptest::remove_file("OUT/P.TXT");
    return run("T A\nN 1 1 0 0 0\nJ " + strings + " \"YES\"\nC \"no\"\n: YES\n*\n") == "";
  };
  // With N, abc equals ABCDEF, so neither case nor the extra letters count; with x the same two
  // strings differ.
  EXPECT_TRUE(jumps("\"N\" \"abc\" \"==\" \"ABCDEF\""));
  EXPECT_FALSE(jumps("\"x\" \"abc\" \"==\" \"ABCDEF\""));
  EXPECT_TRUE(jumps("\"x\" \"abc\" \"!=\" \"ABCDEF\""));
  EXPECT_TRUE(jumps("\"x\" \"\" \"==\" \"\""));
  EXPECT_FALSE(jumps("\"x\" \"\" \"==\" \"A\""));
  EXPECT_EQ(fatal_of([&] { jumps("\"x\" \"a\" \"<>\" \"b\""); }), "ERROR: Bad J line. {B0 C0 [C:\\PAK\\T.PAK]}.");
}

TEST_F(Interp, LoopRunsOncePerCopy) {
  st().copies = 3;
  // The label for L TOP is written with the L in front, as LTOP. With three copies the body prints
  // p three times, then the run goes on to e.
  EXPECT_EQ(run("T A\nN 1 1 0 0 0\n: LTOP\nC \"p\"\nL TOP\nC \"e\"\n*\n"), "pppe");
}

TEST_F(Interp, ModifiersSkipCommandsForOtherPrinters) {
  // A digit after the letter limits the command to that device kind, and a digit after a slash to
  // that feed. Printer 1 has kind 2 and feed 0, so only k2 prints; printer 2 has kind 3 and feed
  // 1, so k3 and f1 do.
  const std::string pak = "T A\nN 1 1 0 0 0\nC2 \"k2\"\nC3 \"k3\"\nC/1 \"f1\"\n*\n";
  set_modifier_ranges(4, 2);
  EXPECT_EQ(fatal_of([&] { EXPECT_EQ(run(pak), "k2"); }), "");
  ptest::remove_file("OUT/P.TXT");
  st().current_printer = 2;
  EXPECT_EQ(fatal_of([&] { EXPECT_EQ(run(pak), "k3f1"); }), "");
}

TEST_F(Interp, ChildThatIsMissingStopsTheJob) {
  st().spawn_f = 'N';
  // The missing program gives a warning, not a fatal error: the rest of the block is skipped and
  // propak returns 1.
  EXPECT_EQ(run("T A\nN 1 1 0 0 0\nW C:\\NOWHERE\\NONE.EXE x\nC \"after\"\n*\n"), "");
  EXPECT_EQ(ptest::last(MsgKind::kWarning), "WARNING: spawn() File not found: C:\\NOWHERE\\NONE.EXE.");
  EXPECT_EQ(last_result, 1);
}

TEST_F(Interp, ShellCommandsGetValuesQuoted) {
  // The semicolon would end the echo command if the name reached the shell unquoted. Quoted, it is
  // printed as part of one word; &FILE& leaves out the extension.
  st().report_name = "A;touch HACKED.C73";
  run("T A\nN 1 1 0 0 0\nS echo &FILE& >" + ptest::host("OUT/E.TXT") + "\n*\n");
  EXPECT_EQ(ptest::read_file("OUT/E.TXT"), "A;touch HACKED\n");
  EXPECT_FALSE(std::filesystem::exists("HACKED"));  // the shell's folder is this one
}

TEST_F(Interp, EndCommandEndsTheProgramWithItsCode) {
  // X ends the program, which arrives here as a Fatal exception. The code stays -1 if none was
  // thrown.
  int code = -1;
  try {
    run("T A\nN 1 1 0 0 0\nE C:\\OUT\\E.TXT line &FILE&\nE C:\\OUT\\E.TXT\n{ Note &&&&\n"
        "B C:\\OUT\\MISSING /T\nX 0 \"bye\"\nC \"not\"\n*\n");
  } catch (const ptest::Fatal& f) {
    code = f.code;
  }
  EXPECT_EQ(code, 255);
  // Each E line adds one line to the file, and the one without text adds an empty line.
  EXPECT_EQ(ptest::read_file("OUT/E.TXT"), "line SMITH\n\n");
  EXPECT_EQ(ptest::last(MsgKind::kInfo), "INFORMATIONAL: Note &.");
  // A missing input file for B is only a warning, so the run still reaches the X line.
  EXPECT_EQ(ptest::last(MsgKind::kWarning), "WARNING: bcopy(C:\\OUT\\MISSING /T) Input file not found.");
}

TEST_F(Interp, OutputDeviceCommand) {
  setenv("DUNSK_DEV_LPT2", ("file:" + ptest::host("OUT/LPT2.TXT")).c_str(), 1);
  ptest::remove_file("OUT/LPT2.TXT");
  config().paper.commands[kInit] = "C<";
  config().paper.commands[kEnd] = "C>";
  // Between d and x, P.TXT gets the end command > and the start command <, while LPT2 gets just
  // the 2.
  EXPECT_EQ(run("T A\nN 1 1 0 0 0\nC \"d\"\nD LPT2:\nC \"2\"\nD\nC \"x\"\n*\n"), "d><x");
  EXPECT_EQ(ptest::read_file("OUT/LPT2.TXT"), "2");
  EXPECT_EQ(st().d_block, 0);
  // The place of the last D line is kept, counted from 0: C is 0, D LPT2: is 1, C is 2 and the
  // bare D is 3.
  EXPECT_EQ(st().d_com, 3);
  unsetenv("DUNSK_DEV_LPT2");
}

TEST_F(Interp, CopyAFileWithConversions) {
  // With /l a newline becomes carriage return and newline, and with /t the copy stops before byte
  // 26. Without them the bytes go through unchanged.
  ptest::write_file("OUT/IN.TXT", "a\nb\x1A" "c");
  EXPECT_EQ(run("T A\nN 1 1 0 0 0\nB C:\\OUT\\IN.TXT /l/t\n*\n"), "a\r\nb");
  ptest::remove_file("OUT/P.TXT");
  EXPECT_EQ(run("T A\nN 1 1 0 0 0\nB C:\\OUT\\IN.TXT\n*\n"), "a\nb\x1A" "c");
}

TEST_F(Interp, SinglePageRunsOneBlock) {
  // Start 1 runs block A with both its repetitions and does not go on to B.
  EXPECT_EQ(run("T A\nN 1 2 0 0 0\nC \"a\"\n*\nT B\nN 2 1 0 0 0\nC \"b\"\n*\n", 1), "aa");
}

TEST_F(Interp, QueuingWithoutQueuePakWarnsAndPrintsNothing) {
  st().queue_f = 'N';
  ptest::remove_file("PAK/1073-Q.PAK");
  EXPECT_EQ(run("T A\nN 1 1 0 0 0\nC \"a\"\n*\n"), "");
  EXPECT_EQ(ptest::last(MsgKind::kWarning), "WARNING: Q PAK not found ......... will continue.");
  EXPECT_EQ(block_count(), 1);  // reloaded
}

TEST_F(Interp, UnknownTokenStopsWithWrongLineType) {
  EXPECT_EQ(fatal_of([&] { run("T A\nN 1 1 0 0 0\nE &XYZ& x\n*\n"); }),
            "ERROR: propak() Wrong line type. {B0 C0 [C:\\PAK\\T.PAK]}.");
  // The replacement step warns first and leaves the unknown token in place; the interpreter then
  // stops at that line. The stored text has lost the blank after the line type.
  EXPECT_EQ(ptest::messages().front().second, "WARNING: hard_replace() block 0, com 0 <E&XYZ& x>.");
}

}  // namespace
