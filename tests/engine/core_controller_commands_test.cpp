// Commands on a running playback against the real libmpv: each command is
// checked by reading the engine's own property back.
#include <gtest/gtest.h>
#include <mpv/client.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

#include "engine/core_controller.h"
#include "engine_session.h"
#include "support/media_fixtures.h"

namespace {

using engine::CoreController;
using enginetest::EngineSession;
using testsupport::processEventsUntil;

// Adds three helpers to EngineSession: reading a property through the controller's command queue,
// flushing that queue together with the main event loop, and playing with no window hooks.
class EngineCommands : public EngineSession {
 protected:
  // A property as the engine prints it, read after every queued command.
  std::string property(const char* name) {
    // Written on the queue into memory of its own: main's stack frames are
    // reused by uninstrumented libraries, which the thread sanitizer would
    // take for a race.
    auto value = std::make_shared<std::string>();
    // The value is returned right after sync, so this relies on sync waiting for the task; the
    // shared pointer is copied into the task, so the string outlives it either way.
    core_->getCommandQueue().sync([&, value] {
      // Without a handle, or for a property the engine cannot give, the result is the empty
      // string; some tests poll on that until a value appears.
      if (mpv_handle* mpv = core_->handle()) {
        if (char* text = mpv_get_property_string(mpv, name)) {
          *value = text;
          // libmpv allocated the text, so it is released with mpv_free once it has been copied.
          mpv_free(text);
        }
      }
    });
    return *value;
  }

  // Lets tasks the queue posted to the main thread run.
  void settle() {
    // The empty task waits out everything queued before it, and only then can processEvents
    // deliver what that work posted.
    core_->getCommandQueue().sync([] {});
    QCoreApplication::processEvents();
  }

