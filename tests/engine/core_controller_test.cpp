// The engine session against the real libmpv, with generated media.
#include "engine/core_controller.h"

#include <gtest/gtest.h>
#include <mpv/client.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <memory>

#include "engine/engine_extensions.h"
#include "engine_session.h"
#include "platform/log.h"
#include "platform/usage_events.h"
#include "recording_delegates.h"
#include "support/media_fixtures.h"
#include "support/temp_home.h"

namespace {

using engine::CoreController;
using enginetest::EventLog;
using testsupport::processEventsUntil;

using enginetest::EngineSession;

// Plays a two-second clip to its natural end, checking the model read at the first restart, the
// threads the delegate is called on, the stop report and the usage events.
TEST_F(EngineSession, PlaysAFileToItsEndAndReportsANaturalStop) {
  const QString clip = testsupport::clipWithChaptersAndSubtitles();
  playToStart(clip);
  EXPECT_EQ(core_->state(), engine::kStatePlaying);

  // The media model, as read at the first restart.
  const engine::MovieInfo& info = core_->movieInfo();
  EXPECT_NEAR(info.length(), 2.0, 0.1);
  EXPECT_TRUE(info.seekable());
  ASSERT_EQ(info.videoInfo().size(), 1);
  EXPECT_EQ(info.videoInfo()[0].width, 320);
  EXPECT_EQ(info.videoInfo()[0].height, 240);
  EXPECT_EQ(info.videoInfo()[0].codec, QString("h264"));
  EXPECT_EQ(info.videoInfo()[0].fps, 25.0f);
  ASSERT_EQ(info.audioInfo().size(), 2);
  EXPECT_EQ(info.audioInfo()[0].description(), "1: Main [eng]");
  EXPECT_EQ(info.audioInfo()[1].description(), "2: Commentary [jpn]");
  EXPECT_EQ(info.audioInfo()[0].codec, QString("aac"));
  EXPECT_EQ(info.audioInfo()[0].sampleRate, 44100);  // the playing track
  EXPECT_EQ(info.audioInfo()[1].sampleRate, 48000);  // from the demuxer
  EXPECT_EQ(info.audioInfo()[0].sampleSize, 32);     // AAC decodes to floatp
  EXPECT_EQ(info.audioInfo()[0].channels, 1);
  EXPECT_EQ(info.subInfo(), (QStringList{"English [eng]", "Japanese [jpn]"}));
  ASSERT_EQ(info.chapterInfo().size(), 3);
  EXPECT_EQ(info.chapterInfo()[0].start, 0);
  // Chapter bounds are in milliseconds: the first chapter ends at 600, where the second begins.
  EXPECT_EQ(info.chapterInfo()[0].end, 600);
  EXPECT_EQ(info.chapterInfo()[1].start, 600);
  // The last chapter ends with the media (the audio runs a little past 2 s).
  EXPECT_EQ(info.chapterInfo()[2].end, static_cast<std::int64_t>(info.length() * 1000.0f));
  // The range is shown in whole seconds, so a chapter starting at 600 ms reads 00:00:00.
  EXPECT_EQ(info.chapterInfo()[1].description(), "Middle [00:00:00 - 00:00:01]");
  EXPECT_EQ(info.playingInfo().currentVideoID(), 1);
  EXPECT_EQ(info.playingInfo().currentAudioID(), 1);
  // 320 by 240 is named "QVGA".
  EXPECT_EQ(core_->formatVideoRes(), "QVGA");
  EXPECT_FALSE(core_->isAudioOnly());

  // On a timeout the recorded event names are printed to show how far playback got.
  ASSERT_TRUE(waitFor("endOfFile")) << log_.events().join(",").toStdString();
  EXPECT_TRUE(log_.offMain().contains("endOfFile"));  // the event queue
  // Stopping after the natural end gives a report that is neither forced nor abnormal.
  core_->performStop();
  ASSERT_TRUE(waitFor("stopped"));
  const QVariantMap stop = delegate_.stopInfos().back();
  EXPECT_FALSE(stop.value("PlayStoppedByForce").toBool());
  EXPECT_EQ(stop.value("PlayStoppedAbnormal").toInt(), 0);
  EXPECT_GT(stop.value("PlayStoppedTime").toDouble(), 0.0);
  EXPECT_EQ(core_->state(), engine::kStateStopped);
  // The model is emptied, but the current time is kept for the stop report.
  EXPECT_TRUE(core_->movieInfo().videoInfo().isEmpty());

  const QStringList events = log_.events();
  EXPECT_LT(events.indexOf("opened"), events.indexOf("started"));
  EXPECT_LT(events.indexOf("willStop"), events.indexOf("stopped"));
  // Every one of these four reaches the delegate on the main thread, unlike endOfFile.
  for (const char* e : {"opened", "started", "willStop", "stopped"}) {
    EXPECT_FALSE(log_.offMain().contains(e)) << e << " was not on the main thread";
  }
  // Each usage event is counted once for the single play.
  EXPECT_EQ(platform::eventCount("play_media"), 1);
  EXPECT_EQ(platform::eventCount("video_resolution"), 1);
  EXPECT_EQ(platform::eventCount("video_codec"), 1);
  EXPECT_EQ(platform::eventCount("audio_codec"), 1);
  EXPECT_TRUE(logText().contains("Track event: play_media with param"));
  EXPECT_TRUE(logText().contains("terminated:0"));
}

TEST_F(EngineSession, RendersFramesThroughTheRenderApi) {
  // Left paused so the first frame stays on the render target while it is read back.
  playToStart(testsupport::quadrantClip(), /*unpause=*/false);
  ASSERT_TRUE(waitFor("placeVideoView"));
  // The format is announced from the render thread, so it is logged off the main thread.
  EXPECT_TRUE(log_.offMain().contains("format"));  // announced on the render thread
  EXPECT_EQ(display_.format().width, 320u);
  EXPECT_EQ(display_.format().height, 240u);
  EXPECT_EQ(display_.format().bytes, 4u);
  EXPECT_EQ(display_.total(), 2u);
  EXPECT_FALSE(display_.buffersGiven());
  EXPECT_EQ(core_->videoOut(), "opengl-cb");
  auto renderer = host_.renderer();
  ASSERT_TRUE(renderer);
  // Frames drawn before the first picture is decoded are black.
  QImage frame;
  // Polls until the probe at the red corner is red, which skips the black frames drawn first.
  ASSERT_TRUE(processEventsUntil([&] {
    frame = renderer->readFrame();
    return !frame.isNull() && frame.pixelColor(40, 20).red() > 128;
  }));
  EXPECT_EQ(frame.size(), QSize(320, 240));
  // The fixture's four colours in their corners (so an upside-down or
  // mirrored frame fails).
  struct Probe {
    QPoint at;
    QColor want;
  } probes[] = {
      {{40, 20}, Qt::red}, {{280, 20}, Qt::blue}, {{40, 220}, Qt::green}, {{280, 220}, Qt::white}};
  for (const auto& p : probes) {
    const QColor got = frame.pixelColor(p.at);
    SCOPED_TRACE(got.name().toStdString());
    EXPECT_NEAR(got.red(), p.want.red(), 24);
    EXPECT_NEAR(got.green(), p.want.green(), 24);
    EXPECT_NEAR(got.blue(), p.want.blue(), 24);
  }

  core_->performStop();  // with the view on screen: "quit", then the shutdown event
  ASSERT_TRUE(waitFor("stopped"));
  const QStringList events = log_.events();
  // On stop the display is stopped before the renderer detaches, and both come before uninit and
  // the stopped report.
  EXPECT_LT(events.indexOf("displayStop"), events.indexOf("detach"));
  EXPECT_LT(events.indexOf("detach"), events.indexOf("uninit"));
  EXPECT_LT(events.indexOf("uninit"), events.indexOf("stopped"));
  // Forced, since the stop came while the clip was still playing.
  EXPECT_TRUE(delegate_.stopInfos().back().value("PlayStoppedByForce").toBool());
}

TEST_F(EngineSession, TheCompatibleRendererDrawsIntoTheNativeWindow) {
  QWidget window;
  // A native window handle is needed for the engine to draw into it directly.
  window.setAttribute(Qt::WA_NativeWindow);
  window.setStyleSheet("background: black");
  window.resize(320, 240);
  window.show();
  host_.useNativeWindow(&window);
  // The compatible renderer is forced only across the opening and then cleared, so later tests get
  // the default renderer.
  engine::ForceUseCompatibleRenderer(true);
  playToStart(testsupport::clipWithChaptersAndSubtitles());
  engine::ForceUseCompatibleRenderer(false);
  ASSERT_TRUE(waitFor("hostView"));
  EXPECT_EQ(core_->videoOut(), "gpu");
  EXPECT_TRUE(logText().contains("Apply high quality profile"));
  // The engine draws the picture into our window by itself.
  ASSERT_TRUE(processEventsUntil(
      [&] {
        const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
        QSet<QRgb> colours;
        // Samples every sixteenth pixel in each direction, 300 points for 320 by 240; more than
        // eight distinct colours means a picture rather than the black background.
        for (int y = 0; y < shot.height(); y += 16) {
          for (int x = 0; x < shot.width(); x += 16) colours.insert(shot.pixel(x, y));
        }
        return colours.size() > 8;
      },
      std::chrono::seconds(10)));
  // The window must outlive the engine's output inside it.
  core_->performStop();
  ASSERT_TRUE(waitFor("stopped"));
}

// A stop before the end is forced but not abnormal, and the engine handle is gone afterwards.
TEST_F(EngineSession, StoppingWhilePlayingIsForcedAndNotAbnormal) {
  playToStart(testsupport::clipWithChaptersAndSubtitles(), /*unpause=*/false);
  EXPECT_EQ(core_->state(), engine::kStatePlaying);
  core_->performStop();
  ASSERT_TRUE(waitFor("stopped"));
  const QVariantMap stop = delegate_.stopInfos().back();
  EXPECT_TRUE(stop.value("PlayStoppedByForce").toBool());
  EXPECT_EQ(stop.value("PlayStoppedAbnormal").toInt(), 0);
  EXPECT_FALSE(core_->handle());
}

// Three files asked for in a row while one plays give a single stop and a single open, and only
// the last request is played.
TEST_F(EngineSession, ANewFileWhilePlayingStopsTheOldOneFirstAndOnlyTheLastIsPlayed) {
  const QString clip = testsupport::clipWithChaptersAndSubtitles();
  const QString tone = testsupport::audioOnlyClip();
  const QString small = testsupport::videoOfSize(160, 120);
  playToStart(clip);
  // Clears the log so the counts below cover only the switch.
  log_.clear();
  core_->playMedia(tone);
  core_->playMedia(small);
  core_->playMedia(clip);
  ASSERT_TRUE(waitFor("started"));
  const QStringList events = log_.events();
  EXPECT_EQ(events.count("stopped"), 1);
  EXPECT_EQ(events.count("opened"), 1);
  EXPECT_LT(events.indexOf("stopped"), events.indexOf("finalized"));
  EXPECT_LT(events.indexOf("finalized"), events.indexOf("opened"));
  EXPECT_TRUE(delegate_.stopInfos().back().value("PlayStoppedByForce").toBool());
  // A width of 320 tells the last clip apart from the 160-wide one asked for before it.
  EXPECT_EQ(core_->movieInfo().videoInfo().value(0).width, 320);  // the clip, last asked for
  // No request is left waiting once the last one has started.
  EXPECT_FALSE(core_->pendingMediaPath());
}

// A file that opens but never plays, an empty one and a missing one each end
// by error, not by force, and the session plays the next file as usual.
TEST_F(EngineSession, EachFileThatCannotPlayEndsAbnormallyAndTheSessionGoesOn) {
  const struct {
    const char* name;
    QString path;
  } rows[] = {
      {"not media at all", testsupport::notMediaAtAll()},
      {"empty", testsupport::zeroByteFile()},
      {"missing", home_.path() + "/missing.mkv"},
  };
  int errorEnds = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    log_.clear();
    core_->playMedia(row.path);
    // Each bad file still ends with endOfFile, and never with started.
    ASSERT_TRUE(waitFor("endOfFile")) << log_.events().join(",").toStdString();
    EXPECT_EQ(log_.count("started"), 0);
    core_->performStop();
    ASSERT_TRUE(waitFor("stopped"));
    const QVariantMap stop = delegate_.stopInfos().back();
    EXPECT_FALSE(stop.value("PlayStoppedByForce").toBool());
    EXPECT_EQ(stop.value("PlayStoppedAbnormal").toInt(), 1);
    // The error count grows by one per row: 1, 2, then 3.
    EXPECT_EQ(platform::eventCount("end_file_by_error"), ++errorEnds);
  }
  EXPECT_TRUE(logText().contains("end file error: "));
  log_.clear();
  // After three failures a good file still plays as usual.
  playToStart(testsupport::videoOfSize(160, 120));
  EXPECT_EQ(core_->state(), engine::kStatePlaying);
}

