/*
 * Checks how a form's values are saved to, loaded from and recovered out of report files, by
 * driving the report module against a scratch directory that stands in for drive D. The fixture
 * gives each test a new directory and a fresh empty report. A test then typically fills the
 * in-memory records, saves or writes hand-built bytes, and judges the result with a separate
 * parser, so an error shared by the module's reader and writer still shows. Keys pushed beforehand
 * answer the prompts. Disk-full and kill cases work through a replaceable free-space probe and a
 * save hook, and run forked children where the process has to die or give up its rights.
 */
#include "report/report_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "form/fields.h"
#include "session/session.h"
#include "tests/report/report_test_util.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"

using namespace rtest;

namespace {

// Headless from the start: an unexpected prompt ends the test (script used
// up) instead of waiting at a terminal, and the exit routine's last screen
// lands in a file the death tests read.
std::string scratch_file(const char* what) {
  // The process id in the name keeps two runs of the tests at the same time from sharing files.
  return (fs::temp_directory_path() / ("report_test_" + std::to_string(getpid()) + what)).string();
}
const std::string kScreenFile = scratch_file(".screen");
const std::string kKeysFile = scratch_file(".keys");
// Taken once in the parent. A forked child inherits this value while its own getpid() differs,
// which is how remove_scratch_files tells them apart.
const pid_t kTestPid = getpid();
void remove_scratch_files() {
  if (getpid() != kTestPid) return;  // a death test's child: the parent still reads them
  std::remove(kKeysFile.c_str());
  std::remove(kScreenFile.c_str());
}
// Runs during static initialisation, before main, and must stay below the two names and kTestPid:
// variables in one source file are initialised in the order they are written. The key file is
// created empty, so no scripted keys are waiting.
const bool kHeadless = [] {
  std::ofstream(kKeysFile).flush();
  setenv("DUNSK_KEYS", kKeysFile.c_str(), 1);
  setenv("DUNSK_SCREEN", kScreenFile.c_str(), 1);
  std::atexit(remove_scratch_files);
  return true;
}();

constexpr int kTableR1 = 22, kTableR2 = 23;

std::string row_text(int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += static_cast<char>(cell_char(row, c));
  return s;
}

int kill_at = -1;  // ReportSaveStep at which the save hook kills the process
// SIGKILL cannot be caught, so no destructor, stream flush or exit routine runs after it. What is
// on disk at that moment is what a real crash would leave.
void kill_hook(ReportSaveStep s) {
  if (static_cast<int>(s) == kill_at) kill(getpid(), SIGKILL);
}

std::int64_t tiny_disk(char) { return 10; }
int free_calls = 0;
// Reports 10 free bytes on the first call and 1 << 30 (1073741824) on later ones, like a user
// making room between two attempts. A test must set free_calls to 0 first, or the full-disk answer
// never comes.
std::int64_t fills_then_frees(char) { return ++free_calls == 1 ? 10 : 1 << 30; }

class ReportFile : public ::testing::Test {
 protected:
  // The record storage is shared by the whole suite and allocated once. Values therefore outlive a
  // test, and SetUp has to bring them back to a known state.
  static void SetUpTestSuite() {
    ASSERT_TRUE(kHeadless);
    if (!values_allocated()) allocate_values();
  }

  // The order matters: the drive variable and the session bytes are in place before open_report,
  // which works on a D: path. That file does not exist in the new directory, so the call takes the
  // new-report route.
  void SetUp() override {
    char tmpl[] = "/tmp/report_dXXXXXX";
    // mkdtemp replaces the X characters in tmpl itself, so the array must be writable and is read
    // only after the call.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    setenv("DUNSK_DRIVE_D", dir.c_str(), 1);
    std::uint8_t* s = sess::session();
    // Four bytes, so the terminating NUL is copied along with the three characters.
    std::memcpy(s + sess::kFormCode, "C73", 4);
    std::memset(s + sess::kZeroTexts, 0, sess::kZeroTextBytes);
    // The memset before it leaves a NUL behind this character, making the first zero text the
    // string "0".
    s[sess::kZeroTexts] = '0';
    s[sess::kKeepBackup] = 0;
    clear_pushed();
    reset_report_file();
    open_report(dos("NOTHING.C73"));  // a fresh start: new report, no state from before
  }

  void TearDown() override {
    // A test may have left the directory at mode 0555, in which an ordinary user cannot delete
    // entries.
    chmod(dir.c_str(), 0755);
    fs::remove_all(dir);
  }

  std::string dos(const std::string& name) const { return "D:\\" + name; }
  fs::path host(const std::string& name) const { return dir / name; }

  // A saved report of the pattern values at D:\SMITH.C73; returns its bytes.
  Bytes saved_pattern() {
    // The save is checked with EXPECT because ASSERT macros return without a value and do not
    // compile in a function that returns Bytes.
    fill_pattern();
    EXPECT_EQ(save_report(report), 0);
    return read_bytes(host("SMITH.C73"));
  }

