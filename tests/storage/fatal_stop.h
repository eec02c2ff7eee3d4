// Runs a fatal stop headless: the exit routine's "Hit RETURN" gets its Enter
// from a key script, and the screen it leaves is kept for the test to read.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/host.h"
#include "session/session.h"
#include "storage/fatal.h"
#include "toolkit/screen.h"

class FatalStop {
 public:
  FatalStop() {
    // The program's exit routine, as the form program passes it in: its
    // message is what the tests read.
    storage::set_fatal_exit(sess::exit_with_message);
    install_exit_screen();
    const std::string base = testing::TempDir() + "storage_fatal_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
    keys_ = base + ".keys";
    screen_ = base + ".screen";
    std::ofstream(keys_) << "<Enter>";
    std::remove(screen_.c_str());
    pc::set_env("DUNSK_KEYS", keys_);
    pc::set_env("DUNSK_SCREEN", screen_);
  }
  ~FatalStop() {
    storage::set_fatal_exit(nullptr);
    pc::unset_env("DUNSK_KEYS");
    pc::unset_env("DUNSK_SCREEN");
    std::remove(keys_.c_str());
    std::remove(screen_.c_str());
  }
  FatalStop(const FatalStop&) = delete;
  FatalStop& operator=(const FatalStop&) = delete;

  // The screen the stopped child left behind.
  std::string screen() const {
    std::ifstream in(screen_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string keys_, screen_;
};
