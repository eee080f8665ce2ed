#pragma once
// The video tuner panel: seven sliders (brightness, saturation, contrast,
// noise reduction, sharpness, gamma, hue), each with a plus and a minus step
// button, and a reset. Every slider changes the picture through the engine
// (noise reduction and sharpness as video filters), so both renderers show
// it. The values are stored as "VTSettings" (by key path) and reset as
// "ASVTS" says: 0 after every stopped file, 1 when the playback is
// finalized, 3 kept across launches, anything else dropped at launch. A new
// file of the same session starts with the panel's values.
//
// Threads: main thread.

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "platform/notification_center.h"

class QPushButton;
class QSlider;
class QWidget;

namespace platform {
class Preferences;
}
namespace player {
class PlayerController;
}

namespace adjust {

class VideoTunerController : public QObject {
 public:
  // One slider of the panel.
  struct Control {
    const char* keyPath;     // its key in "VTSettings"
    const char* engineName;  // the value's name for the engine
    const char* label;       // English
    double minimum;
    double maximum;
    double stepFactor;  // a click moves by "VideoTunerStepValue" times this
  };
  static const QList<Control>& controls();

  VideoTunerController(player::PlayerController& player, platform::Preferences& preferences);
  ~VideoTunerController() override;

  // Once, at launch: applies the "ASVTS" policy to the stored values and
  // follows the player's stops and starts.
  void awakeFromNib();

  void showUI();
  bool isPanelVisible() const;
  void autoHide();
  bool validateShowUI() const;

  // The slider `index` (in controls()) moved: its value goes to the player.
  void setFilterParameters(int index);
  // A step button: the slider moves by `steps` clicks (negative: minus).
  void stepFilterParameters(int index, int steps);
  void resetFilters();

  // The value of slider `index` in its own unit.
  double value(int index);
  void setValue(int index, double value);
  QWidget& panel();
  QPushButton* stepButton(int index, bool plus);

 private:
  void loadPanel();
  void saveParameters();
  void loadStoredValues();
  void applyAll();
  int ticks(int index) const;  // slider units per unit of value

  player::PlayerController& player_;
  platform::Preferences& ud_;
  bool awake_ = false;
  bool appliedToThisPlayback_ = false;
  double step_ = 0.01;
  std::unique_ptr<QWidget> panel_;
  QList<QSlider*> sliders_;
  QList<QPushButton*> plus_;
  QList<QPushButton*> minus_;
  QList<double> values_;  // also without the panel
  platform::NotificationCenter::ObserverId stopped_{}, finalized_{}, opened_{}, started_{};
};

}  // namespace adjust
