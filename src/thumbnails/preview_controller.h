#pragma once
// The preview sheet: a window filled with a grid of thumbnails spread evenly
// over the whole file, each with its time, and a marker between the two cells
// around the playing position. `showPreviewWnd` opens it (pausing playback) or
// closes it; a click on a cell, or Return on the highlighted one, seeks there,
// closes the sheet and resumes playback if opening had paused it; Escape or
// the window's close button closes it and resumes the same way. A sheet is
// kept while hidden and shown again at once for the same file and size;
// closing it while it is being made stops the decoding at once. "Save…"
// (Ctrl+S, or the sheet's context menu) writes the sheet's pictures as one
// PNG, the same kind of picture the contact-sheet command writes; a failed
// write says why and leaves the sheet and any older file as they were.
//
// Threads: main thread only. The player, the preference store and the
// on-screen controller must outlive the object.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/preferences.h"
#include "thumbnails/seek_handler.h"

class QAction;
class QWidget;

namespace player {
class ControlUIHooks;
class PlayerController;
}  // namespace player

namespace thumbnails {

class FlippedNSView;
class ThumbnailManager;

class PreviewController : public QObject, public SeekVideoListener {
  Q_OBJECT
 public:
  explicit PreviewController(player::PlayerController& player,
                             platform::Preferences& preferences = platform::Preferences::standard(),
                             QObject* parent = nullptr);
  ~PreviewController() override;

  // The play/pause button pressed on pausing and resuming (none: the player
  // is toggled directly), the window brought to the front on resuming, and
  // the other floating panels (tuner, equalizer, inspector) hidden on opening.
  void setControlUI(player::ControlUIHooks* controlUI) { controlUI_ = controlUI; }
  void setPlayerWindow(QWidget* window) { playerWindow_ = window; }
  void setHideOtherPanels(std::function<void()> hide) { hideOtherPanels_ = std::move(hide); }

  // Whether the sheet can be asked for now: something plays or is paused,
  // from a local file system, with a picture.
  bool canShowPreview() const;
  // Toggles the sheet.
  void showPreviewWnd();
  // Resumes the playback the sheet paused, and stops the sheet's decoding.
  void resumePlayback();
  // Hides the other panels and the sheet; playback stays paused.
  void hideAllPanels();
  void hideOtherPanels();
  // The window's close (the close button, Escape).
  void windowWillClose();
  // Asks for a file name and writes the sheet there as a PNG.
  void saveSheet();

  // Asks for the file to save the sheet as, given the suggested path; empty
  // when the user cancels. By default a file dialog.
  using SaveFileAsker = std::function<QString(const QString& suggested)>;
  void setSaveFileAsker(SaveFileAsker asker) { askSaveFile_ = std::move(asker); }
  // "<media base name> sheet.png" in the user's Pictures folder.
  QString suggestedSheetPath() const;

  // SeekVideoListener
  void onSeekTo(float seconds) override;
  void onFrameDone() override;
  void onImageClicked(float seconds) { onSeekTo(seconds); }

  // --- for the menus and the tests ---
  QWidget* previewWnd() const { return previewWnd_; }
  FlippedNSView* contentView() const { return contentView_; }
  QAction* saveAction() const { return saveAction_; }
  bool isVisible() const;
  bool previewPending() const { return previewPending_; }
  bool autoResume() const { return autoResume_; }
  ThumbnailManager* thumbMgr() const { return thumbMgr_.get(); }
  // How many sheets were started (each decodes the file anew).
  int sheetsMade() const { return sheetsMade_; }

 signals:
  // The marker is in place: every cell is filled.
  void sheetComplete();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadWindow();
  void hideSheet();
  void refreshCurTime();
  void connectCells();

  platform::Preferences& ud_;
  player::PlayerController& playerController_;
  player::ControlUIHooks* controlUI_ = nullptr;
  QPointer<QWidget> playerWindow_;
  std::function<void()> hideOtherPanels_;
  SaveFileAsker askSaveFile_;
  QAction* saveAction_ = nullptr;  // the window's
  QWidget* previewWnd_ = nullptr;  // owned; made on first use
  FlippedNSView* contentView_ = nullptr;
  std::unique_ptr<ThumbnailManager> thumbMgr_;
  std::optional<std::string> lastPath_;
  std::int64_t lastThumbSize_ = -1;
  bool previewPending_ = false;
  bool autoResume_ = false;
  bool hidingForClose_ = false;
  int sheetsMade_ = 0;
};

}  // namespace thumbnails
