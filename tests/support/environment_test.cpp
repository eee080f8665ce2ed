// The test harness itself: the tests run against a private X server with
// OpenGL and a private session bus, never the developer's own.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

TEST(TestEnvironment, RunsOnAnXServerWithOpenGL) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run the tests through ./test";
  EXPECT_EQ(QGuiApplication::platformName(), "xcb");
  QOpenGLContext context;
  ASSERT_TRUE(context.create());
  QOffscreenSurface surface;
  surface.create();
  ASSERT_TRUE(context.makeCurrent(&surface));
  EXPECT_GE(context.format().majorVersion(), 3);
}

TEST(TestEnvironment, HasAPrivateSessionBus) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("SOLVIMEDIA_TEST_SCRATCH"))
      << "run the tests through ./test";
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
  // A private bus that this run started has no desktop services on it.
  EXPECT_FALSE(bus.interface()->isServiceRegistered("org.freedesktop.Notifications").value());
}
