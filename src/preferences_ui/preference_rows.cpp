/*
 * Holds the table of preference rows for the preferences panes, and the rules for reading a stored
 * value for a row. Small builder functions fill the Row fields that each Kind uses. The table is
 * built once, and preferenceRows and rowForKey read it. readStrictly accepts a raw value only when
 * its type and range fit the row's kind, converting text forms on the way. shownValue tries the
 * stored value, then the catalogue default, then that default clamped into range.
 */
#include "preferences_ui/preference_rows.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "parameters/preference_catalogue.h"
#include "platform/color.h"
#include "platform/localization.h"
#include "subtitles/charset_catalogue.h"

namespace preferences_ui {
namespace {

// An entry flagged true stands for any integer that no entry matches: readStrictly reads a stored
// snapshot format of 7 as PNG (1). A table without a flagged entry, such as this one, rejects
// unknown integers.
constexpr Choice kOnTop[] = {{0, "Never"}, {1, "Always"}, {2, "While Playing"}};
constexpr Choice kSnapshotFormat[] = {{2, "JPEG"}, {1, "PNG", true}, {3, "PPM"}, {4, "TGA"}};
constexpr Choice kLetterBox[] = {
    {0, "None"}, {1, "Bottom Band"}, {2, "Top Band"}, {3, "Both Bands"}};
constexpr Choice kSoftwareVideoOutput[] = {
    {0, "Where OpenGL Is Software", true}, {1, "Always"}, {2, "Never"}};
constexpr Choice kDeinterlace[] = {{0, "Off"}, {1, "On", true}};
constexpr Choice kResetAdjustments[] = {{0, "After Every Stop"},
                                        {1, "When Playback Ends"},
                                        {2, "Never While Running", true},
                                        {3, "Never (Kept Across Launches)"}};
constexpr Choice kMixToStereo[] = {{0, "Off", true}, {1, "Down-Mix to Stereo"}};
// The values skip 2 and 6 and no entry is flagged, so a stored 2 is rejected and the default is
// shown instead.
constexpr Choice kSubAlign[] = {{0, "Bottom Center"}, {1, "Bottom Left"}, {3, "Bottom Right"},
                                {4, "Top Center"},    {5, "Top Left"},    {7, "Top Right"}};
constexpr Choice kSubNameRule[] = {{0, "Same Name as the Movie"},
                                   {1, "Name Contains the Movie's Name"},
                                   {2, "Any Subtitle in the Folder"}};
constexpr Choice kThumbnailSize[] = {{0, "Small"}, {1, "Normal"}, {2, "Large"}};
// The hover picture takes the normal size for any value it does not know.
constexpr Choice kHoverSize[] = {{0, "Small"}, {1, "Normal", true}, {2, "Large"}};

using P = Pane;
using K = Kind;
using E = Effect;

// Each builder names only the fields its kind uses; every other field keeps its default from Row.
Row check(Pane pane, const char* key, const char* label, Effect effect = E::None,
          bool enabled = true) {
  return Row{.pane = pane,
             .key = key,
             .label = label,
             .kind = K::Check,
             .effect = effect,
             .enabled = enabled};
}
Row integer(Pane pane, const char* key, const char* label, double min, double max, double step = 1,
            Effect effect = E::None, bool enabled = true) {
  return Row{.pane = pane,
             .key = key,
             .label = label,
             .kind = K::Integer,
             .minimum = min,
             .maximum = max,
             .step = step,
             .effect = effect,
             .enabled = enabled};
}
// Real rows take no `enabled` argument, so they all keep Row's default for it.
Row real(Pane pane, const char* key, const char* label, double min, double max, double step,
         int decimals, Effect effect = E::None) {
  return Row{.pane = pane,
             .key = key,
             .label = label,
             .kind = K::Real,
             .minimum = min,
             .maximum = max,
             .step = step,
             .decimals = decimals,
             .effect = effect};
}
Row choice(Pane pane, const char* key, const char* label, std::span<const Choice> choices,
           Effect effect = E::None, bool enabled = true) {
  return Row{.pane = pane,
             .key = key,
             .label = label,
             .kind = K::Choice,
             .choices = choices,
             .effect = effect,
             .enabled = enabled};
}
// `alsoKey` is set only through this builder; the subtitle encoding row is the table's one user.
Row other(Pane pane, const char* key, const char* label, Kind kind, Effect effect = E::None,
          bool enabled = true, const char* alsoKey = nullptr) {
  return Row{.pane = pane,
             .key = key,
             .label = label,
             .kind = kind,
             .effect = effect,
             .enabled = enabled,
             .alsoKey = alsoKey};
}

// The function-local static is built once, on first use, and lives until exit. This keeps valid
// the span from preferenceRows and the pointers from rowForKey.
const std::vector<Row>& table() {
  // Rows come back from preferenceRows in this order, grouped by pane. A key listed twice would
  // only ever be found at its first row by rowForKey.
  static const std::vector<Row> rows = {
      // General
      check(P::General, "PlayWhenOpened", "Start playing when a file opens"),
      check(P::General, "AutoResume", "Resume where a file was last stopped"),
      check(P::General, "DisableLastStopBookmark", "Forget where files were stopped"),
      check(P::General, "AutoPlayNext", "Play the next episode at the end of a file"),
      check(P::General, "EnableOpenRecentMenu", "Add opened files to the recent files"),
      check(P::General, "CloseOnStopped", "Close the window when playback ends"),
      check(P::General, "QuitOnClose", "Quit when the player window closes"),
      check(P::General, "CloseWndOnEsc", "Escape closes the window"),
      check(P::General, "ClickTogPlayPause", "A click in the video plays or pauses"),
      check(P::General, "DisableHScrollSeek", "Horizontal scrolling does not seek"),
      check(P::General, "DisableVScrollVol", "Vertical scrolling does not change the volume"),
      real(P::General, "SeekStepTimeL", "Left arrow seeks by (seconds)", -3600, 0, 1, 1),
      real(P::General, "SeekStepTimeR", "Right arrow seeks by (seconds)", 0, 3600, 1, 1),
      real(P::General, "SeekStepTimeU", "Up arrow seeks by (seconds)", 0, 3600, 1, 1),
      real(P::General, "SeekStepTimeB", "Down arrow seeks by (seconds)", -3600, 0, 1, 1),
      real(P::General, "KBSeekStepPeriod", "Least time between repeated seeks (seconds)", 0, 10,
           0.1, 2),
      real(P::General, "SpeedStepIncre", "Speed step", 0.01, 4, 0.05, 2),
      other(P::General, "SnapshotSavePath", "Snapshot folder", K::Folder),
      choice(P::General, "SnapshotFormat", "Snapshot format", kSnapshotFormat),
      check(P::General, "SupportAppleRemote", "Listen to the remote control"),
      check(P::General, "ARUseSysVol", "Remote volume keys change the system volume"),
      check(P::General, "ARMenuKeyTogTimeDisp", "The remote's menu key toggles the time display"),
      real(P::General, "ARKeyRepeatTimeInterval", "Remote key repeat interval (seconds)", 0.05, 5,
           0.05, 2),
      real(P::General, "ARKeyRepeatTimeIntervalLong", "Remote long repeat interval (seconds)", 0.05,
           10, 0.1, 2),
      real(P::General, "TFPThreshRatio", "Three-finger pinch threshold", 1, 10, 0.1, 2),
      real(P::General, "FFPThreshRatio", "Four-finger pinch threshold", 1, 10, 0.1, 2),

      // Video
      choice(P::Video, "OnTopMode", "Keep the window on top", kOnTop),
      check(P::Video, "StartByFullScreen", "Start playback in full screen"),
      check(P::Video, "PlayWhenEnterFullScrn", "Resume playing when entering full screen"),
      // Full screen here is the window manager's or a frameless window over
      // one screen: no transition to animate, no other screens to blank, no
      // dock to hide.
      check(P::Video, "AnimateFullScreenDeprecated", "Animate the full-screen transition", E::None,
            false),
      check(P::Video, "OldFullScreenMethod2", "Use the legacy full screen"),
      check(P::Video, "FullScreenKeepOther", "Legacy full screen leaves other screens alone",
            E::None, false),
      check(P::Video, "AlwaysUseSecondaryScreen", "Legacy full screen uses the second screen"),
      check(P::Video, "AlwaysHideDockInFullScrn", "Hide the panels completely in full screen",
            E::None, false),
      check(P::Video, "DontResizeWhenContinuousPlay", "Keep the window size from file to file"),
      real(P::Video, "InitialFrameSizeRatio", "Window zoom for a new video", 0.1, 4, 0.1, 2),
      real(P::Video, "ResizeStep", "Window size step", 0.01, 1, 0.05, 2),
      choice(P::Video, "LetterBoxMode", "Letter-box bands", kLetterBox),
      // The engine draws no letter-box bands of its own, so there is no toggle.
      choice(P::Video, "LetterBoxModeAlt", "Bands the letter-box toggle shows", kLetterBox, E::None,
             false),
      real(P::Video, "LetterBoxHeight", "Letter-box height (fraction)", 0, 0.5, 0.01, 2),
      check(P::Video, "LBAutoHeightInFullScrn", "Automatic letter-box height in full screen"),
      choice(P::Video, "DeIntMethod", "Deinterlacing", kDeinterlace, E::Deinterlace),
      real(P::Video, "VideoTunerStepValue", "Video tuner step", 0.001, 1, 0.01, 3),
      choice(P::Video, "ASVTS", "Reset the video tuner", kResetAdjustments),
      integer(P::Video, "ImgEnhMethod", "Image enhancement method", 0, 10, 1, E::None, false),

      // Audio
      check(P::Audio, "AutoDetectSPDIF", "Pass-through when the output takes it"),
      check(P::Audio, "AC3PassThrough", "Pass AC-3 audio through"),
      check(P::Audio, "DTSPassThrough", "Pass DTS audio through"),
      choice(P::Audio, "MixToSterMode", "Down-mix", kMixToStereo),
      real(P::Audio, "VolumeStep", "Volume step", 0.1, 100, 1, 1),
      real(P::Audio, "AudioDelayStepTime", "Audio delay step (seconds)", 0.01, 10, 0.05, 2),
      choice(P::Audio, "ASEQS", "Reset the equalizer", kResetAdjustments),

      // Subtitles
      other(P::Subtitles, "SubFontPath", "Subtitle font", K::SubtitleFont, E::SubFont),
      real(P::Subtitles, "SubScale", "Subtitle scale at start", 0.1, 10, 0.1, 2),
      real(P::Subtitles, "SubScaleStepValue", "Subtitle scale step", 0.01, 2, 0.05, 2),
      other(P::Subtitles, "SubFontColor", "Subtitle colour", K::Colour, E::SubFontColor),
      other(P::Subtitles, "SubFontBorderColor", "Subtitle border colour", K::Colour,
            E::SubBorderColor),
      choice(P::Subtitles, "SubAlign", "Subtitle position", kSubAlign, E::SubAlign),
      check(P::Subtitles, "NoDispSub", "Start with subtitles hidden"),
      choice(P::Subtitles, "SubFileNameRule", "Subtitle files to load", kSubNameRule),
      real(P::Subtitles, "SubDelayStepTime", "Subtitle delay step (seconds)", 0.01, 10, 0.05, 2),
      other(P::Subtitles, "TextSubCharsetFallback", "Subtitle encoding", K::SubtitleEncoding,
            E::None, true, "TextSubCharsetManual"),
      real(P::Subtitles, "TextSubCharsetConfidenceThresh", "Trust detected encodings above", 0, 1,
           0.05, 2),
      check(P::Subtitles, "UseEmbeddedFonts", "Use fonts embedded in the file", E::None, false),
      check(P::Subtitles, "OverlapSub", "Let subtitles overlap", E::None, false),
      integer(P::Subtitles, "SubBorderWidth", "Subtitle border width", 0, 20, 1, E::None, false),
      integer(P::Subtitles, "AssSubMarginV", "Styled subtitle margin", 0, 200, 1, E::None, false),

      // Controller and OSD
      real(P::Controller, "CtrlUIAutoHideTime", "Hide the controller after (seconds)", 0.5, 60, 0.5,
           1, E::Controller),
      real(P::Controller, "CtrlUIBackGroundAlpha", "Controller opacity", 0.1, 1, 0.05, 2,
           E::Controller),
      check(P::Controller, "HideTitlebar", "Hide the title bar with the controller", E::Controller),
      check(P::Controller, "CtrlUIStayWhilePaused", "Keep the controller while paused"),
      check(P::Controller, "ControlUIDetectMouseExit",
            "Hide the controller when the pointer leaves"),
      check(P::Controller, "ResizeControlBar", "The controller's width follows the window"),
      check(P::Controller, "ShowSeekPreview", "Show pictures over the time slider"),
      choice(P::Controller, "ThumbnailSize2", "Picture size over the time slider", kHoverSize),
      check(P::Controller, "TimeHintPrsOnAbs", "Absolute time under the pointer needs a key"),
      check(P::Controller, "TimeTextAltTotal", "The other time shows the total"),
      check(P::Controller, "ShowRealRemainingTime", "Remaining time at the playing speed"),
      check(P::Controller, "PauseShowTime", "Show the time when pausing"),
      check(P::Controller, "ResumedShowTime", "Show the time when resuming"),
      check(P::Controller, "ShowOSD", "Show on-screen messages", E::Osd),
      real(P::Controller, "OSDAutoHideTime", "Hide messages after (seconds)", 0.5, 60, 0.5, 1,
           E::Osd),
      other(P::Controller, "OSDFrontColor", "Message colour", K::Colour, E::Osd),
      real(P::Controller, "OSDFontSizeMax", "Largest message size", 8, 200, 1, 0),
      real(P::Controller, "OSDFontSizeMin", "Smallest message size", 8, 200, 1, 0),
      choice(P::Controller, "ThumbnailSize", "Preview sheet picture size", kThumbnailSize),
      check(P::Controller, "ShowThumbCursor", "Preview sheet shows its cursor"),

      // Network
      integer(P::Network, "CacheSize", "Network cache (kilobytes)", 0, 2000000, 1000),
      integer(P::Network, "CacheSizeLocalMinLimit", "Least local cache (kilobytes)", 0, 2000000,
              1000),
      integer(P::Network, "CacheSizeLocalTime", "Local cache holds (seconds)", 0, 3600, 5),
      other(P::Network, "URLLookupHosts", "Always look up pages of these hosts", K::TextList),
      integer(P::Network, "URLLookupTimeLimit", "Page lookup time limit (seconds)", 1, 3600, 5),

      // Advanced
      integer(P::Advanced, "NumberOfThreads", "Decoder threads", 1, 8, 1, E::Threads),
      check(P::Advanced, "UseCompatibleRenderer", "Use the compatible video renderer"),
      choice(P::Advanced, "SoftwareVideoOutput", "Draw the video in software",
             kSoftwareVideoOutput),
      check(P::Advanced, "ForceIndex", "Rebuild the seek index"),
      check(P::Advanced, "LogMode", "Console log and engine debug output"),
      check(P::Advanced, "EnableHWAccel2", "Hardware decoding", E::None, false),
      check(P::Advanced, "FFmpegRealCodecThreadFix", "One decoder thread for RealMedia", E::None,
            false),
      other(P::Advanced, "ExtraOptions", "Extra engine options", K::Text, E::None, false),
  };
  return rows;
}

// Both QString and QByteArray count as text, and both are read through toString.
bool isText(const QVariant& v) {
  return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

// Booleans are rejected, so `true` is not taken as 1; an invalid variant is rejected too. Text is
// trimmed before parsing, so " 2.5 " gives 2.5. NaN and infinities never pass.
std::optional<double> strictNumber(const QVariant& v) {
  if (v.typeId() == QMetaType::Bool || !v.isValid()) return std::nullopt;
  bool ok = false;
  const double d = isText(v) ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  if (!isText(v) && !v.canConvert<double>()) return std::nullopt;
  return d;
}

// Accepts a real bool, the words true/yes/1 and false/no/0 in any case and with surrounding
// spaces, or a number that is exactly 0 or 1. So 1.0 gives true, while 2 or "on" give nothing.
std::optional<bool> strictBool(const QVariant& v) {
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  if (isText(v)) {
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("1"))
      return true;
    if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0"))
      return false;
    return std::nullopt;
  }
  if (auto n = strictNumber(v); n && (*n == 0 || *n == 1)) return *n != 0;
  return std::nullopt;
}

// Text is first parsed as an exact integer, so "9007199254740993" keeps digits a double would
// round away. Otherwise the value must be a whole number, so "3.0" gives 3 and 3.5 is rejected.
// The ±9e18 bound keeps the cast within qint64.
std::optional<qint64> strictInteger(const QVariant& v) {
  if (isText(v)) {
    bool ok = false;
    const qint64 exact = v.toString().trimmed().toLongLong(&ok);
    if (ok) return exact;
  }
  const auto n = strictNumber(v);
  if (!n || std::trunc(*n) != *n || std::abs(*n) > 9.0e18) return std::nullopt;
  return static_cast<qint64>(*n);
}

// Both bounds are inclusive.
bool inRange(double v, const Row& row) { return v >= row.minimum && v <= row.maximum; }

}  // namespace

// A Pane value outside these cases gives an empty title.
QString paneTitle(Pane pane) {
  switch (pane) {
    case Pane::General:
      return platform::localized("General");
    case Pane::Video:
      return platform::localized("Video");
    case Pane::Audio:
      return platform::localized("Audio");
    case Pane::Subtitles:
      return platform::localized("Subtitles");
    case Pane::Controller:
      return platform::localized("Controller and OSD");
    case Pane::Network:
      return platform::localized("Network");
    case Pane::Advanced:
      return platform::localized("Advanced");
  }
  return {};
}

std::span<const Row> preferenceRows() { return table(); }

// Linear search of the table by exact key; null when no row has the key.
const Row* rowForKey(const QString& key) {
  for (const Row& row : table()) {
    if (key == QLatin1String(row.key)) return &row;
  }
  return nullptr;
}

// The catalogue's defaults are copied once on first call. A key with no default gives an invalid
// QVariant.
QVariant defaultValue(const QString& key) {
  static const QVariantMap defaults = parameters::allDefaults();
  return defaults.value(key);
}

// On success the value comes back in one type per kind: bool, qint64, double, QString, QStringList
// or platform::Color. An invalid or ill-typed value gives nullopt, leaving the caller to choose a
// fallback.
std::optional<QVariant> readStrictly(const QVariant& raw, const Row& row) {
  if (!raw.isValid()) return std::nullopt;
  switch (row.kind) {
    case Kind::Check:
      if (auto b = strictBool(raw)) return QVariant(*b);
      return std::nullopt;
    case Kind::Integer:
      // The integer is compared against the row's double bounds, so 0 to 2000000 is checked
      // exactly.
      if (auto n = strictInteger(raw); n && inRange(static_cast<double>(*n), row))
        return QVariant::fromValue(*n);
      return std::nullopt;
    case Kind::Real:
      if (auto d = strictNumber(raw); d && inRange(*d, row)) return QVariant(*d);
      return std::nullopt;
    case Kind::Choice:
      // An exact match wins over the flagged entry. A value that is not an integer at all is
      // rejected even when a flagged entry exists.
      if (auto n = strictInteger(raw)) {
        for (const Choice& c : row.choices) {
          if (c.value == *n) return QVariant::fromValue(*n);
        }
        for (const Choice& c : row.choices) {
          if (c.others) return QVariant::fromValue(c.value);
        }
      }
      return std::nullopt;
    case Kind::SubtitleEncoding:
      if (auto n = strictInteger(raw)) {
        // The "no encoding" identifier is accepted alongside every catalogue identifier; any other
        // integer is rejected.
        if (*n == static_cast<qint64>(subtitles::kNoEncoding)) return QVariant::fromValue(*n);
        for (const subtitles::CharsetEntry& e : subtitles::charsetCatalogue()) {
          if (static_cast<qint64>(e.identifier) == *n) return QVariant::fromValue(*n);
        }
      }
      return std::nullopt;
    case Kind::Text:
    case Kind::Folder:
    case Kind::SubtitleFont:
      // A QByteArray comes back as a QString.
      if (isText(raw)) return QVariant(raw.toString());
      return std::nullopt;
    case Kind::TextList:
      if (raw.typeId() == QMetaType::QStringList) return raw;
      if (raw.typeId() == QMetaType::QVariantList) {
        QStringList out;
        for (const QVariant& item : raw.toList()) {
          // A single item that is not text rejects the whole list.
          if (!isText(item)) return std::nullopt;
          out << item.toString();
        }
        return QVariant(out);
      }
      // An INI file reads a one-element list back as a plain text.
      if (isText(raw)) return QVariant(QStringList{raw.toString()});
      return std::nullopt;
    case Kind::Colour:
      // A value that is already a Color passes unchanged; text is accepted only where
      // Color::fromText parses it.
      if (raw.metaType() == QMetaType::fromType<platform::Color>()) return raw;
      if (isText(raw)) {
        if (auto c = platform::Color::fromText(raw.toString())) return QVariant::fromValue(*c);
      }
      return std::nullopt;
  }
  // Reached only for a kind value outside the cases above.
  return std::nullopt;
}

// Gives an invalid QVariant when neither the stored value nor the default can be read, and the
// default cannot be clamped.
QVariant shownValue(const platform::Preferences& prefs, const Row& row) {
  if (auto value = readStrictly(prefs.object(QLatin1String(row.key)), row)) return *value;
  const QVariant fallback = defaultValue(QLatin1String(row.key));
  if (auto value = readStrictly(fallback, row)) return *value;
  // A default outside the control's range (the processor count as the
  // thread count on a large machine) shows as the nearest value it takes.
  if (row.kind == Kind::Integer || row.kind == Kind::Real) {
    if (auto n = strictNumber(fallback)) {
      // For example, a default of 16 for a row ranging from 1 to 8 shows as 8, and −3 would show
      // as 1.
      const double clamped = std::clamp(*n, row.minimum, row.maximum);
      // After clamping, the integer cast drops any fraction: a default of 2.7 in range shows as 2.
      return row.kind == Kind::Integer ? QVariant::fromValue(static_cast<qint64>(clamped))
                                       : QVariant(clamped);
    }
  }
  return {};
}

}  // namespace preferences_ui