// What the model and the announced format say of each kind of file.
TEST_F(EngineSession, TheModelAndTheAnnouncedFormatOfEachKindOfFile) {
  struct Row {
    const char* name;
    QString path;
    int videos, audios;
    bool audioOnly;
    const char* resolution;
    std::uint64_t width, height;
    double aspect;
    int rotate;
  } rows[] = {
      {"chapters and tracks", testsupport::clipWithChaptersAndSubtitles(), 1, 2, false, "QVGA", 320,
       240, 4.0 / 3.0, 0},
      {"mp3 with cover art", testsupport::mp3WithCoverArt(), 1, 1, false, "Below QVGA", 64, 64, 1.0,
       0},
      // The "rotate=90" tag reads back as a quarter turn the other way.
      {"rotated", testsupport::rotatedClip(), 1, 0, false, "QVGA", 240, 320, 0.75, 270},
      {"anamorphic", testsupport::anamorphicClip(), 1, 0, false, "VGA", 720, 576, 16.0 / 9.0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    log_.clear();
    playToStart(row.path);
    ASSERT_TRUE(waitFor("format")) << log_.events().join(",").toStdString();
    const engine::MovieInfo& info = core_->movieInfo();
    EXPECT_EQ(info.videoInfo().size(), row.videos);
    EXPECT_EQ(info.audioInfo().size(), row.audios);
    EXPECT_EQ(core_->isAudioOnly(), row.audioOnly);
    EXPECT_EQ(core_->formatVideoRes(), row.resolution);
    EXPECT_EQ(display_.format().width, row.width);
    EXPECT_EQ(display_.format().height, row.height);
    EXPECT_NEAR(display_.format().aspect, row.aspect, 0.01);
    // The rotation is only read when there is a video track.
    if (!info.videoInfo().isEmpty()) {
      EXPECT_EQ(info.videoInfo()[0].rotate, row.rotate);
    }
    core_->performStop();
    ASSERT_TRUE(waitFor("stopped"));
  }
}

TEST_F(EngineSession, StartTimeIsTheCurrentTimeRightAfterOpening) {
  // The start time is set before playMedia, so the opening seeks there.
  core_->pm().setStartTime(1.0f);
  core_->playMedia(testsupport::clipWithChaptersAndSubtitles());
  // Counted right after playMedia returns, with no waiting.
  EXPECT_EQ(log_.count("opened"), 1);
  // Right after opening, the current time is exactly the start time; after the start it is only
  // close to it.
  EXPECT_DOUBLE_EQ(core_->movieInfo().playingInfo().currentTime(), 1.0);
  ASSERT_TRUE(waitFor("started"));
  EXPECT_NEAR(core_->movieInfo().playingInfo().currentTime(), 1.0, 0.1);
}

TEST_F(EngineSession, ASeekRestartsWithoutReadingTheMediaAgain) {
  int listReports = 0;
  // Counts reports of the video track list, which are sent when the media is read.
  core_->setModelObserver([&](const QString& key, const QVariant&, int) {
    if (key == "movieInfo.videoInfo") ++listReports;
  });
  playToStart(testsupport::clipWithChaptersAndSubtitles());
  const int afterFirst = listReports;
  // The seek goes through the command queue, where the engine handle is used.
  core_->getCommandQueue().async([this] {
    const char* cmd[] = {"seek", "1.5", "absolute", nullptr};
    mpv_command(core_->handle(), cmd);
  });
  // Waits for the second started, the restart after the seek.
  ASSERT_TRUE(waitFor("started", 2));
  // No new video list report, so the seek did not read the media again.
  EXPECT_EQ(listReports, afterFirst);
  EXPECT_NEAR(core_->movieInfo().playingInfo().currentTime(), 1.5, 0.1);
}

TEST_F(EngineSession, TheTimePollFollowsPlayback) {
  playToStart(testsupport::clipWithChaptersAndSubtitles());
  ASSERT_TRUE(
      processEventsUntil([&] { return core_->movieInfo().playingInfo().currentTime() > 0.9; },
                         std::chrono::seconds(5)));
  // The polled current time and getCurrentTime agree once the time passes 0.9 s.
  EXPECT_GT(core_->getCurrentTime(), 0.9f);
}

// Opening and stopping over and over must leave nothing behind: no leak,
// race, crash or hang (the sanitizer builds run this too).
TEST_F(EngineSession, RapidOpenAndStopCycles) {
  const QString clip = testsupport::clipWithChaptersAndSubtitles();
  constexpr int kCycles = 200;
  // Odd cycles wait until that cycle's file has started, as i / 2 + 1 starts by then; even cycles
  // stop right after opening.
  for (int i = 0; i < kCycles; ++i) {
    core_->playMedia(clip);
    if (i % 2 == 1)
      processEventsUntil([&] { return log_.count("started") > i / 2; }, std::chrono::seconds(20));
    core_->performStop();
    // The stopped count is cumulative, so cycle i needs i + 1 of them.
    ASSERT_TRUE(waitFor("stopped", i + 1)) << "cycle " << i;
    // The handle must be gone before the next cycle opens a file.
    ASSERT_TRUE(processEventsUntil([&] { return !core_->handle(); })) << "cycle " << i;
  }
  EXPECT_EQ(log_.count("opened"), kCycles);
  EXPECT_EQ(log_.count("stopped"), kCycles);
}

// A subtitle file beside the movie in a legacy encoding reaches the engine as
// a UTF-8 copy from the work folder.
TEST_F(EngineSession, SubtitlesBesideTheMovieArePlayedAsUtf8Copies) {
  const QString folder = home_.path() + "/Show";
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::copy(testsupport::clipWithChaptersAndSubtitles(), folder + "/Movie.mkv"));
  const QString text = QString::fromUtf8(
      "1\n00:00:00,000 --> 00:00:01,000\n你好，世界。今天天气很好，我们一起去公园散步吧。\n\n"
      "2\n00:00:01,000 --> "
      "00:00:02,000\n这部电影的字幕是用国标码写的，播放器会把它转换成统一码。\n\n"
      "3\n00:00:02,000 --> 00:00:03,000\n谢谢观看，下次再见！\n");
  QProcess iconv;
  // Writes the subtitle in GBK beside the movie, with the same base name.
  iconv.start("iconv", {"-f", "UTF-8", "-t", "GBK", "-o", folder + "/Movie.srt"});
  iconv.write(text.toUtf8());
  iconv.closeWriteChannel();
  ASSERT_TRUE(iconv.waitForFinished());
  // The converted copy is written under this folder's Subs directory.
  core_->setWorkDirectory(home_.path() + "/work-folder");

  playToStart(folder + "/Movie.mkv", /*unpause=*/false);
  // Three tracks: the clip's two embedded subtitles and the file beside it.
  EXPECT_EQ(core_->movieInfo().subInfo().size(), 3)
      << core_->movieInfo().subInfo().join("|").toStdString();
  const QStringList copies = QDir(home_.path() + "/work-folder/Subs").entryList(QDir::Files);
  ASSERT_EQ(copies.size(), 1);
  QFile copy(home_.path() + "/work-folder/Subs/" + copies.first());
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  // The byte order mark and carriage returns are dropped before comparing with the original text.
  EXPECT_EQ(QString::fromUtf8(copy.readAll()).remove(QChar(0xFEFF)).remove('\r'), text);
}

