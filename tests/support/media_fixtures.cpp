/*
 * Builds the media files that tests play, using ffmpeg, in one temporary folder shared by the
 * whole process. makeFixture runs ffmpeg with the given inputs and options into a named file
 * there. If that file already exists, it returns the path at once, so each fixture is made once
 * per run. A failed ffmpeg run adds a test failure, but the path is still returned. A few fixtures
 * write their bytes directly, or join MPEG-TS parts made by makeFixture.
 */
#include "support/media_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

QString fixtureFolder() {
  // Created on first call and held by a function-local static, so the folder lives until process
  // exit, when QTemporaryDir removes it.
  static const auto dir =
      std::make_unique<QTemporaryDir>(QDir::tempPath() + "/solvimedia-media-XXXXXX");
  return dir->path();
}

QString makeFixture(const QString& name, const QStringList& args) {
  const QString path = fixtureFolder() + "/" + name;
  // The cache key is the name alone: a second call with the same name but other arguments returns
  // the first file.
  if (QFileInfo::exists(path)) return path;
  QProcess ffmpeg;
  // Relative inputs such as subs.srt and chapters.txt are resolved in the fixture folder.
  ffmpeg.setWorkingDirectory(fixtureFolder());
  // -y overwrites, -loglevel error keeps stderr down to errors for the failure message, and the
  // output path comes last.
  ffmpeg.start("ffmpeg", QStringList{"-y", "-loglevel", "error"} + args + QStringList{path});
  // Allows two minutes; a timeout or a nonzero exit reports ffmpeg's stderr.
  if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
    ADD_FAILURE() << "ffmpeg could not make " << name.toStdString() << ": "
                  << ffmpeg.readAllStandardError().toStdString();
  }
  return path;
}

// A file that cannot be opened is skipped without any report.
static void writeText(const QString& path, const QByteArray& text) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(text);
}

