/*
 * Test doubles that the engine fixture plugs into CoreController. Each callback appends a name to
 * a shared EventLog, tagged by whether it ran on the main thread, so tests can wait on counts and
 * check which calls came from elsewhere. The display delegate also keeps the last format, byte
 * total and whether buffers were given. TestDisplayHost creates each OffscreenVideoView and keeps
 * a shared pointer to the newest view's renderer, which stays reachable after the view is
 * destroyed.
 */
#pragma once
// Delegates and hosts that record what the engine session tells them, with
// the thread each call came on, and a display host that renders offscreen.

#include <QMutex>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "display/video_renderer.h"
#include "engine/core_controller.h"
#include "platform/main_thread.h"

namespace enginetest {

// Thread-safe list of events ("opened", "started", "stopped", ...).
class EventLog {
 public:
  // Every event goes into events_, and those from other threads also go into offMain_, so offMain
  // is an ordered subset of events.
  void add(const QString& event, bool onMain) {
    std::lock_guard lock(mutex_);
    events_ << event;
    if (!onMain) offMain_ << event;
  }
  QStringList events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  QStringList offMain() const {
    std::lock_guard lock(mutex_);
    return offMain_;
  }
  // Copies the list under the lock and counts the copy, so a polling wait loop copies the whole
  // log on each check.
  int count(const QString& event) const { return events().count(event); }
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    offMain_.clear();
  }

 private:
  // mutable so the const readers can lock it.
  mutable std::mutex mutex_;
  QStringList events_;
  QStringList offMain_;
};

class RecordingDelegate : public engine::CoreControllerDelegate {
 public:
  explicit RecordingDelegate(EventLog& log) : log_(log) {}
  void playbackOpened(engine::CoreController*) override { add("opened"); }
  void playbackStarted(engine::CoreController*) override { add("started"); }
  void playbackWillStop(engine::CoreController*) override { add("willStop"); }
  // The info is stored under this delegate's own mutex before "stopped" is logged. A test that has
  // seen "stopped" therefore finds the matching entry in stopInfos.
  void playbackStopped(engine::CoreController*, const QVariantMap& info) override {
    {
      std::lock_guard lock(mutex_);
      stopInfos_.push_back(info);
    }
    add("stopped");
  }
  void playbackError(engine::CoreController*) override { add("error"); }
  void onPausedForCache() override { add("pausedForCache"); }
  void onEndOfFile() override { add("endOfFile"); }

  // Returns a copy, so callers read it without holding the lock while the engine thread appends.
  std::vector<QVariantMap> stopInfos() const {
    std::lock_guard lock(mutex_);
    return stopInfos_;
  }

 private:
  // isMainThread is evaluated on the thread making the callback, which is what the off-main record
  // needs.
  void add(const char* e) { log_.add(e, platform::isMainThread()); }
  EventLog& log_;
  mutable std::mutex mutex_;
  std::vector<QVariantMap> stopInfos_;
};

class RecordingDisplayDelegate : public engine::CoreDisplayDelegate {
 public:
  explicit RecordingDisplayDelegate(EventLog& log) : log_(log) {}
  // The values are stored before "format" is logged, so a test that waited for "format" reads this
  // call's values. It always returns 0.
  std::int32_t coreControllerStartWithFormat(engine::CoreController*, engine::VideoFormat format,
                                             void* const* buffers, std::uint64_t total) override {
    {
      std::lock_guard lock(mutex_);
      format_ = format;
      buffersGiven_ = buffers != nullptr;
      total_ = total;
    }
    log_.add("format", platform::isMainThread());
    return 0;
  }
  // Draws are neither recorded nor logged.
  void coreControllerDraw(engine::CoreController*, std::uint64_t) override {}
  void coreControllerStop(engine::CoreController*) override {
    log_.add("displayStop", platform::isMainThread());
  }
  engine::VideoFormat format() const {
    std::lock_guard lock(mutex_);
    return format_;
  }
  std::uint64_t total() const {
    std::lock_guard lock(mutex_);
    return total_;
  }
  bool buffersGiven() const {
    std::lock_guard lock(mutex_);
    return buffersGiven_;
  }