TEST_F(EngineSession, ASubtitleFileAddedWhilePlayingBecomesTheCurrentTrack) {
  core_->setWorkDirectory(home_.path() + "/work-folder");
  playToStart(testsupport::clipWithChaptersAndSubtitles(), /*unpause=*/false);
  const QString extra = home_.path() + "/extra.srt";
  QFile f(extra);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1\n00:00:00,000 --> 00:00:02,000\nAdded while playing\n");
  f.close();
  bool flaggedDuringChange = false;
  // Records whether the external subtitle load is flagged at the moment the subtitle list change
  // is reported.
  core_->setModelObserver([&](const QString& key, const QVariant&, int) {
    if (key == "movieInfo.subInfo") flaggedDuringChange = core_->isLoadingExtSub();
  });
  core_->loadSubFile(extra);
  // Three tracks once the added file is loaded, beside the two embedded ones.
  ASSERT_TRUE(processEventsUntil([&] { return core_->movieInfo().subInfo().size() == 3; }));
  EXPECT_EQ(core_->movieInfo().playingInfo().currentSubID(), 2);
  EXPECT_TRUE(flaggedDuringChange);
  // The flag is cleared again once the load is over.
  EXPECT_FALSE(core_->isLoadingExtSub());
  EXPECT_TRUE(logText().contains("sub-add "));
}

