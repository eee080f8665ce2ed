// Pass-through end to end: an AC-3 film played with "AutoDetectSPDIF" on
// reaches a sink that takes AC-3 as an IEC 61937 stream, and a PCM-only
// sink gets decoded sound (a pass-through request there would stall the
// engine's audio output).

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "audio/ao_detector.h"
#include "player/player_session.h"
#include "support/private_pulse.h"

namespace {

using playertest::PlayerSession;
using testsupport::processEventsUntil;

// Asks the detector, as the application does before each playback.
class DetectingApp : public player::AppHooks {
 public:
  explicit DetectingApp(audio::AODetector& detector) : detector_(detector) {}
  bool outputIsDigital() const override { return detector_.isDigital(); }

 private:
  audio::AODetector& detector_;
};

QString ac3Clip() {
  return testsupport::makeFixture(
      "ac3-film.mkv", {"-f",      "lavfi",     "-i",   "testsrc=size=160x120:rate=25",
                       "-f",      "lavfi",     "-i",   "sine=frequency=440:sample_rate=48000",
                       "-t",      "20",        "-c:v", "libx264",
                       "-preset", "ultrafast", "-c:a", "ac3",
                       "-ac",     "2",         "-b:a", "192k"});
}

class PassThroughTest : public PlayerSession {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
      GTEST_SKIP() << "pulseaudio is not installed";
    }
    ASSERT_FALSE(pulse_.server().isEmpty());
    // The engine's audio output goes to this test's own server.
    previousServer_ = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", pulse_.server().toUtf8());
    PlayerSession::SetUp();
    prefs_->setValue("AutoDetectSPDIF", true);
  }
  void TearDown() override {
    PlayerSession::TearDown();
    if (!previousServer_.isNull()) qputenv("PULSE_SERVER", previousServer_);
  }

  // The formats of the streams playing into the server now.
  QStringList streamFormats() {
    QStringList formats;
    static const QRegularExpression kFormat(QStringLiteral("Format: ([^,\\n]+)"));
    auto it = kFormat.globalMatch(pulse_.pactl({"list", "sink-inputs"}));
    while (it.hasNext()) formats << it.next().captured(1).trimmed();
    return formats;
  }

  testsupport::PrivatePulse pulse_;
  QByteArray previousServer_;
};

TEST_F(PassThroughTest, AnAC3FilmPassesThroughToTheDigitalSinkAndIsDecodedForTheOther) {
  audio::AODetector detector(pulse_.server());
  DetectingApp app(detector);
  player().setAppHooks(&app);
  const QString film = ac3Clip();

  const struct {
    const char* sink;
    const char* format;
  } rows[] = {{"spdif", "ac3-iec61937"}, {"analog", "pcm"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sink);
    pulse_.pactl({"set-default-sink", row.sink});
    ASSERT_TRUE(processEventsUntil([&] { return detector.sinkName() == row.sink; }));
    openAndStart(film);
    ASSERT_TRUE(processEventsUntil([&] { return !streamFormats().isEmpty(); }))
        << logText().toStdString();
    EXPECT_EQ(streamFormats().value(0), QString::fromLatin1(row.format));
    // The sound plays: the position moves on (a stalled output would hold it).
    const double at = player().mediaInfo().playingInfo().currentTime();
    EXPECT_TRUE(processEventsUntil(
        [&] { return player().mediaInfo().playingInfo().currentTime() > at + 1.0; }));
    player().stop();
    ASSERT_TRUE(
        processEventsUntil([&] { return player().playerState() == engine::kStateStopped; }));
    ASSERT_TRUE(processEventsUntil([&] { return streamFormats().isEmpty(); }));
  }
  player().setAppHooks(nullptr);
}

}  // namespace
