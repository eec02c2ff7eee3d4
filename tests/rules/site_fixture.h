// The grid fixture plus what the site, cost, dimension and option rules
// need: keys queued for their dialogs and the carry option.
#pragma once
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "grid_fixture.h"
#include "rules/site_links.h"

namespace sitetest {

using namespace gridtest;

class CalcTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    sess::session()[sess::kCarryForward] = 2;
    sess::session()[sess::kEconomicLife] = 60;
  }
  // The pushed keys are a stack: the last pushed is read first.
  static void keys(std::string_view typed) {
    for (auto c = typed.rbegin(); c != typed.rend(); ++c) push_key(static_cast<Key>(static_cast<unsigned char>(*c)));
  }
  static void keys(std::initializer_list<Key> list) {
    for (auto k = std::rbegin(list); k != std::rend(list); ++k) push_key(*k);
  }
};

}  // namespace sitetest