  // One pattern value per record in ordinal order, with the default tag and version. Tests change
  // single header bytes or values before passing it to build().
  Build full_build() const {
    Build b;
    for (int k = 0; k < kRecords; ++k) b.values.push_back(pattern_value(k));
    return b;
  }

  fs::path dir;
  const std::string report = "D:\\SMITH.C73";
};

// ---- layout -------------------------------------------------------------------------

TEST_F(ReportFile, NewReportSavedAtOnceIsHeaderMarkerAndValues) {
  clear_values();
  ASSERT_EQ(save_report(report), 0);
  const Bytes file = read_bytes(host("SMITH.C73"));
  const auto p = parse(file);
  ASSERT_TRUE(p);
  // The explicit length 6 makes the comparison include the NUL after the colon; a plain C string
  // would stop in front of it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->header.data()), 6), std::string("1073:\0", 6));
  EXPECT_EQ(p->header[6], 5);
  EXPECT_TRUE(p->marker);
  EXPECT_TRUE(p->ends_on_nul);
  ASSERT_EQ(p->values.size(), static_cast<std::size_t>(kRecords));
  std::size_t zero_text_bytes = 0;
  for (int k = 0; k < kRecords; ++k) {
    const FieldRecord& r = record_at(k);
    const std::string& v = p->values[static_cast<std::size_t>(k)];
    // After a clear, only computed fields and the record at index 14 of table 14 may hold text.
    // Those are compared with memory below instead of being required to be empty.
    if (r.kind() != kComputed && k != table_start(14) + 14) {
      EXPECT_EQ(v, "") << k;
    }
    EXPECT_EQ(v, r.value) << k;
    zero_text_bytes += v.size();
  }
  // 128 header bytes and the marker make 129, and 1372 values bring one NUL apiece. With every
  // value empty the file would be 1501 bytes; the zero texts come on top.
  EXPECT_EQ(file.size(), 129 + 1372 + zero_text_bytes);
  EXPECT_EQ(file.size(), report_size());
  EXPECT_EQ(p->header[127], p->checksum);
  for (int i = 7; i < 127; ++i) {
    // Bytes 18 to 20 hold the section, page and field to reopen, so they are exempt from the check
    // for zeros.
    if (i == 18 || i == 19 || i == 20) continue;
    EXPECT_EQ(p->header[static_cast<std::size_t>(i)], 0) << "header byte " << i;
  }
  // No temporary file is left behind.
  EXPECT_FALSE(fs::exists(host("SMITH.C7$")));
}

TEST_F(ReportFile, ClearValuesGivesComputedFieldsTheirZeroText) {
  fill_pattern();
  clear_values();
  const FieldRecord& baths = field_table(14)[14];  // I-1-15
  EXPECT_STRNE(baths.value, "");
  for (int k = 0; k < kRecords; ++k) {
    const FieldRecord& r = record_at(k);
    // The exempt record is recognised by its address, which works because record_at and
    // field_table hand out references to the same storage.
    if (r.kind() != kComputed && &r != &baths) {
      EXPECT_STREQ(r.value, "") << k;
    }
  }
}

TEST_F(ReportFile, SavedReportHoldsEveryHeaderFieldAndValue) {
  // The slots are not stored in numeric order: slots 4 and 5 go to offsets 8 and 10, slots 1 to 3
  // to offsets 12, 14 and 16. Different numbers in each slot make a swap visible.
  set_document_number(1, 101);
  set_document_number(2, 102);
  set_document_number(3, 103);
  set_document_number(4, 0x1234);
  set_document_number(5, 105);
  set_report_place({'D', 1, 4});
  const Bytes file = saved_pattern();
  const auto p = parse(file);
  ASSERT_TRUE(p);
  EXPECT_EQ(word_at(*p, 8), 0x1234);  // 4th slot
  EXPECT_EQ(word_at(*p, 10), 105);
  EXPECT_EQ(word_at(*p, 12), 101);    // A-1-20
  EXPECT_EQ(word_at(*p, 14), 102);    // O-2-1
  EXPECT_EQ(word_at(*p, 16), 103);    // O-2-3
  // The low byte of 0x1234 comes first. This looks at the raw file, so it does not depend on
  // word_at.
  EXPECT_EQ(file[8], 0x34);           // little-endian
  EXPECT_EQ(p->header[18], 'D');
  EXPECT_EQ(p->header[19], 1);
  EXPECT_EQ(p->header[20], 4);
  EXPECT_EQ(p->header[127], p->checksum);
  ASSERT_EQ(p->values.size(), static_cast<std::size_t>(kRecords));
  for (int k = 0; k < kRecords; ++k) EXPECT_EQ(p->values[static_cast<std::size_t>(k)], pattern_value(k)) << k;

  // And it reads back: values, document numbers and the place to reopen.
  clear_values();
  // Overwrites slot 1 so that the 101 expected below can only have come from the file.
  set_document_number(1, 0);
  EXPECT_TRUE(open_report(report));
  EXPECT_TRUE(report_checksum_ok());
  EXPECT_EQ(memory_values(), p->values);
  EXPECT_EQ(document_number(1), 101);
  EXPECT_EQ(document_number(4), 0x1234);
  ASSERT_TRUE(saved_place());
  EXPECT_EQ(saved_place()->section, 'D');
  EXPECT_EQ(saved_place()->page, 1);
  EXPECT_EQ(saved_place()->field, 4);
}

TEST_F(ReportFile, KeptHeaderBytesStatusAndStateText) {
  // Follows header areas through a load and a save. Byte 31, the text from 108 and the word at 125
  // come back as they were, while the state text at 33 to 107 is written from memory and so loses
  // its old content.
  Build b = full_build();
  b.header[31] = 'Q';
  // Nine bytes leave out the NUL; the zero-filled header ends the text.
  std::memcpy(b.header.data() + 33, "old state", 9);
  std::memcpy(b.header.data() + 108, "KEPT TEXT", 9);
  b.header[125] = 0xCD;
  b.header[126] = 0xAB;
  write_bytes(host("SMITH.C73"), build(b));
  ASSERT_TRUE(open_report(report));
  EXPECT_EQ(report_tag(), "1073:");

  ASSERT_EQ(save_report(report), 0);
  auto p = parse(read_bytes(host("SMITH.C73")));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->header[31], 'Q');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->header.data()) + 108), "KEPT TEXT");
  EXPECT_EQ(word_at(*p, 125), 0xABCD);
  for (int i = 33; i < 108; ++i) EXPECT_EQ(p->header[static_cast<std::size_t>(i)], 0);  // the form's state text is empty

  // With a create run set, byte 31 becomes 'N' in place of the 'Q' that was kept from the file.
  set_create_run(true);
  set_state_text("F~A1~0101NF1F01TN0000FFFF~1~130~F000100~FF~01");
  ASSERT_EQ(save_report(report), 0);
  p = parse(read_bytes(host("SMITH.C73")));
  EXPECT_EQ(p->header[31], 'N');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->header.data()) + 33),
            "F~A1~0101NF1F01TN0000FFFF~1~130~F000100~FF~01");

  // The area from 33 to 107 is 75 bytes, so 75 characters would leave no room for the closing NUL.
  // The save still succeeds and drops the text as a whole rather than cutting it.
  set_state_text(std::string(75, 'S'));  // too long: the area stays 0
  ASSERT_EQ(save_report(report), 0);
  p = parse(read_bytes(host("SMITH.C73")));
  for (int i = 33; i < 108; ++i) EXPECT_EQ(p->header[static_cast<std::size_t>(i)], 0);
}

