// Page images from the print maps: placing, format codes, word wrap, the
// output of a page and the alignment test.
#include <gtest/gtest.h>

#include <cstring>

#include "form/fields.h"
#include "print/interp.h"
#include "print/output.h"
#include "print/page.h"
#include "print/pconfig.h"
#include "print/state.h"
#include "session/session.h"
#include "tests/print/print_env.h"
#include "toolkit/keys.h"

using namespace prt;
using ptest::fatal_of;

namespace {

// Writes straight into the field's value, without the checks of an entry screen. Text longer than
// the field is cut to its length, and the terminator then goes one byte after that. An unknown
// code ends only this helper, not the calling test.
void set_field(const char* code, const std::string& text) {
  FieldRecord* f = find_field(code).record;
  ASSERT_NE(f, nullptr) << code;
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(f->length));
  std::memcpy(f->value, text.data(), n);
  f->value[n] = '\0';
}

// An empty first byte makes the value an empty string, so the rest of the buffer need not be
// wiped.
void clear_fields() {
  for (int i = 0; i < kRecordCount; ++i) record_at(i).value[0] = '\0';
}

// Columns first..last (1-based, as the map names them) of an image row.
std::string cols(int row, int first, int last) {
  std::string line = image_line(row);
  // The image line may end before the wanted columns. Padding it with blanks keeps substr() from
  // throwing when the first column lies past the end, and makes an empty place compare equal to
  // blanks.
  line.resize(std::max<std::size_t>(line.size(), last), ' ');
  return line.substr(first - 1, last - first + 1);
}

// A field can stand on a page more than once. nth counts down only on entries of this field, since
// the comparison comes first, so 0 gives the first entry and 1 the second; null means there are
// not that many.
const MapEntry* entry(int page, const char* code, int nth = 0) {
  FieldRecord* f = find_field(code).record;
  for (const MapEntry& e : print_map(page))
    if (e.field == f && nth-- == 0) return &e;
  return nullptr;
}

class Page : public ::testing::Test {
 protected:
  void SetUp() override {
    ptest::reset();
    // The field values are allocated once and kept for later tests, which is why they are cleared
    // afterwards.
    if (!values_allocated()) allocate_values();
    clear_fields();
    // Sends paper commands such as new line through docommand. The table is emptied next and then
    // filled with just what the page output needs.
    set_command_runner(docommand);
    config().paper = PaperTable{};
    config().paper.check_char = '*';
    config().paper.device = "C:\\OUT\\PAGE.TXT";
    config().paper.commands[kNewLine] = "C\n";
    config().paper.commands[kCarriageReturn] = "C\r";
    config().paper.printer_kind = kAlignPrinter;
    // The texts are copied without a terminator, so the area must be zeroed first. Text 1 begins
    // at byte 16 with its screen form "N/A" and has its paper form "NONE" 8 bytes further on; text
    // 0 gets no paper form.
    std::memset(sess::session() + sess::kZeroTexts, 0, 4 * sess::kZeroTextBytes);
    std::memcpy(sess::session() + sess::kZeroTexts, "0", 1);
    std::memcpy(sess::session() + sess::kZeroTexts + 16, "N/A", 3);
    std::memcpy(sess::session() + sess::kZeroTexts + 16 + 8, "NONE", 4);
    sess::session()[sess::kUpperCase] = 0;
    // The channel appends to an existing file, so output left by an earlier test would come before
    // this one's.
    ptest::remove_file("OUT/PAGE.TXT");
  }
  void TearDown() override {
    fatal_of([] { prtclose(); });
  }
  // Goes the whole way from fields to paper: the channel is opened, the image built, printed, and
  // the file read back after the close, because a stream keeps its text until then. A second call
  // also returns the first page unless the file is removed in between.
  std::string printed(int page) {
    prtopen();
    mappage(page);
    print_page();
    prtclose();
    return ptest::read_file("OUT/PAGE.TXT");
  }
};

