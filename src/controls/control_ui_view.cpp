#include "controls/control_ui_view.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

#include "controls/time_formatter.h"
#include "parameters/preference_catalogue.h"
#include "platform/localization.h"
#include "player/playback_notifications.h"

namespace controls {

ControlUIView::ControlUIView(QWidget* superview, platform::Preferences& preferences)
    : QObject(superview), ud_(preferences), osd_(new OsdText(superview, preferences)) {
  parameters::registerControlUIViewDefaults(ud_);
  osd_->resetPosition();
  superview->installEventFilter(this);
}

bool ControlUIView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == osd_->parent() && event->type() == QEvent::Resize) windowHasResized();
  return QObject::eventFilter(watched, event);
}

ControlUIView::~ControlUIView() { detach(); }

void ControlUIView::attach(const void* player) {
  detach();
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  observers_.push_back(
      center.addObserver(player::kPlayOpenedNotification, player,
                         [this](const platform::Notification&) { playBackOpened(); }));
  observers_.push_back(
      center.addObserver(player::kPlayWillStopNotification, player,
                         [this](const platform::Notification&) { playBackWillStop(); }));
  observers_.push_back(center.addObserver(
      player::kPlayInfoUpdatedNotification, player, [this](const platform::Notification& n) {
        const QString keyPath = n.userInfo.value(player::kPlayInfoUpdatedKeyPathKey).toString();
        const QVariant value =
            n.userInfo.value(player::kPlayInfoUpdatedChangeDictKey).toMap().value("new");
        if (keyPath == "movieInfo.length") {
          gotMediaLength(value.toDouble());
        } else if (keyPath == "movieInfo.playingInfo.currentTime") {
          gotCurentTime(value.toDouble());
        } else if (keyPath == "movieInfo.playingInfo.cachingPercent") {
          gotCachingPercent(value.toDouble());
        }
      }));
}

void ControlUIView::detach() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const auto id : observers_) center.removeObserver(id);
  observers_.clear();
}

void ControlUIView::setStringValue(const QString& text, int owner, bool updateTimer) {
  osd_->setStringValue(text, owner, updateTimer);
}

QString ControlUIView::timeText(double seconds) const {
  QString text = TimeFormatter::stringForIntegerValue(static_cast<std::int64_t>(seconds));
  if (mediaLength_ > 0) {
    text += QStringLiteral(" / ") +
            TimeFormatter::stringForIntegerValue(static_cast<std::int64_t>(mediaLength_));
  }
  return text;
}

void ControlUIView::updateOSDTime(float seconds) {
  if (!(seconds > 0) || !osd_->isActive()) return;
  osd_->setStringValue(timeText(seconds), OsdText::kOwnerTime, true);
}

void ControlUIView::windowHasResized() {
  osd_->resetPosition();
  osd_->setStringValue(std::nullopt, osd_->owner(), false);
}

void ControlUIView::refreshOSDSetting() {
  if (ud_.boolForKey("ShowOSD")) {
    osd_->setAutoHideTimeInterval(ud_.doubleForKey("OSDAutoHideTime"));
    if (const auto color = ud_.colorForKey("OSDFrontColor")) osd_->setFrontColor(toQColor(*color));
    osd_->setActive(true);
    osd_->setStringValue(platform::localized("OSD settings changed"), OsdText::kOwnerMessage, true);
  }
}

void ControlUIView::playBackOpened() { osd_->setActive(ud_.boolForKey("ShowOSD")); }

void ControlUIView::playBackWillStop() {
  osd_->setStringValue(QString(), OsdText::kOwnerMessage, true);
  osd_->setActive(false);
}

void ControlUIView::gotMediaLength(double seconds) { mediaLength_ = seconds > 0 ? seconds : 0; }

void ControlUIView::gotCurentTime(double seconds) {
  if (!(seconds > 0) || !osd_->isActive()) return;
  osd_->setStringValue(timeText(seconds), OsdText::kOwnerTime, false);
}

void ControlUIView::gotCachingPercent(double fraction) {
  if (!(fraction > 0.01) || !osd_->isActive()) return;
  QWidget* window = osd_->window();
  if (window && !window->isVisible()) window->show();
  osd_->setStringValue(platform::localizedFormat("Caching: %4.2f%%", fraction * 100),
                       OsdText::kOwnerMessage, true);
}

}  // namespace controls
