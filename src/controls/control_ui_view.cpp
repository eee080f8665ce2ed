/*
 * Drives the controller shown over the video. It builds the panel, the window's title bar and
 * resize grip, the on-screen text line and the time hint, then follows one player through the
 * notifications registered in attach and sends the user's commands back to it. Values from the
 * player arrive as key paths in play-info notifications and are routed to the got methods, which
 * update the slider, texts and track menus. Commands from buttons, fields and sliders go to the
 * PlayerController and are echoed as messages on the text line. Showing and hiding rest on alpha
 * values and a two-tick timer, and pointer moves seen by an application-wide event filter keep the
 * panel up.
 */
#include "controls/control_ui_view.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/controller_panel.h"
#include "controls/time_formatter.h"
#include "display/root_layer_view.h"
#include "parameters/preference_catalogue.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "player/play_list_controller.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"

namespace controls {
namespace {

// The panel's margin from the content's sides and bottom at its first place.
constexpr int kMargin = 20;
// The panel's top stays at least this far below the content's top.
constexpr int kTopReserve = 120;

QString timeString(double seconds) {
  return TimeFormatter::stringForIntegerValue(static_cast<std::int64_t>(seconds));
}

}  // namespace

// The object is a child of superview and is deleted with it. The panel and overlays are children
// of superview too, while the hint controller, track menus and power monitor are children of this
// object.
ControlUIView::ControlUIView(QWidget* superview, platform::Preferences& preferences,
                             QDBusConnection systemBus)
    : QObject(superview),
      ud_(preferences),
      osd_(new OsdText(superview, preferences)),
      panel_(new ControllerPanel(superview)),
      hintTimeLabel_(new QLabel(superview)),
      titleBar_(new WindowTitleBar(superview)),
      resizeGrip_(new ResizeGrip(superview)),
      hintViewController_(new thumbnails::HintViewController(preferences, this)),
      trackMenus_(new TrackListMenus(this)),
      dispView_(qobject_cast<display::RootLayerView*>(superview)),
      powerSource_(new platform::PowerSourceMonitor(std::move(systemBus), this)) {
  // Defaults are registered before any key is read below, so reads of keys the user never set
  // still get registered values.
  parameters::registerControlUIViewDefaults(ud_);
  osd_->resetPosition();
  // This filter on the superview is what delivers its Resize events to eventFilter, which
  // re-places everything.
  superview->installEventFilter(this);
  // Pointer movement anywhere in the window shows the controller: the
  // window's own events, before any child widget filters them.
  qApp->installEventFilter(this);

  // VolumeStep is read once here, so later changes to that setting do not reach changeVolumeBy.
  volStep_ = ud_.floatForKey("VolumeStep");
  // Only a positive stored ratio is taken; otherwise centerYRatio_ stays empty and placePanel puts
  // the panel at the bottom margin.
  if (const double ratio = ud_.doubleForKey("ControlUICenterYRatio"); ratio > 0) {
    centerYRatio_ = ratio;
  }
  // The volume slider spans 0 to 100, the maximum that setVolume's level formula divides by.
  panel_->volumeSlider->setRange(0, 100);
  panel_->volumeSlider->setDoubleValue(ud_.doubleForKey("volume"));
  // The time slider starts disabled with an empty range; gotMediaLength and gotSeekableState open
  // it once the media's length and seekability are known.
  panel_->timeSlider->setEnabled(false);
  panel_->timeSlider->setRange(0, 0);
  // These two stay hidden until playBackStarted shows them for media with video.
  panel_->fillScreenButton->hide();
  panel_->fullScreenButton->hide();
  // Until a playback starts, the three number fields and the play, next and previous buttons are
  // off.
  setPlaybackControlsEnabled(false);

  // The track menus report through the same on-screen message line as the rest of the controller.
  trackMenus_->setMessage([this](const QString& text) { message(text); });

  // The time under the pointer: a picture where one can be had, else text.
  hintViewController_->setSuperView(superview);
  hintTimeLabel_->setAccessibleName(platform::localized("Time under the pointer"));
  hintTimeLabel_->setAlignment(Qt::AlignCenter);
  hintTimeLabel_->setStyleSheet(QStringLiteral(
      "QLabel { color: white; background: rgba(30, 30, 30, 220); border-radius: 3px; "
      "padding: 1px 4px; }"));
  hintTimeLabel_->hide();
  // Moves over the slider reach the application-wide filter below.
  panel_->timeSlider->setMouseTracking(true);
  // dispView_ is null when the superview is not a RootLayerView; the zoom lambda and the full- and
  // fill-screen commands check for that before using it.
  if (dispView_) {
    // Overlays stack in the order they come: the window's frame lowest.
    dispView_->addOverlay(titleBar_);
    dispView_->addOverlay(resizeGrip_);
    dispView_->addOverlay(hintTimeLabel_);
    dispView_->addOverlay(hintViewController_->hintView());
    connect(dispView_, &display::RootLayerView::fullScreenChanged, this,
            &ControlUIView::followFullScreen);
    connect(dispView_, &display::RootLayerView::fillScreenModeChanged, this,
            &ControlUIView::setFillScreenMode);
  }

  // The window's own buttons.
  titleBar_->setAlphaValue(ud_.boolForKey("HideTitlebar") ? 0 : 1);
  // Close and minimize act on the superview's top-level window, not on the superview itself.
  connect(titleBar_->closeButton, &QAbstractButton::clicked, superview,
          [superview] { superview->window()->close(); });
  connect(titleBar_->minimizeButton, &QAbstractButton::clicked, superview,
          [superview] { superview->window()->showMinimized(); });
  const auto zoom = [this] {
    if (dispView_) dispView_->performZoom();
  };
  connect(titleBar_->zoomButton, &QAbstractButton::clicked, this, zoom);
  // A double click on the title bar minimizes when AppleMiniaturizeOnDoubleClick is set, and zooms
  // otherwise.
  connect(titleBar_, &WindowTitleBar::doubleClicked, this, [this, superview, zoom] {
    if (ud_.boolForKey("AppleMiniaturizeOnDoubleClick")) {
      superview->window()->showMinimized();
    } else {
      zoom();
    }
  });

  connect(panel_->playButton, &QAbstractButton::clicked, this, [this] { togglePlayPause(); });
  connect(panel_->volumeButton, &QAbstractButton::clicked, this, [this] { toggleMute(); });
  connect(panel_->fullScreenButton, &QAbstractButton::clicked, this,
          [this] { toggleFullScreen(); });
  connect(panel_->fillScreenButton, &QAbstractButton::clicked, this,
          [this] { toggleFillScreen(); });
  connect(panel_->nextButton, &QAbstractButton::clicked, this, [this] { nextEpisode(); });
  connect(panel_->previousButton, &QAbstractButton::clicked, this, [this] { previousEpisode(); });
  // Slider values arrive as doubles and are narrowed to float for the player commands.
  connect(panel_->volumeSlider, &HudSlider::userMoved, this,
          [this](double v) { setVolume(static_cast<float>(v)); });
  connect(panel_->timeSlider, &HudSlider::userMoved, this,
          [this](double v) { seekTo(static_cast<float>(v)); });
  connect(panel_, &ControllerPanel::dragged, this, &ControlUIView::moveBy);
  // Step sizes are read once, at construction.
  panel_->speedField->setStepValue(ud_.floatForKey("SpeedStepIncre"));
  panel_->subDelayField->setStepValue(ud_.floatForKey("SubDelayStepTime"));
  panel_->audioDelayField->setStepValue(ud_.floatForKey("AudioDelayStepTime"));
  // Each field is paired with the command its number goes to, so Up, Down and Return all end in
  // the same call with the field's current floatValue.
  const std::pair<ArrowTextField*, void (ControlUIView::*)(float)> fields[] = {
      {panel_->speedField, &ControlUIView::changeSpeed},
      {panel_->subDelayField, &ControlUIView::changeSubDelay},
      {panel_->audioDelayField, &ControlUIView::changeAudioDelay}};
  for (const auto& [field, command] : fields) {
    // The init-capture copies the member pointer, so each connection keeps its own command after
    // the loop ends.
    connect(field, &ArrowTextField::activated, this,
            [this, command = command](ArrowTextField* f) { (this->*command)(f->floatValue()); });
    // Return hands the keys back to the video.
    connect(field, &QLineEdit::returnPressed, this, [this] {
      if (QWidget* superview = panel_->parentWidget()) superview->setFocus();
    });
  }
  // The buttons keep their glyphs in step with their state.
  for (QAbstractButton* b : {static_cast<QAbstractButton*>(panel_->playButton),
                             static_cast<QAbstractButton*>(panel_->volumeButton)}) {
    connect(b, &QAbstractButton::toggled, b, qOverload<>(&QWidget::update));
  }

  // Alpha is applied before placePanel sets placed_, because refreshBackgroundAlpha only writes
  // while the panel is shown or not yet placed.
  refreshBackgroundAlpha();
  // The timer starts from CtrlUIAutoHideTime before tryToHide is connected; a non-positive
  // interval leaves it unstarted, and the panel then never hides by time.
  refreshAutoHideTimer();
  connect(&autoHideTimer_, &QTimer::timeout, this, &ControlUIView::tryToHide);
  placePanel();

  connect(powerSource_, &platform::PowerSourceMonitor::timeRemainingChanged, this,
          &ControlUIView::powerSourceTimeRemainingChanged);
}

// Every event of the application passes here because of the qApp filter, so each branch first
// matches the watched object and event type. The base implementation returns false, so no event is
// consumed and all reach their targets.
bool ControlUIView::eventFilter(QObject* watched, QEvent* event) {
  QWidget* superview = panel_->parentWidget();
  // The slider's moves arrive here because its mouse tracking is on. A move with any button held
  // counts as a drag, which keeps the seek preview picture off.
  if (watched == panel_->timeSlider) {
    if (event->type() == QEvent::MouseMove) {
      const auto* move = static_cast<QMouseEvent*>(event);
      updateHintTime(move->globalPosition().toPoint(), move->buttons() != Qt::NoButton);
    } else if (event->type() == QEvent::Leave) {
      updateHintTime(QCursor::pos(), false);
    }
    return QObject::eventFilter(watched, event);
  }
  if (watched == hintViewController_->hintView()) {
    // Off the picture and not back on the slider: the picture goes.
    if (event->type() == QEvent::Leave) updateHintTime(QCursor::pos(), false);
    return QObject::eventFilter(watched, event);
  }
  // Resize reaches this branch through the filter installed on the superview in the constructor.
  if (watched == superview && event->type() == QEvent::Resize) {
    windowHasResized();
  } else if (event->type() == QEvent::MouseMove && watched->isWindowType() && superview &&
             watched == superview->window()->windowHandle()) {
    // Any move over the window shows the panel and pushes back its hiding; isWindowType is checked
    // first, so only QWindow objects are compared with the native handle.
    showUp();
    // The slider may have moved away under a still pointer (a resize).
    if (hintTimeLabel_->isVisible() || hintViewController_->hintView()->isVisible()) {
      const QPoint pointer = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      // The hint is dropped only when the pointer is outside the slider's rectangle; inside it,
      // the slider's own move events keep it current.
      if (!panel_->timeSlider->rect().contains(panel_->timeSlider->mapFromGlobal(pointer))) {
        updateHintTime(pointer, false);
      }
    }
  } else if (event->type() == QEvent::Leave && superview && watched == superview->window()) {
    // In full screen the pointer leaves only for another screen: the
    // controller stays until its timer hides it.
    if (!inFullScreen() && ud_.boolForKey("ControlUIDetectMouseExit")) doHide();
  } else if (event->type() == QEvent::Enter && superview && watched == superview->window()) {
    // Coming back into the window shows it even before the pointer moves
    // there (a pointer put there by a program sends no move).
    showUp();
  }
  return QObject::eventFilter(watched, event);
}

// The application filter is removed first, then detach unregisters the notification observers
// whose lambdas capture this.
ControlUIView::~ControlUIView() {
  qApp->removeEventFilter(this);
  detach();
}

// This overload is the only one that sets playerController_; the void-pointer overload only
// subscribes to notifications.
void ControlUIView::attach(player::PlayerController* player) {
  playerController_ = player;
  trackMenus_->setPlayer(player);
  attach(static_cast<const void*>(player));
  // The stored volume is the next playback's.
  setVolume(ud_.floatForKey("volume"));
}

// The observers are registered with player as their object. detach runs first, so calling attach
// again replaces the earlier subscriptions instead of adding to them.
void ControlUIView::attach(const void* player) {
  detach();
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // Any window event filter set before the window had its native window.
  if (QWidget* top = panel_->window()) top->installEventFilter(this);
  observers_.push_back(
      center.addObserver(player::kPlayOpenedNotification, player,
                         [this](const platform::Notification&) { playBackOpened(); }));
  observers_.push_back(
      center.addObserver(player::kPlayStartedNotification, player,
                         [this](const platform::Notification&) { playBackStarted(); }));
  observers_.push_back(
      center.addObserver(player::kPlayWillStopNotification, player,
                         [this](const platform::Notification&) { playBackWillStop(); }));
  observers_.push_back(
      center.addObserver(player::kPlayStoppedNotification, player,
                         [this](const platform::Notification&) { playBackStopped(); }));
  observers_.push_back(center.addObserver(
      player::kPlayInfoUpdatedNotification, player, [this](const platform::Notification& n) {
        // Each info notification names one changed key path, and its new value sits under "new" in
        // the change dictionary. A key path not listed here falls through to the list branch and
        // matches nothing there.
        const QString keyPath = n.userInfo.value(player::kPlayInfoUpdatedKeyPathKey).toString();
        const QVariant value =
            n.userInfo.value(player::kPlayInfoUpdatedChangeDictKey).toMap().value("new");
        if (keyPath == "movieInfo.length") {
          gotMediaLength(value.toDouble());
        } else if (keyPath == "movieInfo.playingInfo.currentTime") {
          gotCurentTime(value.toDouble());
        } else if (keyPath == "movieInfo.playingInfo.cachingPercent") {
          gotCachingPercent(value.toDouble());
        } else if (keyPath == "movieInfo.seekable") {
          gotSeekableState(value.toBool());
        } else if (keyPath == "movieInfo.playingInfo.speed") {
          gotSpeed(value.toDouble());
        } else if (keyPath == "movieInfo.playingInfo.subDelay") {
          gotSubDelay(value.toDouble());
        } else if (keyPath == "movieInfo.playingInfo.audioDelay") {
          gotAudioDelay(value.toDouble());
        } else if (playerController_) {
          // The lists are read from the model the notification speaks for.
          const engine::MovieInfo& info = playerController_->mediaInfo();
          // The subInfo change carries a kind; the second argument to gotSubInfo is true for every
          // change other than an insertion.
          if (keyPath == "movieInfo.subInfo") {
            const int kind = n.userInfo.value(player::kPlayInfoUpdatedChangeDictKey)
                                 .toMap()
                                 .value("kind")
                                 .toInt();
            trackMenus_->gotSubInfo(info.subInfo(), kind != engine::kChangeInsertion);
          } else if (keyPath == "movieInfo.audioInfo") {
            trackMenus_->gotAudioInfo(info.audioInfo());
          } else if (keyPath == "movieInfo.playingInfo.currentAudioID") {
            trackMenus_->followCurrentAudio(info.playingInfo().currentAudioID());
          } else if (keyPath == "movieInfo.videoInfo") {
            trackMenus_->gotVideoInfo(info.videoInfo());
          } else if (keyPath == "movieInfo.playingInfo.currentVideoID") {
            trackMenus_->followCurrentVideo(info.playingInfo().currentVideoID());
          } else if (keyPath == "movieInfo.chapterInfo") {
            trackMenus_->gotChapterInfo(info.chapterInfo());
            QList<double> starts;
            // Chapter starts are in milliseconds, so 90500 becomes a tick at 90.5 s.
            for (const engine::ChapterItem& c : info.chapterInfo()) starts << c.start / 1000.0;
            panel_->timeSlider->setTicks(std::move(starts));
          }
        }
      }));
}

// Removes every observer registered by attach and empties the list; with none registered it does
// nothing.
void ControlUIView::detach() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const auto id : observers_) center.removeObserver(id);
  observers_.clear();
}

