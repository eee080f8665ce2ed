#include "engine/engine_extensions.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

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

// The render context is freed on the renderer's queue while the main thread
// tears the rest of the video down: each thread's trap catches its own crash,
// and the handlers from before either was armed are back afterwards.
TEST(CrashTrap, TrapsOnTwoThreadsAtOnceEachReturnToTheirOwn) {
  struct sigaction before {};
  sigaction(SIGSEGV, nullptr, &before);
  volatile bool mainTrapped = false;
  volatile bool workerTrapped = false;
  if (sigsetjmp(engine::catch_env, 1) != 0) {
    mainTrapped = true;
  } else {
    engine::set_signal_handler();
    std::thread worker([&] {
      volatile bool trapped = false;
      if (sigsetjmp(engine::catch_env, 1) != 0) {
        trapped = true;
      } else {
        engine::set_signal_handler();
        raise(SIGSEGV);
      }
      engine::restore_signal_handler();
      workerTrapped = trapped;
    });
    worker.join();
    // The main thread's trap is still armed and still its own.
    raise(SIGSEGV);
  }
  engine::restore_signal_handler();
  EXPECT_TRUE(workerTrapped);
  EXPECT_TRUE(mainTrapped);
  struct sigaction after {};
  sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
