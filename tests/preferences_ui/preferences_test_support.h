#pragma once
// What the preferences window tests share: finding controls as a screen
// reader would (by accessible name), acting on them as a user does, and
// reading the store back from its file.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

#include "support/modal_dialog.h"

namespace preftest {

// The one widget under `root` whose accessible name is `name`, or null.
template <class W = QWidget>
W* byName(QWidget& root, const QString& name) {
  W* found = nullptr;
  for (W* w : root.findChildren<W*>()) {
    if (w->accessibleName() != name) continue;
    EXPECT_EQ(found, nullptr) << "two controls named " << name.toStdString();
    found = w;
  }
  EXPECT_NE(found, nullptr) << "no control named " << name.toStdString();
  return found;
}

// What a control shows, as text.
inline QString shown(QWidget* w) {
  if (auto* check = qobject_cast<QCheckBox*>(w)) return check->isChecked() ? "on" : "off";
  if (auto* spin = qobject_cast<QSpinBox*>(w)) return QString::number(spin->value());
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) return QString::number(spin->value());
  if (auto* box = qobject_cast<QComboBox*>(w)) return box->currentText();
  if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  return {};
}

enum class Action { Click, Type, Choose, PickColour, PickFolder };

// Does what a user does to `w`: clicks it, types `text` and Return into it,
// chooses the item titled `text`, or answers the dialog the button opens
// with the colour or folder `text`.
inline void act(QWidget* w, Action action, const QString& text) {
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->isVisible()) << w->accessibleName().toStdString() << " is not on screen";
  switch (action) {
    case Action::Click:
      // A check box takes clicks on its box and its text, at its left.
      QTest::mouseClick(
          w, Qt::LeftButton, {},
          qobject_cast<QCheckBox*>(w) ? QPoint(6, w->height() / 2) : w->rect().center());
      break;
    case Action::Type: {
      QWidget* target = w;
      if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) target = spin;
      target->setFocus();
      QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(target, Qt::Key_Backspace);
      QTest::keyClicks(target, text);
      QTest::keyClick(target, Qt::Key_Return);
      break;
    }
    case Action::Choose: {
      auto* box = qobject_cast<QComboBox*>(w);
      ASSERT_NE(box, nullptr);
      const int index = box->findText(text);
      ASSERT_GE(index, 0) << "no item " << text.toStdString();
      box->setCurrentIndex(index);
      break;
    }
    case Action::PickColour: {
      bool answered = false;
      testsupport::whenModalDialogShows([&](QDialog& dialog) {
        auto* colours = qobject_cast<QColorDialog*>(&dialog);
        ASSERT_NE(colours, nullptr) << "not a colour dialog";
        colours->setCurrentColor(QColor::fromString(text));
        answered = true;
        colours->accept();
      });
      QTest::mouseClick(w, Qt::LeftButton);
      EXPECT_TRUE(answered);
      break;
    }
    case Action::PickFolder: {
      bool answered = false;
      testsupport::whenModalDialogShows([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr) << "not a file dialog";
        files->setDirectory(text);
        files->selectFile(text);
        answered = true;
        static_cast<QDialog*>(files)->accept();  // the chooser's own accept
      });
      QTest::mouseClick(w, Qt::LeftButton);
      EXPECT_TRUE(answered);
      break;
    }
  }
}

}  // namespace preftest
