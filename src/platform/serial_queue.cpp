#include "platform/serial_queue.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace platform {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
  thread_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() {
  if (isCurrent()) {
    std::fprintf(stderr, "SerialQueue \"%s\" destroyed by one of its own tasks\n", label_.c_str());
    std::abort();
  }
  shutdown();
  if (thread_.joinable()) thread_.join();
}

bool SerialQueue::async(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

bool SerialQueue::sync(const Task& task) {
  if (isCurrent()) {
    task();
    return true;
  }
  // The queue runs its own copy of the task. The completion state lives on
  // the heap, shared by both threads: nothing the queue touches is on this
  // thread's stack, which is reused the moment the wait is over.
  struct Completion {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
  };
  auto completion = std::make_shared<Completion>();
  const bool queued = async([completion, task] {
    task();
    std::lock_guard lock(completion->mutex);
    completion->done = true;
    completion->cv.notify_one();
  });
  if (!queued) return false;
  std::unique_lock lock(completion->mutex);
  completion->cv.wait(lock, [&] { return completion->done; });
  return true;
}

bool SerialQueue::after(std::chrono::milliseconds delay, Task task) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    delayed_.emplace(Clock::now() + delay, std::move(task));
  }
  wake_.notify_one();
  return true;
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

void SerialQueue::shutdown() {
  std::multimap<Clock::time_point, Task> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(delayed_);
  }
  wake_.notify_one();
  dropped.clear();  // outside the lock: a task's captures may call back into the queue
  if (isCurrent()) return;
  std::unique_lock lock(mutex_);
  drained_.wait(lock, [&] { return finished_; });
}

void SerialQueue::run() {
  // Linux thread names are at most 15 bytes.
  pthread_setname_np(pthread_self(), label_.substr(0, 15).c_str());
  std::unique_lock lock(mutex_);
  for (;;) {
    // Move delayed tasks that are due into the FIFO, in time order.
    const auto now = Clock::now();
    while (!delayed_.empty() && delayed_.begin()->first <= now) {
      tasks_.push_back(std::move(delayed_.begin()->second));
      delayed_.erase(delayed_.begin());
    }
    if (!tasks_.empty()) {
      Task task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      task = nullptr;  // captured state dies on the queue, outside the lock
      lock.lock();
      continue;
    }
    if (closed_) break;
    if (delayed_.empty()) {
      wake_.wait(lock);
    } else {
      // A copy: the wait reads its deadline again after waking, and by then
      // a shutdown may have freed the task that held it.
      const Clock::time_point due = delayed_.begin()->first;
      wake_.wait_until(lock, due);
    }
  }
  finished_ = true;
  drained_.notify_all();
}

}  // namespace platform