TEST_F(ReportFile, LoadAndSaveWithoutEditingWritesTheHeaderBack) {
  // The print program's way: load, take the identifiers, save a queued job.
  Build b = full_build();
  b.header[8] = 9;    // 4th slot (first reviewer)
  b.header[14] = 42;  // O-2-1 (appraiser)
  b.header[18] = 'J';
  b.header[19] = 1;
  b.header[20] = 7;
  write_bytes(host("SMITH.C73"), build(b));
  // Uses load_report directly, so the document numbers are fetched by a separate call, made after
  // the checksum has been checked. Section, page and field are never set here and still have to
  // reach the new file.
  ASSERT_EQ(load_report(report), 0);
  ASSERT_TRUE(report_checksum_ok());
  restore_document_numbers();
  EXPECT_EQ(document_number(4), 9);
  EXPECT_EQ(document_number(2), 42);
  set_state_text("Q~A1");
  ASSERT_EQ(save_report(report), 0);
  const auto p = parse(read_bytes(host("SMITH.C73")));
  ASSERT_TRUE(p);
  EXPECT_EQ(word_at(*p, 8), 9);
  EXPECT_EQ(word_at(*p, 14), 42);
  EXPECT_EQ(p->header[18], 'J');
  EXPECT_EQ(p->header[19], 1);
  EXPECT_EQ(p->header[20], 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->header.data()) + 33), "Q~A1");
  EXPECT_EQ(p->values, b.values);
}

TEST_F(ReportFile, ChecksumStepsAsSignedRemainders) {
  // 0xE9 is -23 as a signed char, and -23 % 8 is -7 in C++, which is 249 as a byte. An unsigned
  // remainder would give 233 % 8 = 1.
  EXPECT_EQ(checksum_add(0, 0xE9), static_cast<std::uint8_t>(-7));
  EXPECT_EQ(checksum_add(0, 'A'), 65 % 8);
  // 250 + 7 is 257, which is 1 modulo 256.
  EXPECT_EQ(checksum_add(250, 7), 1);  // wraps
  // The stored form is the sum modulo 255, so 255 becomes 0 and smaller sums stay as they are.
  EXPECT_EQ(checksum_stored(255), 0);
  EXPECT_EQ(checksum_stored(254), 254);
}

// ---- older versions ----------------------------------------------------------------