QString clipWithChaptersAndSubtitles() {
  const QString dir = fixtureFolder();
  // Rewritten on every call, before makeFixture's cache check. With TIMEBASE 1/1000, the three
  // chapters run from 0 to 0.6 s, 0.6 to 1.2 s and 1.2 to 2 s, covering the whole 2 s clip.
  writeText(dir + "/chapters.txt",
            ";FFMETADATA1\n"
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=600\ntitle=Opening\n"
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=600\nEND=1200\ntitle=Middle\n"
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1200\nEND=2000\ntitle=End\n");
  // Two English cues of one second each, and one Japanese cue over the full two seconds.
  writeText(dir + "/subs.srt",
            "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n2\n00:00:01,000 --> 00:00:02,000\nWorld\n");
  writeText(dir + "/subs_ja.srt", "1\n00:00:00,000 --> 00:00:02,000\nこんにちは\n");
  // Inputs are numbered 0 video, 1 the 440 Hz sine at 44.1 kHz, 2 the 660 Hz sine at 48 kHz, 3 and
  // 4 the subtitles, and 5 the metadata file. The maps keep this order, so audio 0 is eng "Main"
  // at 44.1 kHz and audio 1 is jpn "Commentary" at 48 kHz. Subtitle 0 is English and subtitle 1
  // Japanese. Chapters and global metadata come from input 5.
  return makeFixture("clip.mkv", {"-f",
                                  "lavfi",
                                  "-i",
                                  "testsrc2=size=320x240:rate=25",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "sine=frequency=440:sample_rate=44100",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "sine=frequency=660:sample_rate=48000",
                                  "-i",
                                  "subs.srt",
                                  "-i",
                                  "subs_ja.srt",
                                  "-i",
                                  "chapters.txt",
                                  "-map",
                                  "0:v",
                                  "-map",
                                  "1:a",
                                  "-map",
                                  "2:a",
                                  "-map",
                                  "3:s",
                                  "-map",
                                  "4:s",
                                  "-map_metadata",
                                  "5",
                                  "-map_chapters",
                                  "5",
                                  "-t",
                                  "2",
                                  "-c:v",
                                  "libx264",
                                  "-preset",
                                  "ultrafast",
                                  "-pix_fmt",
                                  "yuv420p",
                                  "-c:a",
                                  "aac",
                                  "-c:s",
                                  "srt",
                                  "-metadata:s:a:0",
                                  "language=eng",
                                  "-metadata:s:a:0",
                                  "title=Main",
                                  "-metadata:s:a:1",
                                  "language=jpn",
                                  "-metadata:s:a:1",
                                  "title=Commentary",
                                  "-metadata:s:s:0",
                                  "language=eng",
                                  "-metadata:s:s:0",
                                  "title=English",
                                  "-metadata:s:s:1",
                                  "language=jpn",
                                  "-metadata:s:s:1",
                                  "title=Japanese"});
}

// Audio only: 1.5 s of a 330 Hz tone, Vorbis in Ogg.
QString audioOnlyClip() {
  return makeFixture("tone.ogg", {"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=48000", "-t",
                                  "1.5", "-c:a", "libvorbis"});
}

namespace {

// A small 160x120 H.264 + AAC clip of `seconds`, a key frame every second.
QString smallClipOf(const QString& name, int seconds) {
  // At 10 frames per second, -g 10 is what puts a key frame every second.
  return makeFixture(name, {"-f",       "lavfi",
                            "-i",       "testsrc2=size=160x120:rate=10",
                            "-f",       "lavfi",
                            "-i",       "sine=frequency=440:sample_rate=48000",
                            "-t",       QString::number(seconds),
                            "-c:v",     "libx264",
                            "-preset",  "ultrafast",
                            "-g",       "10",
                            "-pix_fmt", "yuv420p",
                            "-c:a",     "aac"});
}

}  // namespace

// Distinct names give the 60 s and 10 s clips separate cache entries.
QString longClip() { return smallClipOf("long.mkv", 60); }

QString episodeClip() { return smallClipOf("episode.mkv", 10); }

// Lossless (-qp 0) with full chroma (yuv444p), so the single colour decodes unchanged; -g 25 at 25
// fps places a key frame each second, over 30 s.
QString solidColourClip() {
  return makeFixture("solid.mkv",
                     {"-f",       "lavfi",     "-i",   "color=c=0x2F7FCF:size=320x240:rate=25",
                      "-f",       "lavfi",     "-i",   "sine=frequency=440:sample_rate=48000",
                      "-t",       "30",        "-c:v", "libx264",
                      "-preset",  "ultrafast", "-qp",  "0",
                      "-pix_fmt", "yuv444p",   "-g",   "25",
                      "-c:a",     "aac"});
}

// The fixed seed makes the noise the same on each run, and FLAC stores it losslessly. The 32x32
// black video at 5 fps keeps the picture cheap; 4 s.
QString whiteNoise() {
  return makeFixture("noise.mkv",
                     {"-f", "lavfi", "-i", "color=black:size=32x32:rate=5", "-f", "lavfi", "-i",
                      "anoisesrc=duration=4:color=white:sample_rate=48000:"
                      "amplitude=0.05:seed=7",
                      "-t", "4", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                      "-c:a", "flac"});
}

// The size is part of the file name, so each width and height pair is cached on its own. At 10
// fps, 0.2 s is two frames; video only.
QString videoOfSize(int width, int height) {
  return makeFixture(
      QString("video_%1x%2.mp4").arg(width).arg(height),
      {"-f", "lavfi", "-i", QString("testsrc2=size=%1x%2:rate=10").arg(width).arg(height), "-t",
       "0.2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
}

namespace {

// `path` made of the bytes of `first` then `second` (MPEG-TS parts joined
// this way play as one stream).
QString joinedParts(const QString& path, const QString& first, const QString& second) {
  // On an open failure the path is still returned after ADD_FAILURE.
  QFile head(first), tail(second), out(path);
  if (!head.open(QIODevice::ReadOnly) || !tail.open(QIODevice::ReadOnly) ||
      !out.open(QIODevice::WriteOnly)) {
    ADD_FAILURE() << "cannot join the parts of " << path.toStdString();
    return path;
  }
  // Each part is read whole into memory and written in order.
  out.write(head.readAll());
  out.write(tail.readAll());
  return path;
}

}  // namespace

QString sizeChangeClip() {
  // Looks for the joined file first; the parts themselves are cached by makeFixture.
  const QString path = fixtureFolder() + "/size_change.ts";
  if (QFileInfo::exists(path)) return path;
  auto part = [](const QString& name, const QString& size, const QString& seconds,
                 const QString& offset) {
    // -output_ts_offset starts a part's timestamps at the given second.
    return makeFixture(name, {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25", "-t",
                              seconds, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                              "yuv420p", "-output_ts_offset", offset, "-f", "mpegts"});
  };
  // MPEG-TS parts joined byte for byte are one stream; the second part's
  // times follow the first's, so it plays on without a jump.
  const QString wide = part("size_change_wide.ts", "640x360", "1", "0");
  // 640x360 from 0 to 1 s, then 320x240 from 1 s to 9 s: the picture size changes at 1 s.
  const QString narrow = part("size_change_narrow.ts", "320x240", "8", "1");
  return joinedParts(path, wide, narrow);
}

QString audioFormatChangeClip() {
  const QString path = fixtureFolder() + "/audio_format_change.ts";
  if (QFileInfo::exists(path)) return path;
  auto part = [](const QString& name, const QString& seconds, const QString& rate,
                 const QString& layout, const QString& offset) {
    return makeFixture(name, {"-f",
                              "lavfi",
                              "-i",
                              "testsrc2=size=160x120:rate=25",
                              "-f",
                              "lavfi",
                              "-i",
                              "sine=frequency=440:sample_rate=" + rate,
                              "-t",
                              seconds,
                              "-c:v",
                              "libx264",
                              "-preset",
                              "ultrafast",
                              "-pix_fmt",
                              "yuv420p",
                              "-c:a",
                              "aac",
                              "-ar",
                              rate,
                              "-channel_layout",
                              layout,
                              "-output_ts_offset",
                              offset,
                              "-f",
                              "mpegts"});
  };
  // Joined byte for byte, as sizeChangeClip: one stream whose audio packets
  // carry the new format from 1.5 s on.
  const QString stereo = part("audio_change_stereo.ts", "1.5", "44100", "stereo", "0");
  // Stereo at 44.1 kHz from 0 to 1.5 s, then mono at 48 kHz from 1.5 s to 5.5 s.
  const QString mono = part("audio_change_mono.ts", "4", "48000", "mono", "1.5");
  return joinedParts(path, stereo, mono);
}

// A single 64x64 red frame becomes the MP3's attached picture in an ID3v2.3 tag, beside 1.5 s of a
// 500 Hz tone.
QString mp3WithCoverArt() {
  return makeFixture("cover.mp3", {"-f",
                                   "lavfi",
                                   "-i",
                                   "sine=frequency=500:sample_rate=44100",
                                   "-f",
                                   "lavfi",
                                   "-i",
                                   "color=c=red:size=64x64",
                                   "-map",
                                   "0:a",
                                   "-map",
                                   "1:v",
                                   "-t",
                                   "1.5",
                                   "-frames:v",
                                   "1",
                                   "-c:a",
                                   "libmp3lame",
                                   "-c:v",
                                   "mjpeg",
                                   "-disposition:v",
                                   "attached_pic",
                                   "-id3v2_version",
                                   "3"});
}

QString rotatedClip() {
  // FFmpeg 5.1 writes the rotation only when it copies the stream.
  const QString plain = makeFixture(
      "unrotated.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=10", "-t", "0.5", "-c:v",
                        "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
  // The rotate tag is set while copying the cached unrotated file, without re-encoding.
  return makeFixture("rotated.mp4", {"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90"});
}

// Stored at 720x576 and flagged 16:9 for display, so display width and coded width differ.
QString anamorphicClip() {
  return makeFixture("anamorphic.mkv",
                     {"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=10", "-t", "0.5", "-c:v",
                      "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-aspect", "16:9"});
}

// Not cached: written again as an empty file on each call.
QString zeroByteFile() {
  const QString path = fixtureFolder() + "/empty.mkv";
  writeText(path, QByteArray());
  return path;
}

// Lossless H.264 in full chroma: the fixtures' colours come out of the
// decoder exactly as they went in.
const QStringList kExactColours = {"-c:v",     "libx264", "-preset", "ultrafast",
                                   "-pix_fmt", "yuv444p", "-qp",     "0"};

// Red and blue 160x240 frames side by side make a 320x240 picture, red on the left, for 1 s.
QString redBlueClip() {
  return makeFixture("redblue.mkv",
                     QStringList{"-f", "lavfi", "-i", "color=c=0xFF0000:size=160x240:rate=10", "-f",
                                 "lavfi", "-i", "color=c=0x0000FF:size=160x240:rate=10",
                                 "-filter_complex", "[0:v][1:v]hstack", "-t", "1"} +
                         kExactColours);
}

// hstack and vstack give a 320x240 grid: red top left, blue top right, green bottom left, white
// bottom right, for 10 s.
QString quadrantClip() {
  auto color = [](const char* c) { return QString("color=c=%1:size=160x120:rate=10").arg(c); };
  return makeFixture(
      "quadrants.mkv",
      QStringList{"-f",
                  "lavfi",
                  "-i",
                  color("0xFF0000"),
                  "-f",
                  "lavfi",
                  "-i",
                  color("0x0000FF"),
                  "-f",
                  "lavfi",
                  "-i",
                  color("0x00FF00"),
                  "-f",
                  "lavfi",
                  "-i",
                  color("0xFFFFFF"),
                  "-filter_complex",
                  "[0:v][1:v]hstack[top];[2:v][3:v]hstack[bottom];[top][bottom]vstack",
                  "-t",
                  "10"} +
          kExactColours);
}

// Cached like the others; 200000 bytes built by index arithmetic and given an mkv name.
QString notMediaAtAll() {
  const QString path = fixtureFolder() + "/garbage.mkv";
  if (QFileInfo::exists(path)) return path;
  QByteArray bytes;
  // & 0xFF keeps each value within one byte, so the same bytes come out on every run.
  for (int i = 0; i < 200000; ++i) bytes.append(static_cast<char>((i * 7919 + 13) & 0xFF));
  writeText(path, bytes);
  return path;
}

// -itsoffset applies to the input that follows it, the sine, not the video. The time-varying noise
// on 1920x1080 frames at 25 fps keeps each frame costly to encode over the 4 s.
QString lateAudioHighBitRateClip() {
  // Noise keeps the encoder at the asked-for rate; the audio input is shifted
  // by 2.5 s, so its first packet follows about 8 MB of video.
  return makeFixture("late_audio_1080p.mkv",
                     {"-f",         "lavfi",
                      "-i",         "testsrc2=size=1920x1080:rate=25,noise=alls=40:allf=t",
                      "-itsoffset", "2.5",
                      "-f",         "lavfi",
                      "-i",         "sine=frequency=440:sample_rate=48000",
                      "-map",       "0:v",
                      "-map",       "1:a",
                      "-t",         "4",
                      "-c:v",       "libx264",
                      "-preset",    "ultrafast",
                      "-b:v",       "25M",
                      "-pix_fmt",   "yuv420p",
                      "-c:a",       "aac"});
}

}  // namespace testsupport
