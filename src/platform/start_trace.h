#pragma once
// Where the time from the command to the first picture on screen goes: each
// stage of the start is written to the log once, at debug level, as
// "Start: <stage> after <ms> ms", counted from the start of the command (the
// launcher's, handed on in "SOLVIMEDIA_START_TIME", else the player's own).
//
// Threads: any. Each stage is written once per process; later marks of the
// same stage (a second file) are ignored.

namespace platform {

// The variable in which the launcher hands its start (CLOCK_MONOTONIC
// nanoseconds) to the player it executes.
inline constexpr char kStartTimeVariable[] = "SOLVIMEDIA_START_TIME";

namespace start_stage {
inline constexpr char kCommand[] = "command started";
inline constexpr char kPlayer[] = "player started";
inline constexpr char kWindowSystem[] = "window system connected";
inline constexpr char kInstance[] = "session bus name claimed";
inline constexpr char kApplication[] = "application set up (window, player, services)";
inline constexpr char kEngineCreated[] = "engine created";
inline constexpr char kEngineInitialized[] = "engine options set and initialized";
inline constexpr char kFileOpened[] = "file open requested";
inline constexpr char kVideoOutput[] = "video output ready (GL context or memory)";
inline constexpr char kVideoFormat[] = "first frame decoded (video format known)";
inline constexpr char kFirstRender[] = "first frame rendered";
inline constexpr char kFirstPresent[] = "first frame presented";
}  // namespace start_stage

// At the top of the player's main(): takes the launcher's start (and clears
// the variable, so programs the player starts do not inherit it). The first
// two stages are written with the first mark after it.
void beginStartTrace();
// Writes `stage` (one of start_stage) if it was not written yet; stages
// marked before the log file is open are written with the first mark after.
void markStart(const char* stage);

}  // namespace platform
