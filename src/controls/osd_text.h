#pragma once
// The OSD line: one line of text over the video that shows command messages
// and the running time, and hides itself a while after it was last put up.
//
// Owners: every text is put up by an owner, kOwnerTime (the running time) or
// kOwnerMessage (command and status messages). A text put up with a
// restarted timer replaces whatever is shown and takes the line over; a
// refresh (no timer restart) only changes a text of the same owner that is
// on screen, so the per-second time updates never overwrite a message and
// never bring back a hidden line.
//
// Hiding: a repeating timer of period (T + 1) / 2 seconds, T the auto-hide
// interval, ticks `tryToHide`. The first tick after a text was put up arms
// the hide, the second hides the line at once (no fade): a text stays between
// (T + 1) / 2 and T + 1 seconds (3 to 6 s with the default 5 s). Qt timers
// keep firing while menus and modal dialogs run their own loops.
//
// Look: the font "Helvetica" (fontconfig substitutes a sans-serif face where
// it is missing, DejaVu Sans on a plain Debian), sized from the parent's
// height, in the front colour, with a black drop shadow (offset (1, 1), blur
// 8). The background is transparent; the text cannot be edited, selected or
// clicked (mouse events go to the widgets below). Texts are plain text, never
// markup, so file names show as they are.
//
// Opacity is 0 or 1. A widget cannot carry an opacity effect and a shadow
// effect at once, so opacity 0 hides the widget and opacity 1 shows it.
//
// Preferences, read once at construction (their defaults are registered
// then): "OSDFontSizeMin", "OSDFontSizeMax", "OSDFrontColor", "OSDAutoHideTime".
//
// Threads: main thread only. Ownership: a QWidget owned by its parent, the
// view the line is drawn over; the preference store must outlive the object.

#include <QColor>
#include <QLabel>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/preferences.h"

class QTimer;

namespace controls {

// A preference colour as Qt's.
QColor toQColor(const platform::Color& color);

class OsdText : public QLabel {
  Q_OBJECT

 public:
  static constexpr std::int32_t kOwnerTime = 1;
  static constexpr std::int32_t kOwnerMessage = 2;

  // Reads the preferences and starts the hide timer. Inactive, hidden, owned
  // by kOwnerMessage.
  explicit OsdText(QWidget* parent = nullptr,
                   platform::Preferences& preferences = platform::Preferences::standard());
  ~OsdText() override;

  // Puts `text` up for `owner`. Nothing happens while inactive, nor when
  // `updateTimer` is false unless the line is visible and `owner` is the
  // current owner. No text re-renders the current one (at the size the
  // parent's height now asks for). With `updateTimer` the line passes to
  // `owner` and the hide countdown restarts.
  void setStringValue(const std::optional<QString>& text, std::int32_t owner, bool updateTimer);

  // Restarts the hide timer with period (seconds + 1) / 2. Values that are
  // not positive (or not a number) change nothing. Periods beyond what a
  // timer can hold (about 24 days) are cut to that.
  void setAutoHideTimeInterval(double seconds);
  double autoHideTimeInterval() const { return autoHideTimeInterval_; }

  // One tick of the hide timer (see above).
  void tryToHide();

  bool isActive() const { return active_; }
  void setActive(bool active) { active_ = active; }

  std::int32_t owner() const { return owner_; }

  // The text colour; a new colour shows with the next text put up.
  QColor frontColor() const { return frontColor_; }
  void setFrontColor(const QColor& color) { frontColor_ = color; }

  // Places the line across the parent: 20 points from the left and right
  // sides, 25 points below the top, at its own height.
  void resetPosition();

  // 1 while the line shows, 0 when hidden.
  double opacity() const { return opacity_; }

  // The font size of the text on screen, in device-independent pixels (the
  // unit of the parent's height); the minimum size before the first text.
  double fontSize() const { return fontSize_; }

 private:
  double fontSizeForParentHeight() const;
  void render(const QString& text);
  void setOpacity(double opacity);

  platform::Preferences& ud_;
  double fontSizeMin_ = 0;
  double fontSizeMax_ = 0;
  double fontSizeRatio_ = 0;
  double fontSizeOffset_ = 0;
  bool active_ = false;
  std::int32_t owner_ = kOwnerMessage;
  bool shouldHide_ = true;
  double autoHideTimeInterval_ = 0;
  QTimer* autoHideTimer_ = nullptr;  // child object
  QColor frontColor_;
  double opacity_ = 0;
  double fontSize_ = 0;
};

}  // namespace controls
