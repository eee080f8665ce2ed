/*
 * Keeps a ten-band equalizer panel, the player's equalizer and the stored bands in step.
 * awakeFromNib trims the store by policy, hands the player a stored curve of exactly ten bands and
 * adds observers that flatten the bands after stops. The panel is built on first use by any
 * accessor. Slider moves go through bandMoved, which throttles sending with a single-shot timer
 * and a pending flag. Presets and reset set the sliders with signals blocked, then send and store
 * the bands themselves.
 */
#include "adjust/equalizer_controller.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

#include "adjust/equalizer_presets.h"
#include "adjust/panel_look.h"
#include "platform/localization.h"
#include "platform/preferences.h"
#include "platform/usage_events.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"

namespace adjust {

namespace {

const char* const kBandNames[10] = {"30", "60", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"};
const QString kSettingsKey = QStringLiteral("EQSettings");
const QString kPolicyKey = QStringLiteral("ASEQS");

}  // namespace

EqualizerController::EqualizerController(player::PlayerController& player,
                                         platform::Preferences& preferences)
    : player_(player), ud_(preferences) {}

EqualizerController::~EqualizerController() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(stopped_);
  center.removeObserver(finalized_);
}

void EqualizerController::awakeFromNib() {
  // Later calls return at once, so the store is trimmed and the observers are added only once.
  if (awake_) return;
  awake_ = true;
  if (ud_.integerForKey(kPolicyKey) != 3) ud_.removeObject(kSettingsKey);
  QList<float> stored;
  for (double gain : ud_.numberListForKey(kSettingsKey)) stored << static_cast<float>(gain);
  // Only a list of exactly ten bands reaches the player; a stored list of nine, or none, leaves
  // the player's equalizer as it is.
  if (stored.size() == 10) player_.setEqualizer(stored);
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  stopped_ = center.addObserver(player::kPlayStoppedNotification, &player_,
                                [this](const platform::Notification&) {
                                  // The policy is read when the notification arrives, so a changed
                                  // preference applies from the next stop; resetEqualizer builds
                                  // the panel first if needed.
                                  if (ud_.integerForKey(kPolicyKey) == 0) resetEqualizer();
                                });
  finalized_ = center.addObserver(player::kPlayFinalizedNotification, &player_,
                                  [this](const platform::Notification&) {
                                    if (ud_.integerForKey(kPolicyKey) == 1) resetEqualizer();
                                  });
}

void EqualizerController::loadPanel() {
  if (panel_) return;
  panel_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  panel_->setWindowTitle(platform::localized("Equalizer"));
  panel_->setAccessibleName(platform::localized("Equalizer"));
  applyPanelLook(*panel_);
  auto* layout = new QVBoxLayout(panel_.get());

  auto* top = new QHBoxLayout;
  auto* presetLabel = new QLabel(platform::localized("Preset:"), panel_.get());
  presets_ = new QComboBox(panel_.get());
  presets_->setAccessibleName(platform::localized("Preset"));
  presets_->setFocusPolicy(Qt::NoFocus);
  for (const EqualizerPreset& preset : equalizerPresets()) {
    presets_->addItem(platform::localized(preset.name));
  }
  // No preset is shown as chosen at first, since the stored bands need not match any.
  presets_->setCurrentIndex(-1);
  presetLabel->setBuddy(presets_);
  reset_ = new QPushButton(platform::localized("Reset"), panel_.get());
  reset_->setAccessibleName(platform::localized("Reset equalizer"));
  reset_->setFocusPolicy(Qt::NoFocus);
  top->addWidget(presetLabel);
  top->addWidget(presets_, 1);
  top->addWidget(reset_);
  layout->addLayout(top);

  auto* bands = new QGridLayout;
  for (int i = 0; i < 10; ++i) {
    auto* value = new QLabel(QStringLiteral("0"), panel_.get());
    value->setAlignment(Qt::AlignCenter);
    auto* slider = new QSlider(Qt::Vertical, panel_.get());
    // Whole decibels from -12 to +12; with a tick interval of 12 the marks fall at -12, 0 and +12.
    slider->setRange(-kMaxGain, kMaxGain);
    slider->setPageStep(3);
    slider->setTickPosition(QSlider::TicksBothSides);
    slider->setTickInterval(kMaxGain);
    slider->setMinimumHeight(140);
    slider->setFocusPolicy(Qt::NoFocus);
    const QString band = QString::fromLatin1(kBandNames[i]);
    slider->setAccessibleName(platform::localizedFormat("%@ Hz band", band));
    auto* name = new QLabel(band, panel_.get());
    name->setAlignment(Qt::AlignCenter);
    bands->addWidget(value, 0, i);
    bands->addWidget(slider, 1, i, Qt::AlignHCenter);
    bands->addWidget(name, 2, i);
    connect(slider, &QSlider::valueChanged, this, [this] {
      // A hand-moved band no longer matches a preset, so the selection clears; setSliders blocks
      // this signal, so presets keep their selection.
      presets_->setCurrentIndex(-1);
      updateLabels();
      bandMoved();
    });
    // Let go: its last position goes at once.
    connect(slider, &QSlider::sliderReleased, this, [this] {
      // Only moves held back by the interval are sent, so a release right after a sending adds
      // nothing.
      if (sendPending_) setEqualizer();
    });
    bars_ << slider;
    valueLabels_ << value;
  }
  auto* unit = new QLabel(QStringLiteral("dB"), panel_.get());
  bands->addWidget(unit, 0, 10);
  layout->addLayout(bands);

  sendTimer_ = new QTimer(panel_.get());
  sendTimer_->setSingleShot(true);
  sendTimer_->setInterval(kDragSendInterval);
  connect(sendTimer_, &QTimer::timeout, this, [this] {
    if (sendPending_) setEqualizer();
  });

  connect(presets_, &QComboBox::activated, this, &EqualizerController::applyPreset);
  connect(reset_, &QPushButton::clicked, this, &EqualizerController::resetEqualizer);
  showStoredValues();
}

void EqualizerController::showStoredValues() {
  // Read whatever the policy, so once the key has been dropped at launch and nothing has been sent
  // since, every band shows 0.
  const QList<double> stored = ud_.numberListForKey(kSettingsKey);
  QList<int> values;
  for (qsizetype i = 0; i < bars_.size(); ++i) {
    // Stored values are whatever the settings file holds: kept in range.
    const double gain = i < stored.size() && std::isfinite(stored[i]) ? stored[i] : 0.0;
    // Missing or non-finite entries become 0, then are clamped and rounded half away from zero:
    // 13.6 becomes 12 and -2.5 becomes -3.
    values << static_cast<int>(std::lround(std::clamp<double>(gain, -kMaxGain, kMaxGain)));
  }
  setSliders(values);
}

void EqualizerController::setSliders(const QList<int>& values) {
  for (qsizetype i = 0; i < bars_.size(); ++i) {
    // Blocked, so setting a value neither sends, nor clears the preset, nor starts the interval.
    const QSignalBlocker quiet(bars_[i]);
    bars_[i]->setValue(values.value(i));
  }
  updateLabels();
}

void EqualizerController::updateLabels() {
  for (qsizetype i = 0; i < bars_.size(); ++i) {
    const int gain = bars_[i]->value();
    // Positive gains get a plus sign: 5 shows "+5", 0 shows "0", -3 shows "-3".
    valueLabels_[i]->setText(gain > 0 ? QStringLiteral("+%1").arg(gain) : QString::number(gain));
  }
}

QWidget& EqualizerController::panel() {
  loadPanel();
  return *panel_;
}

const QList<QSlider*>& EqualizerController::bars() {
  loadPanel();
  return bars_;
}

QComboBox* EqualizerController::presetBox() {
  loadPanel();
  return presets_;
}

void EqualizerController::showUI() {
  loadPanel();
  togglePanel(*panel_, "EqualizerView");
}

bool EqualizerController::isPanelVisible() const { return panel_ && panel_->isVisible(); }

void EqualizerController::autoHide() {
  if (isPanelVisible()) panel_->hide();
}

bool EqualizerController::validateShowUI() const {
  return player_.playerState() != engine::kStateStopped;
}

QList<float> EqualizerController::gains() const {
  QList<float> list;
  // Empty until the panel is built; after that, ten values in band order.
  for (const QSlider* slider : bars_) list << static_cast<float>(slider->value());
  return list;
}

void EqualizerController::bandMoved() {
  // Throttle trace: a move at 0 ms sends and starts the 100 ms timer; moves at 30 and 60 ms only
  // set the flag; the timeout at 100 ms sends the latest positions once and restarts the timer.
  if (sendTimer_->isActive()) {
    sendPending_ = true;
    return;
  }
  setEqualizer();
}

void EqualizerController::setEqualizer() {
  // Whatever was pending goes with these bands; the interval starts anew.
  sendPending_ = false;
  if (sendTimer_) sendTimer_->start();
  player_.setEqualizer(gains());
  saveParameters();
}

void EqualizerController::resetEqualizer() {
  loadPanel();
  setSliders(QList<int>(10, 0));
  presets_->setCurrentIndex(-1);
  // Sent directly rather than through setEqualizer, so a running interval does not hold the reset
  // back.
  player_.setEqualizer(gains());
  saveParameters();
}

void EqualizerController::applyPreset(int index) {
  loadPanel();
  const QList<EqualizerPreset>& presets = equalizerPresets();
  // Indices outside the list, including -1, are ignored.
  if (index < 0 || index >= presets.size()) return;
  setSliders(QList<int>(presets[index].gains.begin(), presets[index].gains.end()));
  presets_->setCurrentIndex(index);
  setEqualizer();
}

void EqualizerController::saveParameters() {
  QVariantList values;
  // Written as doubles, the form that showStoredValues and awakeFromNib read back.
  for (float gain : gains()) values << static_cast<double>(gain);
  ud_.setValue(kSettingsKey, values);
}

}  // namespace adjust
