#pragma once
// One engine option: a name and a value text, or no value at all (the engine
// then reads the empty string, which a switch takes as "yes").

#include <QString>
#include <optional>

namespace parameters {

struct MpvOption {
  QString name;
  std::optional<QString> params;

  // "name=value", or "name" alone when there is no value.
  QString toText() const { return params ? name + QLatin1Char('=') + *params : name; }

  bool operator==(const MpvOption&) const = default;
};

}  // namespace parameters
