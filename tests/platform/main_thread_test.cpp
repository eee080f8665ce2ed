/*
 * Checks the main-thread helpers. runOnMain queues a task for the main event loop, even when
 * called on the main thread itself, and tasks from one worker run in posting order.
 * runOnMainAndWait runs the task inline when already on the main thread; from a worker it blocks
 * until the main thread has run the task. Queued work only runs while the test pumps events
 * through processEventsUntil.
 */
#include "platform/main_thread.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "support/temp_home.h"

namespace {

TEST(MainThread, TasksFromOtherThreadsRunOnTheMainThreadInOrder) {
  ASSERT_TRUE(platform::isMainThread());
  std::vector<int> order;  // touched only on the main thread
  std::atomic<bool> allOnMain{true};
  std::thread worker([&] {
    EXPECT_FALSE(platform::isMainThread());
    for (int i = 0; i < 100; ++i) {
      platform::runOnMain([&, i] {
        allOnMain = allOnMain && platform::isMainThread();
        order.push_back(i);
      });
    }
  });
  // Joining first is harmless because runOnMain only queues; the 100 tasks run during the pumping
  // below.
  worker.join();
  ASSERT_TRUE(testsupport::processEventsUntil([&] { return order.size() == 100; }));
  EXPECT_TRUE(allOnMain);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST(MainThread, RunOnMainFromTheMainThreadIsQueuedNotInline) {
  bool ran = false;
  platform::runOnMain([&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_TRUE(testsupport::processEventsUntil([&] { return ran; }));
}

TEST(MainThread, RunOnMainAndWaitRunsInlineOnTheMainThread) {
  bool ran = false;
  platform::runOnMainAndWait([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(MainThread, RunOnMainAndWaitFromAWorkerReturnsAfterTheTask) {
  int value = 0;  // written on the main thread, read by the worker after the wait
  std::atomic<bool> workerDone{false};
  std::atomic<int> seen{-1};
  std::thread worker([&] {
    platform::runOnMainAndWait([&] {
      EXPECT_TRUE(platform::isMainThread());
      value = 42;
    });
    seen = value;
    workerDone = true;
  });
  // The worker stays blocked until the main loop runs its task, so events must be pumped before
  // the join or both threads would wait forever.
  ASSERT_TRUE(testsupport::processEventsUntil([&] { return workerDone.load(); }));
  worker.join();
  EXPECT_EQ(seen, 42);
}

}  // namespace
