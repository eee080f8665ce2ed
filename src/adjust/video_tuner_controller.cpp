/*
 * Keeps seven picture values in values_, whether or not the panel exists, and sends them to the
 * player by engine name. awakeFromNib applies the reset policy, loads and clamps the stored values
 * and adds four observers. Two of them reset on stops; an open/start pair sends the nonzero values
 * once per opened file. The panel is built lazily and maps each value to integer slider positions
 * through ticks(). A slider change updates values_, sends that one value and stores all seven.
 * Step buttons and setValue move the slider, so its range clamps them.
 */
#include "adjust/video_tuner_controller.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

#include "adjust/panel_look.h"
#include "platform/localization.h"
#include "platform/preferences.h"
#include "platform/usage_events.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"

namespace adjust {

namespace {
const QString kSettingsKey = QStringLiteral("VTSettings");
const QString kPolicyKey = QStringLiteral("ASVTS");
}  // namespace

// Row order here is slider order and the index into values_. stepFactor scales the step preference
// per row: with the default 0.01 a click moves brightness by 2, noise reduction by 0.001 and
// sharpness by 0.02.
const QList<VideoTunerController::Control>& VideoTunerController::controls() {
  static const QList<Control> list = {
      {"filters.colorFilter.inputBrightness", "brightness", "Brightness", -100, 100, 200},
      {"filters.colorFilter.inputSaturation", "saturation", "Saturation", -100, 100, 200},
      {"filters.colorFilter.inputContrast", "contrast", "Contrast", -100, 100, 200},
      {"filters.nrFilter.inputNoiseLevel", "noise", "Noise Reduction", 0, 0.1, 0.1},
      {"filters.nrFilter.inputSharpness", "sharpness", "Sharpness", 0, 2, 2},
      {"filters.gammaFilter.inputPower", "gamma", "Gamma", -100, 100, 200},
      {"filters.hueFilter.inputAngle", "hue", "Hue", -100, 100, 200},
  };
  return list;
}

VideoTunerController::VideoTunerController(player::PlayerController& player,
                                           platform::Preferences& preferences)
    : player_(player), ud_(preferences), values_(controls().size(), 0.0) {}

VideoTunerController::~VideoTunerController() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (auto id : {stopped_, finalized_, opened_, started_}) center.removeObserver(id);
}

void VideoTunerController::awakeFromNib() {
  // Repeated calls are no-ops, so the observers are not added twice.
  if (awake_) return;
  awake_ = true;
  if (ud_.integerForKey(kPolicyKey) != 3) ud_.removeObject(kSettingsKey);
  loadStoredValues();
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  stopped_ = center.addObserver(player::kPlayStoppedNotification, &player_,
                                [this](const platform::Notification&) {
                                  // Works without the panel, since resetFilters only touches
                                  // sliders that exist.
                                  if (ud_.integerForKey(kPolicyKey) == 0) resetFilters();
                                });
  finalized_ = center.addObserver(player::kPlayFinalizedNotification, &player_,
                                  [this](const platform::Notification&) {
                                    if (ud_.integerForKey(kPolicyKey) == 1) resetFilters();
                                  });
  // Each file is a playback of its own: it gets the panel's values once it
  // takes commands (its first start).
  opened_ =
      center.addObserver(player::kPlayOpenedNotification, &player_,
                         [this](const platform::Notification&) { appliedToThisPlayback_ = false; });
  started_ = center.addObserver(player::kPlayStartedNotification, &player_,
                                [this](const platform::Notification&) {
                                  // Later starts of the same file send nothing until the next open
                                  // clears the flag.
                                  if (appliedToThisPlayback_) return;
                                  appliedToThisPlayback_ = true;
                                  applyAll();
                                });
}

void VideoTunerController::loadStoredValues() {
  const QVariantMap stored = ud_.dictionaryForKey(kSettingsKey);
  for (int i = 0; i < controls().size(); ++i) {
    const Control& control = controls()[i];
    bool isNumber = false;
    const double v = stored.value(QString::fromLatin1(control.keyPath)).toDouble(&isNumber);
    // Whatever the settings file holds is kept within the slider's range.
    values_[i] = isNumber && std::isfinite(v) ? std::clamp(v, control.minimum, control.maximum) : 0;
  }
}

void VideoTunerController::applyAll() {
  QVariantList list;
  for (int i = 0; i < controls().size(); ++i) {
    // Rows at 0 are skipped. With brightness at 20 and the rest at 0 the player gets
    // ["brightness", 20.0]; with all rows at 0 nothing is sent.
    if (values_[i] == 0) continue;
    list << QString::fromLatin1(controls()[i].engineName) << values_[i];
  }
  if (!list.isEmpty()) player_.setVideoTuner(list);
}

int VideoTunerController::ticks(int index) const {
  // Whole slider positions fine enough for one click of the smallest step.
  return controls()[index].maximum <= 0.1 ? 1000 : controls()[index].maximum <= 2 ? 100 : 1;
}

