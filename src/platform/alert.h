#pragma once
// Modal error alerts: the localised message "Error", one localised button "OK"
// and the given text as informative text.

#include <QString>

namespace platform {

class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  // Shows the alert and returns when the user has dismissed it. Main thread.
  virtual void showAlertPanelModal(const QString& text) = 0;
};

// A QMessageBox; needs a QApplication.
class MessageBoxAlertPresenter : public AlertPresenter {
 public:
  void showAlertPanelModal(const QString& text) override;
};

// For runs without a window: writes "Error: <text>" to standard error.
class ConsoleAlertPresenter : public AlertPresenter {
 public:
  void showAlertPanelModal(const QString& text) override;
};

// Replaces the presenter (not owned; null restores the default, which is the
// message box when a QApplication runs and the console otherwise).
void setAlertPresenter(AlertPresenter* presenter);

// Shows an alert through the current presenter, on the main thread (a call
// from another thread waits for it there).
void showAlertPanelModal(const QString& text);

}  // namespace platform