TEST_F(Page, MapsHoldTheFormsTellingEntries) {
  struct Telling {
    int page;
    const char* code;
    int row, first, last, fmt;
  };
  const Telling cases[] = {
      {1, "A-1-1", 1, 46, 46, 11},   {1, "A-1-2", 1, 65, 65, 11},   {1, "A-1-3", 1, 85, 93, 0},
      {1, "A-1-4", 3, 7, 55, 0},     {1, "A-1-14", 6, 16, 30, 16},  {1, "A-1-15", 6, 42, 61, 16},
      {1, "A-1-18", 7, 21, 32, 16},  {1, "C-1-20", 40, 10, 25, 56}, {1, "E-1-13", 61, 11, 14, 18},
      {1, "E-1-52", 64, 43, 46, 18}, {1, "F-2-18", 76, 74, 82, 57}, {2, "A-1-3", 1, 85, 93, 0},
      {2, "H-1-10", 15, 39, 48, 16}, {2, "I-1-15", 42, 20, 24, 17}, {2, "I-1-77", 43, 64, 71, 12},
      {2, "I-2-113", 62, 12, 24, 1}, {2, "I-2-122", 62, 86, 95, 0}, {2, "I-2-119", 63, 49, 59, 61},
      {2, "I-2-124", 64, 73, 83, 62}, {2, "O-2-3", 81, 62, 95, 63}, {3, "A-1-3", 2, 85, 93, 0},
      {3, "I-1-15", 23, 20, 24, 17}, {3, "R-1-108", 24, 88, 95, 12}, {3, "R-2-116", 45, 26, 36, 62},
      {3, "U-3-1", 64, 1, 96, 0},
  };
  for (const Telling& t : cases) {
    const MapEntry* e = entry(t.page, t.code);
    ASSERT_NE(e, nullptr) << t.code;
    EXPECT_EQ(e->row, t.row) << t.code;
    EXPECT_EQ(e->first, t.first) << t.code;
    EXPECT_EQ(e->last, t.last) << t.code;
    EXPECT_EQ(e->code, t.fmt) << t.code;
  }
  // I-2-118 appears twice on page 2; the second entry carries code 52 and marks the sign box.
  const MapEntry* sign = entry(2, "I-2-118", 1);
  ASSERT_NE(sign, nullptr);
  EXPECT_EQ(sign->code, 52);
  int continued = 0;
  for (const MapEntry& e : print_map(3)) continued += e.code == kContinued;
  EXPECT_EQ(continued, 32);  // eight rows under each of the four texts
  EXPECT_TRUE(print_map(4).empty());
}

// A capital X is printed as the configured check character, but a small x stays as typed. In an
// amount K stands for thousands, so 12K becomes 12,000.00.
TEST_F(Page, CheckBoxesNumbersAndTexts) {
  set_field("A-1-1", "X");
  set_field("A-1-2", "x");
  set_field("A-1-3", "DEMO-001");
  set_field("A-1-15", "1234567.50");
  set_field("A-1-14", "12K");
  mappage(1);
  EXPECT_EQ(cols(1, 46, 46), "*");
  EXPECT_EQ(cols(1, 65, 65), "x");
  EXPECT_EQ(cols(1, 85, 93), "DEMO-001 ");
  // Number layout right-justifies; code 16 then takes the leading blanks away.
  EXPECT_EQ(cols(6, 42, 61), "1,234,567.50        ");
  EXPECT_EQ(cols(6, 16, 30), "12,000.00      ");  // A-1-14 has two decimals
}

TEST_F(Page, NumberWiderThanItsFieldStaysAsItWas) {
  set_field("I-1-23", "123456789012");  // 12 digits: with commas 15, the field is 12
  mappage(2);
  EXPECT_EQ(cols(30, 36, 47), "123456789012");
  // Six digits and a comma take 7 of the 12 columns, so five blanks lead. mappage() starts from a
  // blank image, or the digits of the first value would still show there.
  set_field("I-1-23", "125000");
  mappage(2);
  EXPECT_EQ(cols(30, 36, 47), "     125,000");
}

TEST_F(Page, ZeroTextsForPaper) {
  set_field("I-1-27", "N/A");  // adjustment, zero text 1: N/A on screen, NONE on paper
  set_field("I-1-4", "0.00");  // zero text 0 stands for the number 0: no print text, nothing
  mappage(2);
  // The paper text is right-justified like a number: four blanks and NONE fill the 8 columns from
  // 40 to 47.
  EXPECT_EQ(cols(33, 40, 47), "    NONE");
  EXPECT_EQ(cols(31, 12, 24), std::string(13, ' '));
}

TEST_F(Page, LongTextsWrapOverTheirRows) {
  std::string words;
  while (words.size() < 150) words += "word" + std::to_string(words.size()) + " ";
  // Exactly 150 characters of words do not fit one row of 96 but do fit two. The break falls on a
  // blank, which is dropped, so joining both rows with one blank must give back the original text.
  words.resize(150);
  set_field("U-1-1", words);
  mappage(3);
  std::string first = image_line(46), second = image_line(47);
  EXPECT_LE(first.size(), 96u);
  EXPECT_NE(first.back(), ' ');
  EXPECT_EQ(first + " " + second, words.substr(0, first.size() + 1 + second.size()));
  // With no blank to break at, the text is cut at the row's full width: 120 characters become 96
  // and 24.
  set_field("U-1-1", std::string(120, 'W'));
  mappage(3);
  EXPECT_EQ(image_line(46), std::string(96, 'W'));
  EXPECT_EQ(image_line(47), std::string(24, 'W'));
  // The first row of this text begins in column 40 and its continuation in column 1 of the next
  // row.
  set_field("F-2-26", "PRE-WAR " + std::string(55, 'B') + " rest");
  mappage(1);
  EXPECT_EQ(image_line(79).substr(39), "PRE-WAR " + std::string(55, 'B'));
  EXPECT_EQ(image_line(80), "rest");
}

