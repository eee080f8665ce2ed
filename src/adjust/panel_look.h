#pragma once
// The dark look of the floating panels (equalizer, tuner, inspector), the
// same at every device pixel ratio: colours only, Qt's own style draws.

class QWidget;

namespace adjust {

void applyPanelLook(QWidget& panel);

// Hides a shown panel; shows a hidden one in front and reports `usageEvent`.
void togglePanel(QWidget& panel, const char* usageEvent);

}  // namespace adjust
