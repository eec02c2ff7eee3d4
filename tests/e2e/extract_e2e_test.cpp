// Alt-X in the real form program: the subject's second grid page into a
// comparable, another report's addendum found in the addendum location (and
// ours kept when it has none), and a report path too long to hold.
#include <gtest/gtest.h>

#include <string>

#include "form_e2e.h"
#include "session/session.h"

using namespace fe;

namespace {

void record(Bytes& b, const std::string& text, int next) {
  b.push_back(static_cast<std::uint8_t>(text.size() + 7));
  b.insert(b.end(), {0xFF, 0xFF, static_cast<std::uint8_t>(next & 0xFF), static_cast<std::uint8_t>((next >> 8) & 0xFF)});
  b.insert(b.end(), text.begin(), text.end());
  b.insert(b.end(), {0, 0x01, 0});
}

// Version 3 with one line in section 1 (B-3-1), the others empty.
Bytes addendum_with(const std::string& text) {
  Bytes b{3};
  const Bytes end{7, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};
  b.insert(b.end(), end.begin(), end.end());
  record(b, text, -1);
  for (int s = 2; s < 13; ++s) b.insert(b.end(), end.begin(), end.end());
  return b;
}

std::string text_of(const fs::path& p) {
  Bytes b = read_file(p);
  return {b.begin(), b.end()};
}

TEST(ExtractE2e, TheSubjectsSecondPageGoesIntoTheDescriptionsOfComparableOne) {
  Form f;
  std::vector<std::string> other(kRecordCount);
  for (int k = 0; k < 16; ++k) other[ordinal("I-2-" + std::to_string(k + 1))] = "S" + std::to_string(k);
  write_file(f.data("OTHER.C73"), report_bytes(5, other));
  auto r = f.run("<F10>J<A-x>OTHER<Enter>S<Enter><Del>Y<Enter><F1><A-p>");
  ASSERT_EQ(r.exit_code, 0);
  for (int k = 0; k < 16; ++k) {
    // Comparable 1's column starts at field 17: row 2k describes, row 2k + 1 adjusts.
    EXPECT_EQ(f.value("I-2-" + std::to_string(17 + 2 * k)), "S" + std::to_string(k)) << k;
    EXPECT_EQ(trimmed(f.value("I-2-" + std::to_string(18 + 2 * k))), "") << k;
  }
}

class OtherAddendum : public ::testing::Test {
 protected:
  OtherAddendum() {
    f.session_text(sess::ADDPATH + 3, "\\APPRAISE\\ADD\\");
    fs::create_directories(add_dir());
    write_file(f.data("OTHER.C73"), report_bytes(5, std::vector<std::string>(kRecordCount)));
  }
  fs::path add_dir() { return f.box().c() / "APPRAISE" / "ADD"; }
  e2e::Result extract_section_b() { return f.run("<F10>B<A-x>OTHER<Enter>Y<Enter><F1><A-p>"); }
  Form f;
};

TEST_F(OtherAddendum, IsTakenFromTheAddendumLocation) {
  write_file(add_dir() / "OTHER.C7A", addendum_with("THE OTHER REPORT'S ADDENDUM"));
  auto r = extract_section_b();
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_NE(text_of(add_dir() / "SMITH.C7A").find("THE OTHER REPORT'S ADDENDUM"), std::string::npos);
}

TEST_F(OtherAddendum, WithoutOneOursStaysAsItWas) {
  const Bytes ours = addendum_with("OUR OWN ADDENDUM TEXT");
  write_file(add_dir() / "SMITH.C7A", ours);
  auto r = extract_section_b();
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_TRUE(fs::exists(add_dir() / "SMITH.C7A"));
  EXPECT_NE(text_of(add_dir() / "SMITH.C7A").find("OUR OWN ADDENDUM TEXT"), std::string::npos);
}

TEST(ExtractE2e, AReportPathLongerThanItsBufferIsRefused) {
  Form f;
  const std::string dir = "\\APPRAISE\\DATA\\A-RATHER-LONG-FOLDER\\AND-ONE-MORE-LEVEL\\";
  f.session_text(sess::DATPATH + 3, dir);
  const std::string name(40, 'N');  // C: + the folder + the name + ".C73": more than 79 characters
  auto r = f.run("<F10>B<A-x>" + name + "<Enter><dump> <Esc><dump>");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_NE(r.screens[0].rows[13].find("Error...Report Path Too Long!"), std::string::npos) << r.screens[0].text();
  EXPECT_EQ(r.screens[0].rows[13].find("File not found"), std::string::npos);
  EXPECT_FALSE(r.screens[1].contains("Report Name:"));
}

}  // namespace
