#pragma once
// The arithmetic of showing a video: how the window is sized when a playback
// shows its first picture, and which ratio a later format announcement of the
// same playback (a video track change) is fitted to. Pure, any thread.

namespace display {

enum class FirstDisplaySizing {
  // Zoom to "InitialFrameSizeRatio" times the video's display size.
  kZoomToInitialSize,
  // Keep the window's size from the previous file, only re-fitting the
  // ratio (the layer's external aspect ratio).
  kKeepWindowSize,
};

// The window keeps its size only when "DontResizeWhenContinuousPlay" is on
// and the previous playback went on into this one (was not finalized).
FirstDisplaySizing firstDisplaySizing(bool dontResizeWhenContinuousPlay, bool playbackFinalized);

// The ratio a later announcement is fitted to: the user's frame aspect ratio
// without the letterbox bands (frameAspectRatio / k), or -1 when none is
// forced.
double laterDisplayRatio(double frameAspectRatio, double letterboxFactor);

// The ratio for the window fit of a later announcement: `ratio` when > 0,
// else the video's own (original) ratio.
double laterDisplayFitRatio(double ratio, double originalAspectRatio);

}  // namespace display
