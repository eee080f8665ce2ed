// Event handling of the engine session, fed with events as libmpv delivers
// them, for the cases a real engine cannot be made to produce on demand.
#include <gtest/gtest.h>
#include <mpv/client.h>

#include <QFile>

#include "engine/core_controller.h"
#include "platform/log.h"
#include "recording_delegates.h"
#include "support/temp_home.h"

namespace engine {

// Runs the controller's handleEvent inside a sync call on its command queue, so each fed event is
// handled on the same queue the session uses, and its effects are in place when handle returns.
class CoreControllerTestAccess {
 public:
  static void handle(CoreController& core, const mpv_event& event) {
    core.getCommandQueue().sync([&] { core.handleEvent(event); });
  }
};

}  // namespace engine

namespace {

using engine::CoreControllerTestAccess;

// Builds a property-change event as libmpv would deliver it; name and data are only pointed to, so
// both must outlive the handling.
mpv_event propertyEvent(const char* name, mpv_format format, void* data) {
  // The event points at this static, so it stays valid after the return; each call overwrites it,
  // so an event must be handled before propertyEvent is called again.
  static mpv_event_property prop;
  prop = {name, format, data};
  mpv_event event{};
  event.event_id = MPV_EVENT_PROPERTY_CHANGE;
  event.data = &prop;
  return event;
}

// Buffering states of 95 and 90 with the flag set stay silent, 89 is reported, and a cleared flag
// is never reported whatever the level.
TEST(CoreControllerEvents, PausedForCacheIsReportedOnlyBelowNinetyPercent) {
  struct Row {
    const char* name;
    std::int64_t cache;
    int paused;
    bool reported;
  } rows[] = {
      {"cache at 95 %", 95, 1, false},
      {"cache at 90 %", 90, 1, false},
      {"cache at 89 %", 89, 1, true},
      {"not paused", 10, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    enginetest::EventLog log;
    enginetest::RecordingDelegate delegate(log);
    // A fresh controller per row, so no buffering state from the previous row carries over.
    engine::CoreController core;
    core.setDelegate(&delegate);
    std::int64_t cache = row.cache;
    int paused = row.paused;
    // The buffering level goes in first, so the paused-for-cache handler sees this row's level.
    CoreControllerTestAccess::handle(
        core, propertyEvent("cache-buffering-state", MPV_FORMAT_INT64, &cache));
    CoreControllerTestAccess::handle(core,
                                     propertyEvent("paused-for-cache", MPV_FORMAT_FLAG, &paused));
    EXPECT_EQ(log.count("pausedForCache"), row.reported ? 1 : 0);
    // The report must also come from off the main thread, that is, straight from the queue that
    // handled the event.
    EXPECT_EQ(log.offMain().count("pausedForCache"), row.reported ? 1 : 0);
  }
}

// The logger ends each line itself, so one trailing line feed is dropped from the engine text:
// "opening file\n" gives one line, "" gives an empty line, and "two\n\n" keeps one of its two
// feeds.
TEST(CoreControllerEvents, EngineLogLinesLoseOneTrailingLineFeed) {
  testsupport::TempHome home;
  // Keeps the engine lines off the console while the file logger in the temporary home collects
  // them.
  platform::Logger::shared().setConsoleEnabled(false);
  const QString path = *platform::Logger::shared().startFileLogger(home.stateHome());
  engine::CoreController core;
  for (const char* text : {"opening file\n", "", "two\n\n"}) {
    mpv_event_log_message msg{"cplayer", "info", text, MPV_LOG_LEVEL_INFO};
    mpv_event event{};
    event.event_id = MPV_EVENT_LOG_MESSAGE;
    event.data = &msg;
    CoreControllerTestAccess::handle(core, event);
  }
  // Flushes before reading, so buffered lines are in the file.
  platform::Logger::shared().flush();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString log = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(log.contains("[cplayer] info: opening file\n"));
  EXPECT_TRUE(log.contains("[cplayer] info: \n"));
  EXPECT_TRUE(log.contains("[cplayer] info: two\n\n"));
  // Stops the shared logger so it does not go on writing into the temporary home after the test.
  platform::Logger::shared().stopFileLogger();
}

// An idle event before any end of file reports nothing; after an EOF end, the first idle reports
// endOfFile and the second does not report it again.
TEST(CoreControllerEvents, TheIdleEventEndsTheFileOnlyAfterAnEndOfFile) {
  enginetest::EventLog log;
  enginetest::RecordingDelegate delegate(log);
  engine::CoreController core;
  core.setDelegate(&delegate);
  mpv_event idle{};
  idle.event_id = MPV_EVENT_IDLE;
  CoreControllerTestAccess::handle(core, idle);
  EXPECT_EQ(log.count("endOfFile"), 0);
  // Reason EOF with every other field zero.
  mpv_event_end_file end{MPV_END_FILE_REASON_EOF, 0, 0, 0, 0};
  mpv_event endEvent{};
  endEvent.event_id = MPV_EVENT_END_FILE;
  endEvent.data = &end;
  CoreControllerTestAccess::handle(core, endEvent);
  CoreControllerTestAccess::handle(core, idle);
  CoreControllerTestAccess::handle(core, idle);
  EXPECT_EQ(log.count("endOfFile"), 1);
}

}  // namespace
