#pragma once
// Test media made with the ffmpeg command line, once per test process, in a
// temporary folder that lives as long as the process.

#include <QString>
#include <QStringList>

namespace testsupport {

// The folder the fixtures are made in.
QString fixtureFolder();

// Runs ffmpeg with `args` (after "-y -loglevel error") writing `name` in the
// fixture folder unless it is there already; returns its path. A failure
// fails the calling test (ADD_FAILURE) and returns the path anyway.
QString makeFixture(const QString& name, const QStringList& args);

// A 2-second 320x240 H.264 Matroska clip with three chapters (0, 0.6 and
// 1.2 s), two AAC audio tracks ("Main" [eng], "Commentary" [jpn]) and two
// subtitle tracks ("English" [eng], "Japanese" [jpn]).
QString clipWithChaptersAndSubtitles();

// 1.5 seconds of a sine tone, audio only (Ogg Vorbis).
QString audioOnlyClip();

// An MP3 tone with a 64x64 cover picture.
QString mp3WithCoverArt();

// A 320x240 MP4 whose stream says it is shown turned by 90 degrees.
QString rotatedClip();

// Stored 720x576, shown 16:9.
QString anamorphicClip();

// An empty file named like a film.
QString zeroByteFile();

// 320x240: the left half pure red, the right half pure blue.
QString redBlueClip();

// A 60-second 160x120 H.264 + AAC clip with a key frame every second, for
// seeking about.
QString longClip();

// A 10-second 160x120 H.264 + AAC clip, to be copied under episode names.
QString episodeClip();

// 30 seconds of 320x240 in one colour, rgb(0x2F, 0x7F, 0xCF), with a tone.
QString solidColourClip();
inline constexpr unsigned kSolidColour = 0x2F7FCF;

// 4 seconds of white noise at 48 kHz, mono FLAC, peaks well below full
// scale so a +12 dB band does not clip; with a small black picture, so a
// playback waits paused until it is started.
QString whiteNoise();

// 10 seconds of 320x240 in four coloured quarters: red top left, blue top
// right, green bottom left, white bottom right (lossless, so exact colours).
QString quadrantClip();

// A short video of the given size (H.264, 0.2 s, no audio).
QString videoOfSize(int width, int height);

// One MPEG-TS H.264 stream whose picture changes size and shape within the
// playback: 1 second of 640x360 (16:9), then 8 seconds of 320x240 (4:3).
QString sizeChangeClip();

// One MPEG-TS stream (160x120 H.264 with AAC) whose sound changes format
// within the playback: 1.5 seconds at 44.1 kHz in stereo, then 4 seconds at
// 48 kHz in mono.
QString audioFormatChangeClip();

// A file of bytes that are no media at all: the engine accepts the load
// command, then fails to open it.
QString notMediaAtAll();

// 4 seconds of 1080p H.264 at 25 Mbit/s (noise) whose AAC audio starts at
// 2.5 s: the engine reads about 8 MB of video before the first sound.
QString lateAudioHighBitRateClip();

}  // namespace testsupport
