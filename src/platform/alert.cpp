/*
 * Routes modal error alerts to a presenter: the one set through setAlertPresenter, or else a
 * message box under a QApplication and standard error otherwise. showAlertPanelModal moves to the
 * main thread whenever an application object exists.
 */
#include "platform/alert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>
#include <cstdio>

#include "platform/localization.h"
#include "platform/main_thread.h"

namespace platform {
namespace {

std::atomic<AlertPresenter*> customPresenter{nullptr};

// The default is chosen on every call, so it follows whether the running application is a
// QApplication. Both default presenters are created once, on first use.
AlertPresenter& currentPresenter() {
  if (AlertPresenter* p = customPresenter.load()) return *p;
  static MessageBoxAlertPresenter messageBox;
  static ConsoleAlertPresenter console;
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) return messageBox;
  return console;
}

}  // namespace

void MessageBoxAlertPresenter::showAlertPanelModal(const QString& text) {
  QMessageBox box(QApplication::activeWindow());
  box.setIcon(QMessageBox::Warning);
  box.setText(localized("Error"));
  box.setInformativeText(text);
  QPushButton* ok = box.addButton(localized("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.exec();
}

void ConsoleAlertPresenter::showAlertPanelModal(const QString& text) {
  std::fprintf(stderr, "%s: %s\n", localized("Error").toUtf8().constData(),
               text.toUtf8().constData());
}

void setAlertPresenter(AlertPresenter* presenter) { customPresenter = presenter; }

void showAlertPanelModal(const QString& text) {
  // Without an application object there is no main event loop to post to, so the alert runs on the
  // calling thread.
  if (!QCoreApplication::instance()) {
    currentPresenter().showAlertPanelModal(text);
    return;
  }
  // Capturing text by reference relies on runOnMainAndWait returning only after the lambda has
  // run.
  runOnMainAndWait([&] { currentPresenter().showAlertPanelModal(text); });
}

}  // namespace platform
