#pragma once
// Small typed wrappers over the libmpv client calls the engine session makes.
//
// Every call takes the player's own name; names and values that libmpv 0.35
// no longer knows are translated on the way (engine_translation.h). Each
// returns the engine's error code (negative on failure); a negative code is
// logged through checkError. Thread: any thread that may call libmpv with
// this handle (never the wakeup or render-update callbacks).

#include <mpv/client.h>

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "parameters/mpv_option.h"

namespace engine {

// Logs "mpv API error: %s" (as "void check_error(int)") when `status` < 0.
// Returns `status`.
int checkError(int status);

// Reads; the output is 0/false/none first and stays so when the read fails.
int getFlag(mpv_handle* mpv, const char* name, bool* out);
int getInt(mpv_handle* mpv, const char* name, std::int32_t* out);
int getInt64(mpv_handle* mpv, const char* name, std::int64_t* out);
int getFloat(mpv_handle* mpv, const char* name, float* out);
int getDouble(mpv_handle* mpv, const char* name, double* out);
// A text property; none when absent. The engine's copy is freed here.
std::optional<std::string> getString(mpv_handle* mpv, const char* name);

int setIntProperty(mpv_handle* mpv, const char* name, std::int64_t value);
int setDoubleProperty(mpv_handle* mpv, const char* name, double value);
int setStringProperty(mpv_handle* mpv, const char* name, const QString& value);
int setIntOption(mpv_handle* mpv, const char* name, std::int64_t value);
// Sets a property without logging a refusal, for commands whose failure is
// silent. True when the engine took the value.
bool trySetDouble(mpv_handle* mpv, const char* name, double value);
bool trySetInt(mpv_handle* mpv, const char* name, std::int64_t value);
int setDoubleOption(mpv_handle* mpv, const char* name, double value);
int setStringOption(mpv_handle* mpv, const QString& name, const QString& value);

// Applies the options in order; an absent value is the empty text. Each
// failure is logged and the next option applied.
void applyOptions(mpv_handle* mpv, const QList<parameters::MpvOption>& options);

// Runs a command given as its words.
int command(mpv_handle* mpv, const QStringList& words);

// The video filter chain "vf": append an entry, or remove the first entry
// that begins with `prefix`. Remove returns 0 when nothing was set.
int addVideoFilter(mpv_handle* mpv, const QString& entry);
int removeVideoFilter(mpv_handle* mpv, const QString& prefix);

// The chain text without its first entry that begins with `prefix`; none
// when no entry matches. Other entries keep their order, single commas
// between them, no trailing comma.
std::optional<QString> chainWithoutFilter(const QString& chain, const QString& prefix);

}  // namespace engine
