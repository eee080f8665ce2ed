#pragma once
// Running work on the main (GUI) thread.
//
// The main thread is the thread of the QCoreApplication, which must exist before
// either call is used. Tasks run from the Qt event loop, in the order they were
// queued, also while a modal dialog or a menu runs its own loop.

#include <functional>

namespace platform {

// True on the thread of the QCoreApplication.
bool isMainThread();

// Queues `task` to run on the main thread and returns at once. Callable from any
// thread. Tasks still queued when the application object is destroyed are dropped.
void runOnMain(std::function<void()> task);

// Runs `task` on the main thread and waits for it to finish. On the main thread
// it runs inline. Never call it from a thread the main thread may be waiting
// for: both would wait forever.
void runOnMainAndWait(const std::function<void()>& task);

}  // namespace platform
