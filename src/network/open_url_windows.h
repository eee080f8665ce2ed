#pragma once
// The two windows of the open-URL flow: the panel where an address is typed
// or picked from the list, and the progress window shown while a page is
// looked up or a network medium opens. Layout only; the flow is
// OpenURLController's.

#include <QDialog>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace network {

class OpenURLPanel : public QDialog {
 public:
  explicit OpenURLPanel(QWidget* parent = nullptr);

  QComboBox* urlBox() const { return urlBox_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QComboBox* urlBox_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

class URLParsingSheet : public QDialog {
 public:
  explicit URLParsingSheet(QWidget* parent = nullptr);

  void setMessage(const QString& text);
  QString message() const;
  // The busy indicator.
  void startIndicator();
  void stopIndicator();
  bool isIndicating() const;
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QLabel* message_;
  QProgressBar* indicator_;
  QPushButton* cancel_;
};

// Centres `window` on the screen it is on (the primary one before it was shown).
void centre(QWidget& window);

}  // namespace network