void ControlUIView::setStringValue(const QString& text, int owner, bool updateTimer) {
  osd_->setStringValue(text, owner, updateTimer);
}

// Messages use the message owner and restart the text's hide timer, unlike the running time in
// gotCurentTime, which leaves that timer alone.
void ControlUIView::message(const QString& text) {
  osd_->setStringValue(text, OsdText::kOwnerMessage, true);
}

// With a known length this gives the elapsed and total times joined by a slash; while mediaLength_
// is 0 only the elapsed time is shown.
QString ControlUIView::timeText(double seconds) const {
  QString text = timeString(seconds);
  if (mediaLength_ > 0) text += QStringLiteral(" / ") + timeString(mediaLength_);
  return text;
}

void ControlUIView::updateOSDTime(float seconds) {
  // The negated comparison also rejects NaN, so an invalid seek result shows nothing; a time of
  // exactly 0 is skipped as well.
  if (!(seconds > 0) || !osd_->isActive()) return;
  osd_->setStringValue(timeText(seconds), OsdText::kOwnerTime, true);
}

// --- commands ---

bool ControlUIView::togglePlayPause() {
  // Returns false only when no player is attached. The state is read after the toggle, so the
  // button and the message reflect the state the player reached.
  if (!playerController_) return false;
  playerController_->togglePlayPause();
  const std::int32_t state = playerController_->playerState();
  // Playing and any state other than paused or stopped keep this single space as the message.
  QString text = QStringLiteral(" ");
  if (state == engine::kStatePaused) {
    panel_->playButton->setChecked(false);
    text = platform::localized("Paused");
  } else if (state == engine::kStatePlaying) {
    panel_->playButton->setChecked(true);
  } else if (state == engine::kStateStopped) {
    // A toggle that ends stopped resets the controls as a stop notification would.
    playBackStopped();
    text = platform::localized("Stopped");
  }
  // With suppressOSD_ set, the button still follows the state, but no message or time is shown.
  if (suppressOSD_) return true;
  if ((ud_.boolForKey("PauseShowTime") && state == engine::kStatePaused) ||
      (ud_.boolForKey("ResumedShowTime") && state == engine::kStatePlaying)) {
    updateOSDTime(static_cast<float>(panel_->timeSlider->doubleValue()));
  } else {
    message(text);
  }
  return true;
}

