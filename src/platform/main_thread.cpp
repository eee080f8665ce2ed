#include "platform/main_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

namespace platform {
namespace {

// Lives on the main thread and drains the task list when woken. The list is
// guarded by a standard mutex rather than handed over inside Qt events, so the
// hand-over is visible to ThreadSanitizer.
class MainDispatcher : public QObject {
 public:
  explicit MainDispatcher(QObject* parent) : QObject(parent) {}

  void queue(std::function<void()> task) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      wake = !wakePending_;
      wakePending_ = true;
    }
    if (wake) QCoreApplication::postEvent(this, new QEvent(QEvent::User));
  }

 protected:
  // The wake-up event itself carries nothing: it was made on the posting
  // thread and handed over inside Qt, where ThreadSanitizer cannot follow, so
  // it is never read here (Qt sends events of the user range to customEvent).
  void customEvent(QEvent*) override {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(tasks_);
      wakePending_ = false;
    }
    for (auto& task : batch) task();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool wakePending_ = false;
};

MainDispatcher* dispatcher() {
  static std::mutex creation;
  static QPointer<MainDispatcher> instance;
  std::lock_guard lock(creation);
  if (!instance) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
      std::fprintf(stderr, "runOnMain: no QCoreApplication exists\n");
      std::abort();
    }
    auto* d = new MainDispatcher(nullptr);
    d->moveToThread(app->thread());
    // Dies with the application, on the main thread; a later application gets a new one.
    QObject::connect(
        app, &QObject::destroyed, d, [d] { delete d; }, Qt::DirectConnection);
    instance = d;
  }
  return instance;
}

}  // namespace

bool isMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void runOnMain(std::function<void()> task) { dispatcher()->queue(std::move(task)); }

void runOnMainAndWait(const std::function<void()>& task) {
  if (isMainThread()) {
    task();
    return;
  }
  // The completion state is shared on the heap: the waiting thread's stack
  // frame is reused the moment the wait is over.
  struct Completion {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
  };
  auto completion = std::make_shared<Completion>();
  dispatcher()->queue([completion, &task] {
    task();
    std::lock_guard lock(completion->mutex);
    completion->done = true;
    completion->cv.notify_one();
  });
  std::unique_lock lock(completion->mutex);
  completion->cv.wait(lock, [&] { return completion->done; });
}

}  // namespace platform
