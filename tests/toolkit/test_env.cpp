// Every toolkit test runs headless with an empty key script: a test that
// waits for a key it was not given ends at once (exit 99) instead of hanging.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
struct HeadlessEnvironment {
  HeadlessEnvironment() {
    const std::string script = testing_dir() + "/empty.keys";
    if (std::FILE* f = std::fopen(script.c_str(), "w")) std::fclose(f);
    setenv("DUNSK_KEYS", script.c_str(), 1);
    setenv("DUNSK_SCREEN", "/dev/null", 1);
  }
  static std::string testing_dir() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
  }
};
const HeadlessEnvironment environment;
}  // namespace
