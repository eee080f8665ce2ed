#pragma once
// A later launch's hand-over before the application starts: when a player
// already owns the instance name on the session bus, the files go to it over
// a bare libdbus connection, and this launch never pays for loading the
// window system. Anything else (no bus, no owner, no answer) is left to the
// full start, which claims the name or hands over itself.

#include <QStringList>

namespace platform {

enum class EarlyHandOver {
  Taken,       // the running instance took the files
  Undecided,   // no bus, no owner, or the call failed: the full start decides
  Unanswered,  // an owner took the call but never answered, and still holds
               // the name: asking it again would only wait again
};

// Sends `urlTexts` (absolute URL texts) to the running instance's
// OpenDocuments, waiting at most `timeoutMs` for its answer.
EarlyHandOver handOverToRunningInstance(const QStringList& urlTexts, int timeoutMs);

}  // namespace platform
