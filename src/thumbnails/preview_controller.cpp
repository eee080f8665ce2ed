/*
 * Drives the preview sheet's window around a ThumbnailManager. showPreviewWnd builds the window
 * lazily through loadWindow, pauses playback it finds playing and records that in autoResume_,
 * then either shows the kept sheet again or starts a new manager for the local file. The manager's
 * results come back through the SeekVideoListener methods: onFrameDone clears previewPending_ and
 * places the time marker, and onSeekTo seeks the player. resumePlayback is reached from a seek,
 * from a second toggle or from the window's Close event through eventFilter; it undoes the pause
 * only when autoResume_ is set, and it always drops the manager. lastPath_ and lastThumbSize_
 * decide whether a finished sheet can be reused.
 */
#include "thumbnails/preview_controller.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <vector>

#include "engine/movie_info.h"
#include "parameters/preference_catalogue.h"
#include "platform/alert.h"
#include "platform/file_names.h"
#include "platform/localization.h"
#include "platform/paths.h"
#include "platform/usage_events.h"
#include "player/player_controller.h"
#include "player/player_hooks.h"
#include "thumbnails/clicked_image_view.h"
#include "thumbnails/flipped_ns_view.h"
#include "thumbnails/sheet_picture.h"
#include "thumbnails/thumbnail_manager.h"

namespace thumbnails {
namespace {

// Maps the "ThumbnailSize" preference 0, 1 and 2 to the name sent with the thumb_size event; any
// other value, negatives included, gives "NoVal".
QString thumbSizeName(std::int64_t size) {
  switch (size) {
    case 0:
      return QStringLiteral("Small");
    case 1:
      return QStringLiteral("Normal");
    case 2:
      return QStringLiteral("Large");
    default:
      return QStringLiteral("NoVal");
  }
}

// The local file the player plays, as the file system's bytes; none for a
// network address.
std::optional<std::string> localMediaPath(const player::PlayerController& player) {
  const std::optional<QUrl> url = player.lastPlayedPath();
  if (!url || !url->isLocalFile()) return std::nullopt;
  // An empty local path also gives none, so callers handle a single no-value case.
  const QString path = platform::localPathOf(*url);
  if (path.isEmpty()) return std::nullopt;
  // Encoded with the platform's file-name encoding, so the byte string handed to
  // ThumbnailManager::start and compared with lastPath_ matches the file system's names.
  return platform::encodeFileName(path).toStdString();
}

// The playing media has a picture (a sound file has none; nor has a file
// whose tracks are not known yet).
bool hasPicture(player::PlayerController& player) {
  return !player.isAudioOnly() && !player.mediaInfo().videoInfo().isEmpty();
}

}  // namespace

PreviewController::PreviewController(player::PlayerController& player,
                                     platform::Preferences& preferences, QObject* parent)
    : QObject(parent), ud_(preferences), playerController_(player) {
  // Registers the controller's defaults in the store before any of its keys is read.
  parameters::registerPreviewControllerDefaults(ud_);
}

PreviewController::~PreviewController() {
  // The batch first: its frames would land in the window.
  thumbMgr_.reset();
  // previewWnd_ is a top-level widget without a parent, so it is deleted here explicitly; the
  // content view and the save action go with it as its descendants.
  delete previewWnd_;
}

bool PreviewController::canShowPreview() const {
  // A stopped player, a file without a picture or a path off the local file system each refuse.
  // The last check goes beyond isLocalFile, which only looks at the URL scheme.
  if (playerController_.playerState() == engine::kStateStopped) return false;
  if (!hasPicture(playerController_)) return false;
  const std::optional<QUrl> url = playerController_.lastPlayedPath();
  return url && url->isLocalFile() && platform::isLocalPath(platform::localPathOf(*url));
}

bool PreviewController::isVisible() const { return previewWnd_ && previewWnd_->isVisible(); }

void PreviewController::loadWindow() {
  // Builds the window once; later calls keep the existing window, its cells and its connections.
  if (previewWnd_) return;
  // Floats above the player window, which may itself float.
  previewWnd_ = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  previewWnd_->setObjectName(QStringLiteral("Preview"));
  previewWnd_->setWindowTitle(platform::localized("Preview"));
  previewWnd_->setAccessibleName(platform::localized("Preview"));
  contentView_ = new FlippedNSView(previewWnd_);
  previewWnd_->setFocusProxy(contentView_);
  // The filter lets eventFilter see the window's Close event, which is how the close button and
  // closeRequested (Escape) reach windowWillClose.
  previewWnd_->installEventFilter(this);
  connect(contentView_, &FlippedNSView::closeRequested, previewWnd_, &QWidget::close);
  connect(contentView_, &FlippedNSView::cellActivated, this, [this](int index) {
    // A cell activated from the keyboard seeks to that cell's time; an index without a picture yet
    // does nothing.
    if (ClickedImageView* cell = contentView_->picture(index)) onSeekTo(cell->time());
  });
  // Ctrl+S while the sheet is the active window, and its context menu.
  saveAction_ = new QAction(platform::localized("Save…"), contentView_);
  saveAction_->setObjectName(QStringLiteral("saveSheet"));
  saveAction_->setToolTip(platform::localized("Save the sheet as a PNG picture"));
  saveAction_->setShortcut(QKeySequence::Save);
  saveAction_->setShortcutContext(Qt::WindowShortcut);
  contentView_->addAction(saveAction_);
  // ActionsContextMenu turns the view's actions, Save… among them, into its right-click menu.
  contentView_->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(saveAction_, &QAction::triggered, this, &PreviewController::saveSheet);
}

QString PreviewController::suggestedSheetPath() const {
  // Falls back to the home folder when no Pictures location is known.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  const QString media =
      lastPath_ ? platform::decodeFileName(QByteArray::fromStdString(*lastPath_)) : QString();
  // For /movies/trip.part1.mkv the base is "trip.part1", because completeBaseName drops only the
  // last suffix. A name like ".hidden" has an empty complete base name, so the whole file name is
  // used.
  QString base = QFileInfo(media).completeBaseName();
  if (base.isEmpty()) base = QFileInfo(media).fileName();
  return folder + QLatin1Char('/') + base + QStringLiteral(" sheet.png");
}

void PreviewController::saveSheet() {
  if (!contentView_) return;
  const SheetGrid& grid = contentView_->grid();
  std::vector<SheetCellPicture> cells;
  // Only cells that already hold a picture are collected, each with its grid index so the drawing
  // keeps its place; times of zero or below are written as 0.
  for (int i = 0; i < grid.count(); ++i) {
    if (const ClickedImageView* cell = contentView_->picture(i)) {
      cells.push_back({i, cell->image(), cell->rotation(),
                       static_cast<std::int64_t>(cell->time() > 0 ? cell->time() : 0)});
    }
  }
  if (cells.empty()) {
    platform::showAlertPanelModal(
        platform::localized("The sheet cannot be saved: it has no pictures yet."));
    return;
  }
  const QString suggested = suggestedSheetPath();
  // The injected asker replaces the dialog when set; an empty answer, as on cancel, stops before
  // anything is drawn.
  const QString chosen = askSaveFile_ ? askSaveFile_(suggested)
                                      : QFileDialog::getSaveFileName(
                                            previewWnd_, platform::localized("Save Sheet"),
                                            suggested, platform::localized("PNG pictures (*.png)"));
  if (chosen.isEmpty()) return;
  // why holds the first failure among drawing, PNG encoding and writing; when it stays empty the
  // file was written and no alert is shown.
  QString why;
  const QImage sheet = drawSheetPicture(grid, cells);
  if (sheet.isNull()) {
    why = platform::localized("there is not enough memory for the picture");
  } else if (const QByteArray png = encodeSheetPng(sheet); png.isEmpty()) {
    why = platform::localized("it could not be encoded as PNG");
  } else {
    why = writeFileReplacing(platform::encodeFileName(chosen), png);
  }
  if (!why.isEmpty()) {
    platform::showAlertPanelModal(
        platform::localized("The sheet could not be saved as \"%1\": %2.").arg(chosen, why));
  }
}

bool PreviewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == previewWnd_ && event->type() == QEvent::Close) windowWillClose();
  // Only the preview window's Close event is acted on, and it is still passed to the base filter
  // so the window goes on to close.
  return QObject::eventFilter(watched, event);
}