 private:
  EventLog& log_;
  mutable std::mutex mutex_;
  engine::VideoFormat format_;
  bool buffersGiven_ = false;
  std::uint64_t total_ = 0;
};

// A video view that renders offscreen through the engine's render context.
class OffscreenVideoView : public engine::EngineVideoView {
 public:
  // Writes its renderer into *lastRenderer (the host's field), so each new view replaces the
  // host's pointer. lastRenderer must not be null.
  OffscreenVideoView(EventLog& log, std::shared_ptr<display::VideoRenderer>* lastRenderer)
      : log_(log), renderer_(std::make_shared<display::VideoRenderer>()) {
    *lastRenderer = renderer_;
  }
  void startMPVOpenGLCBWithMpv(mpv_handle* mpv) override { renderer_->start(mpv); }
  void setDrawPaused(bool paused) override { renderer_->setDrawPaused(paused); }
  // "uninit" is logged only after the renderer has been torn down.
  void uninit() override {
    renderer_->uninit();
    log_.add("uninit", platform::isMainThread());
  }
  void clearGLContext() override {}
  // placed_ becomes true only through place(), which placeVideoView calls, and removeFromSuperview
  // clears it again.
  bool hasSuperview() const override { return placed_; }
  void removeFromSuperview() override { placed_ = false; }
  void adjustFrameByVideoSize(std::int64_t width, std::int64_t height) override {
    // The engine's 64-bit sizes are narrowed to int for the renderer.
    renderer_->setVideoSize(static_cast<int>(width), static_cast<int>(height));
  }
  void setAspectRatio(float ratio) override {
    log_.add("viewAspect:" + QString::number(ratio), platform::isMainThread());
  }
  void setLockAspectRatio(bool lock) override {
    log_.add(lock ? "viewLock:1" : "viewLock:0", platform::isMainThread());
  }
  void saveFrame() override { log_.add("saveFrame", platform::isMainThread()); }
  void restoreFrame() override { log_.add("restoreFrame", platform::isMainThread()); }
  void place() { placed_ = true; }

 private:
  EventLog& log_;
  std::shared_ptr<display::VideoRenderer> renderer_;
  bool placed_ = false;
};

// The window's display view without a window: offscreen rendering, or a
// native child window for the engine's own output.
class TestDisplayHost : public engine::DisplayHost, public engine::ApplicationHooks {
 public:
  explicit TestDisplayHost(EventLog& log) : log_(log) {}

  // For the compatible renderer: a real X11 window for "wid".
  void useNativeWindow(QWidget* window) { window_ = window; }

  // nullopt until useNativeWindow has been given a widget; winId() makes that widget native if it
  // is not already.
  std::optional<std::int64_t> videoHostWindowId() override {
    if (!window_) return std::nullopt;
    return static_cast<std::int64_t>(window_->winId());
  }
  std::unique_ptr<engine::EngineVideoView> makeVideoView() override {
    return std::make_unique<OffscreenVideoView>(log_, &renderer_);
  }
  void placeVideoView(engine::EngineVideoView* view, const engine::VideoFormat&, bool,
                      float) override {
    // The cast relies on every view having come from makeVideoView.
    static_cast<OffscreenVideoView*>(view)->place();
    log_.add("placeVideoView", platform::isMainThread());
  }
  void useHostViewAsVideoView() override { log_.add("hostView", platform::isMainThread()); }
  void detachVideoView() override { log_.add("detach", platform::isMainThread()); }
  void setPlaybackFinalized() override { log_.add("finalized", platform::isMainThread()); }

  // The host serves as its own display view.
  engine::DisplayHost* getDisplayView() override { return this; }
  void showWaitPanel(const QString&) override { log_.add("waitPanel", platform::isMainThread()); }
  void onPlaybackUnpaused() override {}

  std::shared_ptr<display::VideoRenderer> renderer() const { return renderer_; }

 private:
  EventLog& log_;
  QWidget* window_ = nullptr;
  std::shared_ptr<display::VideoRenderer> renderer_;
};

}  // namespace enginetest
