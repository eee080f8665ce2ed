#pragma once
// Named notifications with an optional sender and a userInfo map.
//
// Threads: every member may be called from any thread. `post` calls the
// matching observers synchronously, on the posting thread, in the order they
// were added, and returns when all have run.
//
// Re-entrancy: an observer may post, add or remove observers (itself included)
// while it is being called. An observer removed during a post is not called
// from then on by that post, nor by any post begun after the removal; one
// added during a post is called only by later posts.
//
// Removal: after `removeObserver` returns, the handler is never started again
// and is not running on any other thread (removal waits for such calls to
// finish), so its captures may be destroyed right away. A handler may remove
// itself. Do not remove an observer while holding a lock that its handler,
// running on another thread, may wait for.

#include <QString>
#include <QVariantMap>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

struct Notification {
  QString name;
  const void* object = nullptr;  // the sender, or none
  QVariantMap userInfo;
};

class NotificationCenter {
 public:
  using ObserverId = std::uint64_t;
  using Handler = std::function<void(const Notification&)>;

  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The application's centre.
  static NotificationCenter& defaultCenter();

  // Observes `name` from `sender`, or from any sender when `sender` is null.
  // An empty name observes every notification. Returns an id for removal.
  ObserverId addObserver(const QString& name, const void* sender, Handler handler);

  // Removes one observer; unknown ids are ignored.
  void removeObserver(ObserverId id);

  void post(const QString& name, const void* sender = nullptr, const QVariantMap& userInfo = {});

 private:
  struct Observer {
    ObserverId id;
    QString name;
    const void* sender;
    Handler handler;
    // Guards the two fields below; calls start and end under it.
    std::mutex callMutex;
    std::condition_variable callEnded;
    bool removed = false;
    std::vector<std::thread::id> runningOn;  // one entry per call in progress
  };

  std::mutex mutex_;
  ObserverId nextId_ = 1;
  std::vector<std::shared_ptr<Observer>> observers_;  // guarded by mutex_
};

}  // namespace platform
