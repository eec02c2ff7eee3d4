// Damaged PAK and configuration files: every one ends in a loader message or
// loads; none crashes or hangs.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "print/pak.h"
#include "print/pconfig.h"
#include "print/state.h"
#include "tests/print/print_env.h"

using namespace prt;

namespace {

std::string shipped(const std::string& rel) {
  std::ifstream in(std::string(APPRAISE_SOURCE_DIR) + "/data/" + rel, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Works on its own copy of the text and makes one to four random edits. The generator is passed by
// reference, so every call goes on in the same sequence and damages the text differently.
std::string mutate(std::string s, std::mt19937& rng) {
  std::uniform_int_distribution<int> what(0, 5);
  int edits = 1 + static_cast<int>(rng() % 4);
  // An edit can cut the text to nothing; the test for empty then ends the loop before rng() %
  // s.size() would divide by zero.
  for (int e = 0; e < edits && !s.empty(); ++e) {
    std::size_t at = rng() % s.size();
    switch (what(rng)) {
      case 0: s[at] = static_cast<char>(rng() & 0xFF); break;            // a byte changed
      case 1: s.resize(at); break;                                       // cut short
      case 2: s.insert(at, std::string(rng() % 300, 'x')); break;        // a long line
      case 3: {                                                          // lines repeated
        // The piece runs from the chosen place through the line's newline, or takes up to 40
        // characters if none follows. With at 10 and the newline at 14 it is 5 characters, and 40
        // copies add 200.
        std::size_t end = s.find('\n', at);
        std::string piece = s.substr(at, end == std::string::npos ? 40 : end - at + 1);
        for (int i = 0; i < 40; ++i) s.insert(at, piece);
        break;
      }
      // Inserts a zero byte, which ends a C string, or byte 26, the DOS end-of-file mark.
      case 4: s.insert(at, 1, static_cast<char>(rng() % 2 ? 0 : 26)); break;
      case 5: s.erase(at, rng() % 20); break;
    }
  }
  return s;
}

TEST(Fuzz, DamagedPaksAndConfigurations) {
  // The fixed seed repeats the same damage on every run with the same library, so a failure can be
  // reproduced.
  std::mt19937 rng(1073);
  const std::string pak_text = shipped("pak/1073-A.PAK");
  const std::string pcd_text = shipped("printers/torb.pcd");
  int loaded = 0, refused = 0;
  for (int i = 0; i < 400; ++i) {
    ptest::reset();
    ptest::write_file("PAK/torb.pcd", mutate(pcd_text, rng));
    std::string e = ptest::fatal_of([] {
      load_config();
      // Goes through the table numbers held by the printers, which may themselves be damaged, so
      // loadpt is also tried with odd numbers.
      for (int t = 1; t <= config().printer_count; ++t) loadpt(config().printers[t - 1].paper_table);
    });
    (e.empty() ? loaded : refused)++;
    ptest::reset();
    ptest::write_file("PAK/F.PAK", mutate(pak_text, rng));
    st().order_f = "NIA"[i % 3];
    e = ptest::fatal_of([] {
      loadpak("C:\\PAK\\F.PAK");
      int printer;
      read_pak_header("C:\\PAK\\F.PAK", printer);
    });
    (e.empty() ? loaded : refused)++;
    if (!e.empty()) {
      // rfind with position 0 looks at the start of the text only, so the message must begin with
      // the prefix.
      EXPECT_EQ(e.rfind("ERROR: ", 0), 0u) << e;
    }
  }
  // The 400 rounds give 800 results. The two lower limits keep the test meaningful: damage too
  // mild would leave few refusals, and damage too heavy few loads.
  EXPECT_GT(refused, 100);
  EXPECT_GT(loaded, 10);
}

}  // namespace