TEST_F(ReportFile, ConversionLists) {
  // Each entry says where values are missing from an older file, counted in current ordinals, and
  // how many. Version 3 lacks 1 + 1 + 154 + 20 = 176 values, so such a file holds 1372 - 176 =
  // 1196. The last two runs adjoin, since 1198 + 154 = 1352.
  const auto v3 = conversion_list(3);
  ASSERT_TRUE(v3);
  ASSERT_EQ(v3->size(), 4u);
  const int want[4][2] = {{758, 1}, {760, 1}, {1198, 154}, {1352, 20}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ((*v3)[static_cast<std::size_t>(i)].position, want[i][0]);
    EXPECT_EQ((*v3)[static_cast<std::size_t>(i)].count, want[i][1]);
  }
  const auto v4 = conversion_list(4);
  ASSERT_TRUE(v4);
  ASSERT_EQ(v4->size(), 1u);
  EXPECT_EQ((*v4)[0].position, 1352);
  EXPECT_EQ((*v4)[0].count, 20);
  // An empty list means the version needs no conversion; no list at all means it cannot be
  // converted.
  EXPECT_TRUE(conversion_list(5) && conversion_list(5)->empty());
  EXPECT_FALSE(conversion_list(2));
  EXPECT_FALSE(conversion_list(6));
  EXPECT_FALSE(conversion_list(0));
}

TEST_F(ReportFile, Version4FileLacksOnlyTheCustomPage) {
  Build b;
  b.version = 4;
  for (int k = 0; k < 1352; ++k) b.values.push_back(pattern_value(k));
  write_bytes(host("SMITH.C73"), build(b));
  // Puts text in the last 20 records too, so finding them empty afterwards proves that the load
  // cleared them.
  fill_pattern();
  ASSERT_TRUE(open_report(report));
  EXPECT_TRUE(report_checksum_ok());
  for (int k = 0; k < kRecords; ++k)
    EXPECT_EQ(std::string(record_at(k).value), k < 1352 ? pattern_value(k) : "") << k;
}

TEST_F(ReportFile, Version3FileGetsEmptyValuesWhereLaterVersionsAddedFields) {
  Build b;
  b.version = 3;
  std::vector<int> stored;  // ordinals a version-3 file holds, in order
  for (int k = 0; k < kRecords; ++k)
    if (k != 758 && k != 760 && !(k >= 1198 && k < 1372)) stored.push_back(k);
  ASSERT_EQ(stored.size(), 1196u);
  for (int k : stored) b.values.push_back(pattern_value(k));
  write_bytes(host("SMITH.C73"), build(b));
  fill_pattern();
  // Pattern values can be empty. A definite "x" at both ends of the inserted runs makes sure the
  // load has something to clear.
  for (int k : {758, 760, 1198, 1300, 1352, 1371}) std::strcpy(record_at(k).value, "x");
  ASSERT_TRUE(open_report(report));
  for (int k = 0; k < kRecords; ++k) {
    const bool inserted = k == 758 || k == 760 || k >= 1198;
    EXPECT_EQ(std::string(record_at(k).value), inserted ? "" : pattern_value(k)) << k;
  }
  // Saved again it is a current-version file.
  ASSERT_EQ(save_report(report), 0);
  const auto p = parse(read_bytes(host("SMITH.C73")));
  EXPECT_EQ(p->header[6], 5);
  EXPECT_EQ(p->values.size(), static_cast<std::size_t>(kRecords));
}

// Here the failure is only a return code. Opening the same kind of file ends the program, as the
// next test shows.
TEST_F(ReportFile, Version2FileCannotBeLoaded) {
  Build b = full_build();
  b.version = 2;
  write_bytes(host("SMITH.C73"), build(b));
  EXPECT_EQ(load_report(report), 1);
}

