/*
 * Checks how ArrowTextField handles keys. Plain or keypad Up and Down step the leading number of
 * its text by the step value and then send activated. Return sends activated without stepping.
 * Shifted arrows, letters and a read-only field do not step. Each table row builds a fresh field,
 * so no step, text or connection carries over from one row to the next.
 */
#include "controls/arrow_text_field.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "controls/float_wrap_formatter.h"

namespace {

using controls::ArrowTextField;

TEST(ArrowTextFieldTest, ArrowsStepTheNumberAndSendTheAction) {
  // withFormatter chooses whether the stepped value is written back through FloatWrapFormatter;
  // expectedActions is how many activated signals one key click gives.
  struct Row {
    const char* name;
    bool withFormatter;
    float step;
    QString text;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString expectedText;
    int expectedActions;
  };
  const Row rows[] = {
      {"up adds the step", true, 0.1f, "1.0", Qt::Key_Up, Qt::NoModifier, "1.1", 1},
      {"down subtracts the step", true, 0.1f, "1.0", Qt::Key_Down, Qt::NoModifier, "0.9", 1},
      {"keypad arrow", true, 0.1f, "1.0", Qt::Key_Up, Qt::KeypadModifier, "1.1", 1},
      {"steps from the leading number", true, 0.1f, "1.2x", Qt::Key_Up, Qt::NoModifier, "1.3", 1},
      {"empty text steps from zero", true, 0.5f, "", Qt::Key_Down, Qt::NoModifier, "-0.5", 1},
      {"without a formatter", false, 0.5f, "2", Qt::Key_Up, Qt::NoModifier, "2.5", 1},
      {"no step still sends the action", true, 0.0f, "1.0", Qt::Key_Up, Qt::NoModifier, "1.0", 1},
      {"shifted arrow selects as usual", true, 0.1f, "1.0", Qt::Key_Up, Qt::ShiftModifier, "1.0",
       0},
      {"letters are typed as usual", true, 0.1f, "1.0", Qt::Key_A, Qt::NoModifier, "1.0a", 0},
      {"return sends the action", true, 0.1f, "1.0", Qt::Key_Return, Qt::NoModifier, "1.0", 1},
  };
  // Declared before the loop so it outlives every field in the loop; setFormatter gets only its
  // address.
  const controls::FloatWrapFormatter formatter;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ArrowTextField field;
    if (row.withFormatter) field.setFormatter(&formatter);
    field.setStepValue(row.step);
    field.setText(row.text);
    std::vector<ArrowTextField*> senders;
    std::vector<float> valuesSeen;
    // The slot reads floatValue while the signal is being sent. The check below therefore proves
    // the text was stepped before activated went out: from 1.0 with step 0.1, the slot and the
    // field both see 1.1.
    QObject::connect(&field, &ArrowTextField::activated, [&](ArrowTextField* sender) {
      senders.push_back(sender);
      valuesSeen.push_back(sender->floatValue());
    });

    QTest::keyClick(&field, row.key, row.modifiers);

    EXPECT_EQ(field.text(), row.expectedText);
    ASSERT_EQ(static_cast<int>(senders.size()), row.expectedActions);
    for (std::size_t i = 0; i < senders.size(); ++i) {
      EXPECT_EQ(senders[i], &field);
      EXPECT_EQ(valuesSeen[i], field.floatValue()) << "the action sees the new value";
    }
  }
}

TEST(ArrowTextFieldTest, SpeedFieldStepsFromOneToOnePointOne) {
  const controls::FloatWrapFormatter formatter;
  ArrowTextField field;
  field.setFormatter(&formatter);
  // A new field has no step, so the step of 0.1 must be set before the arrows do anything.
  EXPECT_EQ(field.stepValue(), 0.0f) << "no step at construction";
  field.setStepValue(0.1f);
  field.setFloatValue(1.0f);
  field.show();
  // Shown and exposed so the keys reach a widget on screen, unlike the hidden fields of the table
  // test.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
  QSignalSpy actions(&field, &ArrowTextField::activated);

  QTest::keyClick(&field, Qt::Key_Up);
  EXPECT_EQ(field.text(), "1.1");
  EXPECT_FLOAT_EQ(field.floatValue(), 1.1f);
  ASSERT_EQ(actions.count(), 1);
  EXPECT_EQ(actions.at(0).at(0).value<ArrowTextField*>(), &field);

  // Two Downs from 1.1 give 1.0 and then 0.9, which makes three activated signals counting the Up.
  QTest::keyClick(&field, Qt::Key_Down);
  QTest::keyClick(&field, Qt::Key_Down);
  EXPECT_EQ(field.text(), "0.9");
  EXPECT_EQ(actions.count(), 3);
}

// With no formatter and a step of 1, a read-only field keeps 3 rather than 4 and sends no
// activated.
TEST(ArrowTextFieldTest, ReadOnlyFieldDoesNotStep) {
  ArrowTextField field;
  field.setStepValue(1.0f);
  field.setText("3");
  field.setReadOnly(true);
  QSignalSpy actions(&field, &ArrowTextField::activated);
  QTest::keyClick(&field, Qt::Key_Up);
  EXPECT_EQ(field.text(), "3");
  EXPECT_EQ(actions.count(), 0);
}

}  // namespace
