#include "engine/gl_bridge.h"

#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <cstdlib>

#include "engine/engine_extensions.h"
#include "engine/mpv_calls.h"
#include "platform/log.h"

namespace engine {

GlBridge::~GlBridge() { uninitGL(); }

int GlBridge::initGL(mpv_handle* mpv, GetProcAddress getProcAddress, void* procContext) {
  if (context_) return 0;
  mpv_opengl_init_params gl{getProcAddress, procContext};
  int advanced = 0;
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
      {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
      {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  return checkError(mpv_render_context_create(&context_, mpv, params));
}

int GlBridge::initSoftware(mpv_handle* mpv) {
  if (context_) return 0;
  int advanced = 0;
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
      {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  return checkError(mpv_render_context_create(&context_, mpv, params));
}

void GlBridge::setUpdateCallback(UpdateCallback callback, void* context) {
  if (context_) mpv_render_context_set_update_callback(context_, callback, context);
}

int GlBridge::render(mpv_render_param* params) {
  if (!try_lock_mutex()) return kSkipped;  // the video is being torn down
  int status = 0;
  if (context_) {
    tookFrame_ = (mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME) != 0;
    if (tookFrame_) hasVideoFrame_ = true;
    status = mpv_render_context_render(context_, params);
  }
  unlock_mutex();
  return status;
}

int GlBridge::draw(int fbo, int width, int height) {
  mpv_opengl_fbo target{fbo, width, height < 0 ? -height : height, 0};
  int flip = height < 0 ? 1 : 0;
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_OPENGL_FBO, &target},
      {MPV_RENDER_PARAM_FLIP_Y, &flip},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  return render(params);
}

int GlBridge::drawInto(void* pixels, int width, int height, std::size_t stride) {
  int size[2] = {width, height};
  // Blue, green, red, alpha (255: the video is opaque).
  char format[] = "bgra";
  // Drawn at once: the caller is painting, and the engine hands each frame
  // over at its time (no timing offset).
  int block = 0;
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
      {MPV_RENDER_PARAM_SW_SIZE, size},
      {MPV_RENDER_PARAM_SW_FORMAT, format},
      {MPV_RENDER_PARAM_SW_STRIDE, &stride},
      {MPV_RENDER_PARAM_SW_POINTER, pixels},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  return render(params);
}

int GlBridge::skip() {
  int skipRendering = 1;
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_SKIP_RENDERING, &skipRendering},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  return render(params);
}

void GlBridge::reportFlip(std::int64_t /*time*/) {
  if (context_) mpv_render_context_report_swap(context_);
}

void GlBridge::uninitGL() {
  if (!context_) return;
  mpv_render_context* const context = context_;
  context_ = nullptr;
  hasVideoFrame_ = false;
  mpv_render_context_set_update_callback(context, nullptr, nullptr);
  // Freeing the render context tears down the engine's video output on this
  // thread (the renderer's queue): the crash trap is armed here, where a
  // crash in it would happen; nothing with a destructor lives between the
  // two returns.
  if (sigsetjmp(catch_env, 1) != 0) {
    SV_LOG_INFO("Uninit glView error!");
  } else {
    set_signal_handler();
    mpv_render_context_free(context);
  }
  restore_signal_handler();
}

}  // namespace engine