void ControlUIView::toggleMute() {
  if (!playerController_) return;
  // While muted the volume slider is disabled, which also makes setVolume return early, so volume
  // changes do nothing until unmuted.
  const bool muted = playerController_->toggleMute();
  panel_->volumeButton->setChecked(muted);
  panel_->volumeSlider->setEnabled(!muted);
  message(platform::localized(muted ? "Mute ON" : "Mute OFF"));
}

void ControlUIView::setVolume(float volume) {
  // Nothing changes while the slider is disabled, as during mute or pass-through playback.
  if (!playerController_ || !panel_->volumeSlider->isEnabled()) return;
  // The slider, level glyph, stored preference and message all use the volume the player returns,
  // not the one requested.
  const float v = playerController_->setVolume(volume);
  panel_->volumeSlider->setDoubleValue(v);
  // Four faces: none below a third of a step, then low, middle and high.
  const double m = panel_->volumeSlider->maximumValue();
  // With m = 100: v below 1/3 gives 0, v = 1 gives (3 + 99) / 100 = 1, v = 34 gives 201 / 100 = 2,
  // and v = 67 gives 300 / 100 = 3. So whole volumes 1–33, 34–66 and 67–100 select levels 1, 2 and
  // 3.
  if (m > 0)
    panel_->volumeButton->setLevel(std::clamp(static_cast<int>((3 * v + m - 1) / m), 0, 3));
  // Storing it here is what attach reads back as the next playback's starting volume.
  ud_.setValue(QStringLiteral("volume"), static_cast<double>(v));
  message(platform::localizedFormat("Volume: %.1f", static_cast<double>(v)));
}

