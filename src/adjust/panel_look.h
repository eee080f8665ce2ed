#pragma once
// The dark look of the floating panels (equalizer, tuner, inspector), the
// same at every device pixel ratio: colours only, Qt's own style draws.

class QWidget;

namespace adjust {

void applyPanelLook(QWidget& panel);

}  // namespace adjust