TEST_F(EngineSession, TheRendererInUseIsReportedAtTheFirstStart) {
  playToStart(testsupport::clipWithChaptersAndSubtitles());
  // Reported once, at the first start, with the render API output named.
  EXPECT_EQ(platform::eventCount("video_renderer"), 1);
  EXPECT_EQ(platform::lastEventParameters("video_renderer").value("Renderer Name").toString(),
            "opengl-cb");
  EXPECT_EQ(core_->videoOut(), "opengl-cb");
}

// The cache a local file gets from the preferences is a few megabytes; the
// engine's demuxer must still hold the video that comes before a late first
// audio packet, or no audio output ever opens.
TEST_F(EngineSession, SoundStartsOnAHighBitRateFileWhoseAudioBeginsLate) {
  const QString clip = testsupport::lateAudioHighBitRateClip();
  core_->setApplicationHooks(nullptr);  // no window: the picture goes nowhere
  core_->pm().setCache(5000);           // "CacheSizeLocalMinLimit"
  playToStart(clip);
  ASSERT_TRUE(
      processEventsUntil([&] { return logText().contains("AO: ["); }, std::chrono::seconds(30)))
      << logText().toStdString();
  // The sound plays: its clock passes the first audio packet.
  auto audioPts = std::make_shared<double>(0);
  ASSERT_TRUE(processEventsUntil(
      [&] {
        core_->getCommandQueue().sync([&, audioPts] {
          // The handle is checked on each poll, since it is null once the engine is gone.
          if (mpv_handle* mpv = core_->handle())
            mpv_get_property(mpv, "audio-pts", MPV_FORMAT_DOUBLE, audioPts.get());
        });
        return *audioPts > 2.7;
      },
      std::chrono::seconds(30)))
      << *audioPts;
  // The demuxer never logs that it held too many packets.
  EXPECT_FALSE(logText().contains("Too many packets"));
}

