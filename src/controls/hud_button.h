#pragma once
// A borderless controller button that draws its own vector glyph, so it looks
// the same at any device pixel ratio. Checkable glyphs show their other face
// when checked (the play button shows "pause" while playing, the volume
// button a crossed speaker while muted). It never takes keyboard focus: the
// keys stay with the video.
//
// Threads: main thread only.

#include <QAbstractButton>

namespace controls {

class HudButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Glyph {
    kPlay,
    kPrevious,
    kNext,
    kVolume,
    kFullScreen,
    kFillScreen,
    kAuxiliary,
    // The window's own buttons in its title bar.
    kClose,
    kMinimize,
    kZoom,
    kMenu,
  };

  HudButton(Glyph glyph, const QString& accessibleName, QWidget* parent = nullptr);
  Glyph glyph() const { return glyph_; }
  // The volume glyph's loudness, 0 (no waves) to 3.
  int level() const { return level_; }
  void setLevel(int level);
  // The glyph drawn a quarter turn round (the fill-screen arrows pointing up
  // and down instead of sideways).
  bool turned() const { return turned_; }
  void setTurned(bool turned);
  QSize sizeHint() const override { return {26, 24}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph glyph_;
  int level_ = 3;
  bool turned_ = false;
};

}  // namespace controls
