#pragma once
// Cases that only mean something without root's power over every file ("a
// file that cannot be read"): the tests run as root, so such a case drops to
// the unprivileged user "nobody" in a process of its own, a death test in the
// "threadsafe" style (a fresh run of the test binary), and reports by its exit
// status:
//
//   GTEST_FLAG_SET(death_test_style, "threadsafe");
//   EXPECT_EXIT(testsupport::runAsNobody(folder, [&] { ... EXPECT_...; }),
//               ::testing::ExitedWithCode(0), "");

#include <QString>
#include <functional>

namespace testsupport {

// Lets others reach `folder` and write in it (and pass through the folders
// above it), drops this process to "nobody" for good, runs `check` and exits:
// 0 when `check` left no failure, 1 otherwise, 2 when the drop failed.
[[noreturn]] void runAsNobody(const QString& folder, const std::function<void()>& check);

}  // namespace testsupport
