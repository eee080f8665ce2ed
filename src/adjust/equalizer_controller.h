#pragma once
// The ten-band audio equalizer panel: its sliders go to the player (whole
// decibels, 30 Hz to 16 kHz), are stored as "EQSettings", and are reset to
// flat as "ASEQS" says: 0 after every stopped playback, 1 when the playback
// is finalized, 3 kept across launches, anything else kept until the
// application quits. Named presets fill the sliders at once.
//
// Each change rebuilds the engine's audio filter chain, which costs the
// engine's playback thread several milliseconds and upsets the sound's
// timing the video follows: a dragged slider, which moves every few
// milliseconds, sends its bands at once and then at most every
// kDragSendInterval, and its last position when it is let go.
//
// Threads: main thread.

#include <QList>
#include <QObject>
#include <memory>

#include "platform/notification_center.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QWidget;

namespace platform {
class Preferences;
}
namespace player {
class PlayerController;
}

namespace adjust {

class EqualizerController : public QObject {
 public:
  // How often a dragged slider sends its bands at most, in milliseconds.
  static constexpr int kDragSendInterval = 100;
  // The range of every band, in decibels.
  static constexpr int kMaxGain = 12;

  EqualizerController(player::PlayerController& player, platform::Preferences& preferences);
  ~EqualizerController() override;

  // Once, at launch: drops the stored bands unless they are to survive a
  // restart, hands what is stored to the player and follows its stops.
  void awakeFromNib();

  // The menu command: shows the panel, or hides it when it is shown.
  void showUI();
  bool isPanelVisible() const;
  // Hidden when another panel takes the screen.
  void autoHide();
  // The menu item is enabled only while something plays.
  bool validateShowUI() const;

  // The bands go to the player and are stored.
  void setEqualizer();
  // Every band to 0 dB, in the player and in the store.
  void resetEqualizer();
  // The preset of `index` in equalizerPresets().
  void applyPreset(int index);

  QWidget& panel();
  const QList<QSlider*>& bars();
  QComboBox* presetBox();
  QList<float> gains() const;

 private:
  void loadPanel();
  void saveParameters();
  void showStoredValues();
  // Sets the sliders without sending anything; the value labels follow.
  void setSliders(const QList<int>& values);
  void updateLabels();
  // A band slider moved: the bands are sent now, or when the interval since
  // the last sending is over (see above).
  void bandMoved();

  player::PlayerController& player_;
  platform::Preferences& ud_;
  bool awake_ = false;
  std::unique_ptr<QWidget> panel_;
  QList<QSlider*> bars_;
  QList<QLabel*> valueLabels_;
  QComboBox* presets_ = nullptr;
  QPushButton* reset_ = nullptr;
  QTimer* sendTimer_ = nullptr;  // runs for kDragSendInterval after a sending
  bool sendPending_ = false;     // a move came while it ran
  platform::NotificationCenter::ObserverId stopped_{}, finalized_{};
};

}  // namespace adjust