void ControlUIView::changeVolumeBy(float steps) {
  // Steps are scaled by VolumeStep from the slider's current value: from 50 with a step of 5,
  // steps = -1 asks for 45, and setVolume then applies its own checks.
  setVolume(static_cast<float>(panel_->volumeSlider->doubleValue()) + steps * volStep_);
}

void ControlUIView::seekTo(float seconds) {
  if (!playerController_) return;
  // The knob being dragged seeks in the engine's fast mode.
  const bool dragging = panel_->timeSlider->cell().isDragging();
  // A click under a hover picture seeks to the picture's own time.
  if (!dragging && hintViewController_->hasHintTime()) seconds = hintViewController_->getHintTime();
  // Mode 2 while dragging and 0 otherwise; the time the player returns drives the on-screen time.
  const std::int32_t mode = dragging ? 2 : 0;
  updateOSDTime(playerController_->seekTo(seconds, mode));
}

// --- hint time ---

void ControlUIView::updateHintTime(QPoint pointer, bool dragging) {
  // The pointer comes in global coordinates and is mapped into the slider's parent, where it is
  // compared with the cell's effective track rectangle.
  HudSlider* slider = panel_->timeSlider;
  QWidget* superview = panel_->parentWidget();
  const double length = slider->maximumValue();
  const QRectF track = slider->cell().effectiveRect();
  const QPoint p = slider->mapToParent(slider->mapFromGlobal(pointer));
  // Any of these cases ends the text hint. The picture is kept only while the pointer, as a 1×1
  // rectangle, lies in its frame, so moving from the slider onto the picture does not close it.
  if (!superview || !slider->isEnabled() || !(length > 0) || track.width() <= 0 ||
      !slider->isVisible() || !track.contains(p)) {
    hintTimeLabel_->hide();
    if (!hintViewController_->cursorInFrame(QRect(pointer, QSize(1, 1)))) {
      hintViewController_->enableShow(false);
    }
    return;
  }
  // Linear map from the track to the media: length 600 s, track x 10 and width 500, pointer x 260
  // gives 600 × 250 / 500 = 300 s. The picture is sent that time as 300000000 µs.
  const float t = static_cast<float>(length * (p.x() - track.x()) / track.width());
  const std::int64_t hintTimeUs = static_cast<std::int64_t>(1e6 * t);
  // Shift shows the distance from the current time instead (or the time
  // itself, when "TimeHintPrsOnAbs" makes relative the default).
  const bool shifted = QGuiApplication::keyboardModifiers() == Qt::ShiftModifier;
  // The text is relative when exactly one holds: Shift alone is pressed, or TimeHintPrsOnAbs is
  // set. At 300 s with the knob at 120 s, the relative text stands for 180 s.
  const bool relative = shifted != ud_.boolForKey("TimeHintPrsOnAbs");
  const double shown = relative ? t - slider->doubleValue() : t;
  hintTimeLabel_->setText(TimeFormatter::stringForIntegerValue(std::lround(shown)));
  hintTimeLabel_->adjustSize();
  // Centred over the pointer, just above the track, inside the content.
  const QPoint trackTop = panel_->mapTo(superview, slider->geometry().topLeft());
  const QPoint inContent = superview->mapFromGlobal(pointer);
  const int maxX = std::max(0, superview->width() - hintTimeLabel_->width());
  // x centres the label on the pointer but keeps it within 0 to content width minus label width. y
  // puts the label's bottom 2 pixels into the track's top and never above the content.
  hintTimeLabel_->move(std::clamp(inContent.x() - hintTimeLabel_->width() / 2, 0, maxX),
                       std::max(0, trackTop.y() - hintTimeLabel_->height() + 2));
  // The picture replaces the text only when not dragging, previews are on, the media is a local
  // file and the playback has video. The label's frame still places the picture before the label
  // is hidden.
  if (!dragging && ud_.boolForKey("ShowSeekPreview") && mediaIsLocal_ && playerController_ &&
      !playerController_->isAudioOnly()) {
    hintViewController_->updateFrame(hintTimeLabel_);
    hintViewController_->updateCurPos(hintTimeUs, pointer);
    hintViewController_->enableShow(true);
    hintTimeLabel_->hide();
  } else {
    hintTimeLabel_->show();
    hintTimeLabel_->raise();
    hintViewController_->enableShow(false);
  }
}

