// Every page drawn into video memory, empty and with a value in every field,
// compared with tests/form/golden/<page>.txt. UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "form/page_draw.h"
#include "platform/cp437.h"
#include "session/session.h"
#include "toolkit/screen.h"

namespace {

const std::string kGoldenDir = std::string(APPRAISE_SOURCE_DIR) + "/tests/form/golden/";

std::string page_name(int p) {
  return std::string(1, page_entry(p).letter) + "-" + std::to_string(page_in_section(p) + 1);
}

// 25 rows of characters, then 25 rows of colour indexes (one hex digit a cell).
std::string snapshot() {
  std::string out;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) cp437::append_utf8(out, cp437::to_unicode(cell_char(r, c)));
    out += '\n';
  }
  out += "--- colours\n";
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) out += "0123456789abcdef"[cell_attr(r, c) & 15];
    out += '\n';
  }
  return out;
}

// A value that shows where its field is: the field's own code, repeated to
// fill multi-line room, numbers for number kinds, marks in boxes.
void fill_sample_values(int p) {
  const PageEntry& e = page_entry(p);
  FieldRecord* f = e.fields;
  for (int i = 0; i < count_fields(f); ++i) {
    FieldRecord& r = f[i];
    std::string v;
    switch (r.kind()) {
      case kBox: case kMember: case kChoice: case kGroup: v = (i % 2) ? "X" : ""; break;
      case kGroupText: v = (i % 8 == 0) ? "Typed" : "X"; break;
      case kNumber: case kComputed: case kAdjust: v = std::to_string(1000 + i); break;
      case kHidden: v = "HIDDEN"; break;
      default: {
        const std::string code = field_code(e.letter, page_in_section(p), i);
        v = code;
        if (r.group) while (v.size() + code.size() + 1 <= static_cast<std::size_t>(r.length)) v += " " + code;
      }
    }
    v = v.substr(0, static_cast<std::size_t>(r.length));
    std::strcpy(r.value, v.c_str());
  }
}

void clear_page_values(int p) {
  FieldRecord* f = page_entry(p).fields;
  for (int i = 0; i < count_fields(f); ++i) f[i].value[0] = '\0';
}

class Golden : public testing::Test {
 protected:
  void SetUp() override {
    std::uint8_t* colours = sess::session() + sess::kColours;
    for (int i = 0; i < 16; ++i) colours[i] = static_cast<std::uint8_t>(i);
    set_page_rule_hook(nullptr);
    set_window_text_hook(nullptr);
    set_report_name("GOLDEN.C73");
    allocate_values();
  }
  void TearDown() override { free_values(); }
};

TEST_F(Golden, EveryPageMatchesItsSnapshot) {
  const bool update = std::getenv("UPDATE_GOLDEN") && std::strcmp(std::getenv("UPDATE_GOLDEN"), "1") == 0;
  for (int p = 0; p < kPageCount; ++p) {
    const std::string name = page_name(p);
    clear_page_values(p);
    open_page(p);
    std::string got = "=== " + name + " empty\n" + snapshot();
    // The Custom page shows what a custom form file makes of it.
    if (page_entry(p).letter == 'X')
      apply_custom_form_text("\"Custom text\"\n\"Hot box\",1,HOT_BOX\n\"Amount\",12,NUMBER,2\n"
                             "not used\n\"Right text\",20,RIGHTTEXT\n");
    fill_sample_values(p);
    open_page(p);
    reset_custom_form();
    got += "=== " + name + " with values\n" + snapshot();
    clear_page_values(p);
    const std::string path = kGoldenDir + name + ".txt";
    if (update) {
      std::ofstream(path, std::ios::binary) << got;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " is missing; run with UPDATE_GOLDEN=1";
    std::stringstream want;
    want << in.rdbuf();
    if (got == want.str()) continue;
    // Name the first line that differs rather than print two whole screens.
    std::istringstream g(got), w(want.str());
    std::string gl, wl;
    int line = 0;
    while (std::getline(g, gl) && std::getline(w, wl) && gl == wl) ++line;
    ADD_FAILURE() << name << " differs from " << path << " at line " << line + 1 << ":\n  drawn: " << gl
                  << "\n  saved: " << wl << "\n(UPDATE_GOLDEN=1 rewrites it after a layout change)";
  }
}

}  // namespace
