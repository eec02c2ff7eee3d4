// The addendum file in the real form program: a save that cannot be made is
// asked about and keeps the old file; a record longer than a line is refused
// on load while the rest of the file loads.
#include <gtest/gtest.h>

#include <string>

#include "form_e2e.h"

using namespace fe;

namespace {

void record(Bytes& b, const std::string& text, int next) {
  b.push_back(static_cast<std::uint8_t>(text.size() + 7));
  b.insert(b.end(), {0xFF, 0xFF, static_cast<std::uint8_t>(next & 0xFF), static_cast<std::uint8_t>((next >> 8) & 0xFF)});
  b.insert(b.end(), text.begin(), text.end());
  b.insert(b.end(), {0, 0x01, 0});
}

void end_record(Bytes& b) { b.insert(b.end(), {7, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}); }

// Version 3: section 0 holds `first` then "KEPT LINE", the other twelve are empty.
Bytes addendum_with(const std::string& first) {
  Bytes b{3};
  record(b, first, 1);
  record(b, "KEPT LINE", -1);
  for (int s = 1; s < 13; ++s) end_record(b);
  return b;
}

std::string text_of(const Bytes& b) { return {b.begin(), b.end()}; }

TEST(AddendumFileE2e, ASaveThatCannotBeMadeAsksAndKeepsTheOldFile) {
  Form f;
  write_file(f.data(), report_bytes(5, patterns(kRecordCount)));
  const Bytes old = addendum_with("OLD TEXT");
  write_file(f.data("SMITH.C7A"), old);
  fs::create_directory(f.data("SMITH.C7#"));  // where the new file is written first
  auto r = f.run("<F1><A-p><dump>A");
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_GE(r.screens.size(), 1u);
  EXPECT_NE(r.screens[0].rows[23].find("Error writing "), std::string::npos) << r.screens[0].text();
  EXPECT_NE(r.screens[0].rows[23].find("SMITH.C7A:  A=Abort/R=Retry"), std::string::npos);
  EXPECT_EQ(read_file(f.data("SMITH.C7A")), old);
}

TEST(AddendumFileE2e, ARecordLongerThanALineIsRefusedAndTheRestLoads) {
  Form f;
  write_file(f.data(), report_bytes(5, patterns(kRecordCount)));
  const Bytes damaged = addendum_with(std::string(200, 'W'));
  write_file(f.data("SMITH.C7A"), damaged);
  auto r = f.run("<F1><A-p>");
  EXPECT_EQ(r.exit_code, 0);
  const std::string saved = text_of(read_file(f.data("SMITH.C7A")));
  EXPECT_NE(saved.find("KEPT LINE"), std::string::npos);
  EXPECT_EQ(saved.find('W'), std::string::npos);
  EXPECT_EQ(read_file(f.data("SMITH.BDA")), damaged);  // the file as it was, copied aside
}

}  // namespace