void ControlUIView::hideHint() {
  hintTimeLabel_->hide();
  hintViewController_->enableShow(false);
}

// keyFrames passes straight to the player; as with seeking, the time it returns is what the text
// shows.
void ControlUIView::changeTimeBy(float seconds, bool keyFrames) {
  if (!playerController_) return;
  updateOSDTime(playerController_->changeTimeBy(seconds, keyFrames));
}

// These are the targets of the three arrow fields. Without a player the value is dropped, and the
// field keeps its text until gotSpeed or a delay notification writes it back.
void ControlUIView::changeSpeed(float speed) {
  if (playerController_) playerController_->setSpeed(speed);
}

void ControlUIView::changeSubDelay(float seconds) {
  if (playerController_) playerController_->setSubDelay(seconds);
}

void ControlUIView::changeAudioDelay(float seconds) {
  if (playerController_) playerController_->setAudioDelay(seconds);
}

void ControlUIView::toggleFullScreen() {
  if (!dispView_) return;
  // Entering full screen (status 0 before the toggle) while fill-screen is on first restores the
  // view frame that toggleFillScreen saved.
  if (dispView_->fullScreenStatus() == 0 && panel_->fillScreenButton->isChecked() &&
      playerController_) {
    playerController_->restoreGLViewFrame();
  }
  dispView_->toggleFullScreen();
  panel_->fullScreenButton->setChecked(dispView_->fullScreenStatus() != 0);
  // Full screen changes the content size, so the panel, frame overlays and text are re-placed at
  // once.
  windowHasResized();
}

void ControlUIView::toggleFillScreen() {
  if (!dispView_) return;
  const bool on = dispView_->toggleFillScreen();
  // The frame is saved only when fill turns on, for toggleFullScreen to restore later.
  if (on && playerController_) playerController_->saveGLViewFrame();
  panel_->fillScreenButton->setChecked(on);
}

void ControlUIView::setFillScreenMode(const QString& mode, bool state) {
  HudButton* button = panel_->fillScreenButton;
  // Only the modes LR and UB change the glyph's turn and description; any other mode string sets
  // only the checked state.
  if (mode == QLatin1String("LR") || mode == QLatin1String("UB")) {
    const bool upAndDown = mode == QLatin1String("UB");
    button->setTurned(upAndDown);
    button->setAccessibleDescription(upAndDown ? platform::localized("Fills the screen's height")
                                               : platform::localized("Fills the screen's width"));
  }
  button->setChecked(state);
}

void ControlUIView::nextEpisode() {
  // Playlist moves go through the shared playlist controller, which is handed this view.
  player::PlayListController::sharedPlayListController().playNext(this);
}

void ControlUIView::previousEpisode() {
  player::PlayListController::sharedPlayListController().playPrevious(this);
}

// --- auto-hide ---

void ControlUIView::refreshAutoHideTimer() {
  // The timer period is (interval + 1) / 2 seconds, so 3 s gives 2000 ms. Because tryToHide hides
  // only on the second timeout with no showUp between, the panel goes between one and two periods
  // after the last pointer move.
  const float interval = static_cast<float>(ud_.doubleForKey("CtrlUIAutoHideTime"));
  // A non-positive setting, or one equal to the current interval, leaves the running timer alone;
  // a new value restarts it.
  if (!(interval > 0) || interval == static_cast<float>(autoHideTimeInterval_)) return;
  autoHideTimeInterval_ = interval;
  autoHideTimer_.start(static_cast<int>(std::lround((interval + 1) * 0.5 * 1000)));
}

void ControlUIView::refreshBackgroundAlpha() {
  // The alpha is written only while shown or before the first placement, so a changed setting does
  // not bring back a hidden panel.
  if (isShown() || !placed_) panel_->setAlphaValue(ud_.doubleForKey("CtrlUIBackGroundAlpha"));
}

bool ControlUIView::isShown() const {
  // Shown means alpha within 0.05 of the setting: with 0.8, any alpha above 0.75 counts, and a
  // hidden panel at 0 does not.
  return panel_->alphaValue() > ud_.doubleForKey("CtrlUIBackGroundAlpha") - 0.05;
}

