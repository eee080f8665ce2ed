#pragma once
// The player window's content: a black video host (the engine's own output
// draws into it), the video view on top of it while the program draws, and
// the window's answers to the engine session: its display host and its
// display delegate.
//
// Threads: main thread, except coreControllerStartWithFormat (the engine's
// render thread), which records the format and waits while the main thread
// prepares the display.

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "display/display_layer.h"
#include "display/video_view.h"
#include "display/window_environment.h"
#include "engine/core_controller_delegate.h"

class QKeyEvent;
class QMimeData;
class QScreen;
class QTouchEvent;

namespace engine {
class CoreController;
}

namespace display {

// The smallest content of the player window.
inline constexpr QSizeF kPlayerWindowMinSize{480, 360};

class RootLayerView;

// What the window's pointer, trackpad and drop input commands beyond the
// window itself: the on-screen controller, the player, the shortcut manager
// and the application. Set by the application; main thread.
class ViewInputTarget {
 public:
  virtual ~ViewInputTarget() = default;
  // The on-screen controller's commands (each says what it did on the OSD).
  virtual void togglePlayPause() = 0;
  virtual void toggleFullScreen() = 0;
  virtual void changeVolumeBy(float steps) = 0;
  virtual void changeTimeBy(float seconds) = 0;
  // The player: one frame forward, and whether it is paused.
  virtual void frameStep() = 0;
  virtual bool paused() const = 0;
  // The shortcut manager's key handling; true when it took the key.
  virtual bool processKeyDown(const QKeyEvent& event) = 0;
  // Whether `path` names a subtitle file.
  virtual bool isFileSubtitle(const QString& path) const = 0;
  // Puts `text` on the OSD line even while the line is inactive.
  virtual void showDropHint(const QString& text) = 0;
  // Opens dropped local files (a subtitle joins the playing video).
  virtual void loadFiles(const QStringList& paths) = 0;
};

// What the engine session asks of the application, answered by the window
// alone: its root view as the display, nothing to show while opening.
class WindowApplicationHooks : public engine::ApplicationHooks {
 public:
  explicit WindowApplicationHooks(RootLayerView* root) : root_(root) {}
  engine::DisplayHost* getDisplayView() override;
  void showWaitPanel(const QString&) override {}
  void onPlaybackUnpaused() override {}

