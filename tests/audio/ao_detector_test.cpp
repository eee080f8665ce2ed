// The audio output detector against a PulseAudio server of the test's own:
// the default sink switched and its formats changed with pactl, the server
// stopped, frozen and brought back.

#include "audio/ao_detector.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/notification_center.h"
#include "support/temp_home.h"
#include "support/private_pulse.h"

namespace {

using namespace std::chrono_literals;
using testsupport::processEventsUntil;

class AODetectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
      GTEST_SKIP() << "pulseaudio is not installed";
    }
    ASSERT_FALSE(pulse_.server().isEmpty());
    changes_ = platform::NotificationCenter::defaultCenter().addObserver(
        audio::kDefaultAudioDeviceChangedNotification, nullptr,
        [this](const platform::Notification&) { ++changed_; });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(changes_);
  }

  // The index pactl gives the sink `name`.
  int sinkIndex(const QString& name) {
    const QString list = pulse_.pactl({"list", "short", "sinks"});
    for (const QString& line : list.split('\n')) {
      const QStringList fields = line.split('\t');
      if (fields.value(1) == name) return fields.value(0).toInt();
    }
    ADD_FAILURE() << "no sink " << name.toStdString();
    return -1;
  }

  testsupport::PrivatePulse pulse_;
  int changed_ = 0;
  platform::NotificationCenter::ObserverId changes_{};
};

TEST_F(AODetectorTest, FollowsTheDefaultSinkAsTheUserSwitchesIt) {
  audio::AODetector detector(pulse_.server());
  ASSERT_TRUE(processEventsUntil([&] { return detector.sinkName() == "analog"; }));
  EXPECT_FALSE(detector.isDigital());
  EXPECT_FALSE(detector.deviceName().isEmpty());

  const int before = changed_;
  pulse_.pactl({"set-default-sink", "spdif"});
  // The switch is announced, and the answers follow the new default.
  ASSERT_TRUE(processEventsUntil([&] { return changed_ > before; }));
  EXPECT_EQ(detector.sinkName(), QStringLiteral("spdif"));
  EXPECT_TRUE(detector.isDigital());

  pulse_.pactl({"set-default-sink", "analog"});
  ASSERT_TRUE(processEventsUntil([&] { return detector.sinkName() == "analog"; }));
  EXPECT_FALSE(detector.isDigital());
}

TEST_F(AODetectorTest, AFormatChangeIsSeenAtTheNextQuestion) {
  audio::AODetector detector(pulse_.server());
  ASSERT_TRUE(processEventsUntil([&] { return detector.isConnected(); }));
  EXPECT_FALSE(detector.isDigital());
  // The server sends no event for this; the question asks afresh.
  pulse_.pactl({"set-sink-formats", QString::number(sinkIndex("analog")), "pcm;ac3-iec61937"});
  EXPECT_TRUE(detector.isDigital());
  pulse_.pactl({"set-sink-formats", QString::number(sinkIndex("analog")), "pcm"});
  EXPECT_FALSE(detector.isDigital());
}

TEST_F(AODetectorTest, AServerThatIsGoneOrFrozenAnswersNotDigitalAtOnceAndIsFoundAgain) {
  pulse_.pactl({"set-default-sink", "spdif"});
  audio::AODetector detector(pulse_.server());
  ASSERT_TRUE(processEventsUntil([&] { return detector.sinkName() == "spdif"; }));
  ASSERT_TRUE(detector.isDigital());

  // Frozen: the answer comes within its limit, as "not digital".
  ASSERT_EQ(::kill(static_cast<pid_t>(pulse_.pid()), SIGSTOP), 0);
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(detector.isDigital(50ms));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  ASSERT_EQ(::kill(static_cast<pid_t>(pulse_.pid()), SIGCONT), 0);
  EXPECT_TRUE(detector.isDigital(5s));

  // Gone: announced, and answered at once.
  const int before = changed_;
  pulse_.stop();
  ASSERT_TRUE(processEventsUntil([&] { return !detector.isConnected(); }));
  ASSERT_TRUE(processEventsUntil([&] { return changed_ > before; }));
  started = std::chrono::steady_clock::now();
  EXPECT_FALSE(detector.isDigital());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 50ms);
  EXPECT_TRUE(detector.sinkName().isEmpty());

  // Back: found again without anyone asking.
  ASSERT_TRUE(pulse_.start());
  // A restarted server takes the formats it stored at its stop (PCM alone
  // for a sink made with module arguments): give them again.
  pulse_.pactl({"set-sink-formats", QString::number(sinkIndex("spdif")), "pcm;ac3-iec61937"});
  pulse_.pactl({"set-default-sink", "spdif"});
  ASSERT_TRUE(processEventsUntil([&] { return detector.sinkName() == "spdif"; }, 10s));
  EXPECT_TRUE(detector.isDigital());
}

TEST_F(AODetectorTest, NoServerAtAllIsNotDigital) {
  audio::AODetector detector(QStringLiteral("unix:/nonexistent/pulse.sock"));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(detector.isDigital());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 50ms);
  EXPECT_FALSE(detector.isConnected());
  EXPECT_TRUE(detector.deviceName().isEmpty());
}

}  // namespace
