#pragma once
// A named first-in-first-out worker thread.
//
// Threads: every member may be called from any thread. Tasks run one at a time,
// in the order they were queued, on the queue's own thread; a delayed task joins
// that order when its time comes.
//
// Shutdown (`shutdown()`, also run by the destructor): the queue stops taking
// new work, runs every task that was already queued (delayed tasks that are not
// yet due are dropped, never run), then its thread ends and is joined. After
// shutdown `async` and `after` drop the task and return false; `sync` runs
// nothing and returns false. Calling `shutdown()` from a task of the queue
// itself only closes the queue; the thread is joined by the destructor, which
// must not run on the queue's own thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class SerialQueue {
 public:
  using Task = std::function<void()>;

  explicit SerialQueue(std::string label);
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }

  // Queues a task and returns at once. False when the queue is shut down.
  bool async(Task task);

  // Runs a task on the queue and waits for it. Called from a task of this very
  // queue, it runs the task inline (waiting would never end). False when the
  // queue is shut down.
  bool sync(const Task& task);

  // Runs `fn` on the queue, waits for it and returns its value; `fallback`
  // when the queue is shut down. The value travels in a cell allocated for this
  // call, never in the caller's stack frame: the queue's thread writes only
  // memory that is fresh to both threads.
  template <typename T, typename Fn>
  T syncValue(Fn fn, T fallback);

  // Queues a task to run once `delay` has passed. False when shut down.
  bool after(std::chrono::milliseconds delay, Task task);

  // True on the queue's own thread.
  bool isCurrent() const;

  // See the header comment. Blocks until the queued tasks have run.
  void shutdown();

 private:
  using Clock = std::chrono::steady_clock;
  void run();

  const std::string label_;

  // Guarded by mutex_.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<Task> tasks_;
  std::multimap<Clock::time_point, Task> delayed_;
  bool closed_ = false;
  bool finished_ = false;

  std::thread thread_;  // started last, after every field above exists
};

template <typename T, typename Fn>
T SerialQueue::syncValue(Fn fn, T fallback) {
  if (isCurrent()) return fn();
  auto cell = std::make_shared<T>(std::move(fallback));
  sync([cell, fn] { *cell = fn(); });
  return std::move(*cell);
}

}  // namespace platform