TEST_F(ReportFile, Version2FileEndsTheProgramWithTheMaintMessage) {
  Build b = full_build();
  b.version = 2;
  write_bytes(host("SMITH.C73"), build(b));
  const Bytes before = read_bytes(host("SMITH.C73"));
  // Removes an earlier screen, so the text found below must have been written by this child.
  std::remove(kScreenFile.c_str());
  // The block runs in a child process, so the pushed key and the exit do not touch the parent.
  // Status 1 must come from open_report; if it returned, exit(0) would fail the test. The empty
  // pattern accepts whatever is on stderr, since the message is looked for in the screen file.
  EXPECT_EXIT(
      {
        push_key(key::Enter);  // "Hit RETURN when ready"
        open_report(report);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "");
  std::ifstream in(kScreenFile);
  std::stringstream screen;
  screen << in.rdbuf();
  EXPECT_NE(screen.str().find("First Run Maint to Convert Old C73 File."), std::string::npos) << screen.str();
  EXPECT_EQ(read_bytes(host("SMITH.C73")), before);
}

// ---- damaged and foreign files ---------------------------------------------------------

TEST_F(ReportFile, ChecksumMismatchKeepsValuesButNotThePlace) {
  Build b = full_build();
  b.header[18] = 'D';
  b.header[19] = 1;
  b.header[20] = 4;
  b.header[12] = 77;
  // The stored form is at most 254, so adding 1 cannot wrap round to the right value.
  b.checksum = static_cast<std::uint8_t>(checksum_of(b.values) + 1);
  write_bytes(host("SMITH.C73"), build(b));
  // A wrong checksum does not reject the file: the values are loaded, but the place and the
  // document numbers in the header are ignored. The second half repeats this with the right
  // checksum to show that nothing else held them back.
  EXPECT_TRUE(open_report(report));
  EXPECT_FALSE(report_checksum_ok());
  EXPECT_EQ(memory_values(), b.values);
  EXPECT_FALSE(saved_place());
  EXPECT_EQ(document_number(1), 0);

  b.checksum.reset();
  write_bytes(host("SMITH.C73"), build(b));
  EXPECT_TRUE(open_report(report));
  EXPECT_TRUE(report_checksum_ok());
  ASSERT_TRUE(saved_place());
  EXPECT_EQ(saved_place()->section, 'D');
  EXPECT_EQ(document_number(1), 77);
}

TEST_F(ReportFile, PlaceIsRestoredOnlyForFirstColumnSections) {
  // Sections A and O are restored and N, P and X are not, although every one of these files has a
  // correct checksum.
  for (char letter : {'A', 'O', 'N', 'P', 'X'}) {
    Build b = full_build();
    b.header[18] = static_cast<std::uint8_t>(letter);
    write_bytes(host("SMITH.C73"), build(b));
    ASSERT_TRUE(open_report(report));
    EXPECT_EQ(saved_place().has_value(), letter == 'A' || letter == 'O') << letter;
  }
}

// Bytes of a saved report, cut inside table `table` (after half its values).
Bytes cut_inside(const Bytes& file, int table) {
  // Walks the values to find the cut. Each takes its length plus one NUL, so a 4-character value
  // moves the offset by 5. The input must be a whole report, because the parse result is used
  // unchecked and indexed up to the middle of the table.
  const auto p = parse(file);
  std::size_t at = 129;
  const int stop = table_start(table) + table_size(table) / 2;
  for (int k = 0; k < stop; ++k) at += p->values[static_cast<std::size_t>(k)].size() + 1;
  return Bytes(file.begin(), file.begin() + static_cast<long>(at) + 1);  // one byte into the next value
}

TEST_F(ReportFile, TruncatedInsideR1LoadsWithR1OnwardCleared) {
  const Bytes whole = saved_pattern();
  const Bytes cut = cut_inside(whole, kTableR1);
  write_bytes(host("SMITH.C73"), cut);
  // Stale pattern text in memory would betray a record that the load failed to clear.
  fill_pattern();
  // A cut in this table still counts as loaded. The table is cleared from its start, so even the
  // values in front of the cut are dropped, while the tables before it keep theirs.
  ASSERT_EQ(load_report(report), 0);
  const int r1 = table_start(kTableR1);
  for (int k = 0; k < kRecords; ++k) {
    const FieldRecord& r = record_at(k);
    if (k < r1) {
      EXPECT_EQ(std::string(r.value), pattern_value(k)) << k;
    } else if (r.kind() != kComputed) {
      EXPECT_STREQ(r.value, "") << k;
    }
  }

  // The first save over it keeps the damaged file as SMITH.BAD, once.
  ASSERT_TRUE(open_report(report));
  ASSERT_EQ(save_report(report), 0);
  EXPECT_EQ(read_bytes(host("SMITH.BAD")), cut);
  EXPECT_NE(row_text(24).find("Damaged file kept as SMITH.BAD"), std::string::npos) << row_text(24);
  const auto p = parse(read_bytes(host("SMITH.C73")));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->values.size(), static_cast<std::size_t>(kRecords));
  // With the copy gone, a second save must not make another: the file now on disk is a good one.
  fs::remove(host("SMITH.BAD"));
  ASSERT_EQ(save_report(report), 0);
  EXPECT_FALSE(fs::exists(host("SMITH.BAD")));
}

TEST_F(ReportFile, TruncatedInsideR2IsANewReportAndTheFileIsKept) {
  // One table further on the outcome is the opposite of the R1 case: nothing is kept in memory and
  // the report starts empty. The file itself survives as the BAD copy.
  const Bytes cut = cut_inside(saved_pattern(), kTableR2);
  write_bytes(host("SMITH.C73"), cut);
  fill_pattern();
  EXPECT_EQ(load_report(report), 1);
  EXPECT_FALSE(open_report(report));
  for (int k = 0; k < kRecords; ++k)
    if (record_at(k).kind() != kComputed && k != table_start(14) + 14) {
      EXPECT_STREQ(record_at(k).value, "") << k;
    }

  write_bytes(host("SMITH.BAD"), Bytes{'o', 'l', 'd'});  // an older copy is replaced
  ASSERT_EQ(save_report(report), 0);
  EXPECT_EQ(read_bytes(host("SMITH.BAD")), cut);
}

