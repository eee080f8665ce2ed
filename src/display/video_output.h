#pragma once
// How the window draws the video: through OpenGL (the engine renders into a
// texture, the window's GL surface presents it), or in software (the engine
// renders into memory at the picture's size on the screen, the window copies
// it). Software is chosen where OpenGL is itself done on the CPU (Mesa's
// llvmpipe, softpipe and swrast): there each GL pass costs what the engine's
// own scaler costs, plus the GL's overhead. On a machine with no GPU device
// that is known without loading the GL driver, which is then never loaded.
//
// "SoftwareVideoOutput" lets the user choose: 0 picks by the GL renderer,
// 1 always draws in software, 2 always uses OpenGL. The environment variable
// SOLVIMEDIA_GL_RENDERER stands in for the GL's renderer name, so the choice
// can be exercised on any machine.
//
// Threads: main thread (the probe makes a GL context current).

#include <QString>

namespace display {

enum class VideoOutput { OpenGL, Software };

// The output for "SoftwareVideoOutput" `preference` on GL renderer
// `renderer` (empty: no GL at all, which leaves memory).
VideoOutput videoOutputFor(qint64 preference, const QString& renderer);

// The output for the next playback, by the preference and this machine's
// renderer.
VideoOutput chosenVideoOutput();

}  // namespace display
