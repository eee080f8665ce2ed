#pragma once
// The GL context every video surface and the engine's rendering contexts
// share objects with (the engine renders into a texture on its own thread;
// the window's surface presents that texture). It is made at the first call,
// when the first playback chooses OpenGL, so a process that draws in memory
// never loads the GL driver; Qt's global share context is used instead where
// the application asked for one.
//
// Threads: main thread.

class QOpenGLContext;

namespace display {

// The shared context, or null when no GL context can be made here.
QOpenGLContext* sharedGlContext();

}  // namespace display
