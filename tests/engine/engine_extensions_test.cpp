#include "engine/engine_extensions.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

// A crash inside the guarded teardown returns to the trap; the previous
// handlers are back afterwards.
TEST(CrashTrap, ACrashOnTheTeardownThreadReturnsToTheTrap) {
  struct sigaction before {};
  sigaction(SIGSEGV, nullptr, &before);
  volatile bool trapped = false;
  engine::lock_mutex();
  if (sigsetjmp(engine::catch_env, 1) != 0) {
    trapped = true;
  } else {
    engine::set_signal_handler();
    raise(SIGSEGV);
  }
  engine::restore_signal_handler();
  engine::unlock_mutex();
  EXPECT_TRUE(trapped);
  struct sigaction after {};
  sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  // The video mutex is free again.
  EXPECT_TRUE(engine::try_lock_mutex());
  engine::unlock_mutex();
}

}  // namespace
