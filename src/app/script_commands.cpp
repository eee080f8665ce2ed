/*
 * Runs the script commands against the player. process compares the name, reads values from the
 * player controller, and sends seeks and toggles through ScriptControls so the on-screen
 * controller follows, while stop goes straight to the player. The episode commands become posted
 * key presses, which reach the window as plain events and are matched against the menu's
 * shortcuts. The player state is read once, before any command runs.
 */
#include "app/script_commands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <cmath>

#include "engine/core_controller.h"
#include "platform/file_names.h"
#include "platform/log.h"
#include "player/player_controller.h"
#include "player/player_hooks.h"

namespace app {
namespace {

// A number given as the argument: a double or any integer; text is not one.
std::optional<double> numberOf(const std::optional<QVariant>& argument) {
  // No argument gives no number, and neither does a type outside this list, so the string "30" is
  // not a number; NaN and infinity are refused as well.
  if (!argument) return std::nullopt;
  switch (argument->metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar: {
      const double value = argument->toDouble();
      if (std::isfinite(value)) return value;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// Text for other programs: bytes of a file name that are not UTF-8 (kept as
// U+DC80..U+DCFF) cannot go out as text; they show as U+FFFD.
QString displayText(QString text) {
  // Only the range U+DC80..U+DCFF changes: U+DC9F becomes U+FFFD, and every other character passes
  // unchanged.
  for (QChar& c : text) {
    if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF) c = QChar::ReplacementCharacter;
  }
  return text;
}

// "a.b.mkv" -> "a.b"; a leading dot is no extension.
QString withoutExtension(const QString& name) {
  // "a.b.mkv" has its last dot at 3 and gives "a.b"; ".hidden" has its dot at 0 and stays whole; a
  // name with no dot (-1) stays whole too.
  const qsizetype dot = name.lastIndexOf('.');
  return dot > 0 ? name.left(dot) : name;
}

}  // namespace

void PlayerScriptControls::seekTo(double seconds) {
  player_.seekTo(static_cast<float>(seconds), 0);
}

void PlayerScriptControls::togglePlayPause() {
  // The controller's button goes first, so its display follows; only when it is absent or returns
  // false does the player toggle by itself.
  if (controlUI_ && controlUI_->togglePlayPause()) return;
  player_.togglePlayPause();
}

void PlayerScriptControls::toggleMute() { player_.toggleMute(); }

void PlayerScriptControls::pressKey(QChar character) { postKeyPress(character); }

QVariant ScriptCommands::process(const QString& name, const std::optional<QVariant>& argument) {
  // Read before dispatch, so pause and play test the state as it was when the command arrived.
  const std::int32_t state = player_.playerState();
  if (name == QLatin1String("seekto")) {
    if (const auto seconds = numberOf(argument)) controls_.seekTo(*seconds);
    return {};
  }
  if (name == QLatin1String("current time")) {
    return player_.mediaInfo().playingInfo().currentTime();
  }
  if (name == QLatin1String("duration")) {
    return static_cast<double>(player_.mediaInfo().length());
  }
  if (name == QLatin1String("url")) {
    const std::optional<QUrl> url = player_.lastPlayedPath();
    if (!url) return {};
    return player::absoluteString(*url);
  }
  if (name == QLatin1String("title")) return title();
  if (name == QLatin1String("playstatus")) {
    // Opened counts as playing, so a file that has just opened already reports "Playing".
    if (state == engine::kStateOpened || state == engine::kStatePlaying) {
      return QStringLiteral("Playing");
    }
    if (state == engine::kStatePaused) return QStringLiteral("Paused");
    return QStringLiteral("Stopped");
  }
  if (name == QLatin1String("pause")) {
    // This only toggles while playing, so sending pause twice never resumes; play is the mirror
    // case.
    if (state == engine::kStatePlaying) controls_.togglePlayPause();
    return {};
  }
  if (name == QLatin1String("play")) {
    if (state == engine::kStatePaused) controls_.togglePlayPause();
    return {};
  }
  if (name == QLatin1String("mute")) {
    controls_.toggleMute();
    return {};
  }
  if (name == QLatin1String("playpause")) {
    controls_.togglePlayPause();
    return {};
  }
  if (name == QLatin1String("stop")) {
    player_.stop();
    return {};
  }
  // Sent as keys so that the menu's bindings decide what the next and previous episode are.
  if (name == QLatin1String("goto next episode")) {
    controls_.pressKey(QLatin1Char('.'));
    return {};
  }
  if (name == QLatin1String("goto previous episode")) {
    controls_.pressKey(QLatin1Char(','));
    return {};
  }
  // Any other name, including a case or spacing variant, does nothing and returns an invalid
  // QVariant.
  return {};
}

QVariant ScriptCommands::title() const {
  const std::optional<QUrl> url = player_.lastPlayedPath();
  if (!url) return {};
  // A local file gives its base name: "/m/a.b.mkv" becomes "a.b", with bytes that are not UTF-8
  // shown as U+FFFD.
  if (url->isLocalFile()) {
    const QString path = platform::localPathOf(*url);
    return displayText(withoutExtension(path.section('/', -1)));
  }
  const QString metaTitle =
      player_.mediaInfo().metaData().value(QStringLiteral("title")).toString();
  if (!metaTitle.isEmpty()) return metaTitle;
  return player::absoluteString(*url).section('/', -1, -1, QString::SectionSkipEmpty);
}

bool postKeyPress(QChar character) {
  // Only a widget application has windows to take the key; under a core application nothing is
  // posted.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QWidget* target = QApplication::focusWidget();
  if (!target) target = QApplication::activeWindow();
  if (!target) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->isVisible()) {
        target = widget;
        break;
      }
    }
  }
  if (!target) {
    SV_LOG_INFO("No window takes the key '%@'", QString(character));
    return false;
  }
  // Letters take their upper-case code, as Qt key codes do ('a' gives Qt::Key_A); '.' and ',' are
  // set to their key constants.
  int key = character.toUpper().unicode();
  if (character == QLatin1Char('.')) key = Qt::Key_Period;
  if (character == QLatin1Char(',')) key = Qt::Key_Comma;
  const QString text(character);
  // Both press and release are posted, carrying the character as text with no modifiers, so a
  // filter such as PostedKeys can match the shortcut on the press.
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
  return true;
}

}  // namespace app
