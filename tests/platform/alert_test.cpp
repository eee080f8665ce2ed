/*
 * Tests the alert entry point two ways. With no presenter set, a zero-delay timer finds the modal
 * message box that platform::showAlertPanelModal opens, records its modality, texts and buttons,
 * then clicks a button so the call can return. With a recording presenter installed, a call made
 * on a worker thread must arrive as exactly one recorded text, which only happens while the main
 * thread pumps events. The presenter is reset to null before the check, so nothing later reaches
 * the stack-allocated recorder.
 */
#include "platform/alert.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <thread>

#include "support/temp_home.h"

namespace {

// Records alerts instead of showing them.
class RecordingAlertPresenter : public platform::AlertPresenter {
 public:
  void showAlertPanelModal(const QString& text) override { texts << text; }
  QStringList texts;
};

TEST(Alert, MessageBoxShowsErrorTheTextAndOneOkButton) {
  QString title, informative;
  QStringList buttons;
  bool wasModal = false;
  // The alert blocks in its own event loop; inspect and dismiss it from there.
  QTimer::singleShot(0, [&] {
    // The timer fires inside the message box's own modal loop, which is why activeModalWidget
    // already returns the box here rather than null.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    wasModal = box->isModal();
    title = box->text();
    informative = box->informativeText();
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    // Clicking the only button ends the modal loop; without this click showAlertPanelModal would
    // never return and the test would hang.
    box->buttons().first()->click();
  });
  platform::showAlertPanelModal("Cannot open \"clip.mkv\".");
  EXPECT_TRUE(wasModal);
  EXPECT_EQ(title, "Error");
  EXPECT_EQ(informative, "Cannot open \"clip.mkv\".");
  EXPECT_EQ(buttons, QStringList{"OK"});
}

TEST(Alert, CallsFromOtherThreadsReachThePresenterOnTheMainThread) {
  RecordingAlertPresenter recorder;
  platform::setAlertPresenter(&recorder);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    platform::showAlertPanelModal("from the engine queue");
    done = true;
  });
  // The worker's call reaches the recorder only when the main thread processes events, so the test
  // pumps them until the worker sets done; processEventsUntil gives false if that never happens.
  ASSERT_TRUE(testsupport::processEventsUntil([&] { return done.load(); }));
  worker.join();
  platform::setAlertPresenter(nullptr);
  EXPECT_EQ(recorder.texts, QStringList{"from the engine queue"});
}

}  // namespace
