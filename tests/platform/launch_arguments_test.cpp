/*
 * Checks how parseLaunchArguments sorts a command line into three parts. A single-dash key takes
 * the next word as its value in the domain map, double-dash options stay whole in options, and
 * everything else is a positional file. The edge rows: "--" makes every later word a file, "-5"
 * and a lone "-" are files, and a trailing key with no value is dropped.
 */
#include "platform/launch_arguments.h"

#include <gtest/gtest.h>

namespace {

TEST(LaunchArguments, SplitsDomainOptionsAndFiles) {
  struct Row {
    const char* name;
    QStringList args;
    QVariantMap domain;
    QStringList options;
    QStringList positional;
  } rows[] = {
      {"files only", {"a.mkv", "b c.mp4"}, {}, {}, {"a.mkv", "b c.mp4"}},
      {"url and file keys",
       {"-url", "http://x/y", "-file", "/m.mkv"},
       {{"url", "http://x/y"}, {"file", "/m.mkv"}},
       {},
       {}},
      {"preference override",
       {"-AutoPlayNext", "NO", "ep1.mkv"},
       {{"AutoPlayNext", "NO"}},
       {},
       {"ep1.mkv"}},
      {"long options", {"--help", "--count=3"}, {}, {"--help", "--count=3"}, {}},
      {"dash dash ends options", {"--", "-weird.mkv", "--x"}, {}, {}, {"-weird.mkv", "--x"}},
      {"negative number is a file", {"-5"}, {}, {}, {"-5"}},
      {"lone dash is a file", {"-"}, {}, {}, {"-"}},
      {"key without value", {"a.mkv", "-url"}, {}, {}, {"a.mkv"}},
      {"non-Latin value", {"-file", "/视频/第02話.mkv"}, {{"file", "/视频/第02話.mkv"}}, {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto got = platform::parseLaunchArguments(row.args);
    EXPECT_EQ(got.domain, row.domain);
    EXPECT_EQ(got.options, row.options);
    EXPECT_EQ(got.positional, row.positional);
  }
}

}  // namespace
