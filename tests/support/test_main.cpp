// Test entry point: one QApplication for the process (the main thread is the
// test thread), created unless gtest is only listing the tests.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <memory>

// Mesa's software driver is loaded and unloaded with each GL display; kept
// loaded, what it leaks at exit can be named (and suppressed) by the leak
// checker instead of showing as an unknown module.
static void keepGraphicsDriverLoaded() {
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
}

// Under CI=true a skipped test counts as a failure: a skip there means a tool
// or a service the run should have had was missing, and would otherwise pass
// unseen.
class SkipIsFailureInCi : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (!info.result()->Skipped()) return;
    skipped_ = true;
    std::fprintf(stderr, "%s.%s was skipped, which fails under CI=true\n", info.test_suite_name(),
                 info.name());
  }
  bool skipped() const { return skipped_; }

 private:
  bool skipped_ = false;
};

int main(int argc, char** argv) {
  keepGraphicsDriverLoaded();
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<QApplication> app;
  if (!GTEST_FLAG_GET(list_tests)) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    app = std::make_unique<QApplication>(argc, argv);
  }
  SkipIsFailureInCi* skips = nullptr;
  if (qgetenv("CI") == "true") {
    skips = new SkipIsFailureInCi;  // the listener list owns it
    ::testing::UnitTest::GetInstance()->listeners().Append(skips);
  }
  const int status = RUN_ALL_TESTS();
  return skips && skips->skipped() ? 1 : status;
}
