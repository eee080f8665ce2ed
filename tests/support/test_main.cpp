// Test entry point: one QApplication for the process (the main thread is the
// test thread), created unless gtest is only listing the tests.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

// Mesa's software driver is loaded and unloaded with each GL display; kept
// loaded, what it leaks at exit can be named (and suppressed) by the leak
// checker instead of showing as an unknown module.
static void keepGraphicsDriverLoaded() {
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
}

int main(int argc, char** argv) {
  keepGraphicsDriverLoaded();
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<QApplication> app;
  if (!GTEST_FLAG_GET(list_tests)) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Video views share GL objects with the engine's rendering contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    app = std::make_unique<QApplication>(argc, argv);
  }
  return RUN_ALL_TESTS();
}
