/*
 * Formats each diagnostic into a fixed 1024-byte buffer and ends it with a newline. Under one
 * mutex it is then passed to the sink if one is set, or to standard output.
 */
#include "thumbnails/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavutil/error.h>
}

namespace thumbnails {
namespace {

// Function-local statics are built on first use, so printing needs no setup order and works from
// any thread.
std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> current;
  return current;
}

}  // namespace

void printDiagnostic(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // Output longer than the buffer is cut to 1023 characters.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::string line(buffer);
  if (line.empty() || line.back() != '\n') line += '\n';

  std::lock_guard<std::mutex> lock(sinkMutex());
  if (sink()) {
    sink()(line);
  } else {
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  }
}

std::string errorText(int code) {
  char buffer[256];
  av_strerror(code, buffer, sizeof buffer);
  return buffer;
}

void setDiagnosticSink(std::function<void(const std::string&)> newSink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  sink() = std::move(newSink);
}

}  // namespace thumbnails
