#pragma once
// Logging: one call with an async flag, a level, a message flag, the source
// file, function and line, and a format (see format.h; "%@" takes a text).
//
// Flags: 1 errors, written synchronously (the call returns after the line and
// every line before it reached the file); 4 information and 8 debug traces,
// written asynchronously on the "log" queue in call order. Lines go to the file logger
// once it is started and to standard error while the console is enabled.
//
// Threads: everything here may be called from any thread.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/format.h"

namespace platform {

enum LogFlag : int {
  kLogFlagError = 1,
  kLogFlagWarning = 2,
  kLogFlagInfo = 4,
  kLogFlagDebug = 8,
  kLogFlagVerbose = 16,
};
// The level every call of the program passes: all of error, warning, info, debug.
constexpr int kLogLevelAll = 15;

void logMessageArgs(bool async, int level, int flag, const char* file, const char* function,
                    int line, std::string_view format, std::initializer_list<FormatArg> args);

template <class... Args>
void logMessage(bool async, int level, int flag, const char* file, const char* function, int line,
                std::string_view format, const Args&... args) {
  logMessageArgs(async, level, flag, file, function, line, format, {FormatArg(args)...});
}

// Writes a failed engine call: the error line "mpv API error: %s" under the
// function name "void check_error(int)".
void logEngineError(const char* message);

class Logger {
 public:
  static constexpr std::size_t kMaxFileSize = 262144;
  static constexpr const char* kFileName = "Solvimedia.log";

  static Logger& shared();

  // Starts (or restarts) the file logger in `folder`, creating the folder.
  // The file left by the previous launch is rolled aside first; one old file
  // is kept; a file never grows past `maxFileSize` bytes. Returns the log
  // file's path, or none when the file cannot be opened.
  std::optional<QString> startFileLogger(const QString& folder,
                                         std::size_t maxFileSize = kMaxFileSize);
  void stopFileLogger();

  // The log files, newest first; empty when no file logger runs.
  QStringList logFiles() const;

  void setConsoleEnabled(bool enabled);

  // Waits until every line logged before the call is written and flushed.
  void flush();

  void write(bool async, int flag, const char* file, const char* function, int line,
             std::string message);

 private:
  Logger();
  struct Impl;
  Impl* impl_;  // lives as long as the process: threads may log until the very end
};

}  // namespace platform

#define SV_LOG_INFO(...)                                                                     \
  ::platform::logMessage(true, ::platform::kLogLevelAll, ::platform::kLogFlagInfo, __FILE__, \
                         __PRETTY_FUNCTION__, __LINE__, __VA_ARGS__)
#define SV_LOG_ERROR(...)                                                                      \
  ::platform::logMessage(false, ::platform::kLogLevelAll, ::platform::kLogFlagError, __FILE__, \
                         __PRETTY_FUNCTION__, __LINE__, __VA_ARGS__)
#define SV_LOG_DEBUG(...)                                                                     \
  ::platform::logMessage(true, ::platform::kLogLevelAll, ::platform::kLogFlagDebug, __FILE__, \
                         __PRETTY_FUNCTION__, __LINE__, __VA_ARGS__)
