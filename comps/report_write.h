// The one place the exchange program writes the report, so that whatever
// guards a report's saving (its hold and change check) is applied here once.
#pragma once
#include <string_view>

namespace comps {
// Saves the report's values to `path` the way the form program does (a new
// file beside it, renamed over it), offering Abort/Retry on a failure. True
// when the report was written. A report changed on disk since it was read
// (another station saved it) is never written over: false, and `changed` set.
bool write_report(std::string_view path, bool* changed = nullptr);
}  // namespace comps
