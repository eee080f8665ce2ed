/*
 * Keeps observers as shared entries in one list guarded by mutex_; each entry also has its own
 * callMutex, condition variable and list of threads currently running its handler. post copies the
 * matching entries out and calls them without holding mutex_, which is what lets handlers add,
 * remove or post. removeObserver takes the entry out of the list, marks it removed, and waits
 * until no other thread is inside a call.
 */
#include "platform/notification_center.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
  // A function-local static, created on first use.
  static NotificationCenter center;
  return center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const QString& name,
                                                               const void* sender,
                                                               Handler handler) {
  // The entry is filled in before the lock is taken; only the id and the list need mutex_.
  auto observer = std::make_shared<Observer>();
  observer->name = name;
  observer->sender = sender;
  observer->handler = std::move(handler);
  std::lock_guard lock(mutex_);
  observer->id = nextId_++;
  observers_.push_back(observer);
  return observer->id;
}

void NotificationCenter::removeObserver(ObserverId id) {
  std::shared_ptr<Observer> observer;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(observers_.begin(), observers_.end(),
                           [id](const auto& o) { return o->id == id; });
    if (it == observers_.end()) return;
    observer = *it;
    observers_.erase(it);
  }
  const auto self = std::this_thread::get_id();
  std::unique_lock lock(observer->callMutex);
  observer->removed = true;
  // Calls on the removing thread itself are exempt, so a handler that removes itself returns
  // instead of waiting for its own call to end.
  observer->callEnded.wait(lock, [&] {
    return std::all_of(observer->runningOn.begin(), observer->runningOn.end(),
                       [&](std::thread::id t) { return t == self; });
  });
}

void NotificationCenter::post(const QString& name, const void* sender,
                              const QVariantMap& userInfo) {
  std::vector<std::shared_ptr<Observer>> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& o : observers_) {
      // An empty name matches every name, and a null sender matches any sender.
      if ((o->name.isEmpty() || o->name == name) && (!o->sender || o->sender == sender)) {
        matching.push_back(o);
      }
    }
  }
  const Notification notification{name, sender, userInfo};
  const auto self = std::this_thread::get_id();
  for (const auto& o : matching) {
    {
      std::lock_guard lock(o->callMutex);
      // This check and the runningOn push share callMutex with removal, so a removal either sees
      // this call and waits for it, or the post sees the removal and skips the call.
      if (o->removed) continue;
      o->runningOn.push_back(self);
    }
    o->handler(notification);
    {
      std::lock_guard lock(o->callMutex);
      // Erases only one entry for this thread, so nested calls on the same thread each remove
      // their own.
      o->runningOn.erase(std::find(o->runningOn.begin(), o->runningOn.end(), self));
    }
    o->callEnded.notify_all();
  }
}

}  // namespace platform