  // Plays without a window: the engine draws (nowhere) by itself.
  void playHeadless(const QString& path) {
    // With no hooks the controller does not draw through a view, which the headless tests assert
    // with usingGLView; the clip is left paused once it starts.
    core_->setApplicationHooks(nullptr);
    playToStart(path, /*unpause=*/false);
  }
};

// One table case: a command applied to the controller, and each engine property it should produce,
// written as the text libmpv prints.
struct PropertyRow {
  const char* name;
  std::function<void(CoreController&)> command;
  std::vector<std::pair<const char*, std::string>> expected;  // property, text
};

// Rows run in order on one playback, so later rows see the earlier state; the final play and pause
// rows each flip the pause set up before the table.
TEST_F(EngineCommands, EachCommandReachesTheEngineWithinItsLimits) {
  // Speed is held within 0.1 to 3. Volume is held at 100 or below and sent as a whole number.
  // Balance is held within -1 to 1, and 0 removes its filter, leaving af empty. In af, %30% and
  // %29% are libmpv's length quoting of the filter text: 30 characters with the minus sign, 29
  // without. The subtitle index is sent as sid plus one and -1 as no, while audio and video tracks
  // pass as given.
  const std::vector<PropertyRow> rows = {
      {"speed above the limit", [](auto& c) { c.setSpeed(5); }, {{"speed", "3.000000"}}},
      {"speed below the limit", [](auto& c) { c.setSpeed(0); }, {{"speed", "0.100000"}}},
      {"volume above the limit", [](auto& c) { c.setVolume(120); }, {{"volume", "100.000000"}}},
      {"volume truncated", [](auto& c) { c.setVolume(55.7f); }, {{"volume", "55.000000"}}},
      {"mute", [](auto& c) { c.setMute(true); }, {{"mute", "yes"}}},
      {"unmute", [](auto& c) { c.setMute(false); }, {{"mute", "no"}}},
      {"balance left",
       [](auto& c) { c.setBalance(-0.5f); },
       {{"af", "lavfi=graph=%30%stereotools=balance_out=-0.500"}}},
      {"balance beyond right",
       [](auto& c) { c.setBalance(3); },
       {{"af", "lavfi=graph=%29%stereotools=balance_out=1.000"}}},
      {"balance centred", [](auto& c) { c.setBalance(0); }, {{"af", ""}}},
      {"audio delay near zero",
       [](auto& c) { c.setAudioDelay(0.000004f); },
       {{"audio-delay", "0.000000"}}},
      {"audio delay", [](auto& c) { c.setAudioDelay(-0.5f); }, {{"audio-delay", "-0.500000"}}},
      {"subtitle delay", [](auto& c) { c.setSubDelay(0.25f); }, {{"sub-delay", "0.250000"}}},
      {"second audio track", [](auto& c) { c.setAudio(2); }, {{"aid", "2"}}},
      {"video track", [](auto& c) { c.setVideo(1); }, {{"vid", "1"}}},
      {"second subtitle", [](auto& c) { c.setSub(1); }, {{"sid", "2"}}},
      {"no subtitle", [](auto& c) { c.setSub(-1); }, {{"sid", "no"}}},
      {"subtitle position above", [](auto& c) { c.setSubPos(120); }, {{"sub-pos", "100"}}},
      {"subtitle position", [](auto& c) { c.setSubPos(42); }, {{"sub-pos", "42"}}},
      {"subtitle scale below", [](auto& c) { c.setSubScale(0); }, {{"sub-scale", "0.100000"}}},
      {"subtitle scale", [](auto& c) { c.setSubScale(2.5f); }, {{"sub-scale", "2.500000"}}},
      {"top left",
       [](auto& c) { c.setSubAlign(5); },
       {{"sub-align-y", "top"}, {"sub-align-x", "left"}}},
      {"top right",
       [](auto& c) { c.setSubAlign(7); },
       {{"sub-align-y", "top"}, {"sub-align-x", "right"}}},
      {"bottom center",
       [](auto& c) { c.setSubAlign(0); },
       {{"sub-align-y", "bottom"}, {"sub-align-x", "center"}}},
      {"font colour", [](auto& c) { c.setSubFontColor(0xFF800011); }, {{"sub-color", "#FFFF7F00"}}},
      {"border colour",
       [](auto& c) { c.setSubBorderColor(0x0000FF00); },
       {{"sub-border-color", "#FF0000FF"}}},
      {"font", [](auto& c) { c.setSubFont("DejaVu Sans"); }, {{"sub-font", "DejaVu Sans"}}},
      {"deinterlace", [](auto& c) { c.setDeintMethod(2); }, {{"deinterlace", "yes"}}},
      {"no deinterlace", [](auto& c) { c.setDeintMethod(0); }, {{"deinterlace", "no"}}},
      {"tuner",
       [](auto& c) {
         // Name and value pairs; the engine reports the 7.9 gamma back as 7.
         c.setVideoTuner({"brightness", 10, "contrast", -5, "gamma", 7.9});
       },
       {{"brightness", "10"}, {"contrast", "-5"}, {"gamma", "7"}}},
      {"chapter", [](auto& c) { c.setChapter(2); }, {{"chapter", "2"}}},
      {"A-B loop",
       [](auto& c) { c.setABLoopFrom(0.5f, 1.0f); },
       {{"ab-loop-a", "0.500000"}, {"ab-loop-b", "1.100000"}}},
      {"A-B loop without end",
       [](auto& c) { c.setABLoopFrom(0.5f, -1); },
       {{"ab-loop-a", "0.500000"}, {"ab-loop-b", "no"}}},
      {"A-B loop stopped",
       [](auto& c) { c.setABLoopFrom(-1, -1); },
       {{"ab-loop-a", "no"}, {"ab-loop-b", "no"}}},
      {"play", [](auto& c) { c.togglePause(); }, {{"pause", "no"}}},
      {"pause", [](auto& c) { c.togglePause(); }, {{"pause", "yes"}}},
  };
  playToStart(testsupport::clipWithChaptersAndSubtitles());
  core_->togglePause();  // hold the playback while the table runs
  for (const PropertyRow& row : rows) {
    SCOPED_TRACE(row.name);
    row.command(*core_);
    // Every property in a row is compared, and the property's name is added to any failure.
    for (const auto& [name, text] : row.expected) EXPECT_EQ(property(name), text) << name;
  }
}

// Some setters write the playing info at once with the value as asked; others change it only when
// the engine reports back, which needs settle().
TEST_F(EngineCommands, TheModelFollowsWhatTheEngineTook) {
  playToStart(testsupport::clipWithChaptersAndSubtitles(), /*unpause=*/false);
  // Held by reference, so each read below sees the model's current value.
  const engine::PlayingInfo& playing = core_->movieInfo().playingInfo();

  // The setter returns the value it kept: 120 is cut to 100, and 55.7 stays as it is even though
  // the engine shows 55.
  EXPECT_FLOAT_EQ(core_->setVolume(120), 100.0f);
  EXPECT_FLOAT_EQ(core_->setVolume(55.7f), 55.7f);
  EXPECT_FLOAT_EQ(playing.volume(), 55.7f);  // at once, not truncated
  core_->setSpeed(5);
  EXPECT_FLOAT_EQ(playing.speed(), 1.0f);  // the engine has not taken it yet
  settle();
  EXPECT_FLOAT_EQ(playing.speed(), 3.0f);
  EXPECT_TRUE(core_->setMute(true));
  EXPECT_TRUE(playing.mute());
  core_->setAudioDelay(0.000004f);
  // Compared exactly, because a delay this small is stored in the model as zero.
  EXPECT_EQ(playing.audioDelay(), 0.0);
  core_->setSubPos(-3);
  // Out-of-range values are clamped in the model as well: -3 becomes 0, a subtitle scale of 250
  // becomes 100 and a balance of -4 becomes -1.
  EXPECT_FLOAT_EQ(playing.subPos(), 0.0f);
  core_->setSubScale(250);
  EXPECT_FLOAT_EQ(playing.subScale(), 100.0f);
  core_->setBalance(-4);
  EXPECT_FLOAT_EQ(playing.audioBalance(), -1.0f);
  core_->setSub(-1);
  EXPECT_EQ(playing.currentSubID(), -1);
  core_->setChapter(1);
  settle();
  // Like the speed, the chapter appears in the model only after settle.
  EXPECT_EQ(playing.currentChapter(), 1);
}

// No media is opened, so the setters still clamp and return values but report failure where they
// can, and the state stays stopped.
TEST_F(EngineCommands, WithoutAPlaybackNothingReachesTheEngine) {
  EXPECT_FLOAT_EQ(core_->setVolume(150), 100.0f);
  EXPECT_FALSE(core_->setMute(true));
  // A seek with nothing playing returns -1 instead of a position.
  EXPECT_FLOAT_EQ(core_->setTimePos(10, 2), -1.0f);
  core_->togglePause();
  EXPECT_EQ(core_->state(), engine::kStateStopped);
  // Each of these would act on the engine during playback; with none running, the model still
  // holds its defaults after settle.
  for (auto command : std::vector<std::function<void()>>{
           [&] { core_->setSpeed(2); }, [&] { core_->setBalance(1); }, [&] { core_->setSub(1); },
           [&] { core_->setEqualizer(QList<float>(10, 3)); },
           [&] { core_->writeSnapshotToFile(home_.path() + "/none.png"); },
           [&] {
             core_->setVideoTuner({"brightness", 1});
           },
           [&] { core_->frameStep(1); }, [&] { core_->setABLoopFrom(1, 2); },
           [&] { core_->setAspectRatio(2); }}) {
    command();
  }
  settle();
  const engine::PlayingInfo& playing = core_->movieInfo().playingInfo();
  EXPECT_FLOAT_EQ(playing.volume(), 100.0f);
  EXPECT_FLOAT_EQ(playing.speed(), 1.0f);
  EXPECT_FALSE(playing.mute());
  // Kept for the next file (stored bands apply from the first playback).
  EXPECT_EQ(core_->audioEqus(), QList<float>(10, 3));
  // No frame is playing, so no snapshot file is written.
  EXPECT_FALSE(QFile::exists(home_.path() + "/none.png"));
  EXPECT_FLOAT_EQ(core_->aspectRatio(), 2.0f);  // stored for the next view
  // Flip and mirror are parameters of the next playback too.
  EXPECT_TRUE(core_->toggleFlip());
  EXPECT_TRUE(core_->pm().flip());
}

TEST_F(EngineCommands, PauseAndFrameStepFollowTheState) {
  core_->playMedia(testsupport::clipWithChaptersAndSubtitles());
  // Right after playMedia the state is opened, not playing, and togglePause is ignored in this
  // state.
  ASSERT_EQ(core_->state(), engine::kStateOpened);
  core_->togglePause();  // opened: nothing
  EXPECT_EQ(core_->state(), engine::kStateOpened);
  ASSERT_TRUE(waitFor("started"));
  // performStart is called only after the started event, and it moves the state to playing.
  core_->performStart();
  settle();
  ASSERT_EQ(core_->state(), engine::kStatePlaying);
  core_->frameStep(1);  // playing: pauses first, then one frame
  EXPECT_EQ(core_->state(), engine::kStatePaused);
  // Polls until the engine is paused and past the given time, because the step completes later.
  auto stepped = [&](double after) {
    return processEventsUntil(
        [&] { return property("pause") == "yes" && std::stod(property("time-pos")) > after; });
  };
  ASSERT_TRUE(stepped(0.0));
  // Paused: one frame (25 per second) and still paused.
  const double before = std::stod(property("time-pos"));
  core_->frameStep(1);
  ASSERT_TRUE(stepped(before));
  // At 25 frames per second one frame is 0.04 s; the 5 ms tolerance covers timestamp rounding.
  EXPECT_NEAR(std::stod(property("time-pos")) - before, 0.04, 0.005);
  EXPECT_EQ(core_->state(), engine::kStatePaused);
}

// Mode 2 seeks to an absolute time, while modes 1 and 0 step from the current place. Targets
// outside the clip are held to its start or its end at 60 s, so 25 + 100 stops at 60.
TEST_F(EngineCommands, SeeksReturnThePositionTheyReached) {
  playToStart(testsupport::longClip(), /*unpause=*/false);
  struct Row {
    const char* name;
    float seconds;
    int mode;
    float expected;
  } rows[] = {
      {"absolute", 30, 2, 30},
      {"ten seconds back", -10, 1, 20},
      {"forward by another mode number", 5, 0, 25},
      {"absolute before the start", -10, 2, 0},
      {"past the end", 100, 1, 60},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // As a user does: the next seek after the picture of the last one showed.
    const int restarts = log_.count("started");
    const float reached = core_->setTimePos(row.seconds, row.mode);
    EXPECT_TRUE(waitFor("started", restarts + 1));
    // Both the returned position and the model's current time must be within 0.15 s of the target.
    EXPECT_NEAR(reached, row.expected, 0.15);
    EXPECT_NEAR(core_->movieInfo().playingInfo().currentTime(), row.expected, 0.15);
  }
}

// The fixture runs 30 s at 25 frames per second with a key frame every 125 frames, which is every
// 5 s; scene cuts are turned off so no extra key frames appear.
TEST_F(EngineCommands, AKeyFrameSeekLandsOnAKeyFrameAndAnExactOneWhereAsked) {
  // A key frame every 5 s.
  const QString sparse = testsupport::makeFixture(
      "keyframes-5s.mp4",
      {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-t", "30", "-c:v", "libx264",
       "-preset", "ultrafast", "-g", "125", "-keyint_min", "125", "-x264-params", "scenecut=0"});
  playToStart(sparse, /*unpause=*/false);
  const struct {
    const char* name;
    int mode;
    bool onKeyFrame;
  } rows[] = {{"exact", 0, false},
              {"key frames", engine::CoreController::kSeekRelativeKeyFrames, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    int restarts = log_.count("started");
    // Each row starts from 1.5 s, so a 10 s forward step aims at 11.5 s, which is not a key frame.
    core_->setTimePos(1.5f, 2);
    ASSERT_TRUE(waitFor("started", restarts + 1));
    restarts = log_.count("started");
    core_->setTimePos(10, row.mode);
    ASSERT_TRUE(waitFor("started", restarts + 1));
    const double at = std::stod(property("time-pos"));
    if (row.onKeyFrame) {
      // Forward from 11.5 s: the key frame at 15 s (or the one at 10 s).
      EXPECT_NEAR(std::fmod(at + 0.1, 5.0), 0.1, 0.1) << at;
      EXPECT_GE(at, 9.9);
    } else {
      EXPECT_NEAR(at, 11.5, 0.1);
    }
  }
}

TEST_F(EngineCommands, FlipAndMirrorToggleTheirEntriesAndKeepTheOthers) {
  playToStart(testsupport::clipWithChaptersAndSubtitles(), /*unpause=*/false);
  // Puts two filters of its own into the chain first, so the toggles must add and remove only
  // their own entries.
  core_->getCommandQueue().sync(
      [&] { mpv_set_property_string(core_->handle(), "vf", "hue=s=0,crop=w=160:h=120"); });
  const std::string original = property("vf");
  ASSERT_FALSE(original.empty());

  // Each toggle returns the new state; entries are appended in the order they are turned on and
  // removed wherever they sit.
  EXPECT_TRUE(core_->toggleFlip());
  EXPECT_EQ(property("vf"), original + ",vflip");
  EXPECT_TRUE(core_->toggleMirror());
  EXPECT_EQ(property("vf"), original + ",vflip,hflip");
  EXPECT_FALSE(core_->toggleFlip());
  EXPECT_EQ(property("vf"), original + ",hflip");
  EXPECT_FALSE(core_->toggleMirror());
  EXPECT_EQ(property("vf"), original);
  EXPECT_FALSE(core_->pm().flip());
  EXPECT_FALSE(core_->pm().mirror());
}

TEST_F(EngineCommands, TheAspectOfAQuarterTurnedVideoIsInvertedForTheEngine) {
  playHeadless(testsupport::rotatedClip());
  ASSERT_FALSE(core_->usingGLView());
  core_->setAspectRatio(1.7778f);
  // The clip is turned a quarter, so 1.7778 is sent inverted: 1 / 1.7778 = 0.5625.
  EXPECT_NEAR(std::stod(property("video-aspect-override")), 0.5625, 0.0001);
  core_->setLockAspectRatio(false);
  // The lock maps onto the engine's keepaspect option.
  EXPECT_EQ(property("keepaspect"), "no");
  core_->setLockAspectRatio(true);
  EXPECT_EQ(property("keepaspect"), "yes");
  EXPECT_TRUE(core_->lockRatio());
  // Reset clears the lock and sets the ratio back to 0.
  core_->resetAspectRatio();
  EXPECT_FALSE(core_->lockRatio());
  EXPECT_EQ(core_->aspectRatio(), 0.0f);
}

TEST_F(EngineCommands, TheAspectNoneKeepsTheShapeTheStreamStates) {
  // Stored 720x576, shown 16:9: "none" must not squeeze it to its stored shape.
  playHeadless(testsupport::anamorphicClip());
  ASSERT_FALSE(core_->usingGLView());
  core_->setAspectRatio(2.0f);
  EXPECT_NEAR(std::stod(property("video-aspect-override")), 2.0, 0.0001);
  core_->setAspectRatio(0);
  // 0 is sent as -1, which libmpv takes as no override, so the stream's own display shape is used.
  EXPECT_EQ(property("video-aspect-override"), "-1.000000");
  // Polls until the output parameters exist and their display width over height is within 0.01 of
  // 16:9.
  ASSERT_TRUE(processEventsUntil([&] {
    const std::string w = property("video-out-params/dw"), h = property("video-out-params/dh");
    return !w.empty() && !h.empty() && std::abs(std::stod(w) / std::stod(h) - 16.0 / 9.0) < 0.01;
  })) << property("video-out-params/dw")
      << "x" << property("video-out-params/dh");
}

TEST_F(EngineCommands, BalanceAndEqualizerChangesAtOnceKeepBoth) {
  playHeadless(testsupport::clipWithChaptersAndSubtitles());
  // The equalizer is set on the engine's queue, the balance on this thread;
  // however they interleave, the chain in the engine holds the last of each.
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // Gains cycle from -6 to 5 dB. The balance alternates in sign with size round % 10 / 10, so
    // every tenth round it is 0 and its filter must be gone.
    const int gain = round % 12 - 6;
    const float balance = (round % 2 == 0 ? 1.0f : -1.0f) * static_cast<float>(round % 10) / 10.0f;
    core_->setEqualizer(QList<float>(10, static_cast<float>(gain)));
    core_->setBalance(balance);
    const std::string chain = property("af");
    // Looks for the 16000 Hz band, the last of the ten, carrying the gain just set.
    EXPECT_NE(chain.find(QString("equalizer=f=16000:t=o:w=1:g=%1").arg(gain).toStdString()),
              std::string::npos)
        << chain;
    if (balance != 0) {
      // The balance is searched for with three decimals, as the filter text prints it.
      EXPECT_NE(chain.find(QString::asprintf("balance_out=%.3f", balance).toStdString()),
                std::string::npos)
          << chain;
    } else {
      EXPECT_EQ(chain.find("stereotools"), std::string::npos) << chain;
    }
  }
}

TEST_F(EngineCommands, TheAspectGoesToTheVideoViewWhenTheProgramDraws) {
  playToStart(testsupport::clipWithChaptersAndSubtitles(), /*unpause=*/false);
  // Waits until the controller has switched to drawing through the view.
  ASSERT_TRUE(processEventsUntil([&] { return core_->usingGLView(); }));
  const std::string engineAspect = property("video-aspect-override");
  core_->setAspectRatio(2.35f);
  core_->setLockAspectRatio(true);
  core_->saveGLViewFrame();
  core_->restoreGLViewFrame();
  // The hooks record each call as an event, and the aspect and the lock arrive there with their
  // values.
  EXPECT_TRUE(log_.events().contains("viewAspect:2.35"));
  EXPECT_TRUE(log_.events().contains("viewLock:1"));
  EXPECT_TRUE(log_.events().contains("saveFrame"));
  EXPECT_TRUE(log_.events().contains("restoreFrame"));
  EXPECT_EQ(property("video-aspect-override"), engineAspect);  // the engine is left alone
}

TEST_F(EngineCommands, ASnapshotIsTheVideoFrameAtItsOwnSize) {
  // The clip is 320 x 240, red on the left and blue on the right, which the pixel checks below
  // sample.
  playHeadless(testsupport::redBlueClip());
  const QString path = home_.path() + "/snapshots/frame.png";
  QDir().mkpath(QFileInfo(path).path());
  core_->writeSnapshotToFile(path);
  // The snapshot is taken through the queue, so settle is needed before the file is checked.
  settle();
  ASSERT_TRUE(QFile::exists(path));
  QImage image(path);
  ASSERT_FALSE(image.isNull());
  // The image has the video's own size, not the size of any window.
  EXPECT_EQ(image.size(), QSize(320, 240));
  const QColor left = image.pixelColor(40, 120), right = image.pixelColor(280, 120);
  EXPECT_GT(left.red(), 200);
  EXPECT_LT(left.blue(), 60);
  EXPECT_GT(right.blue(), 200);
  EXPECT_LT(right.red(), 60);
  EXPECT_TRUE(logText().contains("writeSnapshotToFile"));
}

TEST_F(EngineCommands, AnEqualizerOfAnotherSizeChangesNothing) {
  playHeadless(testsupport::clipWithChaptersAndSubtitles());
  // Ten bands; the chain checks below show index 2 as the 125 Hz band and index 7 as the 4000 Hz
  // band.
  const QList<float> gains = {0, 0, 3, 5, 0, 0, 0, -2, 0, 0};
  core_->setEqualizer(gains);
  const std::string chain = property("af");
  EXPECT_NE(chain.find("equalizer=f=125:t=o:w=1:g=3"), std::string::npos) << chain;
  EXPECT_NE(chain.find("equalizer=f=4000:t=o:w=1:g=-2"), std::string::npos) << chain;
  EXPECT_TRUE(logText().contains("set audio filter: equalizer=0:0:3:5:0:0:0:-2:0:0"));

  // Lists of 9 or 0 values change nothing: the chain and the kept gains stay as they were.
  core_->setEqualizer(QList<float>(9, 6));
  core_->setEqualizer({});
  EXPECT_EQ(property("af"), chain);
  EXPECT_EQ(core_->audioEqus(), gains);

  // The kept setting is given to the next playback as soon as it is loaded.
  core_->performStop();
  ASSERT_TRUE(waitFor("stopped"));
  playHeadless(testsupport::clipWithChaptersAndSubtitles());
  // The kept gains are applied to the new playback, which gives the same chain.
  EXPECT_EQ(property("af"), chain);
}

TEST_F(EngineCommands, MergingWithoutASubtitleTrackLoadsTheFileItself) {
  core_->setWorkDirectory(home_.path() + "/work-folder");
  playToStart(testsupport::longClip(), /*unpause=*/false);
  ASSERT_TRUE(core_->movieInfo().subInfo().isEmpty());
  const QString extra = home_.path() + "/alone.srt";
  QFile f(extra);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1\n00:00:00,000 --> 00:00:02,000\nOn its own\n");
  f.close();
  // An empty path is refused.
  EXPECT_FALSE(core_->mergeSubtitleToCurrentSub(""));
  EXPECT_TRUE(core_->mergeSubtitleToCurrentSub(extra));
  ASSERT_TRUE(processEventsUntil([&] { return core_->movieInfo().subInfo().size() == 1; }));
  // With no track to merge into, the file is loaded as a track of its own with ID 0, and that
  // track becomes current.
  EXPECT_EQ(core_->movieInfo().playingInfo().currentSubID(), 0);
}

// --- the equalizer shapes the sound --------------------------------------

// Mono float samples of an audio file, decoded by the ffmpeg command line.
std::vector<float> samplesOf(const QString& path, int rate) {
  // Decodes to mono little-endian raw floats at the given rate, written to standard output.
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-loglevel", "error", "-i", path, "-ac", "1", "-ar",
                          QString::number(rate), "-f", "f32le", "-"});
  // If ffmpeg is still running after 60 s, the result is empty.
  if (!ffmpeg.waitForFinished(60000)) return {};
  const QByteArray bytes = ffmpeg.readAllStandardOutput();
  // The byte count is divided by 4 to get the sample count, so a trailing partial sample is
  // dropped.
  std::vector<float> samples(static_cast<size_t>(bytes.size()) / sizeof(float));
  std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
  return samples;
}

