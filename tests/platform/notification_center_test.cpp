/*
 * Checks NotificationCenter, which hands named notifications with a sender pointer and a userInfo
 * map to registered handlers. An observer matches when its name is empty or equal and its sender
 * is null or equal, and handlers run synchronously on the posting thread. The later tests fix the
 * removal rules. A handler may remove observers or add new ones during a post, and removed ones
 * are not called. removeObserver on one thread returns only after a running call of that handler
 * on another has finished, so the handler's captures may then be destroyed.
 */
#include "platform/notification_center.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using platform::Notification;
using platform::NotificationCenter;

TEST(NotificationCenter, DeliversByNameAndSender) {
  NotificationCenter center;
  int senderA = 0, senderB = 0;
  std::vector<std::string> got;
  center.addObserver("kZIDPlayStartedNotification", nullptr,
                     [&](const Notification& n) { got.push_back("any:" + n.name.toStdString()); });
  center.addObserver("kZIDPlayStartedNotification", &senderA,
                     [&](const Notification&) { got.push_back("fromA"); });
  center.addObserver("", nullptr,
                     [&](const Notification& n) { got.push_back("all:" + n.name.toStdString()); });

  // senderB matches no observer's sender, so only the two null-sender observers fire, in the order
  // they were added.
  center.post("kZIDPlayStartedNotification", &senderB, {{"kZIDPlayOpenedURLKey", "x"}});
  EXPECT_EQ(got, (std::vector<std::string>{"any:kZIDPlayStartedNotification",
                                           "all:kZIDPlayStartedNotification"}));
  got.clear();
  center.post("kZIDPlayStartedNotification", &senderA);
  // From senderA all three match: the any-sender observer, the senderA observer and the empty-name
  // observer.
  EXPECT_EQ(got.size(), 3u);
  got.clear();
  // A different name reaches only the observer registered with an empty name.
  center.post("kZIDPlayStoppedNotification", &senderA);
  EXPECT_EQ(got, (std::vector<std::string>{"all:kZIDPlayStoppedNotification"}));
}

TEST(NotificationCenter, CarriesUserInfoAndSender) {
  NotificationCenter center;
  int sender = 0;
  Notification seen;
  center.addObserver("n", nullptr, [&](const Notification& n) { seen = n; });
  center.post("n", &sender, {{"PlayStoppedTime", 12.5}});
  EXPECT_EQ(seen.object, &sender);
  EXPECT_DOUBLE_EQ(seen.userInfo.value("PlayStoppedTime").toDouble(), 12.5);
}

TEST(NotificationCenter, DeliversOnThePostingThread) {
  NotificationCenter center;
  std::thread::id deliveredOn;
  center.addObserver("n", nullptr,
                     [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
  std::thread::id posterId;
  std::thread poster([&] {
    posterId = std::this_thread::get_id();
    center.post("n");
  });
  poster.join();
  EXPECT_EQ(deliveredOn, posterId);
}

TEST(NotificationCenter, RemovalDuringAPostIsSafe) {
  NotificationCenter center;
  std::vector<std::string> calls;
  // The handler captures second and self by reference, so it sees the ids assigned after
  // registration.
  NotificationCenter::ObserverId second = 0, self = 0;
  self = center.addObserver("n", nullptr, [&](const Notification&) {
    calls.push_back("first removes itself and the second");
    center.removeObserver(self);
    center.removeObserver(second);
    // An observer added during a post is not called by that post, only by the next one.
    center.addObserver("n", nullptr, [&](const Notification&) { calls.push_back("added later"); });
  });
  second =
      center.addObserver("n", nullptr, [&](const Notification&) { calls.push_back("second"); });
  center.post("n");
  // second was removed before its turn in this post, so it never ran although it was registered
  // when the post began.
  EXPECT_EQ(calls, (std::vector<std::string>{"first removes itself and the second"}));
  calls.clear();
  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"added later"}));
}

TEST(NotificationCenter, RemovalWaitsForACallRunningOnAnotherThread) {
  NotificationCenter center;
  std::atomic<bool> entered{false}, finished{false};
  auto id = center.addObserver("n", nullptr, [&](const Notification&) {
    entered = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    finished = true;
  });
  std::thread poster([&] { center.post("n"); });
  while (!entered) std::this_thread::yield();
  center.removeObserver(id);
  EXPECT_TRUE(finished);  // the handler's captures may now be destroyed
  poster.join();
}

// Posts from several threads while observers come and go: no crash, no call
// after removal (ThreadSanitizer checks the rest).
TEST(NotificationCenter, PostsFromManyThreadsWhileObserversChange) {
  NotificationCenter center;
  std::atomic<int> delivered{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> posters;
  for (int t = 0; t < 3; ++t) {
    posters.emplace_back([&] {
      while (!stop) center.post("kZIDPlayInfoUpdatedNotification");
    });
  }
  for (int i = 0; i < 300; ++i) {
    // alive is shared with the handler and set false right after removal, so any call arriving
    // after removeObserver fails the EXPECT inside the handler.
    auto alive = std::make_shared<std::atomic<bool>>(true);
    auto id = center.addObserver("kZIDPlayInfoUpdatedNotification", nullptr,
                                 [alive, &delivered](const Notification&) {
                                   EXPECT_TRUE(alive->load());
                                   ++delivered;
                                 });
    std::this_thread::yield();
    if (i == 0) {
      // On a loaded machine the posters may not run at all within a yield:
      // the first observer waits (bounded) until one post reached it.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (delivered == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    }
    center.removeObserver(id);
    *alive = false;
  }
  stop = true;
  for (auto& t : posters) t.join();
  // At least one post must have reached an observer, or the loop checked nothing about concurrent
  // delivery.
  EXPECT_GT(delivered, 0);
}

}  // namespace
