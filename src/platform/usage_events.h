#pragma once
// Named usage events. Each is logged at info level ("Track event: %@", or
// "Track event: %@ with param" when it has parameters) and counted in the
// process; nothing leaves the machine. Callable from any thread.

#include <QMap>
#include <QString>
#include <QVariantMap>

namespace platform {

void reportEvent(const QString& name);
void reportEvent(const QString& name, const QVariantMap& parameters);

// How often `name` was reported since start (or the last reset).
int eventCount(const QString& name);
QMap<QString, int> eventCounts();
// The parameters `name` was last reported with; empty when none.
QVariantMap lastEventParameters(const QString& name);
// Forgets the counts and the parameters.
void resetEventCounts();

}  // namespace platform