TEST_F(ReportFile, TruncatedBeforeR1EndsInFailure) {
  // A cut in the table just before R1 is refused as well, so R1 is the only one of the three
  // tables tried here where a partial load is accepted.
  const Bytes cut = cut_inside(saved_pattern(), kTableR1 - 1);
  write_bytes(host("SMITH.C73"), cut);
  EXPECT_EQ(load_report(report), 1);
}

TEST_F(ReportFile, FilesThatAreNotReports) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool keeps_copy;
  };
  Build other = full_build();
  other.tag = std::string("URA:\0", 5);
  // 300 bytes is longer than header and marker, so this case is not turned down for its size
  // alone.
  Bytes text(300, 'x');
  Bytes no_marker = build(full_build());
  // Offset 128 is the marker byte right after the header; the rest of this file is valid.
  no_marker[128] = 'Z';
  const Case cases[] = {
      {"text file", text, true},
      {"another form", build(other), true},
      {"no marker", no_marker, true},
      {"short header", Bytes{'1', '0', '7', '3', ':', 0, 5}, true},
      {"empty file", Bytes{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the copy made by the previous case, which would otherwise satisfy or spoil the check
    // below.
    fs::remove(host("SMITH.BAD"));
    write_bytes(host("SMITH.C73"), c.bytes);
    fill_pattern();
    EXPECT_FALSE(open_report(report));
    // The tag of a rejected file, such as the other form's, must not stick to the new report.
    EXPECT_EQ(report_tag(), "1073:");
    EXPECT_STREQ(record_at(1).value, "");
    ASSERT_EQ(save_report(report), 0);
    EXPECT_EQ(fs::exists(host("SMITH.BAD")), c.keeps_copy);
    if (c.keeps_copy) {
      EXPECT_EQ(read_bytes(host("SMITH.BAD")), c.bytes);
    }
    const auto p = parse(read_bytes(host("SMITH.C73")));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->values.size(), static_cast<std::size_t>(kRecords));
  }
}

TEST_F(ReportFile, MissingFileIsANewReportWithNothingToKeep) {
  EXPECT_FALSE(open_report(report));
  ASSERT_EQ(save_report(report), 0);
  EXPECT_FALSE(fs::exists(host("SMITH.BAD")));
  EXPECT_TRUE(fs::exists(host("SMITH.C73")));
}

TEST_F(ReportFile, ValueByteFFIsStoredAsABlankSoLaterValuesSurvive) {
  fill_pattern();
  FieldRecord& r = record_at(5);
  ASSERT_GE(r.length, 3);
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xFF
  // escape.
  std::strcpy(r.value, "a\xFF" "b");
  ASSERT_EQ(save_report(report), 0);
  const auto p = parse(read_bytes(host("SMITH.C73")));
  ASSERT_TRUE(p);
  // A 0xFF inside a file ends reading there, so the writer must not let one through. The checksum
  // is taken over the blank that replaces it, not over the value in memory.
  EXPECT_EQ(p->ff_bytes, 0);
  EXPECT_EQ(p->values[5], "a b");
  EXPECT_EQ(p->header[127], p->checksum);
  clear_values();
  ASSERT_TRUE(open_report(report));
  EXPECT_TRUE(report_checksum_ok());
  EXPECT_STREQ(record_at(5).value, "a b");
  for (int k = 6; k < kRecords; ++k) EXPECT_EQ(std::string(record_at(k).value), pattern_value(k)) << k;
}

TEST_F(ReportFile, ByteFFInAFileEndsItThere) {
  Build b = full_build();
  // build() writes values as they are, so this byte reaches the file, which the report writer
  // would not allow. Value 5 lies near the front, so nearly the whole report sits behind the stop.
  b.values[5] = "a\xFF" "b";
  const Bytes file = build(b);
  write_bytes(host("SMITH.C73"), file);
  EXPECT_EQ(load_report(report), 1);
  EXPECT_FALSE(open_report(report));
  ASSERT_EQ(save_report(report), 0);
  EXPECT_EQ(read_bytes(host("SMITH.BAD")), file);  // nothing of it is lost
}

TEST_F(ReportFile, ValuesLongerThanTheirFieldsAreCut) {
  Build b = full_build();
  const FieldRecord& r = record_at(2);  // A-1-3, 9 characters
  b.values[2] = std::string(60, 'L');
  // Longer than 999 characters, the most that is kept of a stored value whatever the field's
  // length.
  b.values[3] = std::string(1500, 'M');
  write_bytes(host("SMITH.C73"), build(b));
  ASSERT_TRUE(open_report(report));
  // The checksum covers the bytes in the file, so cutting a value in memory does not upset it. An
  // overlong value is still read up to its NUL, which keeps the following ones on their own
  // records.
  EXPECT_TRUE(report_checksum_ok());
  EXPECT_EQ(std::string(record_at(2).value), std::string(static_cast<std::size_t>(r.length), 'L'));
  EXPECT_EQ(std::string(record_at(3).value),
            std::string(std::min<std::size_t>(999, static_cast<std::size_t>(record_at(3).length)), 'M'));
  for (int k = 4; k < kRecords; ++k) EXPECT_EQ(std::string(record_at(k).value), pattern_value(k)) << k;
}

