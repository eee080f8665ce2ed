/*
 * Gives a floating panel its dark colours and shows or hides it on request.
 */
#include "adjust/panel_look.h"

#include <QPalette>
#include <QWidget>

#include "platform/usage_events.h"

namespace adjust {

// Copies the panel's palette and overrides only colour roles, so Qt's style still draws every
// control. Disabled text uses darker(180), which divides the brightness by 1.8: 0xE8 becomes about
// 0x81.
void applyPanelLook(QWidget& panel) {
  QPalette palette = panel.palette();
  const QColor background(0x20, 0x20, 0x22, 0xF0);
  const QColor base(0x30, 0x30, 0x33);
  const QColor text(0xE8, 0xE8, 0xE8);
  const QColor accent(0x4A, 0x90, 0xD9);
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, background);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, base);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::Highlight, accent);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::ToolTipBase, base);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::Disabled, QPalette::Text, text.darker(180));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, text.darker(180));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, text.darker(180));
  panel.setPalette(palette);
  panel.setAutoFillBackground(true);
}

void togglePanel(QWidget& panel, const char* usageEvent) {
  if (panel.isVisible()) {
    panel.hide();
    return;
  }
  panel.show();
  panel.raise();
  panel.activateWindow();
  // Only showing reports the event; hiding reports nothing.
  platform::reportEvent(QString::fromLatin1(usageEvent));
}

}  // namespace adjust
