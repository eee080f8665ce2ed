#include "thumbnails/blocking_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace thumbnails {
namespace {

using namespace std::chrono_literals;

// Returns once `count` consumers are blocked in pop (their waits have begun).
void waitUntilWaiting(const BlockingQueue<int>& queue, std::size_t count) {
  while (queue.waiting() < count) std::this_thread::yield();
}

TEST(BlockingQueueTest, PopsInOrder) {
  BlockingQueue<int> queue;
  for (int i = 1; i <= 3; ++i) queue.push(i);
  int value = 0;
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(queue.pop(value));
    EXPECT_EQ(value, i);
  }
}

TEST(BlockingQueueTest, FinishedDrainsThenFails) {
  BlockingQueue<int> queue;
  queue.push(7);
  queue.setFinished(true);
  int value = 0;
  ASSERT_TRUE(queue.pop(value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(queue.pop(value));
}

TEST(BlockingQueueTest, AbortFailsEvenWithElementsQueued) {
  BlockingQueue<int> queue;
  queue.push(7);
  queue.setAbort(true);
  int value = 0;
  EXPECT_FALSE(queue.pop(value));
  EXPECT_EQ(value, 0);
  // Clearing the abort makes the queue usable again.
  queue.setAbort(false);
  ASSERT_TRUE(queue.pop(value));
  EXPECT_EQ(value, 7);
}

// An abort set while no consumer was waiting still fails the next pop on an
// empty queue instead of leaving it waiting for a wake-up that already went.
TEST(BlockingQueueTest, AbortBeforeThePopFailsIt) {
  BlockingQueue<int> queue;
  queue.setAbort(true);
  int value = 0;
  EXPECT_FALSE(queue.pop(value));
}

TEST(BlockingQueueTest, KeepLatestTakesTheNewestAndDropsTheRest) {
  BlockingQueue<int> queue;
  queue.setKeepLatest(true);
  for (int i = 1; i <= 10; ++i) queue.push(i);
  int value = 0;
  ASSERT_TRUE(queue.pop(value));
  EXPECT_EQ(value, 10);
  EXPECT_EQ(queue.size(), 0u);
}

// Abort and finished both wake every consumer that is waiting.
TEST(BlockingQueueTest, AbortAndFinishedWakeEveryWaiter) {
  for (const bool abort : {true, false}) {
    SCOPED_TRACE(abort ? "abort" : "finished");
    BlockingQueue<int> queue;
    std::atomic<int> failed{0};
    std::vector<std::thread> consumers;
    for (int i = 0; i < 4; ++i) {
      consumers.emplace_back([&] {
        int value;
        if (!queue.pop(value)) ++failed;
      });
    }
    waitUntilWaiting(queue, 4);
    if (abort) {
      queue.setAbort(true);
    } else {
      queue.setFinished(true);
    }
    for (auto& consumer : consumers) consumer.join();
    EXPECT_EQ(failed, 4);
  }
}

// Several sleeping consumers and pushes in quick succession: every element is
// taken while the consumers are still waiting (nothing sits in the queue with
// idle consumers).
TEST(BlockingQueueTest, QuickPushesReachSeveralWaitingConsumers) {
  BlockingQueue<int> queue;
  std::atomic<int> taken{0};
  std::vector<std::thread> consumers;
  for (int i = 0; i < 4; ++i) {
    consumers.emplace_back([&] {
      int value;
      if (queue.pop(value)) ++taken;
    });
  }
  waitUntilWaiting(queue, 4);
  for (int i = 0; i < 4; ++i) queue.push(i);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (taken < 4 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(taken, 4);
  queue.setAbort(true);
  for (auto& consumer : consumers) consumer.join();
}

// Paused, a waiting consumer takes nothing while elements arrive; resumed, it
// takes them as one burst (keep-latest: the newest).
TEST(BlockingQueueTest, APausedQueueHoldsItsElementsUntilResumed) {
  BlockingQueue<int> queue;
  queue.setKeepLatest(true);
  queue.setPaused(true);
  int value = 0;
  std::thread consumer([&] { EXPECT_TRUE(queue.pop(value)); });
  waitUntilWaiting(queue, 1);
  for (int i = 1; i <= 3; ++i) queue.push(i);
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue.waiting(), 1u);
  queue.setPaused(false);
  consumer.join();
  EXPECT_EQ(value, 3);
  EXPECT_EQ(queue.size(), 0u);
}

}  // namespace
}  // namespace thumbnails