// The session's default cache must not read a local file into memory: the
// engine reads a second or so ahead of the playback, not to the end.
TEST_F(EngineSession, ALocalFileIsReadOnlyAShortWayAhead) {
  // No window is attached, so only the reading of the media matters.
  core_->setApplicationHooks(nullptr);
  playToStart(testsupport::longClip(), /*unpause=*/false);
  // Shared so the sync closure holds its own reference to the value it writes.
  auto cachedSeconds = std::make_shared<double>(0);
  // Reading a 60-second clip from a local disk to its end takes milliseconds.
  processEventsUntil(
      [&] {
        core_->getCommandQueue().sync([&, cachedSeconds] {
          if (mpv_handle* mpv = core_->handle())
            mpv_get_property(mpv, "demuxer-cache-duration", MPV_FORMAT_DOUBLE, cachedSeconds.get());
        });
        return *cachedSeconds >= 10;
      },
      std::chrono::seconds(2));
  // Under ten seconds cached after the wait means the engine did not read the whole clip ahead.
  EXPECT_LT(*cachedSeconds, 10.0);
}

TEST_F(EngineSession, AudioOnlyMediaStartsByItself) {
  core_->playMedia(testsupport::audioOnlyClip());
  ASSERT_TRUE(waitFor("started"));
  // Audio-only media is flagged and counted once in the usage events.
  EXPECT_TRUE(core_->isAudioOnly());
  EXPECT_EQ(platform::eventCount("audio_only_media"), 1);
  // No performStart here: the session unpauses audio-only media itself.
  ASSERT_TRUE(waitFor("endOfFile"));
}

