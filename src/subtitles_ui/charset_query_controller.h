#pragma once
// CharsetQueryController: the encoding question. When the detection of a
// subtitle's encoding is unsure, a modal dialog names the file, the detected
// encoding and the detector's confidence, offers the catalogue's encodings
// in a pop-up (the detected one selected when the catalogue has it; else the
// last choice stays) and answers the chosen encoding, or kNoEncoding when
// cancelled. Below the pop-up the file's first text lines show as the chosen
// encoding reads them, redrawn whenever the choice changes.
//
// The dialog is made on first use and reused; the pop-up keeps the last
// selection between questions. Its parts carry object names (the dialog
// "encodingWindow", the pop-up "charsetListPopup", the message "outputText",
// the preview "previewText") and accessible names.
//
// Threads: `askForSubEncoding` may be called from any thread; the dialog runs
// on the main thread, and a caller on another thread waits for the answer
// there. Such a caller must not be a thread the main thread may wait for
// (the subtitle conversion runs on the main thread while a file opens, so
// this holds for the player). A question asked while one is open is not
// stacked on it: the detected encoding stands for that one (the application
// holds back files that arrive meanwhile, see `isAsking`).

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>

#include "subtitles/charset_decision.h"

class QComboBox;
class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace subtitles_ui {

class CharsetQueryController final : public subtitles::CharsetQuestion {
 public:
  // `window` gives the window the dialog belongs to (the player window), or
  // null; asked at each question.
  explicit CharsetQueryController(std::function<QWidget*()> window = {});
  ~CharsetQueryController() override;
  CharsetQueryController(const CharsetQueryController&) = delete;
  CharsetQueryController& operator=(const CharsetQueryController&) = delete;

  subtitles::EncodingId askForSubEncoding(const QString& path, const QString& charsetName,
                                          float confidence) override;

  // Ends the running question with the selected encoding, or with
  // kNoEncoding; hides the dialog.
  void confirmed();
  void canceled();

  // A question is open (its dialog runs).
  bool isAsking() const { return asking_; }

  // The message of the question.
  static QString message(const QString& path, const QString& charsetName, float confidence);

 private:
  void loadDialog();
  // Fills the dialog for a question without running it.
  void prepare(const QString& path, const QString& charsetName, float confidence);
  void redrawPreview();
  subtitles::EncodingId askOnMainThread(const QString& path, const QString& charsetName,
                                        float confidence);

  std::function<QWidget*()> window_;
  QPointer<QDialog> encodingWindow_;
  QComboBox* charsetListPopup_ = nullptr;
  QLabel* outputText_ = nullptr;
  QPlainTextEdit* preview_ = nullptr;
  bool nibLoaded_ = false;
  bool asking_ = false;
  QByteArray head_;  // the start of the file asked about
};

}  // namespace subtitles_ui
