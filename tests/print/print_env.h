// What every print test shares: a scratch drive C:, the session's locations,
// captured messages and fatal errors that throw instead of ending the run.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "print/messages.h"

namespace ptest {

struct Fatal {
  int code;
  std::string message;
};

// Host folder that is drive C: (C:\PAK, C:\DATA, C:\DEFAULTS, ...).
const std::string& root();
std::string host(const std::string& rel);
void write_file(const std::string& rel, const std::string& content);
std::string read_file(const std::string& rel);
bool exists(const std::string& rel);
void remove_file(const std::string& rel);

// Messages shown since the last reset, and the last one of a kind.
std::vector<std::pair<prt::MsgKind, std::string>>& messages();
std::string last(prt::MsgKind kind);
int count(prt::MsgKind kind);

// A fresh print state, table, configuration and message list.
void reset();

// The error text of a fatal error raised by f, or "" when none was.
template <class F>
std::string fatal_of(F&& f) {
  try {
    f();
  } catch (const Fatal& e) {
    return e.message;
  }
  return {};
}

// The 80 characters of a screen row.
std::string row(int r);

}  // namespace ptest