void ControlUIView::showUp() {
  // Clearing shouldHide_ makes the next timeout only re-arm it, which is how each pointer move
  // delays hiding.
  shouldHide_ = false;
  if (!isShown()) panel_->setAlphaValue(ud_.doubleForKey("CtrlUIBackGroundAlpha"));
  // In full screen only the pointer comes back; the title bar and grip stay hidden, as
  // followFullScreen left them.
  if (inFullScreen()) {
    if (QWidget* superview = panel_->parentWidget()) superview->window()->unsetCursor();
    return;
  }
  resizeGrip_->setAlphaValue(1);
  // The title bar reappears only when HideTitlebar is off; the grip always does.
  if (!ud_.boolForKey("HideTitlebar")) titleBar_->setAlphaValue(1);
}

void ControlUIView::followFullScreen() {
  if (inFullScreen()) {
    titleBar_->setAlphaValue(0);
    resizeGrip_->setAlphaValue(0);
    // Going full screen is the user's sign to watch: a paused playback goes
    // on when they asked for that.
    if (ud_.boolForKey("PlayWhenEnterFullScrn") && playerController_ &&
        playerController_->playerState() == engine::kStatePaused) {
      togglePlayPause();
    }
    return;
  }
  if (QWidget* superview = panel_->parentWidget()) superview->window()->unsetCursor();
  // Leaving full screen re-places the frame overlays for the window's new size, and they reappear
  // only if the panel was already shown.
  titleBar_->resetPosition();
  resizeGrip_->resetPosition();
  if (isShown()) showUp();
}

void ControlUIView::tryToHide() {
  // The first call after a showUp only marks; a second call in a row hides.
  if (!shouldHide_) {
    shouldHide_ = true;
    return;
  }
  doHide();
}

bool ControlUIView::pointerInPanel() const {
  return panel_->rect().contains(panel_->mapFromGlobal(QCursor::pos()));
}

void ControlUIView::doHide() {
  // Nothing hides while the pointer is over the panel, over the title bar in a window with
  // HideTitlebar off, or while paused with CtrlUIStayWhilePaused. shouldHide_ stays set in those
  // cases, so the next tick tries again.
  if (!isShown() || pointerInPanel()) return;
  const bool fullScreen = inFullScreen();
  if (!fullScreen && !ud_.boolForKey("HideTitlebar") &&
      titleBar_->rect().contains(titleBar_->mapFromGlobal(QCursor::pos()))) {
    return;
  }
  if (ud_.boolForKey("CtrlUIStayWhilePaused") && playerController_ &&
      playerController_->playerState() == engine::kStatePaused) {
    return;
  }
  // The keys go back to the video.
  if (QWidget* superview = panel_->parentWidget()) superview->setFocus();
  panel_->setAlphaValue(0);
  if (!fullScreen) {
    resizeGrip_->setAlphaValue(0);
    titleBar_->setAlphaValue(0);
    return;
  }
  // The pointer goes too while it rests over the full-screen picture.
  if (QWidget* window = panel_->window();
      window->isActiveWindow() && window->geometry().contains(QCursor::pos())) {
    // The blank cursor is set only while the window is active and the pointer lies within its
    // geometry; showUp and followFullScreen unset it.
    window->setCursor(Qt::BlankCursor);
  }
}

void ControlUIView::moveBy(QPoint delta) {
  const QWidget* superview = panel_->parentWidget();
  if (!superview) return;
  // x stays within the content. y stays between kTopReserve and the bottom, and the lower bound
  // drops to maxY on short content. Example: content 600 high, panel 60 high, y 100 dragged by -50
  // gives clamp(50, 120, 540) = 120.
  const int maxX = std::max(0, superview->width() - panel_->width());
  const int maxY = std::max(0, superview->height() - panel_->height());
  panel_->move(std::clamp(panel_->x() + delta.x(), 0, maxX),
               std::clamp(panel_->y() + delta.y(), std::min(kTopReserve, maxY), maxY));
  if (superview->height() > 0) {
    // The panel's centre as a fraction of content height, which placePanel uses after resizes: y
    // 400, height 60 and content 600 give 430 / 600 ≈ 0.717.
    centerYRatio_ = (panel_->y() + panel_->height() / 2.0) / superview->height();
  }
}

void ControlUIView::appWillTerminate() {
  const QWidget* superview = panel_->parentWidget();
  if (!superview || superview->height() <= 0) return;
  // Saved for the next run's constructor, which ignores a ratio of 0 or less.
  ud_.setValue(QStringLiteral("ControlUICenterYRatio"),
               (panel_->y() + panel_->height() / 2.0) / superview->height());
}

void ControlUIView::placePanel() {
  const QWidget* superview = panel_->parentWidget();
  if (!superview) return;
  const bool followWidth = ud_.boolForKey("ResizeControlBar");
  // Following the width keeps 20 pixels on each side but never goes under 200 pixels; otherwise
  // the panel takes its preferred width, cut to the content's width.
  const int width = followWidth ? std::max(superview->width() - 2 * kMargin, 200)
                                : std::min(panel_->sizeHint().width(), superview->width());
  // At the bottom of the content until the user moves it; then at the same
  // height relative to the content.
  const int maxY = std::max(0, superview->height() - panel_->height());
  // Without a ratio, content 800 × 600 and a panel 60 high give y = 600 − 60 − 20 = 520; with
  // ratio 0.5, y = 300 − 30 = 270.
  const int y =
      centerYRatio_
          ? static_cast<int>(*centerYRatio_ * superview->height() - panel_->height() / 2.0)
          : superview->height() - panel_->height() - kMargin;
  // A fixed-width panel keeps its x after the first placement, so the user's drag survives
  // resizes; a full-width one is recentred.
  const int x = followWidth || !placed_ ? (superview->width() - width) / 2 : panel_->x();
  // When there is room, y stays within 1 and maxY − 1, so the panel never touches the content's
  // top or bottom edge; with maxY 540, a computed 520 is kept.
  panel_->setGeometry(std::clamp(x, 0, std::max(0, superview->width() - width)),
                      std::clamp(y, std::min(1, maxY), std::max(maxY - 1, 0)), width,
                      panel_->height());
  panel_->raise();
  // From here on, refreshBackgroundAlpha writes alpha only while the panel is shown.
  placed_ = true;
}