void PreviewController::showPreviewWnd() {
  // 1. No pictures in a sound file.
  if (!hasPicture(playerController_)) return;
  loadWindow();
  // 2. A second time closes.
  if (isVisible()) {
    resumePlayback();
    hideSheet();
    return;
  }
  // 3.
  const std::optional<std::string> path = localMediaPath(playerController_);
  // Checked only after the closing branch, so a visible sheet can still be closed for a network
  // file or a stopped player.
  if (!path || playerController_.playerState() == engine::kStateStopped) return;
  platform::reportEvent(QStringLiteral("VideoSummaryView"));
  // 4. A sheet still being made (or that never could be) starts over.
  if (previewPending_) {
    thumbMgr_.reset();
    lastPath_.reset();
    contentView_->removeAllSubviews();
    previewPending_ = false;
  }
  // 5.
  if (playerController_.playerState() == engine::kStatePlaying) {
    // The control UI's button is tried first; when there is none or it answers false, the player
    // is toggled directly. autoResume_ records that this call paused playback, so resumePlayback
    // restarts only what was stopped here.
    if (!controlUI_ || !controlUI_->togglePlayPause()) playerController_.togglePlayPause();
    autoResume_ = true;
  } else {
    autoResume_ = false;
  }
  hideOtherPanels();
  // 6. The same sheet again, at once.
  const std::int64_t size = ud_.integerForKey("ThumbnailSize");
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect visible = screen ? screen->availableGeometry() : QRect();
  // Reuse needs the same encoded path, the same size and a window that fits strictly inside the
  // main screen's available area. With no screen the empty rectangle never fits, so a new sheet is
  // made.
  if (lastPath_ && *lastPath_ == *path && size == lastThumbSize_ &&
      visible.width() > previewWnd_->width() && visible.height() > previewWnd_->height()) {
    connectCells();
    if (ud_.boolForKey("ShowThumbCursor")) refreshCurTime();
    QRect frame(QPoint(), previewWnd_->size());
    frame.moveCenter(visible.center());
    previewWnd_->move(frame.topLeft());
    previewWnd_->show();
    previewWnd_->raise();
    previewWnd_->activateWindow();
    contentView_->setFocus();
    return;
  }
  contentView_->removeAllSubviews();
  contentView_->clearData();
  lastPath_.reset();
  // 7.
  previewPending_ = true;
  lastPath_ = *path;
  lastThumbSize_ = size;
  // 8. The picture as displayed.
  const engine::MovieInfo& info = playerController_.mediaInfo();
  const engine::VideoInfo* video = info.videoInfoForID(info.playingInfo().currentVideoID());
  int width = video ? video->width : 0;
  int height = video ? video->height : 0;
  // Normalises the rotation into 0..359, so -90 becomes 270 and 450 becomes 90. At a quarter turn
  // width and height swap, so 1920x1080 rotated by 90 gives 1080x1920.
  const int rotation = video ? ((video->rotate % 360) + 360) % 360 : 0;
  if (rotation == 90 || rotation == 270) std::swap(width, height);
  // 9.
  platform::reportEvent(QStringLiteral("thumb_size"),
                        {{QStringLiteral("Thumb Size"), thumbSizeName(size)}});
  // 10, 11. The window is centred on the main screen when it shows.
  thumbMgr_ =
      std::make_unique<ThumbnailManager>(previewWnd_, contentView_, width, height, rotation);
  contentView_->setDuration(playerController_.getDuration());
  thumbMgr_->start(*path, this, this, size);
  // Counts every start, so showing a reused sheet again leaves the count unchanged.
  ++sheetsMade_;
}