// Mean power per FFT bin (Welch: Hann windows of 4096 with half overlap),
// skipping the first and the last half second.
std::vector<double> powerSpectrum(const std::vector<float>& samples, int rate) {
  constexpr int kSize = 4096;
  AVTXContext* tx = nullptr;
  av_tx_fn fft = nullptr;
  const float scale = 1.0f;
  // Returns empty if FFmpeg cannot set up the transform; a scale of 1 leaves the output
  // unnormalised.
  if (av_tx_init(&tx, &fft, AV_TX_FLOAT_FFT, 0, kSize, &scale, 0) < 0) return {};
  // The transform's SIMD code needs FFmpeg's own alignment.
  auto* in = static_cast<AVComplexFloat*>(av_malloc(kSize * sizeof(AVComplexFloat)));
  auto* out = static_cast<AVComplexFloat*>(av_malloc(kSize * sizeof(AVComplexFloat)));
  std::vector<double> power(kSize / 2, 0.0);
  int windows = 0;
  // Starts half a second in, stops before a window would reach into the last half second, and
  // moves 2048 samples each time. At 48000 per second, windows start at 24000, 26048 and so on.
  for (size_t start = rate / 2; start + kSize + rate / 2 <= samples.size(); start += kSize / 2) {
    for (int i = 0; i < kSize; ++i) {
      // The Hann weight is 0 at both ends and 1 in the middle; each real sample gets a zero
      // imaginary part.
      const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (kSize - 1));
      in[i] = {static_cast<float>(samples[start + i] * hann), 0.0f};
    }
    // The stride is given in bytes, as av_tx expects.
    fft(tx, out, in, sizeof(AVComplexFloat));
    // Only the first 2048 bins are summed, because for real input the upper half mirrors them.
    for (int k = 0; k < kSize / 2; ++k) power[k] += out[k].re * out[k].re + out[k].im * out[k].im;
    ++windows;
  }
  av_tx_uninit(&tx);
  av_free(in);
  av_free(out);
  // Divides by at least 1, so input too short for any window gives all zeros instead of a division
  // by zero.
  for (double& p : power) p /= std::max(windows, 1);
  return power;
}

