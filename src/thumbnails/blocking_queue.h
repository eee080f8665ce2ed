#pragma once
// A FIFO queue whose pop blocks until an element arrives, with three switches:
//
// - abort: every waiting and every future pop fails at once (the owner's way to
//   make its consumers end);
// - finished: the producer will push nothing more; pops drain what is queued,
//   then fail;
// - keepLatest: a pop first drops every element but the newest (hover requests,
//   where only the newest position matters);
// - paused: pops wait as if the queue were empty, while pushes go on queueing
//   (so a burst can be held back and then taken as one).
//
// Threads: every member may be called from any thread; all state is guarded by
// one mutex, and nothing else is locked while it is held. `push` never blocks
// beyond that mutex. Setting abort or finished wakes every waiter.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace thumbnails {

template <typename T>
class BlockingQueue {
 public:
  BlockingQueue() = default;
  BlockingQueue(const BlockingQueue&) = delete;
  BlockingQueue& operator=(const BlockingQueue&) = delete;

  // Appends `value`. Wakes one waiting consumer. Every push wakes one, not only
  // a push into an empty queue: with several consumers asleep, a second push
  // that lands before the first woken consumer has taken its element would
  // otherwise leave that second element waiting while consumers sleep.
  void push(T value) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      items_.push_back(std::move(value));
    }
    cond_.notify_one();
  }

  // Blocks until an element can be taken and moves it into `out`; true on
  // success. Fails (false, `out` untouched) when abort is set, or when the
  // queue is empty and finished is set.
  bool pop(T& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Abort is tested before every wait, not only after a wake-up: an abort
    // set while the consumer was busy elsewhere has already sent its wake-up,
    // and waiting for another would never end.
    while (!abort_ && (items_.empty() || paused_)) {
      if (finished_ && items_.empty()) return false;
      ++waiting_;
      cond_.wait(lock);
      --waiting_;
    }
    if (abort_) return false;
    if (keepLatest_) {
      while (items_.size() > 1) items_.pop_front();
    }
    out = std::move(items_.front());
    items_.pop_front();
    return true;
  }

  // Drops every queued element (they are destroyed under the queue's mutex).
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.clear();
  }

  void setAbort(bool abort) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      abort_ = abort;
    }
    cond_.notify_all();
  }

  void setFinished(bool finished) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = finished;
    }
    cond_.notify_all();
  }

  void setPaused(bool paused) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      paused_ = paused;
    }
    cond_.notify_all();
  }

  void setKeepLatest(bool keepLatest) {
    std::lock_guard<std::mutex> lock(mutex_);
    keepLatest_ = keepLatest;
  }

  std::size_t size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_.size();
  }

  // How many consumers are blocked in `pop` right now (a snapshot).
  std::size_t waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable cond_;
  // Guarded by mutex_.
  std::deque<T> items_;
  bool abort_ = false;
  bool finished_ = false;
  bool keepLatest_ = false;
  bool paused_ = false;
  std::size_t waiting_ = 0;
};

}  // namespace thumbnails
