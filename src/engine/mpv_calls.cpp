/*
 * Wraps the libmpv property, option and command calls so callers pass the player's own names and
 * get typed results. Property names go through translatePropertyName before they reach libmpv, and
 * most setters pass their status through checkError, which logs a negative code and returns it
 * unchanged. applyOptions sets plain options as strings in the order given, then sets list options
 * last as node arrays. The video-filter helpers read the "vf" chain as text, edit it, and write
 * the whole chain back as a string property.
 */
#include "engine/mpv_calls.h"

#include <QByteArray>
#include <QMap>
#include <vector>

#include "engine/engine_extensions.h"
#include "engine/engine_translation.h"
#include "platform/file_names.h"
#include "platform/log.h"

namespace engine {
namespace {

QByteArray propertyName(const char* name) {
  return translatePropertyName(QString::fromUtf8(name)).toUtf8();
}

}  // namespace

int checkError(int status) {
  if (status < 0) platform::logEngineError(mpv_error_string(status));
  return status;
}

int getFlag(mpv_handle* mpv, const char* name, bool* out) {
  *out = false;
  int flag = 0;
  // libmpv writes MPV_FORMAT_FLAG as an int, 0 or 1, so the flag is read into an int and then
  // converted to bool.
  const int status = mpv_get_property(mpv, propertyName(name), MPV_FORMAT_FLAG, &flag);
  if (status >= 0) *out = flag != 0;
  return status;
}

int getInt64(mpv_handle* mpv, const char* name, std::int64_t* out) {
  *out = 0;
  int64_t value = 0;
  const int status = mpv_get_property(mpv, propertyName(name), MPV_FORMAT_INT64, &value);
  if (status >= 0) *out = value;
  return status;
}

int getInt(mpv_handle* mpv, const char* name, std::int32_t* out) {
  std::int64_t value = 0;
  // The cast runs even after a failed read, when value is still 0, so out becomes 0. A value
  // outside the int32 range is not range-checked before the cast.
  const int status = getInt64(mpv, name, &value);
  *out = static_cast<std::int32_t>(value);
  return status;
}

int getDouble(mpv_handle* mpv, const char* name, double* out) {
  *out = 0;
  double value = 0;
  const int status = mpv_get_property(mpv, propertyName(name), MPV_FORMAT_DOUBLE, &value);
  if (status >= 0) *out = value;
  return status;
}

int getFloat(mpv_handle* mpv, const char* name, float* out) {
  double value = 0;
  // As with getInt, a failed read leaves value at 0, so out is set to 0.0f.
  const int status = getDouble(mpv, name, &value);
  *out = static_cast<float>(value);
  return status;
}

std::optional<std::string> getString(mpv_handle* mpv, const char* name) {
  // libmpv returns null both for a missing property and for an error. The text is copied before
  // mpv_free releases libmpv's buffer, so the result owns its own string.
  char* text = mpv_get_property_string(mpv, propertyName(name));
  if (!text) return std::nullopt;
  std::string copy(text);
  mpv_free(text);
  return copy;
}

int setIntProperty(mpv_handle* mpv, const char* name, std::int64_t value) {
  int64_t v = value;
  return checkError(mpv_set_property(mpv, propertyName(name), MPV_FORMAT_INT64, &v));
}

int setDoubleProperty(mpv_handle* mpv, const char* name, double value) {
  // Only the double setter passes its value through translatePropertyValue, and it gives that
  // function the untranslated name. Int and string values go to libmpv as given.
  double v = translatePropertyValue(QString::fromUtf8(name), value);
  return checkError(mpv_set_property(mpv, propertyName(name), MPV_FORMAT_DOUBLE, &v));
}

int setStringProperty(mpv_handle* mpv, const char* name, const QString& value) {
  return checkError(mpv_set_property_string(mpv, propertyName(name), value.toUtf8()));
}

bool trySetDouble(mpv_handle* mpv, const char* name, double value) {
  return mpv_set_property(mpv, propertyName(name), MPV_FORMAT_DOUBLE, &value) == 0;
}

bool trySetInt(mpv_handle* mpv, const char* name, std::int64_t value) {
  int64_t v = value;
  return mpv_set_property(mpv, propertyName(name), MPV_FORMAT_INT64, &v) == 0;
}

int setIntOption(mpv_handle* mpv, const char* name, std::int64_t value) {
  // The option setters that take a char* name pass it as given, with no property-name translation.
  int64_t v = value;
  return checkError(mpv_set_option(mpv, name, MPV_FORMAT_INT64, &v));
}

int setDoubleOption(mpv_handle* mpv, const char* name, double value) {
  return checkError(mpv_set_option(mpv, name, MPV_FORMAT_DOUBLE, &value));
}

int setStringOption(mpv_handle* mpv, const QString& name, const QString& value) {
  int last = 0;
  // translateOption may turn one option into several settings or into none. Each setting is set
  // and logged in turn, and only the last status is returned, so an empty expansion returns 0.
  for (const EngineSetting& s : translateOption(name, value, compatibleRendererForced())) {
    last = checkError(mpv_set_option_string(mpv, s.name.toUtf8(), s.value.toUtf8()));
  }
  return last;
}

namespace {

// Sets a path-list option from its entries as one node array: paths may hold
// any character, so no separator is safe.
int setListOption(mpv_handle* mpv, const QString& name, const QStringList& entries) {
  // The UTF-8 buffers have their own vector so the string pointers in nodes stay valid until
  // mpv_set_option returns.
  std::vector<QByteArray> utf8;
  for (const QString& e : entries) utf8.push_back(e.toUtf8());
  std::vector<mpv_node> nodes(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    nodes[i].format = MPV_FORMAT_STRING;
    nodes[i].u.string = utf8[i].data();
  }
  mpv_node_list list{static_cast<int>(nodes.size()), nodes.data(), nullptr};
  mpv_node node{};
  node.format = MPV_FORMAT_NODE_ARRAY;
  node.u.list = &list;
  return checkError(mpv_set_option(mpv, name.toUtf8().constData(), MPV_FORMAT_NODE, &node));
}

}  // namespace

void applyOptions(mpv_handle* mpv, const QList<parameters::MpvOption>& options) {
  QMap<QString, QStringList> lists;  // kept in their order, set after the rest
  const bool compatible = compatibleRendererForced();
  for (const auto& option : options) {
    for (const EngineSetting& s :
         translateOption(option.name, option.params.value_or(""), compatible)) {
      // Entries for one list name are gathered across all options in arrival order. QMap then sets
      // the lists in key order, after every plain option.
      if (isListOption(s.name)) {
        lists[s.name] << s.value;
      } else {
        checkError(mpv_set_option_string(mpv, s.name.toUtf8(), s.value.toUtf8()));
      }
    }
  }
  for (auto it = lists.begin(); it != lists.end(); ++it) setListOption(mpv, it.key(), it.value());
}

int command(mpv_handle* mpv, const QStringList& words) {
  const QStringList translated = translateCommand(words);
  // File names go to the engine as the file system's bytes (libmpv takes
  // names that are not UTF-8); any other word is plain UTF-8 this way too.
  std::vector<QByteArray> utf8;
  for (const QString& w : translated) utf8.push_back(platform::encodeFileName(w));
  std::vector<const char*> args;
  for (const QByteArray& w : utf8) args.push_back(w.constData());
  // mpv_command expects a null-terminated array. args points into utf8, which stays alive across
  // the call.
  args.push_back(nullptr);
  return checkError(mpv_command(mpv, args.data()));
}

namespace {

// Splits a filter chain at the commas between entries; commas inside an
// entry's brackets ("lavfi=[scale=1:1,hflip]") or quotes stay in it.
QStringList splitChain(const QString& chain) {
  // Brackets nest by depth, and a ']' at depth 0 stays as plain text. For example,
  // "a,lavfi=[x,y],'b,c'" splits into "a", "lavfi=[x,y]" and "'b,c'".
  QStringList entries;
  QString current;
  int depth = 0;
  QChar quote;
  for (const QChar c : chain) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']' && depth > 0) {
      --depth;
    } else if (c == ',' && depth == 0) {
      entries << current;
      current.clear();
      continue;
    }
    current += c;
  }
  // The text after the last comma becomes the final entry even when it is empty.
  entries << current;
  return entries;
}

}  // namespace