TEST_F(EngineSession, FlipAndMirrorAreInTheFilterChainFromTheStart) {
  // Both are set before opening, so the filters are there from the first frame.
  core_->pm().setFlip(true);
  core_->pm().setMirror(true);
  playToStart(testsupport::clipWithChaptersAndSubtitles());
  std::string vf;
  core_->getCommandQueue().sync([&] {
    char* text = mpv_get_property_string(core_->handle(), "vf");
    if (text) vf = text;
    mpv_free(text);
  });
  EXPECT_NE(vf.find("vflip"), std::string::npos) << vf;
  EXPECT_NE(vf.find("hflip"), std::string::npos) << vf;
  // The flip filter comes before the mirror filter in the chain.
  EXPECT_LT(vf.find("vflip"), vf.find("hflip"));
}

TEST_F(EngineSession, TheThirteenObservedKeyPathsAreReported) {
  QSet<QString> reported;
  core_->setModelObserver([&](const QString& key, const QVariant&, int) { reported.insert(key); });
  playToStart(testsupport::clipWithChaptersAndSubtitles());
  // Waits for the chapter list, the last of these to be reported here, then checks that every key
  // was reported at least once.
  ASSERT_TRUE(processEventsUntil([&] { return reported.contains("movieInfo.chapterInfo"); }));
  for (const char* key :
       {"movieInfo.length", "movieInfo.playingInfo.currentTime", "movieInfo.seekable",
        "movieInfo.playingInfo.speed", "movieInfo.playingInfo.subDelay",
        "movieInfo.playingInfo.audioDelay", "movieInfo.subInfo",
        "movieInfo.playingInfo.cachingPercent", "movieInfo.audioInfo", "movieInfo.videoInfo",
        "movieInfo.playingInfo.currentAudioID", "movieInfo.playingInfo.currentVideoID",
        "movieInfo.chapterInfo"}) {
    EXPECT_TRUE(reported.contains(key)) << key;
  }
}

}  // namespace
