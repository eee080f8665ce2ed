#pragma once
// A test fixture with one engine session, its delegates recorded, the log
// written to a file, and every engine call checked for errors at the end.

#include <gtest/gtest.h>

#include <QFile>
#include <chrono>
#include <memory>

#include "engine/core_controller.h"
#include "platform/log.h"
#include "platform/usage_events.h"
#include "recording_delegates.h"
#include "support/temp_home.h"

namespace enginetest {

using engine::CoreController;
using testsupport::processEventsUntil;

class EngineSession : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Logger::shared().setConsoleEnabled(false);
    logFile_ = *platform::Logger::shared().startFileLogger(home_.stateHome());
    platform::resetEventCounts();
    core_ = std::make_unique<CoreController>();
    core_->setDelegate(&delegate_);
    core_->setDispDelegate(&display_);
    core_->setApplicationHooks(&host_);
  }

  void TearDown() override {
    core_->setModelObserver(nullptr);  // the test's observers are gone
    if (core_->state() != engine::kStateStopped) {
      core_->performStop();
      processEventsUntil(
          [&] { return core_->state() == engine::kStateStopped && !core_->handle(); });
    }
    core_.reset();
    platform::Logger::shared().flush();
    // Every engine call the session makes must be one libmpv 0.35 accepts.
    EXPECT_FALSE(logText().contains("mpv API error")) << logText().toStdString();
    platform::Logger::shared().stopFileLogger();
  }

  QString logText() {
    platform::Logger::shared().flush();
    QFile f(logFile_);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  bool waitFor(const QString& event, int count = 1, int seconds = 20) {
    return processEventsUntil([&] { return log_.count(event) >= count; },
                              std::chrono::seconds(seconds));
  }

  // Plays `path` and, once it started, unpauses it as the player controller
  // does. Left paused, the picture stays on its first frame however slowly
  // the test runs (the sanitizer builds).
  void playToStart(const QString& path, bool unpause = true) {
    core_->playMedia(path);
    ASSERT_TRUE(waitFor("started")) << log_.events().join(",").toStdString();
    if (unpause) core_->performStart();
  }

  testsupport::TempHome home_;
  QString logFile_;
  EventLog log_;
  enginetest::RecordingDelegate delegate_{log_};
  enginetest::RecordingDisplayDelegate display_{log_};
  enginetest::TestDisplayHost host_{log_};
  std::unique_ptr<CoreController> core_;
};

}  // namespace enginetest