void PreviewController::connectCells() {
  for (ClickedImageView* cell : contentView_->pictures()) {
    // Every earlier receiver of imageClicked is dropped first, so repeated reuse never stacks
    // connections and a click seeks only once.
    disconnect(cell, &ClickedImageView::imageClicked, nullptr, nullptr);
    connect(cell, &ClickedImageView::imageClicked, this, &PreviewController::onImageClicked);
  }
}

void PreviewController::refreshCurTime() {
  contentView_->setDuration(playerController_.getDuration());
  contentView_->setCurTime(playerController_.getCurrentTime());
}

void PreviewController::resumePlayback() {
  // Playback restarts only when this controller paused it and the player is still paused; a player
  // that was resumed or stopped meanwhile is left alone. The flag is cleared either way, and the
  // manager is always dropped, which stops the decoding.
  if (autoResume_) {
    if (playerController_.playerState() == engine::kStatePaused) {
      if (!controlUI_ || !controlUI_->togglePlayPause()) playerController_.togglePlayPause();
      if (playerWindow_) {
        playerWindow_->raise();
        playerWindow_->activateWindow();
      }
    }
    autoResume_ = false;
  }
  if (contentView_) contentView_->clearData();
  thumbMgr_.reset();
}

void PreviewController::hideSheet() {
  if (previewWnd_) previewWnd_->hide();
}

void PreviewController::onSeekTo(float seconds) {
  platform::reportEvent(QStringLiteral("preview_seek_to"));
  // The seek is issued before resuming, so the paused player restarts from the chosen time.
  playerController_.seekTo(seconds, 2);
  resumePlayback();
  hideSheet();
}

void PreviewController::onFrameDone() {
  // Clearing previewPending_ marks the sheet as reusable; the marker follows the player's current
  // time only when ShowThumbCursor is on.
  previewPending_ = false;
  contentView_->setDuration(playerController_.getDuration());
  if (ud_.boolForKey("ShowThumbCursor")) {
    contentView_->setCurTime(playerController_.getCurrentTime());
  }
  emit sheetComplete();
}

void PreviewController::windowWillClose() {
  resumePlayback();
  platform::reportEvent(QStringLiteral("preview_close"));
}

void PreviewController::hideOtherPanels() {
  if (hideOtherPanels_) hideOtherPanels_();
}

void PreviewController::hideAllPanels() {
  hideOtherPanels();
  // A sheet still being made is stopped too: it would show over a stopped
  // player.
  if (isVisible() || thumbMgr_) {
    autoResume_ = false;
    thumbMgr_.reset();
    hideSheet();
  }
}

}  // namespace thumbnails
