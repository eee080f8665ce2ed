// The inspector: its format lines from track records, and the panel on the
// real engine for a film with chapters and tracks, a stream whose sound
// changes format as it plays, an audio file with a cover, and a network
// stream, with its text copied as a whole.

#include "inspector/inspector_controller.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "engine/movie_info.h"
#include "player/player_session.h"
#include "support/http_server.h"

namespace {

using playertest::PlayerSession;
using testsupport::processEventsUntil;

// Each row feeds one video and one audio track to the formatting functions, and the two lines
// joined have a newline between them. The expected strings show these rules: the codec is
// upper-cased; the bit rate is shown in kbps with one decimal only when nonzero (4500000 gives
// 4500.0kbps); fps gets one decimal (23.976 gives 24.0fps); the sample rate is in kHz (44100 gives
// 44.1kHz), followed by the bit depth only when it is nonzero; the channel count is always plural.
TEST(InspectorLines, FormatLinesOfTheCurrentTracks) {
  struct Row {
    const char* name;
    engine::VideoInfo video;
    engine::AudioInfo audio;
    const char* text;
  };
  // Every built track gets ID 1, so it matches the current IDs that the loop sets below.
  auto video = [](const char* codec, int bitRate, int width, int height, float fps) {
    engine::VideoInfo v;
    v.ID = 1;
    v.codec = QString::fromLatin1(codec);
    v.bitRate = bitRate;
    v.width = width;
    v.height = height;
    v.fps = fps;
    return v;
  };
  // Audio counterpart of the lambda above, also fixed at ID 1.
  auto audio = [](const char* codec, int bitRate, int rate, int size, int channels) {
    engine::AudioInfo a;
    a.ID = 1;
    a.codec = QString::fromLatin1(codec);
    a.bitRate = bitRate;
    a.sampleRate = rate;
    a.sampleSize = size;
    a.channels = channels;
    return a;
  };
  const Row rows[] = {
      {"no bit rate, no sample size", video("h264", 0, 1920, 1080, 23.976f),
       audio("aac", 128000, 48000, 0, 2),
       "H264, 1920\u00D71080, 24.0fps\nAAC, 48.0kHz, 2 channels"},
      {"bit rates and sample size", video("hevc", 4500000, 3840, 2160, 25),
       audio("flac", 900000, 44100, 24, 6),
       "HEVC, 4500.0kbps, 3840\u00D72160, 25.0fps\nFLAC, 900.0kbps, 44.1kHz 24bit, 6 channels"},
      {"sample size without bit rate", video("vp9", 0, 640, 360, 30),
       audio("pcm_s16le", 0, 8000, 16, 1),
       "VP9, 640\u00D7360, 30.0fps\nPCM_S16LE, 8.0kHz 16bit, 1 channels"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::MovieInfo info;
    info.setVideoInfo({row.video});
    info.setAudioInfo({row.audio});
    // The lines describe only the current tracks, so both current IDs are pointed at the records
    // added just above.
    info.playingInfo().setCurrentVideoID(1);
    info.playingInfo().setCurrentAudioID(1);
    EXPECT_EQ(inspector::videoLine(info) + inspector::audioLine(info), QString::fromUtf8(row.text));
  }
  // A default MovieInfo has no tracks and no current IDs, and all three functions must then give
  // an empty string.
  engine::MovieInfo none;
  EXPECT_TRUE(inspector::videoLine(none).isEmpty());
  EXPECT_TRUE(inspector::audioLine(none).isEmpty());
  EXPECT_TRUE(inspector::trackCounts(none).isEmpty());
}

// The controller is built lazily on first use, after setupKVO, so a test can do setup before it
// exists. TearDown destroys it before the session's teardown, so it goes while the player it was
// built on still exists.
class InspectorTest : public PlayerSession {
 protected:
  void TearDown() override {
    inspector_.reset();
    PlayerSession::TearDown();
  }
  inspector::InspectorController& inspector() {
    if (!inspector_) {
      // The media model's changes are broadcast, as in the application.
      player().setupKVO();
      inspector_ = std::make_unique<inspector::InspectorController>(player());
    }
    return *inspector_;
  }
  std::unique_ptr<inspector::InspectorController> inspector_;
};

// Before anything plays, validateToggleUI is false and the toggled panel shows "No Info",
// collapsed. Playback fills and expands it, and after the stop it returns to "No Info" and
// collapses without its top edge moving.
TEST_F(InspectorTest, AFilmsTracksAndFormatsAndNoInfoAfterTheStop) {
  const QString film = testsupport::clipWithChaptersAndSubtitles();
  EXPECT_FALSE(inspector().validateToggleUI());
  inspector().toggleUI();
  EXPECT_EQ(inspector().field(inspector::kName), QStringLiteral("No Info"));
  EXPECT_FALSE(inspector().isExpanded());

  openAndStart(film);
  // Fields fill in from engine notifications as they arrive, so events are pumped until the track
  // counts appear; the clip has one video, two audio and two subtitle tracks.
  ASSERT_TRUE(processEventsUntil([&] {
    return inspector().field(inspector::kTracks) == "Video:1, Audio:2, Subtitle:2";
  })) << inspector().field(inspector::kTracks).toStdString();
  EXPECT_TRUE(inspector().isExpanded());
  EXPECT_EQ(inspector().field(inspector::kName), QFileInfo(film).fileName());
  EXPECT_EQ(inspector().field(inspector::kSource), film);
  // The container is the engine's demuxer name, upper-cased.
  EXPECT_EQ(inspector().field(inspector::kContainer), player().mediaInfo().demuxer().toUpper());
  ASSERT_TRUE(processEventsUntil([&] {
    return inspector().field(inspector::kFormats).startsWith("H264, 320\u00D7240");
  })) << inspector().field(inspector::kFormats).toStdString();
  EXPECT_TRUE(inspector().field(inspector::kFormats).contains("AAC"))
      << inspector().field(inspector::kFormats).toStdString();

  // The whole text, as copied.
  QTest::mouseClick(inspector().panel().findChild<QPushButton*>(), Qt::LeftButton);
  // The clipboard is read right after the click, so the copy must happen within the click's
  // handling; the text holds "Label: value" lines.
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.contains("Tracks: Video:1, Audio:2, Subtitle:2")) << copied.toStdString();
  EXPECT_TRUE(copied.contains("Source: " + film)) << copied.toStdString();

  // Recorded so the collapse after the stop can be checked not to move the panel's top edge.
  const int top = inspector().panel().y();
  player().stop();
  // The panel is checked only after the finalized notification, not right after stop().
  ASSERT_TRUE(waitFor(player::kPlayFinalizedNotification));
  EXPECT_EQ(inspector().field(inspector::kName), QStringLiteral("No Info"));
  EXPECT_FALSE(inspector().isExpanded());
  EXPECT_EQ(inspector().panel().y(), top);
}

TEST_F(InspectorTest, AStreamShowsItsAddressAndATitleThatArrivesLater) {
  QTemporaryDir site;
  // The file is copied into a served directory so that playback comes from an HTTP address.
  ASSERT_TRUE(QFile::copy(testsupport::longClip(), site.filePath("clip.mkv")));
  testsupport::HttpServer server(site.path());
  inspector().toggleUI();
  // A title before anything plays is remembered for the next refresh.
  platform::NotificationCenter::defaultCenter().post(
      player::kRemoteMediaInfoNotification, this,
      {{QString::fromLatin1(player::kRemoteMediaInfoTitleKey), QStringLiteral("Early")}});
  // The early title is kept, but with nothing playing the name stays "No Info".
  EXPECT_EQ(inspector().field(inspector::kName), QStringLiteral("No Info"));
  player().loadFiles(QStringList{server.url("clip.mkv")}, false);
  ASSERT_TRUE(waitFor(player::kPlayStartedNotification));
  // The refresh after the start takes the remembered title as the name, and the source is the URL
  // itself.
  ASSERT_TRUE(processEventsUntil([&] { return inspector().field(inspector::kName) == "Early"; }));
  EXPECT_EQ(inspector().field(inspector::kSource), server.url("clip.mkv"));
  platform::NotificationCenter::defaultCenter().post(
      player::kRemoteMediaInfoNotification, this,
      {{QString::fromLatin1(player::kRemoteMediaInfoTitleKey), QStringLiteral("A River")}});
  // Checked right after the post, with no event processing, so a title posted during playback
  // updates the name at once.
  EXPECT_EQ(inspector().field(inspector::kName), QStringLiteral("A River"));
}

// The clip's sound changes sample rate and channel count partway through.
TEST_F(InspectorTest, TheAudioFormatFollowsAChangeWithinTheStream) {
  const QString clip = testsupport::audioFormatChangeClip();
  inspector().toggleUI();
  openAndStart(clip);
  auto formats = [&] { return inspector().field(inspector::kFormats); };
  // The first part's format is shown first...
  ASSERT_TRUE(processEventsUntil([&] { return formats().contains("AAC"); }))
      << formats().toStdString();
  EXPECT_TRUE(formats().contains("44.1kHz") && formats().contains(", 2 channels"))
      << formats().toStdString();
  // ...and the second part's once the playback is past the change, while it
  // still plays.
  ASSERT_TRUE(processEventsUntil([&] {
    // Both the new rate and the new channel count must appear, which fails if the format line is
    // only built once at the start.
    return formats().contains("48.0kHz") && formats().contains(", 1 channels");
  })) << formats().toStdString();
  // Still playing, so the change was picked up during playback and not only at the end.
  EXPECT_EQ(player().playerState(), engine::kStatePlaying);
  EXPECT_TRUE(formats().startsWith("H264, 160\u00D7120")) << formats().toStdString();
  // Still one audio track, since the format changes within the same track.
  EXPECT_EQ(inspector().field(inspector::kTracks), "Video:1, Audio:1");
}

// Only the audio part of the track counts and the MP3 format are checked for a file that carries a
// cover.
TEST_F(InspectorTest, AnAudioFileWithACover) {
  inspector().toggleUI();
  openAndStart(testsupport::mp3WithCoverArt());
  ASSERT_TRUE(processEventsUntil(
      [&] { return inspector().field(inspector::kTracks).contains("Audio:1"); }));
  ASSERT_TRUE(processEventsUntil([&] {
    return inspector().field(inspector::kFormats).contains("MP3");
  })) << inspector().field(inspector::kFormats).toStdString();
}

}  // namespace