// Mean power between two frequencies, in dB.
double bandDb(const std::vector<double>& power, int rate, double from, double to) {
  // With 2048 bins spread over half of 48000, each bin is 11.72 Hz wide.
  const double binHz = static_cast<double>(rate) / (2.0 * static_cast<double>(power.size()));
  double sum = 0;
  int bins = 0;
  // Both ends are inclusive: 890 to 1120 Hz covers bins 75 to 95, which is 21 bins.
  for (size_t k = static_cast<size_t>(from / binHz); k <= static_cast<size_t>(to / binHz); ++k) {
    sum += power[k];
    ++bins;
  }
  return 10.0 * std::log10(sum / bins);
}

TEST_F(EngineCommands, TheEqualizerRaisesTheEnergyOfItsBand) {
  constexpr int kRate = 48000;
  // The engine writes what it plays to a WAV file; once with every band at
  // 0 dB, once with the 1 kHz band at +12 dB.
  auto render = [&](int gainAt1k, const QString& wav) -> std::vector<double> {
    // Each render plays the same noise file, so the noise's own spectrum cancels out in the
    // difference between the runs.
    playHeadless(testsupport::whiteNoise());
    // PCM output to the WAV file is set before the start, so the whole playback is captured.
    core_->getCommandQueue().sync([&] {
      mpv_handle* mpv = core_->handle();
      mpv_set_property_string(mpv, "ao-pcm-file", wav.toUtf8().constData());
      mpv_set_property_string(mpv, "ao-pcm-waveheader", "yes");
      mpv_set_property_string(mpv, "ao", "pcm");
    });
    QList<float> gains(10, 0.0f);
    // Index 5 is the 1 kHz band.
    gains[5] = static_cast<float>(gainAt1k);
    core_->setEqualizer(gains);
    core_->performStart();
    EXPECT_TRUE(waitFor("endOfFile", log_.count("endOfFile") + 1, 60));
    // Stops after the end of the file, so the next render begins a new playback.
    core_->performStop();
    EXPECT_TRUE(waitFor("stopped", log_.count("stopped") + 1));
    return powerSpectrum(samplesOf(wav, kRate), kRate);
  };
  const std::vector<double> flat = render(0, home_.path() + "/flat.wav");
  const std::vector<double> raised = render(12, home_.path() + "/raised.wav");
  ASSERT_FALSE(flat.empty());
  ASSERT_FALSE(raised.empty());

  struct Band {
    const char* name;
    double from, to;
    double minRiseDb, maxRiseDb;
  } bands[] = {
      // A third of an octave around 1 kHz: close to the full +12 dB.
      {"around 1 kHz", 890, 1120, 9.0, 12.5},
      // Three octaves and more away: untouched within a decibel.
      {"below 125 Hz", 40, 125, -1.0, 1.0},
      {"above 8 kHz", 8000, 16000, -1.0, 1.0},
  };
  for (const Band& band : bands) {
    SCOPED_TRACE(band.name);
    // The rise is the raised level minus the flat level, in dB, for the same band.
    const double rise =
        bandDb(raised, kRate, band.from, band.to) - bandDb(flat, kRate, band.from, band.to);
    // Prints each rise, so the measured margins show in the test output.
    std::printf("%s: %+.2f dB\n", band.name, rise);
    EXPECT_GE(rise, band.minRiseDb);
    EXPECT_LE(rise, band.maxRiseDb);
  }
}

}  // namespace