TEST_F(Page, SpecialCodes) {
  set_field("E-1-14", "a");
  set_field("F-2-10", "c");
  set_field("C-1-19", "X");
  set_field("C-1-20", "X");
  // A signed amount feeds two places on the row: the box in column 30 takes the check character
  // and the amount is printed without its '-'.
  set_field("I-2-114", "-1500");
  set_field("I-2-118", "2000");
  set_field("I-2-115", "12.5");
  set_field("W-1-6", "Y");
  set_field("O-2-1", "A. B. APPRAISER");
  set_field("W-1-1", "n");
  mappage(2);
  // The '-' box is checked and the amount loses its sign.
  EXPECT_EQ(cols(62, 26, 47), "    *" + std::string(12, ' ') + "1,500");
  EXPECT_EQ(cols(62, 26, 30), "    *");
  EXPECT_EQ(cols(62, 50, 50), "*");
  EXPECT_EQ(cols(63, 26, 36), "Gross:12.5%");
  EXPECT_EQ(cols(81, 8, 43), std::string(36, ' '));
  mappage(1);
  EXPECT_EQ(cols(61, 15, 18), "Area");
  EXPECT_EQ(cols(76, 28, 36), "Concealed");
  EXPECT_EQ(cols(40, 10, 25), "X               ");
  // An empty C-1-20 puts XXXX into columns 22 to 25, the last four of its entry; the X in column
  // 10 stays in both cases.
  set_field("C-1-20", "");
  mappage(1);
  EXPECT_EQ(cols(40, 10, 25), "X           XXXX");
  // The upper-case setting is read while the image is built, so mappage() has to run again before
  // the texts change.
  sess::session()[sess::kUpperCase] = 1;
  mappage(1);
  EXPECT_EQ(cols(61, 15, 18), "AREA");
}

TEST_F(Page, UndefinedPageWarns) {
  mappage(4);
  EXPECT_EQ(ptest::last(MsgKind::kWarning), "WARNING: mappage() page[4] not defined.");
  EXPECT_EQ(image_line(1), "");
  // An undefined page is only a warning and leaves an empty image, but placing four characters
  // from column 100 is fatal.
  EXPECT_EQ(fatal_of([] { mapstring(10, 100, "abc", 4); }), "ERROR: mapstring(row=10 col=100 flen=4).");
}

TEST_F(Page, OutputWithMarginsAndRowCount) {
  set_field("A-1-3", "F1");
  // The left margins of the state and of the paper add up, 16 + 2 = 18 blanks before the row. The
  // blank line of the top margin gets no such lead, and F1 follows after another 84 columns
  // because its field begins in column 85.
  st().top_margin = 1;
  st().left_margin = 16;
  config().paper.left_margin = 2;
  std::string out = printed(2);
  std::string lead(18, ' ');
  // One blank line for the top margin, row 1, then blank rows down to the
  // last row of the map (83), each ended by the new-line command.
  EXPECT_EQ(out.substr(0, 1 + 18 + 84 + 3), "\n" + lead + std::string(84, ' ') + "F1\n");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1 + 83);
}

// A page printer gets new lines only between rows: the last text is in row 30, so there are 29 of
// them and none after it. A page without text sends nothing at all.
TEST_F(Page, PagePrinterStopsAtTheLastRowWithText) {
  config().paper.printer_kind = kPagePrinter;
  set_field("I-1-3", "5");  // row 30
  std::string out = printed(2);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 29);
  EXPECT_NE(out.back(), '\n');
  ptest::remove_file("OUT/PAGE.TXT");
  clear_fields();
  EXPECT_EQ(printed(2), "");
}

TEST_F(Page, AlignmentMarks) {
  prtopen();
  push_key(key::Enter);
  push_key(' ');
  // X starts in column 3 and moves 2 columns on for the second line, to column 5, while Y stays in
  // column 10. The keys are pushed before the call, as position_form() reads its answers while it
  // runs.
  position_form(3, 2, 2, 'X', 10, 'Y', 1);
  prtclose();
  // CR, two blanks, X, six blanks, Y; then one step on: four blanks, X, four, Y.
  EXPECT_EQ(ptest::read_file("OUT/PAGE.TXT"), "\r  X      Y\r    X    Y\r\n");
  // A first column of 0 is refused, since columns count from 1.
  EXPECT_EQ(fatal_of([] { position_form(0, 1, 1, 'X', 5, 'Y', 0); }),
            "ERROR: position_form() Bad values in align command of current PAK.");
}

}  // namespace
