// Report files of older versions, with a wrong checksum or cut short, opened
// by the form program and saved again by its ending.
#include <gtest/gtest.h>

#include <set>

#include "form_e2e.h"

using namespace fe;

namespace {

// Builds report files as bytes, lets the form program open and save them, and compares the result
// ordinal by ordinal with pattern(k). Older versions gain empty fields, and a wrong checksum costs
// only the place and the document numbers. Files that are not loaded whole end in one of three
// ways: refused and left untouched, loaded in part, or replaced by a new report. In the last two
// cases the damaged bytes must survive as SMITH.BAD.
constexpr int kRecords = 1372;
constexpr int kR1 = 944, kR2 = 1069;  // first ordinals of
constexpr const char* kMenuPrompt = "Please Make a Selection < >";
const std::string kSaveAndLeave = "<A-p>";  // an existing report opens with the menu

// Values a file of `version` holds: the current layout's patterns less the
// ordinals the conversion adds as empty values.
std::vector<std::string> stored_values(const std::set<int>& missing) {
  // Skipped ordinals leave no gap in the list, but the others keep the pattern of their current
  // ordinal, so they can be compared directly after loading.
  std::vector<std::string> v;
  for (int k = 0; k < kRecords; ++k)
    if (!missing.count(k)) v.push_back(pattern(k));
  return v;
}

// The set is taken by value and returned, so calls can be nested. The version 3 case joins 758,
// 760, 1352 to 1371 and 1198 to 1351, which leaves 1196 stored values.
std::set<int> range(int first, int count, std::set<int> s = {}) {
  for (int k = first; k < first + count; ++k) s.insert(k);
  return s;
}

struct VersionCase {
  int version;
  std::set<int> added;  // ordinals that load empty
};

class OldVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(OldVersion, LoadsWithTheNewFieldsEmptyAndSavesAsVersion5) {
  const auto& c = GetParam();
  Form f;
  write_file(f.data(), report_bytes(c.version, stored_values(c.added)));
  auto r = f.run(kSaveAndLeave);
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_TRUE(r.screens.front().contains(kMenuPrompt));
  auto saved = f.values();
  ASSERT_EQ(saved.size(), static_cast<std::size_t>(kRecords));
  EXPECT_EQ(f.header()[6], 5);
  for (int k = 0; k < kRecords; ++k)
    EXPECT_EQ(saved[static_cast<std::size_t>(k)], c.added.count(k) ? "" : pattern(k)) << "ordinal " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Form, OldVersion,
    ::testing::Values(VersionCase{4, range(1352, 20)},
                      VersionCase{3, range(1198, 154, range(1352, 20, {758, 760}))}));

// The program must stop before any save, so the file is compared byte for byte.
TEST(FormReport, AVersion2FileEndsTheProgram) {
  Form f;
  const Bytes file = report_bytes(2, patterns(1000));
  write_file(f.data(), file);
  auto r = f.run("x<Enter>");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.last().rows[23].substr(0, 40), "First Run Maint to Convert Old C73 File.");
  EXPECT_EQ(r.last().rows[24].substr(0, 21), "Hit RETURN when ready");
  EXPECT_EQ(read_file(f.data()), file);
}

struct ChecksumCase {
  bool right;
};

class Checksum : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(Checksum, AMismatchKeepsTheValuesButNotThePlaceOrDocumentNumbers) {
  Form f;
  const auto values = patterns(kRecords);
  // Page and field count from 0 here, so 1 and 4 mean D-2-5.
  Bytes file = report_bytes(5, values, -1, 'D', 1, 4);  // saved on D-2-5
  // Gives a different byte whatever the old one was: 7 becomes 8, 254 becomes 0 and 255 becomes 1.
  if (!GetParam().right) file[127] = static_cast<std::uint8_t>((file[127] + 1) % 255);
  // Set after the file was built, with byte 127 not recomputed. The right case still expects
  // D-2-5, so it relies on this byte not counting in the checksum.
  file[12] = 9;  // document number of the first slot
  write_file(f.data(), file);
  auto r = f.run("<dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  const auto& first = r.screens.front();
  if (GetParam().right) {
    EXPECT_EQ(code_shown(first), "D-2-5");
  } else {
    EXPECT_TRUE(first.contains(kMenuPrompt));
  }
  EXPECT_EQ(f.values(), values);
  EXPECT_EQ(f.header()[12], GetParam().right ? 9 : 0);
}

INSTANTIATE_TEST_SUITE_P(Form, Checksum, ::testing::Values(ChecksumCase{true}, ChecksumCase{false}));

TEST(FormReport, CutInsideR1LoadsWithR1OnwardClearedAndKeepsTheDamagedFile) {
  Form f;
  Bytes file = report_bytes(5, patterns(kRecords));
  // Ends the file one byte past the offset of ordinal 954. The values from 944 to 953 lie before
  // the cut, yet they are expected empty too, because clearing starts at kR1.
  file.resize(value_offset(file, kR1 + 10) + 1);
  write_file(f.data(), file);
  auto r = f.run(kSaveAndLeave);
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.screens.front().contains(kMenuPrompt));  // an existing report
  auto saved = f.values();
  ASSERT_EQ(saved.size(), static_cast<std::size_t>(kRecords));
  for (int k = 0; k < kR1; ++k) EXPECT_EQ(saved[static_cast<std::size_t>(k)], pattern(k)) << "ordinal " << k;
  // Computed fields are left out, as they need not be empty after a save.
  for (int k = kR1; k < kRecords; ++k)
    if (record_at(k).kind() != kComputed) {
      EXPECT_EQ(saved[static_cast<std::size_t>(k)], "") << "ordinal " << k;
    }
  EXPECT_EQ(read_file(f.data("SMITH.BAD")), file);
}

// The name becomes the test's suffix, so it must be unique and limited to letters, digits and
// underscores.
struct NotLoadedCase {
  const char* name;
  Bytes (*make)();
};

Bytes cut_inside_r2() {
  Bytes file = report_bytes(5, patterns(kRecords));
  // Cuts near ordinal 1072, beyond kR2. Unlike the cut after kR1, this one must discard the whole
  // report.
  file.resize(value_offset(file, kR2 + 3) + 2);
  return file;
}

Bytes wrong_tag() {
  Bytes file = report_bytes(5, patterns(kRecords));
  file[0] = 'U';
  return file;
}

class NotLoaded : public ::testing::TestWithParam<NotLoadedCase> {};

TEST_P(NotLoaded, StartsANewReportAndKeepsTheDamagedFileBeforeSavingOverIt) {
  Form f;
  const Bytes file = GetParam().make();
  write_file(f.data(), file);
  auto r = f.run("<dump><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(code_shown(r.screens.front()), "A-1-1");  // a new report opens at A-1
  auto saved = f.values();
  ASSERT_EQ(saved.size(), static_cast<std::size_t>(kRecords));
  const int baths = ordinal("I-1-15");  // a new report gives it its formatted 0
  for (int k = 0; k < kRecords; ++k)
    if (record_at(k).kind() != kComputed && k != baths) {
      EXPECT_EQ(saved[static_cast<std::size_t>(k)], "") << "ordinal " << k;
    }
  EXPECT_EQ(read_file(f.data("SMITH.BAD")), file);
}

INSTANTIATE_TEST_SUITE_P(Form, NotLoaded,
                         ::testing::Values(NotLoadedCase{"CutInsideR2", cut_inside_r2},
                                           NotLoadedCase{"WrongTag", wrong_tag}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
