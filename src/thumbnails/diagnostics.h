#pragma once
// The pipeline's diagnostics: printf-style lines written to standard output
// (not to the application log). Each call writes one whole line; a missing
// trailing newline is added.
//
// Tests may divert the lines to a sink; the sink is called under a global
// mutex from whichever pipeline thread prints.

#include <functional>
#include <string>

namespace thumbnails {

void printDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text of an FFmpeg error code (av_strerror into a 256-byte buffer).
std::string errorText(int code);

// Replaces standard output with `sink` (an empty function restores it).
void setDiagnosticSink(std::function<void(const std::string& line)> sink);

}  // namespace thumbnails
