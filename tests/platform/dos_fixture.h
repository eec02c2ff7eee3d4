// Scratch folders, environment variables and working directory for the DOS
// layer's tests; each restores what it changed.
#pragma once
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host.h"

namespace dos_test {

class TempTree {
 public:
  TempTree() {
    char templ[] = "/tmp/dos-test-XXXXXX";
    char* made = mkdtemp(templ);
    char real[PATH_MAX];
    // realpath resolves links in the way, so root() can be compared with the absolute path getcwd
    // reports. If either call fails, root_ stays empty and the destructor touches nothing.
    root_ = made && realpath(made, real) ? real : "";
  }
  ~TempTree() {
    if (root_.empty()) return;
    chmod_all();
    // FTW_DEPTH reports a folder after its entries, since remove fails on a folder that isn't
    // empty. FTW_PHYS has links themselves removed, not what they point to.
    nftw(root_.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }
  void dir(const std::string& rel) const {
    std::string p = root_;
    std::stringstream ss(rel);
    std::string part;
    while (std::getline(ss, part, '/')) {
      p += "/" + part;
      // The result is ignored, so levels that already exist do no harm: dir("a/b") makes a, then
      // a/b.
      mkdir(p.c_str(), 0755);
    }
  }
  void file(const std::string& rel, const std::string& content = "") const {
    auto slash = rel.rfind('/');
    // ofstream creates no folders, so the parents come first.
    if (slash != std::string::npos) dir(rel.substr(0, slash));
    std::ofstream(path(rel), std::ios::binary) << content;
  }

 private:
  static int remove_one(const char* p, const struct stat*, int, struct FTW*) {
    ::remove(p);
    return 0;
  }
  void chmod_all() const {
    nftw(root_.c_str(), [](const char* p, const struct stat* st, int, struct FTW*) {
      // chmod follows links, so links are skipped lest a target outside the tree change. Removing
      // an entry needs write and search rights on its folder, which a test may have taken away.
      if (!S_ISLNK(st->st_mode)) chmod(p, (st->st_mode & 07777) | S_IWUSR | S_IRUSR | S_IXUSR);
      return 0;
    }, 16, FTW_PHYS);
  }
  std::string root_;
};

inline std::string read_all(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Sets (or unsets, with nullopt) a variable for the life of the guard.
class EnvGuard {
 public:
  EnvGuard(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // Copied at once, since setenv can invalidate the pointer getenv gave. old_ stays nullopt for
    // a variable that was unset, which the destructor keeps apart from one set to "".
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value)
      setenv(name_.c_str(), value->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ~EnvGuard() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class CwdGuard {
 public:
  explicit CwdGuard(const std::string& dir) {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf)) old_ = buf;
    ok_ = pc::host_change_directory(dir);
  }
  ~CwdGuard() {
    // Later tests in this process would run in the wrong folder, so a failed return ends it.
    if (!old_.empty() && !pc::host_change_directory(old_)) std::abort();
  }
  CwdGuard(const CwdGuard&) = delete;
  CwdGuard& operator=(const CwdGuard&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

// Every DUNSK_DEV_<NAME> cleared, so a test sees only what it maps itself.
class NoDeviceMaps {
 public:
  NoDeviceMaps() {
    // EnvGuard can be neither copied nor moved, so the vector holds pointers to the guards.
    for (const char* n : {"CON", "PRN", "LPT1", "LPT2", "LPT3", "AUX", "COM1", "COM2", "NUL"})
      guards_.emplace_back(std::make_unique<EnvGuard>(std::string("DUNSK_DEV_") + n, std::nullopt));
  }

 private:
  std::vector<std::unique_ptr<EnvGuard>> guards_;
};

}  // namespace dos_test
