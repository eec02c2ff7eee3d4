// Names for value-parameterised cases, so that CTest lists each case by a name
// that stays the same from run to run: a case that carries a `name` (or a
// `what`) is listed by it, with every character gtest refuses made '_'.
#pragma once
#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace test_names {
inline std::string clean(std::string_view text, std::size_t index) {
  std::string out;
  for (char ch : text) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return out.empty() ? std::to_string(index) : out;
}

// The name generator: INSTANTIATE_TEST_SUITE_P(Suite, Test, Values(...), test_names::CaseName{}).
// A case without a name keeps its index.
struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    if constexpr (requires { std::string_view{info.param.name}; })
      return clean(info.param.name, info.index);
    else if constexpr (requires { std::string_view{info.param.what}; })
      return clean(info.param.what, info.index);
    else
      return std::to_string(info.index);
  }
};
}  // namespace test_names