void ControlUIView::windowHasResized() {
  // The hint is hidden first because the slider may move under a still pointer.
  hideHint();
  placePanel();
  titleBar_->resetPosition();
  resizeGrip_->resetPosition();
  osd_->resetPosition();
  osd_->setStringValue(std::nullopt, osd_->owner(), false);
}

void ControlUIView::refreshOSDSetting() {
  // Turning the setting on applies the hide time, the colour (only when one is stored) and
  // activation, then confirms with a message.
  if (ud_.boolForKey("ShowOSD")) {
    osd_->setAutoHideTimeInterval(ud_.doubleForKey("OSDAutoHideTime"));
    if (const auto color = ud_.colorForKey("OSDFrontColor")) osd_->setFrontColor(toQColor(*color));
    osd_->setActive(true);
    message(platform::localized("OSD settings changed"));
  }
  // During a playback the line follows the switch at once, off included.
  if (playerController_ && playerController_->couldAcceptCommand()) {
    osd_->setActive(ud_.boolForKey("ShowOSD"));
  }
}

// --- playback ---

void ControlUIView::setPlaybackControlsEnabled(bool enabled) {
  for (QWidget* field : {panel_->speedField, panel_->subDelayField, panel_->audioDelayField}) {
    field->setEnabled(enabled);
  }
  panel_->playButton->setEnabled(enabled);
  panel_->nextButton->setEnabled(enabled);
  panel_->previousButton->setEnabled(enabled);
}

void ControlUIView::playBackOpened() { osd_->setActive(ud_.boolForKey("ShowOSD")); }

void ControlUIView::playBackStarted() {
  if (playerController_) {
    hintViewController_->reload(playerController_);
    // A missing last path becomes an empty URL, which counts as not local and so turns off seek
    // previews.
    const QUrl media = playerController_->lastPlayedPath().value_or(QUrl());
    mediaIsLocal_ = media.isLocalFile() && platform::isLocalPath(media.toLocalFile());
    panel_->playButton->setChecked(playerController_->playerState() == engine::kStatePlaying);
    const bool audioOnly = playerController_->isAudioOnly();
    panel_->fullScreenButton->setVisible(!audioOnly);
    panel_->fillScreenButton->setVisible(!audioOnly);
    // Pass-through playback disables both volume controls, and playBackStopped enables them again.
    if (playerController_->isPassingThrough()) {
      panel_->volumeButton->setEnabled(false);
      panel_->volumeSlider->setEnabled(false);
    } else {
      // The volume again, without a message.
      const bool active = osd_->isActive();
      osd_->setActive(false);
      setVolume(static_cast<float>(panel_->volumeSlider->doubleValue()));
      osd_->setActive(active);
    }
  }
  // This runs even without a player, so the controls open and the panel shows for any start
  // notification.
  setPlaybackControlsEnabled(true);
  showUp();
}

void ControlUIView::playBackWillStop() {
  // The empty message replaces whatever the line showed before it goes inactive.
  message(QString());
  osd_->setActive(false);
}

void ControlUIView::playBackStopped() {
  hideHint();
  trackMenus_->reset();
  panel_->playButton->setChecked(false);
  panel_->elapsedText->clear();
  panel_->alternateText->clear();
  panel_->timeSlider->setDoubleValue(-1);
  panel_->volumeButton->setChecked(false);
  panel_->volumeButton->setEnabled(true);
  panel_->volumeSlider->setEnabled(true);
  // The play button is re-enabled after the general disable, so the order of these two lines
  // matters.
  setPlaybackControlsEnabled(false);
  panel_->playButton->setEnabled(true);  // plays the last file again
  // Both loop points are cleared, and the next line clears the slider's marked range to match.
  abStartMs_ = abReturnMs_ = kNoPoint;
  showABLoopOnSlider();
  panel_->timeSlider->setTicks({});
  // previewController_ may be null; it is only told to hide its panels when set.
  if (previewController_) previewController_->hideAllPanels();
}

// --- A-B loop ---

QString ControlUIView::abPointText(std::int64_t ms) {
  // Negative times give an empty text; others are truncated to whole seconds by the integer
  // division, so 90999 ms shows as 90 s.
  return ms < 0 ? QString() : timeString(static_cast<double>(ms / 1000));
}

void ControlUIView::showABLoopOnSlider() {
  // A negative point becomes NaN, which is what the slider receives for an end that is not set.
  const auto seconds = [](std::int64_t ms) {
    return ms < 0 ? std::numeric_limits<double>::quiet_NaN() : ms / 1000.0;
  };
  panel_->timeSlider->setMarkedRange(seconds(abStartMs_), seconds(abReturnMs_));
}

void ControlUIView::showABLoop() {
  showABLoopOnSlider();
  message(platform::localizedFormat("%@: %@ ~ %@", platform::localized("A-B Loop"),
                                    abPointText(abStartMs_), abPointText(abReturnMs_)));
}

void ControlUIView::setABLoopStart() {
  if (!playerController_) return;
  // The start is taken from the media info's current time. The existing return point is passed
  // along unchanged, so setting A keeps B.
  const double a = playerController_->mediaInfo().playingInfo().currentTime();
  abStartMs_ = static_cast<std::int64_t>(a * 1000);
  playerController_->startABLoopFrom(static_cast<float>(a),
                                     static_cast<float>(abReturnMs_ / 1000.0));
  showABLoop();
}

