#pragma once
// Answers a modal dialog from the test: the dialog's own event loop keeps
// the test's timer going while the code under test waits in it.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace testsupport {

// Runs `step` on the modal dialog once it is on screen (polled every 10 ms).
inline void whenModalDialogShows(std::function<void(QDialog&)> step) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, step = std::move(step)] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    step(*dialog);
  });
  timer->start();
}

}  // namespace testsupport