// ---- saving safely ---------------------------------------------------------------------------

// Runs `checks` (which returns a count of failed checks) as an ordinary
// user: root may write into read-only directories.
template <typename F>
int as_ordinary_user(F checks) {
  // Without root rights the checks can run in this process. Otherwise a child gives up its rights,
  // and the parent keeps them for the later clean-up.
  if (geteuid() != 0) return checks();
  const pid_t child = fork();
  if (child == 0) {
    // The group has to change first, because after setuid the process may no longer change it.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    // Failures recorded by test macros in the child would not reach the parent, so the count
    // travels as the exit status. 100 and 101 mark a failed change of user and an abnormal end;
    // the caller below counts to 7 at most.
    _exit(checks());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST_F(ReportFile, ReadOnlyDirectoryFailsAndKeepsTheReport) {
  const Bytes old = saved_pattern();
  // Mode 0555 forbids creating files in the directory but lets another user read the report, which
  // the checks need.
  chmod(dir.c_str(), 0555);
  std::strcpy(record_at(1).value, "changed");
  const int failed = as_ordinary_user([&] {
    int bad = 0;
    bad += save_report(report) != 1;
    bad += read_bytes(host("SMITH.C73")) != old;
    bad += save_report(report, {ReportSaveMode::Quiet}) != 1;
    bad += row_text(24).find("Error writing SMITH.C73: not saved") == std::string::npos;
    // Pushed keys are taken last in, first out: R is read first and A second. A pushed count of 0
    // afterwards shows that both prompts came up.
    push_key('A');
    push_key('R');  // Retry once, then Abort
    bad += save_report(report, {ReportSaveMode::Retry}) != 1;
    bad += pushed_count() != 0;
    bad += row_text(23).find("Error writing") != std::string::npos;  // the prompt line is blanked
    return bad;
  });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(read_bytes(host("SMITH.C73")), old);
}

TEST_F(ReportFile, ReadOnlyReportIsNotReplaced) {
  const Bytes old = saved_pattern();
  // The directory stays writable, so the system would permit a rename over this file. The refusal
  // has to come from the file's own mode.
  chmod(host("SMITH.C73").c_str(), 0444);
  std::strcpy(record_at(1).value, "changed");
  EXPECT_EQ(save_report(report), 1);
  EXPECT_EQ(read_bytes(host("SMITH.C73")), old);
  chmod(host("SMITH.C73").c_str(), 0644);
}

TEST_F(ReportFile, FullDiskFailsTheWriteAndKeepsTheReport) {
  const Bytes old = saved_pattern();
  // The new file lands on a device that takes nothing.
  fs::create_symlink("/dev/full", host("SMITH.C7$"));
  std::strcpy(record_at(1).value, "changed");
  EXPECT_EQ(save_report(report), 1);
  EXPECT_EQ(read_bytes(host("SMITH.C73")), old);
  // symlink_status looks at the link itself. A plain exists() would follow it and report on the
  // device instead.
  EXPECT_FALSE(fs::exists(fs::symlink_status(host("SMITH.C7$"))));

  // With Retry the second attempt (the device is gone) succeeds.
  fs::create_symlink("/dev/full", host("SMITH.C7$"));
  // The first attempt fails and removes the link, so after R the second one creates an ordinary
  // file.
  push_key('R');
  EXPECT_EQ(save_report(report, {ReportSaveMode::Retry}), 0);
  const auto p = parse(read_bytes(host("SMITH.C73")));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->values[1], "changed");
}

TEST_F(ReportFile, DiskFullPromptAbandonLeavesTheOldFile) {
  const Bytes old = saved_pattern();
  std::strcpy(record_at(1).value, "changed");
  set_free_space_probe(tiny_disk);
  // The lower-case letter is accepted too. Abandoning returns 0 just like a finished save, so
  // save_abandoned() is what tells the two apart.
  push_key('a');
  EXPECT_EQ(save_report(report, {ReportSaveMode::Retry}), 0);
  EXPECT_TRUE(save_abandoned());
  EXPECT_EQ(read_bytes(host("SMITH.C73")), old);

  free_calls = 0;
  set_free_space_probe(fills_then_frees);
  push_key('R');
  EXPECT_EQ(save_report(report), 0);
  EXPECT_FALSE(save_abandoned());
  // Two calls prove that the space is measured again after R rather than taken from the first
  // answer.
  EXPECT_EQ(free_calls, 2);
  EXPECT_EQ(parse(read_bytes(host("SMITH.C73")))->values[1], "changed");
}

TEST_F(ReportFile, BackupKeepsThePreviousFileWhenAsked) {
  const Bytes old = saved_pattern();
  std::strcpy(record_at(1).value, "changed");
  // A backup takes both the session byte and the option on the call. This save has only the
  // option, the next one only the byte, and the last has both.
  ASSERT_EQ(save_report(report, {ReportSaveMode::Plain, true}), 0);
  EXPECT_FALSE(fs::exists(host("SMITH.C7K")));  // +1423 clear

  sess::session()[sess::kKeepBackup] = 1;
  const Bytes second = read_bytes(host("SMITH.C73"));
  std::strcpy(record_at(1).value, "third");
  ASSERT_EQ(save_report(report), 0);
  EXPECT_FALSE(fs::exists(host("SMITH.C7K")));  // only the save that asks for it
  const Bytes third = read_bytes(host("SMITH.C73"));
  std::strcpy(record_at(1).value, "fourth");
  ASSERT_EQ(save_report(report, {ReportSaveMode::Retry, true}), 0);
  // The backup is the file as it stood just before this save, not an earlier one; the check that
  // second and third differ gives this its force.
  EXPECT_EQ(read_bytes(host("SMITH.C7K")), third);
  EXPECT_EQ(parse(read_bytes(host("SMITH.C73")))->values[1], "fourth");
  EXPECT_NE(second, third);
  EXPECT_FALSE(fs::exists(host("SMITH.C7~")));
}

TEST_F(ReportFile, BackupReportCopiesToTheKName) {
  const Bytes old = saved_pattern();
  // An existing backup is to be overwritten, and the report itself stays in place.
  write_bytes(host("SMITH.C7K"), Bytes{'o', 'l', 'd'});
  EXPECT_EQ(backup_report(report), 0);
  EXPECT_EQ(read_bytes(host("SMITH.C7K")), old);
  EXPECT_EQ(read_bytes(host("SMITH.C73")), old);
  // A missing report counts as success and creates no backup.
  EXPECT_EQ(backup_report(dos("NONE.C73")), 0);
  EXPECT_FALSE(fs::exists(host("NONE.C7K")));
}

// Kills a child process at `step` of a save of changed values over the
// pattern report; the report on disk must then be the old or the new file,
// whole.
void expect_survives_kill(const fs::path& file, const std::string& report, ReportSaveStep step, bool expect_new) {
  // Read anew on each call, so calls can follow one another on whatever the previous child left on
  // disk.
  const Bytes old = read_bytes(file);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Changes only the child's copy of the records; the parent's memory keeps its values.
    std::strcpy(record_at(1).value, "new value");
    kill_at = static_cast<int>(step);
    set_report_save_hook(kill_hook);
    save_report(report);
    // _exit skips the exit routines inherited from the parent. Status 3 is a normal end, so the
    // parent's WIFSIGNALED check fails if the hook never fired.
    _exit(3);  // not reached when the hook fires
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed";
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  const Bytes now = read_bytes(file);
  const auto p = parse(now);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->values.size(), static_cast<std::size_t>(kRecords));
  EXPECT_EQ(p->header[127], p->checksum);
  if (expect_new) {
    EXPECT_EQ(p->values[1], "new value");
  } else {
    EXPECT_EQ(now, old);
  }
}

