#pragma once
// Alerts kept as texts instead of shown, for the tests to read.

#include <QStringList>

#include "platform/alert.h"

namespace testsupport {

class RecordingAlerts : public platform::AlertPresenter {
 public:
  void showAlertPanelModal(const QString& text) override { texts << text; }
  QStringList texts;
};

}  // namespace testsupport
