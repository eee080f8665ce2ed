/*
 * Implements the process-wide logger on top of spdlog. Every write, sink change and flush runs as
 * a task on one serial queue, so the file and console sinks are touched only on that queue's
 * thread and lines keep call order; synchronous writes wait for their task and flush each sink,
 * others are queued. The log folder is the one piece read from other threads, under its own mutex,
 * so logFiles never waits on the queue.
 */
#include "platform/log.h"

#include <spdlog/details/log_msg.h>
#include <spdlog/details/os.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/serial_queue.h"

namespace platform {
namespace {

constexpr const char* kPattern = "%Y-%m-%d %H:%M:%S.%e %l [%t] %s:%# %!: %v";

// Verbose and any unknown flag map to trace.
spdlog::level::level_enum levelOf(int flag) {
  switch (flag) {
    case kLogFlagError:
      return spdlog::level::err;
    case kLogFlagWarning:
      return spdlog::level::warn;
    case kLogFlagInfo:
      return spdlog::level::info;
    case kLogFlagDebug:
      return spdlog::level::debug;
    default:
      return spdlog::level::trace;
  }
}

QString rolledName(const QString& folder) {
  // spdlog's rotating sink names the old file "Solvimedia.1.log".
  return folder + QStringLiteral("/Solvimedia.1.log");
}

}  // namespace

struct Logger::Impl {
  SerialQueue queue{"log"};

  // Touched only on the queue's thread.
  std::shared_ptr<spdlog::sinks::sink> fileSink;
  std::shared_ptr<spdlog::sinks::sink> consoleSink;
  bool reportedWriteFailure = false;

  mutable std::mutex folderMutex;
  QString folder;  // guarded by folderMutex; empty without a file logger

  std::atomic<bool> consoleEnabled{true};

  void writeToSinks(const spdlog::details::log_msg& msg, bool flushNow) {
    // A disabled console is skipped by passing a null sink in its place.
    for (auto* sink : {fileSink.get(), consoleEnabled ? consoleSink.get() : nullptr}) {
      if (!sink) continue;
      try {
        sink->log(msg);
        if (flushNow) sink->flush();
      } catch (const std::exception& e) {
        // A full disk or a removed folder must not take the program down.
        if (!reportedWriteFailure)
          std::fprintf(stderr, "Solvimedia: cannot write the log: %s\n", e.what());
        // Only the first failure is printed, so a full disk does not flood standard error;
        // starting a file logger again clears this.
        reportedWriteFailure = true;
      }
    }
  }
};

Logger& Logger::shared() {
  // Created once and never deleted, so threads logging during exit still find it; the atexit
  // handler flushes whatever is still queued.
  static Logger* logger = [] {
    auto* l = new Logger();
    std::atexit([] { Logger::shared().flush(); });
    return l;
  }();
  return *logger;
}

Logger::Logger() : impl_(new Impl) {
  // The console sink is made on the queue's thread like every other sink access.
  impl_->queue.sync([this] {
    impl_->consoleSink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    impl_->consoleSink->set_pattern(kPattern);
  });
}

std::optional<QString> Logger::startFileLogger(const QString& folder, std::size_t maxFileSize) {
  // A folder that cannot be made leaves any running file sink untouched.
  if (!QDir().mkpath(folder)) return std::nullopt;
  const QString path = folder + QLatin1Char('/') + QLatin1String(kFileName);
  const bool ok = impl_->queue.syncValue(
      [this, path, maxFileSize] {
        try {
          auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
              QFile::encodeName(path).toStdString(), maxFileSize, /*max_files=*/1,
              /*rotate_on_open=*/true);
          sink->set_pattern(kPattern);
          impl_->fileSink = std::move(sink);
          impl_->reportedWriteFailure = false;
          return true;
        } catch (const std::exception& e) {
          std::fprintf(stderr, "Solvimedia: cannot open the log file %s: %s\n",
                       QFile::encodeName(path).constData(), e.what());
          return false;
        }
      },
      false);
  std::lock_guard lock(impl_->folderMutex);
  // Set after the queue task, so logFiles names the folder only once the sink exists.
  impl_->folder = ok ? folder : QString();
  return ok ? std::optional(path) : std::nullopt;
}

void Logger::stopFileLogger() {
  impl_->queue.sync([this] {
    if (impl_->fileSink) impl_->fileSink->flush();
    impl_->fileSink.reset();
  });
  std::lock_guard lock(impl_->folderMutex);
  impl_->folder.clear();
}

QStringList Logger::logFiles() const {
  std::lock_guard lock(impl_->folderMutex);
  if (impl_->folder.isEmpty()) return {};
  QStringList files{impl_->folder + QLatin1Char('/') + QLatin1String(kFileName)};
  // The current file comes first; the rolled one is listed only when a previous launch left it.
  if (QFileInfo::exists(rolledName(impl_->folder))) files << rolledName(impl_->folder);
  return files;
}

void Logger::setConsoleEnabled(bool enabled) { impl_->consoleEnabled = enabled; }

void Logger::flush() {
  impl_->queue.sync([this] {
    for (auto& sink : {impl_->fileSink, impl_->consoleSink}) {
      if (!sink) continue;
      try {
        sink->flush();
      } catch (const std::exception&) {
      }
    }
  });
}

void Logger::write(bool async, int flag, const char* file, const char* function, int line,
                   std::string message) {
  // Time and thread are taken on the caller's thread, so queued lines show when and where they
  // were logged, not when the queue wrote them.
  const auto time = spdlog::log_clock::now();
  const size_t thread = spdlog::details::os::thread_id();
  // The file and function texts are copied into the task, which may run after the caller has
  // returned.
  auto task = [this, async, flag, file = std::string(file ? file : ""),
               function = std::string(function ? function : ""), line, time, thread,
               message = std::move(message)] {
    spdlog::details::log_msg msg(time, spdlog::source_loc{file.c_str(), line, function.c_str()}, "",
                                 levelOf(flag), message);
    msg.thread_id = thread;
    impl_->writeToSinks(msg, !async);
  };
  if (async) {
    impl_->queue.async(std::move(task));
  } else {
    impl_->queue.sync(task);
  }
}

void logMessageArgs(bool async, int level, int flag, const char* file, const char* function,
                    int line, std::string_view format, std::initializer_list<FormatArg> args) {
  // level is a mask of the flags let through; e.g. kLogLevelAll (15) passes errors through debug
  // but drops kLogFlagVerbose (16).
  if ((level & flag) == 0) return;
  Logger::shared().write(async, flag, file, function, line, formatString(format, args));
}

void logEngineError(const char* message) {
  logMessage(false, kLogLevelAll, kLogFlagError, __FILE__, "void check_error(int)", __LINE__,
             "mpv API error: %s", message);
}

}  // namespace platform