void VideoTunerController::loadPanel() {
  if (panel_) return;
  step_ = ud_.doubleForKey(QStringLiteral("VideoTunerStepValue"));
  // A missing, non-finite or non-positive preference falls back to 0.01.
  if (!std::isfinite(step_) || step_ <= 0) step_ = 0.01;
  panel_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  panel_->setWindowTitle(platform::localized("Video Tuner"));
  panel_->setAccessibleName(platform::localized("Video Tuner"));
  applyPanelLook(*panel_);
  auto* layout = new QVBoxLayout(panel_.get());
  auto* grid = new QGridLayout;
  for (int i = 0; i < controls().size(); ++i) {
    const Control& control = controls()[i];
    const QString name = platform::localized(control.label);
    auto* label = new QLabel(name, panel_.get());
    auto* minus = new QPushButton(QStringLiteral("\u2212"), panel_.get());
    auto* slider = new QSlider(Qt::Horizontal, panel_.get());
    auto* plus = new QPushButton(QStringLiteral("+"), panel_.get());
    slider->setRange(static_cast<int>(std::lround(control.minimum * ticks(i))),
                     static_cast<int>(std::lround(control.maximum * ticks(i))));
    slider->setMinimumWidth(200);
    slider->setAccessibleName(name);
    slider->setFocusPolicy(Qt::NoFocus);
    minus->setFlat(true);
    plus->setFlat(true);
    minus->setFocusPolicy(Qt::NoFocus);
    plus->setFocusPolicy(Qt::NoFocus);
    minus->setAccessibleName(platform::localizedFormat("Less %@", name));
    plus->setAccessibleName(platform::localizedFormat("More %@", name));
    label->setBuddy(slider);
    grid->addWidget(label, i, 0);
    grid->addWidget(minus, i, 1);
    grid->addWidget(slider, i, 2);
    grid->addWidget(plus, i, 3);
    {
      // Blocked so placing the loaded value neither sends nor stores it.
      const QSignalBlocker quiet(slider);
      slider->setValue(static_cast<int>(std::lround(values_[i] * ticks(i))));
    }
    connect(slider, &QSlider::valueChanged, this, [this, i](int position) {
      // Turns the position back into a value: a noise position of 37 gives 0.037.
      values_[i] = static_cast<double>(position) / ticks(i);
      setFilterParameters(i);
    });
    connect(minus, &QPushButton::clicked, this, [this, i] { stepFilterParameters(i, -1); });
    connect(plus, &QPushButton::clicked, this, [this, i] { stepFilterParameters(i, 1); });
    sliders_ << slider;
    minus_ << minus;
    plus_ << plus;
  }
  layout->addLayout(grid);
  auto* reset = new QPushButton(platform::localized("Reset"), panel_.get());
  reset->setAccessibleName(platform::localized("Reset the picture"));
  reset->setFocusPolicy(Qt::NoFocus);
  connect(reset, &QPushButton::clicked, this, &VideoTunerController::resetFilters);
  layout->addWidget(reset, 0, Qt::AlignRight);
}

QWidget& VideoTunerController::panel() {
  loadPanel();
  return *panel_;
}

QPushButton* VideoTunerController::stepButton(int index, bool plus) {
  loadPanel();
  return plus ? plus_.value(index) : minus_.value(index);
}

void VideoTunerController::showUI() {
  loadPanel();
  togglePanel(*panel_, "VideoTunerView");
}

bool VideoTunerController::isPanelVisible() const { return panel_ && panel_->isVisible(); }

void VideoTunerController::autoHide() {
  if (isPanelVisible()) panel_->hide();
}

bool VideoTunerController::validateShowUI() const {
  return player_.playerState() != engine::kStateStopped;
}

double VideoTunerController::value(int index) { return values_.value(index); }

void VideoTunerController::setValue(int index, double v) {
  loadPanel();
  // Goes through the slider, so the value is clamped to its range and rounded to a position, and
  // only a changed position sends.
  sliders_[index]->setValue(static_cast<int>(std::lround(v * ticks(index))));
}

void VideoTunerController::setFilterParameters(int index) {
  // Sends only this row as one name/value pair; saveParameters then stores all rows.
  player_.setVideoTuner({QString::fromLatin1(controls()[index].engineName), values_[index]});
  saveParameters();
}

void VideoTunerController::stepFilterParameters(int index, int steps) {
  loadPanel();
  const double delta = steps * step_ * controls()[index].stepFactor;
  // With brightness at 98, plus makes 100; another plus asks for 102, the slider stays at 100, and
  // nothing is sent.
  setValue(index, values_[index] + delta);
}

void VideoTunerController::resetFilters() {
  // The key is dropped rather than filled with zeros, so nothing is stored until a slider moves
  // again.
  ud_.removeObject(kSettingsKey);
  QVariantList list;
  for (int i = 0; i < controls().size(); ++i) {
    values_[i] = 0;
    if (!sliders_.isEmpty()) {
      // Blocked so the sliders don't each send and store their own 0; the single list below
      // carries all of them.
      const QSignalBlocker quiet(sliders_[i]);
      sliders_[i]->setValue(0);
    }
    // Every row is sent as 0, including rows already at 0.
    list << QString::fromLatin1(controls()[i].engineName) << 0.0;
  }
  player_.setVideoTuner(list);
}

void VideoTunerController::saveParameters() {
  QVariantMap settings;
  for (int i = 0; i < controls().size(); ++i) {
    // Stores all rows, zeros included, keyed by key path as loadStoredValues reads them.
    settings.insert(QString::fromLatin1(controls()[i].keyPath), values_[i]);
  }
  ud_.setValue(kSettingsKey, settings);
}

}  // namespace adjust
