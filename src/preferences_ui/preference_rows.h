#pragma once
// The settings the preferences window shows, as a table: each row names a
// preference key, its label, the kind of control that edits it, the values
// the control accepts, the pane it belongs to and what the running
// application must do after it changed. The window builds every pane from
// this table.
//
// Keys read by no part of the program (registered only) are not shown; keys
// that change nothing on playback are shown disabled, so the user sees them
// but is not led to think they matter. Keys that keep the application's
// state rather than a choice ("volume", "ControlUICenterYRatio", the saved
// equalizer and tuner settings, the last pane) have no row.
//
// Threads: any thread (the table is constant).

#include <QString>
#include <QVariant>
#include <optional>
#include <span>

#include "platform/preferences.h"

namespace preferences_ui {

enum class Pane { General, Video, Audio, Subtitles, Controller, Network, Advanced };
inline constexpr int kPaneCount = 7;
// The pane's title ("General", "Controller and OSD", ...), localised.
QString paneTitle(Pane pane);

enum class Kind {
  Check,             // a bool
  Integer,           // an integer in [minimum, maximum]
  Real,              // a float or double in [minimum, maximum]
  Choice,            // an integer among `choices`
  Text,              // a string
  TextList,          // a string array, edited as comma-separated text
  Colour,            // a colour
  Folder,            // a folder's path, with a chooser
  SubtitleFont,      // "SubFontPath": a font file chosen by its family
  SubtitleEncoding,  // "TextSubCharsetFallback" with "TextSubCharsetManual"
};

// What the running application does after the key changed.
enum class Effect {
  None,
  SubAlign,        // the player's onSubAlignChanged
  SubFontColor,    // onFontColorChanged
  SubBorderColor,  // onBorderColorChanged
  SubFont,         // onFontPathChanged
  Controller,      // the controller re-reads its hide time and opacity, and shows
  Osd,             // the controller's refreshOSDSetting
  Threads,         // the player's setMultiThreadMode
  Deinterlace,     // the player's setDeintMethod with the new value
};

struct Choice {
  qint64 value;
  const char* label;
  // This item also stands for every value no item lists (the readers treat
  // them all alike, as "SnapshotFormat" does PNG).
  bool others = false;
};

struct Row {
  Pane pane;
  const char* key;
  const char* label;
  Kind kind;
  double minimum = 0;
  double maximum = 0;
  double step = 1;
  int decimals = 0;
  std::span<const Choice> choices = {};
  Effect effect = Effect::None;
  bool enabled = true;  // false: the key changes nothing on playback
  // A second key the control writes (the encoding pop-up's "Ask me").
  const char* alsoKey = nullptr;
};

std::span<const Row> preferenceRows();
const Row* rowForKey(const QString& key);

// The registered default of `key` from the preference catalogue; invalid
// when the catalogue has none.
QVariant defaultValue(const QString& key);

// The value the row's control shows: the store's value of the row's key when
// it reads as the row's kind and lies in its range, else the registered
// default. Check: bool; Integer, Choice, SubtitleEncoding: qint64; Real:
// double; Text, Folder, SubtitleFont: QString; TextList: QStringList;
// Colour: platform::Color.
QVariant shownValue(const platform::Preferences& prefs, const Row& row);

// The stored value of `key` read strictly as `kind` (and within `row`'s range),
// none when it does not read so.
std::optional<QVariant> readStrictly(const QVariant& raw, const Row& row);

}  // namespace preferences_ui