void ControlUIView::setABLoopReturn() {
  if (!playerController_) return;
  // The return point comes from getCurrentTime, and the stored start is sent along with it.
  const float b = playerController_->getCurrentTime();
  playerController_->startABLoopFrom(static_cast<float>(abStartMs_ / 1000.0), b);
  abReturnMs_ = static_cast<std::int64_t>(1000.0 * b);
  showABLoop();
}

void ControlUIView::stopABLoop() {
  if (!playerController_) return;
  playerController_->stopABLoop();
  abStartMs_ = abReturnMs_ = kNoPoint;
  showABLoopOnSlider();
  message(platform::localizedFormat("%@: %@", platform::localized("A-B Loop"),
                                    platform::localized("Cancelled")));
}

void ControlUIView::gotMediaLength(double seconds) {
  // A non-positive length is stored as 0, so timeText then shows only the elapsed time.
  mediaLength_ = seconds > 0 ? seconds : 0;
  HudSlider* slider = panel_->timeSlider;
  if (seconds > 0) {
    slider->setRange(0, seconds);
    // The slider opens only if the media was already reported seekable. gotSeekableState applies
    // the same rule, so either order of the two notifications ends the same way.
    slider->setEnabled(seekable_);
    // The alternate text is the total rounded to whole seconds, or its negative: 90.4 gives 90, or
    // trunc(−90.9) = −90.
    const double alt =
        ud_.boolForKey("TimeTextAltTotal") ? std::trunc(seconds + 0.5) : std::trunc(-0.5 - seconds);
    panel_->alternateText->setText(timeString(alt));
  } else {
    // A stream without a length cannot be sought along a slider.
    slider->setEnabled(false);
    // The slider is off with a range of -1 to 0, and updateHintTime then rejects the pointer
    // because the maximum is not positive.
    slider->setRange(-1, 0);
    hideHint();
  }
}

void ControlUIView::gotSeekableState(bool seekable) {
  seekable_ = seekable;
  panel_->timeSlider->setEnabled(seekable && mediaLength_ > 0);
}

void ControlUIView::gotCurentTime(double seconds) {
  HudSlider* slider = panel_->timeSlider;
  const double length = slider->maximumValue();
  if (length > 0) {
    double alt;
    if (ud_.boolForKey("TimeTextAltTotal")) {
      alt = std::trunc(length + 0.5);
    } else {
      // Remaining time is shown as a negative count. At 30 s of 90, seconds − length − 0.5 =
      // −60.5, shown as −60; at speed 2 it becomes trunc(−30.25) = −30 unless
      // ShowRealRemainingTime is on. A speed that is not positive falls back to the unscaled
      // value.
      const double remaining = seconds - length - 0.5;
      const double speed =
          playerController_ ? playerController_->mediaInfo().playingInfo().speed() : 1.0;
      alt = ud_.boolForKey("ShowRealRemainingTime") || !(speed > 0) ? std::trunc(remaining)
                                                                    : std::trunc(remaining / speed);
    }
    panel_->alternateText->setText(timeString(alt));
  }
  // Elapsed time is rounded to whole seconds, so 12.6 gives 13.
  panel_->elapsedText->setText(timeString(std::trunc(seconds + 0.5)));
  // The knob stays under the pointer while the user holds it.
  if (!slider->isSliderDown()) slider->setDoubleValue(seconds);
  // The running time updates the text without restarting its hide timer, so the text fades on
  // schedule even while time keeps advancing.
  if (!(seconds > 0) || !osd_->isActive()) return;
  osd_->setStringValue(timeText(seconds), OsdText::kOwnerTime, false);
}

void ControlUIView::gotSpeed(double speed) {
  // The field shows the value the player reports, replacing any text typed into it.
  panel_->speedField->setFloatValue(static_cast<float>(speed));
  message(platform::localizedFormat("Speed: %.1fX", speed));
}

void ControlUIView::gotSubDelay(double seconds) {
  panel_->subDelayField->setFloatValue(static_cast<float>(seconds));
  message(platform::localizedFormat("Sub Delay: %.1f s", seconds));
}

void ControlUIView::gotAudioDelay(double seconds) {
  panel_->audioDelayField->setFloatValue(static_cast<float>(seconds));
  message(platform::localizedFormat("Audio Delay: %.1f s", seconds));
}

void ControlUIView::gotCachingPercent(double fraction) {
  // Below 1%, or with the line inactive, nothing shows; a fraction of 0.256 gives "Caching:
  // 25.60%".
  if (!(fraction > 0.01) || !osd_->isActive()) return;
  QWidget* window = osd_->window();
  // The text's own window is brought up if hidden, before the message is sent.
  if (window && !window->isVisible()) window->show();
  message(platform::localizedFormat("Caching: %4.2f%%", fraction * 100));
}

// --- low-power warning ---

void ControlUIView::powerSourceTimeRemainingChanged(platform::BatteryWarningLevel level,
                                                    double seconds) {
  SV_LOG_DEBUG("level is %d with remaining time %f", static_cast<int>(level), seconds);
  SV_LOG_DEBUG("low power warning: %d", lowPowerWarning_);
  // lowPowerWarning_ makes the early warning show once. Later early reports stay silent until a
  // kNone report clears the flag, and kFinal changes nothing.
  switch (level) {
    case platform::BatteryWarningLevel::kNone:
      lowPowerWarning_ = false;
      break;
    case platform::BatteryWarningLevel::kEarly:
      if (!lowPowerWarning_) {
        SV_LOG_DEBUG("show low power warning");
        message(platform::localized("Warning: Low Power"));
        lowPowerWarning_ = true;
      }
      break;
    case platform::BatteryWarningLevel::kFinal:
      // Nothing more: the warning of this episode has been shown.
      break;
  }
}

}  // namespace controls
