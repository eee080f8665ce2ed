#pragma once
// Letterbox bands and the ratios they change. A ratio the user forces applies
// to the whole picture including the bands ("frame aspect ratio"); the video
// itself then gets that ratio divided by the letterbox factor k. Pure
// functions, any thread.

namespace display {

// k for the "LetterBoxMode" and "LetterBoxHeight" preferences: h + 1 for
// modes 1 and 2 (one band), 2h + 1 for mode 3 (both bands), 1 otherwise.
// A height that would make k not positive (or not finite) counts as no
// bands: k = 1, so a bad preference never turns ratios negative or infinite.
double letterboxFactor(int mode, double height);

// The ratio of the whole picture with its bands for a video ratio r:
// r x k when r > 0, else -1 (none).
double frameAspectRatioFor(double ratio, double factor);

// The video's own ratio for a chosen picture ratio r: r / k when r > 0,
// else r unchanged (a ratio <= 0 means "the video's own").
double videoAspectRatioFor(double ratio, double factor);

}  // namespace display
