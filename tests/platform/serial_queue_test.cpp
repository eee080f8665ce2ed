#include "platform/serial_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::SerialQueue;

TEST(SerialQueue, RunsTasksOneAtATimeInOrderOnItsOwnThread) {
  SerialQueue queue("mpv");
  std::vector<int> order;  // touched only by the queue's tasks
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  for (int i = 0; i < 200; ++i) {
    queue.async([&, i] {
      if (running.fetch_add(1) != 0) overlapped = true;
      EXPECT_TRUE(queue.isCurrent());
      order.push_back(i);
      running.fetch_sub(1);
    });
  }
  std::vector<int> seen;
  queue.sync([&] { seen = order; });
  EXPECT_FALSE(overlapped);
  ASSERT_EQ(seen.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, SyncFromItsOwnTaskRunsInline) {
  SerialQueue queue("inline");
  bool inner = false;
  queue.sync([&] { queue.sync([&] { inner = true; }); });
  EXPECT_TRUE(inner);
}

// A value computed on the queue comes back to the caller; from the queue's own
// task it is computed inline; once shut down the caller gets the fallback.
TEST(SerialQueue, SyncValueReturnsTheTasksValueOrTheFallback) {
  SerialQueue queue("value");
  EXPECT_EQ(queue.syncValue([&] { return queue.isCurrent() ? 7 : -7; }, 0), 7);
  const std::string inner = queue.syncValue(
      [&] { return queue.syncValue([] { return std::string(1000, 'x'); }, std::string()); },
      std::string("none"));
  EXPECT_EQ(inner, std::string(1000, 'x'));
  queue.shutdown();
  bool ran = false;
  EXPECT_EQ(queue.syncValue(
                [&] {
                  ran = true;
                  return 7;
                },
                -1),
            -1);
  EXPECT_FALSE(ran);
}

TEST(SerialQueue, DelayedTasksRunInTimeOrderAfterTheirDelay) {
  SerialQueue queue("after");
  std::mutex m;
  std::vector<int> order;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration firstAt{};
  std::promise<void> lastRan;
  queue.after(60ms, [&] {
    std::lock_guard lock(m);
    order.push_back(2);
    lastRan.set_value();
  });
  queue.after(20ms, [&] {
    std::lock_guard lock(m);
    firstAt = std::chrono::steady_clock::now() - start;
    order.push_back(1);
  });
  queue.async([&] {
    std::lock_guard lock(m);
    order.push_back(0);
  });
  ASSERT_EQ(lastRan.get_future().wait_for(10s), std::future_status::ready);
  std::lock_guard lock(m);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_GE(firstAt, 20ms);
}

TEST(SerialQueue, ShutdownRunsQueuedWorkDropsPendingDelaysAndRefusesMore) {
  SerialQueue queue("shutdown");
  std::atomic<int> ran{0};
  std::atomic<bool> delayedRan{false};
  queue.async([&] { std::this_thread::sleep_for(30ms); });
  for (int i = 0; i < 50; ++i) queue.async([&] { ++ran; });
  queue.after(10s, [&] { delayedRan = true; });
  queue.shutdown();
  EXPECT_EQ(ran, 50);
  EXPECT_FALSE(delayedRan);
  EXPECT_FALSE(queue.async([&] { ++ran; }));
  EXPECT_FALSE(queue.after(0ms, [&] { ++ran; }));
  EXPECT_FALSE(queue.sync([&] { ++ran; }));
  EXPECT_EQ(ran, 50);
  queue.shutdown();  // a second shutdown is harmless
}

// Many producers against one queue while it shuts down: every accepted task
// runs exactly once, each producer's tasks in its own order, none after
// shutdown returns.
TEST(SerialQueue, ShutdownUnderContention) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    auto queue = std::make_unique<SerialQueue>("contention");
    constexpr int kProducers = 4;
    std::vector<int> lastSeen(kProducers, -1);  // touched only on the queue
    std::atomic<int> accepted{0}, executed{0};
    std::atomic<bool> outOfOrder{false}, shutDown{false}, ranLate{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
      producers.emplace_back([&, p] {
        for (int i = 0; i < 2000; ++i) {
          bool ok = queue->async([&, p, i] {
            if (shutDown) ranLate = true;
            if (lastSeen[p] >= i) outOfOrder = true;
            lastSeen[p] = i;
            ++executed;
          });
          if (!ok) break;
          ++accepted;
          if (i % 100 == 0) queue->sync([] {});
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
    queue->shutdown();
    shutDown = true;
    for (auto& t : producers) t.join();
    queue.reset();
    EXPECT_EQ(executed, accepted);
    EXPECT_FALSE(outOfOrder);
    EXPECT_FALSE(ranLate);
  }
}

TEST(SerialQueue, ShutdownFromItsOwnTaskClosesTheQueue) {
  SerialQueue queue("self");
  std::atomic<bool> later{false};
  queue.sync([&] { queue.shutdown(); });
  EXPECT_FALSE(queue.async([&] { later = true; }));
}

TEST(SerialQueue, NamesItsThread) {
  SerialQueue queue("com.solvimedia.player.mpvgl");
  char name[32] = {};
  queue.sync([&] { pthread_getname_np(pthread_self(), name, sizeof name); });
  EXPECT_STREQ(name, "com.solvimedia.");  // Linux keeps 15 bytes
}

}  // namespace

namespace {

// The queue's thread waits for a delayed task's time; a shutdown drops the
// task while it waits. The wait must not read the dropped task's time (the
// address sanitizer build catches such a read).
TEST(SerialQueue, AShutdownWhileWaitingForADelayedTaskReadsNothingFreed) {
  for (int i = 0; i < 20; ++i) {
    platform::SerialQueue queue("delayed");
    bool ran = false;
    queue.after(std::chrono::hours(1), [&ran] { ran = true; });
    queue.sync([] {});  // the thread is back in its loop, waiting for the hour
    queue.shutdown();
    EXPECT_FALSE(ran);
  }
}

}  // namespace
