// The Custom page file: each line configures one record of X-1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "form/fields.h"
#include "platform/host.h"

namespace {

// Feeds text to the reader of the custom page and checks what it does to the records of the last
// field table. Text goes in directly through apply_custom_form_text() or as a file that
// apply_custom_form() finds in the current directory. The records are shared by the whole process,
// so both fixtures reset them before and after each case; otherwise labels and lengths from one
// case would show up in the next. custom() counts records from 0.
FieldRecord& custom(int k) { return field_table(kTableCount - 1)[k]; }

class CustomForm : public testing::Test {
 protected:
  void SetUp() override { reset_custom_form(); }
  void TearDown() override { reset_custom_form(); }
};

// What record 0 must hold after one line. A part left out or refused falls back to length 50,
// kText or 0 decimals.
struct LineCase {
  const char* line;
  const char* label;  // nullptr: the record stays as built in
  int length, kind, decimals;
};
// A refused part does not stop the parts after it: with -5 the length falls back to 50, yet NUMBER
// is still read. A label without its closing quote takes the rest of the line, commas included, so
// no length or kind is left to read.
constexpr LineCase kLines[] = {
    {"\"Lot Size\",4,NUMBER,0", "Lot Size", 4, kNumber, 0},
    {"\"Plain\"", "Plain", 50, kText, 0},
    {"\"Box\",1,HOT_BOX", "Box", 1, kBox, 0},
    {"\"Box\",1,hot_box", "Box", 1, kBox, 0},
    {"\"Right\",20,RightText", "Right", 20, kRightText, 0},
    {"\"Other\",20,SOMETHING", "Other", 20, kText, 0},
    {"\"Money\",12,NUMBER,2", "Money", 12, kNumber, 2},
    {"\"Money\",12,NUMBER,3", "Money", 12, kNumber, 3},
    {"\"Money\",12,NUMBER,4", "Money", 12, kNumber, 0},
    {"\"Money\",12,NUMBER,x", "Money", 12, kNumber, 0},
    // A length is taken only from 1 to 49: more would outgrow the buffer,
    // 0 or less would leave no room at all.
    {"\"Long\",60", "Long", 50, kText, 0},
    {"\"Full\",50", "Full", 50, kText, 0},
    {"\"Most\",49", "Most", 49, kText, 0},
    {"\"One\",1", "One", 1, kText, 0},
    {"\"Zero\",0", "Zero", 50, kText, 0},
    {"\"Negative\",-5,NUMBER", "Negative", 50, kNumber, 0},
    {"\"Words\",abc,NUMBER", "Words", 50, kNumber, 0},
    {"\"Spaced\" , 7 , NUMBER , 1", "Spaced", 7, kNumber, 1},
    {"\"Trailing\",8,NUMBER   \t", "Trailing", 8, kNumber, 0},
    {"\"Dos line\",8,NUMBER\r", "Dos line", 8, kNumber, 0},
    {"\"A label of more than twenty-five characters\",5", "A label of more than twen", 5, kText, 0},
    {"\"No closing quote,5,NUMBER", "No closing quote,5,NUMBER", 50, kText, 0},
    {"\"\"", "", 50, kText, 0},
    {"Not quoted,5,NUMBER", nullptr, 50, kHidden, 0},
    {" \"Leading blank\"", nullptr, 50, kHidden, 0},
    {"", nullptr, 50, kHidden, 0},
};

TEST_F(CustomForm, EachLineConfiguresItsRecord) {
  for (const LineCase& c : kLines) {
    // SetUp runs once for the whole loop, so each row resets the page itself; a label left by the
    // row before would fail the rows that expect none.
    reset_custom_form();
    apply_custom_form_text(std::string(c.line) + "\n");
    const FieldRecord& r = custom(0);
    if (c.label) {
      ASSERT_NE(r.label, nullptr) << c.line;
      EXPECT_STREQ(r.label, c.label) << c.line;
      EXPECT_EQ(r.label_row, r.value_row) << c.line;
      EXPECT_GT(r.label_col, 0) << c.line;
    } else {
      EXPECT_EQ(r.label, nullptr) << c.line;
    }
    EXPECT_EQ(r.length, c.length) << c.line;
    EXPECT_EQ(r.kind(), c.kind) << c.line;
    EXPECT_EQ(r.decimals(), c.decimals) << c.line;
    EXPECT_EQ(r.colour(), 6) << c.line;
    EXPECT_EQ(custom(1).kind(), kHidden) << c.line;
  }
}

TEST_F(CustomForm, LineKConfiguresRecordKAndOnlyTwentyRecords) {
  std::string text;
  for (int k = 0; k < 25; ++k) text += "\"Item " + std::to_string(k) + "\"," + std::to_string(k + 2) + "\n";
  // This moves every item down by one: record k holds Item k - 1 with length (k - 1) + 2 = k + 1,
  // so record 19 gets Item 18 at length 20. Items 19 to 24 find no record.
  text.insert(0, "skipped line\n");  // line 0 leaves record 0 hidden
  apply_custom_form_text(text);
  EXPECT_EQ(custom(0).kind(), kHidden);
  for (int k = 1; k < 20; ++k) {
    EXPECT_STREQ(custom(k).label, ("Item " + std::to_string(k - 1)).c_str());
    EXPECT_EQ(custom(k).length, k + 1);
  }
  // The end mark stands right after record 19; a twenty-first line taken as a record would
  // overwrite it.
  EXPECT_TRUE(field_table(kTableCount - 1)[20].is_end());
}

TEST_F(CustomForm, OnlyTheFirst78CharactersOfALineCount) {
  // The kind word lies beyond column 78 and is not read.
  std::string line = "\"Wide\",10," + std::string(70, ' ') + "NUMBER";
  // Ten characters and 70 blanks put NUMBER at offset 80. The cut-off tail must not count as a
  // line of its own, or Next would land in record 2.
  apply_custom_form_text(line + "\n\"Next\",3\n");
  EXPECT_STREQ(custom(0).label, "Wide");
  EXPECT_EQ(custom(0).kind(), kText);
  EXPECT_EQ(custom(0).length, 10);
  EXPECT_STREQ(custom(1).label, "Next");
  EXPECT_EQ(custom(1).length, 3);
}

TEST_F(CustomForm, BinaryAndOddInputNeverBreaksTheTable) {
  std::mt19937 gen(1073);
  for (int round = 0; round < 200; ++round) {
    reset_custom_form();
    std::string junk(static_cast<std::size_t>(gen() % 3000), '\0');
    // About a fifth of the bytes are quotes and another fifth commas (a quarter of the remaining
    // four fifths). The others can be anything, newlines and zero bytes included.
    for (char& ch : junk) ch = static_cast<char>(gen() % 5 == 0 ? '"' : gen() % 4 == 0 ? ',' : gen());
    apply_custom_form_text(junk);
    for (int k = 0; k < 20; ++k) {
      const FieldRecord& r = custom(k);
      EXPECT_GE(r.length, 1);
      EXPECT_LE(r.length, kCustomLength);
      EXPECT_TRUE(r.kind() == kHidden || r.kind() == kText || r.kind() == kBox ||
                  r.kind() == kNumber || r.kind() == kRightText);
      if (r.label) {
        EXPECT_LE(std::strlen(r.label), 25u);
      }
    }
  }
}

TEST_F(CustomForm, ResetRestoresTheBuiltInPage) {
  // Label, length, kind and decimals all differ from the built-in ones, so a reset that misses one
  // of them fails its check below.
  apply_custom_form_text("\"Name\",4,NUMBER,2\n");
  reset_custom_form();
  EXPECT_EQ(custom(0).label, nullptr);
  EXPECT_EQ(custom(0).kind(), kHidden);
  EXPECT_EQ(custom(0).length, kCustomLength);
  EXPECT_EQ(custom(0).decimals(), 0);
}

TEST_F(CustomForm, BuffersKeepTheBuiltInRoomWhateverTheFileSaid) {
  apply_custom_form_text("\"Short\",3\n");
  // Allocated while the record's length is 3. A buffer sized from that length would be overrun by
  // the 50 characters and terminator written after the reset.
  allocate_values();
  reset_custom_form();
  // Back at 50 characters: the buffer must hold them.
  std::memset(custom(0).value, 'x', kCustomLength);
  custom(0).value[kCustomLength] = '\0';
  EXPECT_EQ(std::strlen(custom(0).value), static_cast<std::size_t>(kCustomLength));
  EXPECT_STREQ(custom(1).value, "");
  free_values();
}

// The file itself: 1073.FRM first, CUSTOM.FRM otherwise, in the current directory.
class CustomFile : public CustomForm {
 protected:
  void SetUp() override {
    CustomForm::SetUp();
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           // One folder per test: ctest runs the cases in parallel processes.
           ("form_custom_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
    pc::host_change_directory(dir_.string());
  }
  void TearDown() override {
    // Leaves the folder before deleting it, since some systems refuse to remove a current
    // directory.
    pc::host_change_directory(old_.string());
    std::filesystem::remove_all(dir_);
    CustomForm::TearDown();
  }
  void write(const char* name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::filesystem::path old_, dir_;
};

TEST_F(CustomFile, NoFileChangesNothing) {
  EXPECT_FALSE(apply_custom_form());
  EXPECT_EQ(custom(0).kind(), kHidden);
}

TEST_F(CustomFile, CustomFrmWhenThereIsNo1073Frm) {
  write("CUSTOM.FRM", "\"From custom\",9\r\n");
  EXPECT_TRUE(apply_custom_form());
  EXPECT_STREQ(custom(0).label, "From custom");
  EXPECT_EQ(custom(0).length, 9);
}

TEST_F(CustomFile, Form1073FrmWins) {
  write("CUSTOM.FRM", "\"From custom\",9\n");
  write("1073.FRM", "\"From 1073\",8,NUMBER,1\n");
  EXPECT_TRUE(apply_custom_form());
  EXPECT_STREQ(custom(0).label, "From 1073");
  EXPECT_EQ(custom(0).kind(), kNumber);
  EXPECT_EQ(custom(0).decimals(), 1);
}

TEST_F(CustomFile, AHugeLineIsSkippedNotKept) {
  // The run of nines is no length from 1 to 49, so the built-in 50 stays. None of it may spill
  // into record 1, which belongs to Second.
  write("1073.FRM", "\"First\"," + std::string(200000, '9') + "\n\"Second\",5\n");
  EXPECT_TRUE(apply_custom_form());
  EXPECT_STREQ(custom(0).label, "First");
  EXPECT_EQ(custom(0).length, kCustomLength);
  EXPECT_STREQ(custom(1).label, "Second");
}

}  // namespace
