/*
 * reportEvent counts each event by name and writes one "Track event:" line per call to the file
 * log, adding " with param" only when the parameter map is not empty. The counts are reset first,
 * so reports made earlier in the same process do not add to them.
 */
#include "platform/usage_events.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/log.h"
#include "support/temp_home.h"

namespace {

TEST(UsageEvents, AreCountedAndLoggedWithOrWithoutParameters) {
  testsupport::TempHome home;
  platform::Logger::shared().setConsoleEnabled(false);
  const auto path = platform::Logger::shared().startFileLogger(home.stateHome());
  ASSERT_TRUE(path);
  platform::resetEventCounts();

  platform::reportEvent("play_media");
  platform::reportEvent("play_media");
  platform::reportEvent("app_launched", {{"Target", "Show start"}});
  // An explicitly empty parameter map is logged the same way as no parameters.
  platform::reportEvent("end_file_by_error", {});

  EXPECT_EQ(platform::eventCount("play_media"), 2);
  EXPECT_EQ(platform::eventCount("app_launched"), 1);
  EXPECT_EQ(platform::eventCount("end_file_by_error"), 1);
  EXPECT_EQ(platform::eventCount("never"), 0);

  platform::Logger::shared().flush();
  QFile f(*path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  EXPECT_EQ(text.count("Track event: play_media\n"), 2);
  EXPECT_EQ(text.count("Track event: app_launched with param\n"), 1);
  EXPECT_EQ(text.count("Track event: end_file_by_error\n"), 1);
  platform::Logger::shared().stopFileLogger();
}

}  // namespace