TEST_F(ReportFile, ReportSurvivesTheProgramBeingKilledDuringASave) {
  saved_pattern();
  // Up to and including the closing of the temporary file the old report must still be there byte
  // for byte. Only at Replaced does the new one appear.
  expect_survives_kill(host("SMITH.C73"), report, ReportSaveStep::HalfWritten, false);
  expect_survives_kill(host("SMITH.C73"), report, ReportSaveStep::TempClosed, false);
  expect_survives_kill(host("SMITH.C73"), report, ReportSaveStep::Replaced, true);
  // A temporary file left by a killed save does not get in the next save's way.
  std::strcpy(record_at(1).value, "after");
  ASSERT_EQ(save_report(report), 0);
  EXPECT_EQ(parse(read_bytes(host("SMITH.C73")))->values[1], "after");
}

// ---- sizes and names ---------------------------------------------------------------------------

TEST_F(ReportFile, ReportSizeMatchesTheFile) {
  fill_pattern();
  // Taken before the save, so the size has to be worked out from the values in memory.
  const std::uint32_t size = report_size();
  ASSERT_EQ(save_report(report), 0);
  EXPECT_EQ(fs::file_size(host("SMITH.C73")), size);
}

TEST_F(ReportFile, CompanionNames) {
  EXPECT_EQ(companion_name("D:\\DATA\\SMITH.C73", 'K'), "D:\\DATA\\SMITH.C7K");
  EXPECT_EQ(companion_name("D:\\DATA\\SMITH.C73", 'A'), "D:\\DATA\\SMITH.C7A");
  // A name without an extension gets one added.
  EXPECT_EQ(companion_name("SMITH", 'S'), "SMITH.C7S");
  // The dot in the directory name is ignored, and the file name is cut at its first dot, so both
  // .X and .Y go.
  EXPECT_EQ(companion_name("D:\\A.B\\SMITH.X.Y", 'K'), "D:\\A.B\\SMITH.C7K");
  EXPECT_EQ(name_with_extension("D:\\DATA\\SMITH.C73", "BAD"), "D:\\DATA\\SMITH.BAD");
}

}  // namespace
