// Whole headless runs of the addendum editor and the sections menu through
// the addendum probe: keys in, screens and the sections' lines out.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

const std::string kProbe = "../tests/addendum_probe";

e2e::Result run(e2e::Sandbox& sb, std::vector<std::string> args, std::string keys) {
  e2e::Options o;
  o.args = std::move(args);
  o.keys = std::move(keys);
  return sb.run(kProbe, std::move(o));
}

// Lines of one section as "flags|text".
std::vector<std::string> section_lines(const e2e::Sandbox& sb, int section) {
  std::ifstream in(sb.c() / "APPRAISE" / "RESULT.TXT");
  std::vector<std::string> out;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') {
      inside = line == "#" + std::to_string(section);
      continue;
    }
    if (line.rfind("free ", 0) == 0) break;
    if (inside) out.push_back(line);
  }
  return out;
}

// A row by columns: UTF-8 decoded, every non-ASCII cell shown as '#'.
std::string cells(const e2e::Snapshot& s, int row) {
  std::string out;
  for (unsigned char c : s.rows[static_cast<std::size_t>(row)]) {
    if (c < 0x80) out += static_cast<char>(c);
    else if ((c & 0xC0) != 0x80) out += '#';
  }
  return out;
}
std::string cut(const e2e::Snapshot& s, int row, int col, int n) {
  return cells(s, row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(n));
}

TEST(EditorRun, TypingIntoAnEmptySectionAndLeaving) {
  e2e::Sandbox sb;
  const auto r = run(sb, {"edit", "3"}, "Site is level.<Enter>Second<dump><F3>");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screens.size(), 1u);
  const e2e::Snapshot& s = r.screens[0];
  EXPECT_EQ(cut(s, 12, 34, 10), " ADDENDUM ");
  EXPECT_EQ(cut(s, 14, 1, 14), "Site is level.");
  EXPECT_EQ(cut(s, 15, 1, 6), "Second");
  EXPECT_EQ(s.rows[24].find("<F3>,<ESC> RETURN TO FORM") != std::string::npos, true);
  EXPECT_EQ(section_lines(sb, 3), (std::vector<std::string>{"1|Site is level.", "0|Second"}));
}

}  // namespace