std::optional<QString> chainWithoutFilter(const QString& chain, const QString& prefix) {
  QStringList entries = splitChain(chain);
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (entries[i].startsWith(prefix)) {
      // Empty entries are dropped only after a match. For example, "a,,scale=2,b" with prefix
      // "scale" gives "a,b".
      entries.removeAt(i);
      entries.removeAll(QString());  // no empty entries, so no stray commas
      return entries.join(',');
    }
  }
  return std::nullopt;
}

int addVideoFilter(mpv_handle* mpv, const QString& wanted) {
  const QString entry = translateVideoFilter(wanted);
  // When vf is absent or empty, the chain is just the entry. An entry that is already present is
  // not detected, so adding it twice lists it twice.
  const auto current = getString(mpv, "vf");
  const QString chain =
      current && !current->empty() ? QString::fromStdString(*current) + ',' + entry : entry;
  return setStringProperty(mpv, "vf", chain);
}

int removeVideoFilter(mpv_handle* mpv, const QString& prefix) {
  const auto current = getString(mpv, "vf");
  // An absent or empty chain, and a chain with no matching entry, both return 0 without writing
  // vf.
  if (!current || current->empty()) return 0;
  const auto rest =
      chainWithoutFilter(QString::fromStdString(*current), translateVideoFilter(prefix));
  if (!rest) return 0;
  return setStringProperty(mpv, "vf", *rest);
}

}  // namespace engine
