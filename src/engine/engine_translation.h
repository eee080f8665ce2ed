#pragma once
// Translation of the player's engine vocabulary onto libmpv 0.35.
//
// The player speaks the engine language its option list and commands were
// designed for ("vo" "opengl-cb", a numeric "cache", "sub-file", "apply-profile"
// "opengl-hq", ...). This layer maps each removed name or value onto today's
// equivalent and drops what has none, so the rest of the program never needs
// to know which libmpv it runs on. Pure functions; any thread.

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {

struct EngineSetting {
  QString name;
  QString value;
  bool operator==(const EngineSetting&) const = default;
};

// The libmpv 0.35 settings for one option of the player's list; empty when
// the option has no equivalent. `compatibleRenderer` picks the engine's own
// video output instead of the render API for "vo".
QList<EngineSetting> translateOption(const QString& name, const QString& value,
                                     bool compatibleRenderer);

// True for the libmpv options that take a list of paths ("sub-files",
// "audio-files"): each translated entry adds one path, and the whole list is
// set in one call.
bool isListOption(const QString& engineName);

// The audio filter chain libmpv 0.35 gets for the player's "af" text and
// stereo balance. The player's ten-band "equalizer=g1:...:g10" (whole dB per
// band at 31.25 Hz ... 16 kHz) becomes ten one-octave peaking stages, which
// libmpv would otherwise read as FFmpeg's single-band filter; any other text
// is kept. A balance other than 0 (-1 left only .. 1 right only) follows as a
// stage of its own, since libmpv has no balance property any more.
QString audioFilterChain(const QString& af, double balance);

// The text of an A-B loop point for libmpv 0.35: -1 (the player's "no
// point") is "no"; libmpv would read it as a time before the start.
QString abLoopPointText(double seconds);

// A property name of the player's vocabulary as libmpv 0.35 calls it.
QString translatePropertyName(const QString& name);

// A number set on a property of the player's vocabulary (`name` as the
// player calls it) as libmpv 0.35 takes it: the aspect 0 ("the video's own")
// is -1 there.
double translatePropertyValue(const QString& name, double value);

// A command's words for libmpv 0.35.
QStringList translateCommand(const QStringList& words);

// A video filter entry of the player's vocabulary ("flip", "mirror") as an
// entry of today's chain.
QString translateVideoFilter(const QString& entry);

// The engine's "vo" value in the player's vocabulary: the render API output
// is "opengl-cb".
QString videoOutputName(const QString& engineVo);

// The player's pixel-format code for an engine pixel-format name: 24 for
// packed 24-bit RGB, '2vuy' and 'yuvs' for the packed 4:2:2 layouts, else the
// four-character code of a 32-bit format.
std::uint32_t pixelFormatCode(const QString& enginePixelFormat);

}  // namespace engine
