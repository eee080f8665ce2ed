// Which way the window draws the video: by the user's choice, else by
// whether this machine's OpenGL runs on the CPU.
#include "display/video_output.h"

#include <gtest/gtest.h>

namespace {

using display::VideoOutput;

TEST(VideoOutputChoice, TheUsersChoiceComesFirstThenTheRenderer) {
  struct Row {
    qint64 preference;
    const char* renderer;
    VideoOutput want;
  } rows[] = {
      {0, "llvmpipe (LLVM 15.0.6, 256 bits)", VideoOutput::Software},
      {0, "softpipe", VideoOutput::Software},
      {0, "Software Rasterizer (swrast)", VideoOutput::Software},
      {0, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", VideoOutput::OpenGL},
      {0, "NVIDIA GeForce RTX 3060/PCIe/SSE2", VideoOutput::OpenGL},
      // No GL context at all: memory is what is left.
      {0, "", VideoOutput::Software},
      {1, "NVIDIA GeForce RTX 3060/PCIe/SSE2", VideoOutput::Software},
      {2, "llvmpipe (LLVM 15.0.6, 256 bits)", VideoOutput::OpenGL},
      // A stored value the window does not know picks by the renderer.
      {7, "llvmpipe (LLVM 15.0.6, 256 bits)", VideoOutput::Software},
      {-1, "AMD Radeon RX 6600", VideoOutput::OpenGL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.preference) + " on " + row.renderer);
    EXPECT_EQ(display::videoOutputFor(row.preference, row.renderer), row.want);
  }
}

}  // namespace
