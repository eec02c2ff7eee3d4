// Holds between workstations: a lock excludes every other open, in this
// process too, keeps its holder's note, and dies with its holder.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "tests/platform/dos_fixture.h"

namespace {

using dos_test::EnvGuard;
using dos_test::TempTree;

TEST(Locks, ASecondTakerIsRefusedUntilTheHolderLetsGo) {
  TempTree t;
  EnvGuard drive("DUNSK_DRIVE_C", t.root());
  const int a = pc::dos_lock("C:\\R.C7@", 0, false);
  ASSERT_GE(a, 0);
  EXPECT_TRUE(pc::dos_lock_taken("C:\\R.C7@", 0));
  // The second attempt comes from the process that already holds slot 0, so exclusion has to work
  // between two opens here and not just between processes. 33 is the DOS code for a lock
  // violation.
  EXPECT_EQ(pc::dos_lock("C:\\R.C7@", 0, false), -1);
  EXPECT_EQ(pc::dos_error(), 33);
  const int other_slot = pc::dos_lock("C:\\R.C7@", 1, false);  // independent of slot 0
  EXPECT_GE(other_slot, 0);
  pc::dos_lock_note(a, "OFFICE-1");
  EXPECT_EQ(pc::dos_lock_holder("C:\\R.C7@"), "OFFICE-1");
  pc::dos_unlock(a);
  pc::dos_unlock(other_slot);
  EXPECT_FALSE(pc::dos_lock_taken("C:\\R.C7@", 0));
  const int b = pc::dos_lock("C:\\R.C7@", 0, false);
  EXPECT_GE(b, 0);
  pc::dos_unlock(b);
}

TEST(Locks, ALockDiesWithAKilledHolder) {
  TempTree t;
  EnvGuard drive("DUNSK_DRIVE_C", t.root());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    const int h = pc::dos_lock("C:\\R.C7@", 0, false);
    char c = h >= 0 ? 'y' : 'n';
    [[maybe_unused]] auto n = write(ready[1], &c, 1);
    // Keeps the child alive with the lock held. SIGKILL ends it here, so no unlock call runs and
    // the release has to come from the system.
    pause();
    _exit(0);
  }
  char c = 0;
  // Blocks until the child has tried for the lock; without this wait the checks below could run
  // before the lock exists.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_TRUE(pc::dos_lock_taken("C:\\R.C7@", 0));
  EXPECT_EQ(pc::dos_lock("C:\\R.C7@", 0, false), -1);
  kill(child, SIGKILL);
  // kill only sends the signal. Waiting until the child is gone ensures its descriptors are closed
  // before the lock is tried again.
  waitpid(child, nullptr, 0);
  const int h = pc::dos_lock("C:\\R.C7@", 0, true);
  EXPECT_GE(h, 0);
  pc::dos_unlock(h);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