 private:
  RootLayerView* root_;
};

class RootLayerView : public QWidget,
                      public engine::DisplayHost,
                      public engine::CoreDisplayDelegate {
  Q_OBJECT
 public:
  explicit RootLayerView(QWidget* parent = nullptr);
  ~RootLayerView() override;

  // engine::DisplayHost
  std::optional<std::int64_t> videoHostWindowId() override;
  std::unique_ptr<engine::EngineVideoView> makeVideoView() override;
  void placeVideoView(engine::EngineVideoView* view, const engine::VideoFormat& format,
                      bool lockRatio, float aspectRatio) override;
  void useHostViewAsVideoView() override;
  void detachVideoView() override;
  // The playback ended for good (no next file follows): the next first
  // picture sizes the window afresh, full screen and fill-screen are left.
  // Also on the player's finalized notification.
  void setPlaybackFinalized() override;

  // engine::CoreDisplayDelegate
  std::int32_t coreControllerStartWithFormat(engine::CoreController* core,
                                             engine::VideoFormat format, void* const* buffers,
                                             std::uint64_t total) override;
  void coreControllerDraw(engine::CoreController*, std::uint64_t) override {}
  void coreControllerStop(engine::CoreController* core) override;

  // Called at the first display of a playback when it should play at once
  // ("PlayWhenOpened"): the engine opens every file paused.
  void setStartPlayback(std::function<void()> start) { startPlayback_ = std::move(start); }

  // The plain host view, and the video view while the program draws.
  QWidget* getDispView() const { return dispView_; }
  VideoView* videoView() const { return videoView_; }
  bool displaying() const { return displaying_; }
  // A playback stopped: the next format is a first display. Unless the
  // playback is then finalized, the next file continues it, and with
  // "DontResizeWhenContinuousPlay" the window keeps its size for it.
  void playBackStopped();

  // The video layer: the announced format and the picture's geometry.
  // Main thread.
  DisplayLayer& dispLayer() { return dispLayer_; }
  // Crop the picture to fill the window instead of fitting it; returns the
  // new setting. With the engine's own output the host view is the one that
  // covers the window and is cropped.
  bool toggleFillScreen();
  bool fillScreen() const { return dispLayer_.fillScreen(); }
  // Which way filling the screen would stretch the picture: "UB" when its
  // bands are above and below (the view is no wider than the picture's
  // shape), else "LR". The controller's fill-screen button shows it in
  // full screen.
  QString fillScreenButtonMode() const;

  // The picture's ratio. A chosen ratio applies to the whole picture with
  // its letterbox bands ("LetterBoxMode", "LetterBoxHeight"); the video
  // gets it without them. Windowed, the window takes the new shape at the
  // same diagonal; in full screen the window to return to does. A ratio
  // <= 0 is the video's own. Only while a picture is shown.
  void setAspectRatio(double ratio);
  // Back to the video's own ratio, locked. Only while a picture is shown.
  void resetAspectRatio();
  // The ratio forced on the video (without bands); <= 0 clears it.
  void setExternalAspectRatio(double ratio);
  // Locked, resizing the window keeps the picture's shape; unlocked, the
  // window is resized freely and the picture takes the window's shape.
  void setLockAspectRatio(bool lock);
  bool lockAspectRatio() const { return lockAspectRatio_; }
  // The ratio in force (forced, else the video's own; -1 without a picture).
  double aspectRatio() const { return dispLayer_.aspectRatio(); }
  // The chosen ratio of the picture with its bands; -1 when none.
  double frameAspectRatio() const { return frameAspectRatio_; }
  // The shape the window keeps when the user resizes it; empty when free.
  QSizeF contentAspectRatio() const { return contentAspectRatio_; }
  // The window system resized the window (the user, through the window
  // manager): a locked shape is kept, fitted inside the new size with the
  // top-left corner in place. A window covering its screen (the legacy full
  // screen) asks for the screen's frame again.
  void windowResizedByWindowSystem();

  // A frame asked for by an assistive program: fitted inside it in the
  // picture's shape, centred and kept on screen, set at once. Windowed only.
  void setFrameFromAccessibility(const QRectF& frame);

  // The picture's scale and pan in full screen (gestures): a step of the
  // scale (each delta cut to +-0.2, never below 0.05), back to its own
  // size, back to the centre, and a pan by a distance in pixels.
  void changeFrameScaleRatioBy(QSizeF delta);
  void resetFrameScaleRatio();
  void moveFrameToCenter();
  void panFrameBy(QPointF delta);
  // Applies the layer's pending geometry (fill-screen, ratio, scale, pan)
  // to the view that shows the picture.
  void redisplay();

  // The window at `factor` times the picture's display size, about its
  // centre (the menus' half, actual and double size). Only while a picture
  // is shown.
  void zoomToSize(float factor);
  // The window grown or shrunk by a fraction of its size, about its centre,
  // then fitted to the picture's shape. Windowed only.
  void changeWindowSizeBy(QSizeF delta);

  // Full screen (only while a picture is shown): the window manager's own
  // full screen, or, when "OldFullScreenMethod2" is on, a frameless window
  // over the chosen screen (the second one with "AlwaysUseSecondaryScreen").
  // Leaving returns to the frame from before. Returns whether anything
  // happened.
  bool toggleFullScreen();
  // 0 windowed, 1 the window manager's full screen, 2 over a chosen screen.
  int fullScreenStatus() const { return fullScreenStatus_; }
  // The title bar's zoom: while a picture is shown, the largest frame of the
  // picture's shape centred in the screen's visible area; pressed again on
  // that frame, back to the frame from before. Windowed only.
  void performZoom();
  // The frame to return to from full screen, refitted to the picture's
  // ratio in force.
  void updateFrameForFullScreen();
  QRect frameBeforeFullScreen() const { return rcBeforeFullScrn_; }
  // Whether some screen lies above the main one (a window may then be
  // dragged across the main screen's top panel); follows screen changes.
  bool canMoveAcrossMenuBar() const { return canMoveAcrossMenuBar_; }

  // The window floats above others in full screen while the application is
  // active, and windowed by "OnTopMode" (1 always, 2 while playing). Follows
  // starts, stops, pauses, activation and full-screen changes.
  void setPlayerWindowLevel();
  // Whether the player is playing (not paused, not stopped); the window's
  // level asks it. Unset: never playing.
  void setIsPlaying(std::function<bool()> isPlaying) { isPlaying_ = std::move(isPlaying); }
  // Where clicks, scrolling, gestures, Escape and drops send their
  // commands; none (the default) leaves only the window's own reactions.
  // Not owned.
  void setInputTarget(ViewInputTarget* target) { inputTarget_ = target; }
  // Whether the drop highlight is shown (a drag with files is over the
  // window).
  bool dropHighlightShown() const;
  // A playback started (the player's started notification). Sound alone
  // has no picture to size the window by: the window takes its smallest
  // content size and comes to the front.
  void playBackStarted(bool audioOnly);

  // The window and its screens, for the window geometry.
  WindowEnvironment windowEnvironment() const;

  // A child widget shown over the video (the OSD line). Where it lies over
  // the video its picture is drawn by the video view, which would hide it
  // otherwise; it is kept above the video view and its picture follows its
  // changes (shown, hidden, moved, resized, repainted).
  void addOverlay(QWidget* overlay);

 signals:
  // The window went into or out of full screen.
  void fullScreenChanged();
  // In full screen, the fill-screen button's mode ("LR" or "UB") and state,
  // once the view has the screen's size and whenever it or the picture's
  // shape changes.
  void fillScreenModeChanged(const QString& mode, bool state);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The pointer, the trackpad and drops (root_layer_view_pointer.cpp): a
  // click toggles play/pause with "ClickTogPlayPause"; a double click
  // without modifiers toggles full screen (undoing the first click's
  // toggle); windowed, a drag moves the window, or resizes it from its
  // bottom-right corner in the picture's shape; in full screen Alt with a
  // drag pans the picture (Alt+Shift along one axis), with the wheel scales
  // it; the plain wheel seeks sideways and sets the volume up and down; a
  // pinch scales the picture in full screen and the window otherwise; a
  // rotation reshapes the picture (with Alt while the ratio is locked); a
  // swipe acts as an arrow key; three fingers tapped toggle play/pause,
  // spread or pinched toggle full screen; four fingers pinched close the
  // window; Escape leaves full screen, or closes the window with
  // "CloseWndOnEsc"; dropped files open.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Screens were added, removed or changed: a full screen over a chosen
  // screen is left when only one screen is left, and a window left on no
  // screen comes back onto one.
  void screenConfigurationChanged();
  // The video output cannot show the picture: the playback stops and an
  // alert says why.
  void videoOutputFailed(const QString& message);
  // The plain wheel: seeking sideways, the volume up and down.
  void scrollWithoutModifiers(QWheelEvent* event);
  // A swipe handed to the shortcut manager as an arrow key.
  void swipe(QPointF delta);
  // Three and four fingers on a trackpad.
  void touchEvent(QTouchEvent* event);
  void clearTouchGestures();
  // Whether a click toggles the playback ("ClickTogPlayPause", a picture
  // shown).
  bool clickTogglesPlayback() const;
  void togglePlayPauseByUser();
  void toggleFullScreenByUser();
  // Drops on the window or on the video view: whether the drag carries
  // files (the highlight follows), and the drop itself.
  bool dragEntered(const QMimeData* data, bool showSubtitleHint);
  void dropped(const QMimeData* data);
  void setDropHighlight(bool shown);
  // The letterbox factor of the current preferences.
  double letterboxFactor() const;
  // In the legacy full screen, asks again for the covered screen's frame
  // when the window system left the window with another.
  void keepCoveringScreen();
  // Sets the window's frame; windowed, the shape the user may resize it in
  // follows when the ratio is locked.
  void setWindowFrame(const QRectF& frame);
  // The picture view's frame: the video view, or the host view the engine
  // draws into itself.
  void layoutPicture();
  // Emits fillScreenModeChanged in full screen.
  void announceFillScreenMode();
  // Sizes and shows the window for a newly announced video.
  void prepareForStartingDisplay();
  // A later format of the same playback: the window and the rendering
  // follow the new picture.
  void prepareForLaterDisplay();
  // Hands the overlays' current pictures to the video view, once per turn
  // of the event loop however many changes came.
  void scheduleOverlayRefresh();
  void refreshOverlays();

  QWidget* dispView_;
  // Owned by the engine session, which may delete it while it is still
  // placed here.
  QPointer<VideoView> videoView_;
  DisplayLayer dispLayer_;  // main thread
  bool displaying_ = false;
  bool lockAspectRatio_ = true;  // resizing keeps the video's shape
  double frameAspectRatio_ = -1;
  QSizeF contentAspectRatio_;
  bool fitPending_ = false;
  QPointF dragMousePos_;  // the pointer's last screen position in a drag
  bool dragShouldResize_ = false;
  bool activatingClick_ = false;     // the press came to an inactive window
  bool clickToggled_ = false;        // the last click toggled the playback
  bool dragMoved_ = false;           // the press moved the window or the picture
  bool doubleClickRelease_ = false;  // the next release ends a double click
  // The time stamp (seconds) of the last sideways scroll that seeked.
  std::optional<double> lastScrollLR_;
  // Three-finger tap: 1 down and still, -1 moved, 0 none.
  int threeFingersTap_ = 0;
  bool threeFingersPinch_ = false;
  float threeFingersPinchDistance_ = 1;
  bool fourFingersPinch_ = false;
  float fourFingersPinchDistance_ = 1;
  ViewInputTarget* inputTarget_ = nullptr;
  QWidget* dropHighlight_ = nullptr;  // an overlay: the border around a drop target
  bool screenChangePending_ = false;
  bool canMoveAcrossMenuBar_ = false;
  // The playback's engine session, known from its first picture.
  engine::CoreController* core_ = nullptr;
  // The frame the zoom left and the frame it set, to go back by a second
  // zoom while the window still has the zoomed frame.
  std::optional<QRect> zoomedFrom_;
  QRect zoomedTo_;
  std::function<void()> startPlayback_;
  std::function<bool()> isPlaying_;
  int fullScreenStatus_ = 0;
  QRect rcBeforeFullScrn_;
  // The screen the legacy full screen covers, and how often its frame was
  // asked for again after the window system answered with another.
  QPointer<QScreen> coveredScreen_;
  int coverRequests_ = 0;
  bool firstDisplay_ = true;
  bool playbackFinalized_ = true;
  // Each overlay with its last picture. Only an overlay that changed is
  // grabbed again: the others keep their image, which the video view's
  // painter then finds already uploaded (its texture cache goes by the
  // image's key), so a hover picture does not redraw the controller.
  struct OverlayPicture {
    QPointer<QWidget> widget;
    QImage image;
    bool changed = true;
  };
  // The overlay `object` is, or lies in; null for none.
  OverlayPicture* overlayOf(QObject* object);
  // Watches `widget` and its descendants for changes of their pictures.
  void watchOverlayWidget(QWidget* widget);
  std::vector<OverlayPicture> overlays_;
  bool overlayRefreshPending_ = false;
  bool grabbingOverlays_ = false;  // grabbing repaints the overlays: not a change
};

}  // namespace display
