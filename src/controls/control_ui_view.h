#pragma once
// The on-screen controller's OSD half: it owns the OSD line over the window
// content and decides what it shows from the playback notifications (the
// running time, caching progress, the player's own messages) and when it is
// on at all ("ShowOSD" while a playback is open). The controller's panel
// (buttons, time slider, menus) builds on this class.
//
// Threads: main thread. The preference store must outlive the object.

#include <QObject>
#include <QString>

#include "controls/osd_text.h"
#include "platform/notification_center.h"
#include "platform/preferences.h"
#include "player/player_hooks.h"

class QWidget;

namespace controls {

class ControlUIView : public QObject, public player::ControlUIHooks {
  Q_OBJECT
 public:
  // The OSD line is made as a child of `superview`, the window content.
  explicit ControlUIView(QWidget* superview,
                         platform::Preferences& preferences = platform::Preferences::standard());
  ~ControlUIView() override;

  // Follows the playback notifications posted by `player` (the sender of
  // the notifications); detach before the player goes.
  void attach(const void* player);
  void detach();

  OsdText* osdText() const { return osd_; }

  // player::ControlUIHooks
  void setStringValue(const QString& text, int owner, bool updateTimer) override;
  void setSuppressOSD(bool suppress) override { suppressOSD_ = suppress; }
  bool togglePlayPause() override { return false; }

  // Shows the time `seconds` ("hh:mm:ss / total") as the running time: owner
  // kOwnerTime, hide countdown restarted. Times of 0 or less show nothing
  // (a seek the player could not make answers -1).
  void updateOSDTime(float seconds);
  // The window content changed size: the line moves with it and re-renders
  // its text at the size the new height asks for. Called by itself when the
  // superview is resized.
  void windowHasResized();
  // Re-reads the OSD preferences and says so on the line.
  void refreshOSDSetting();

  // The playback notifications and reports, also callable directly.
  void playBackOpened();
  void playBackWillStop();
  void gotMediaLength(double seconds);
  void gotCurentTime(double seconds);
  void gotCachingPercent(double fraction);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // "hh:mm:ss", and " / hh:mm:ss" of the length when it is known.
  QString timeText(double seconds) const;

  platform::Preferences& ud_;
  OsdText* osd_;  // child of the superview
  bool suppressOSD_ = false;
  double mediaLength_ = 0;
  std::vector<platform::NotificationCenter::ObserverId> observers_;
};

}  // namespace controls
