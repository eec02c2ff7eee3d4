// The exchange tests run headless with an empty key script: a test that waits
// for a key it was not given ends at once instead of hanging.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
struct HeadlessEnvironment {
  HeadlessEnvironment() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string script = std::string(tmp && *tmp ? tmp : "/tmp") + "/exchange_empty.keys";
    if (std::FILE* f = std::fopen(script.c_str(), "w")) std::fclose(f);
    setenv("DUNSK_KEYS", script.c_str(), 1);
    setenv("DUNSK_SCREEN", "/dev/null", 1);
  }
};
const HeadlessEnvironment environment;
}  // namespace
