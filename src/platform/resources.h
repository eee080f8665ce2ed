#pragma once
// Files the program ships beside itself (helper programs, data).

#include <QString>

namespace platform {

// The path of `relative` among the program's resources: the installed
// "<prefix>/share/solvimedia" next to the program's "bin", else the source
// tree's "resources" folder of a program run from its build folder. The
// installed path when neither has it.
QString resourcePath(const QString& relative);

}  // namespace platform
