#pragma once
// printf-style formatting with the "%@" conversion for texts, shared by the log
// lines and the localised messages.
//
// A format takes "%@" (any argument, in its text form), "%%", and the printf
// conversions d i u o x X c s f F e E g G a A p with their flags, width,
// precision and length modifiers (the modifiers are accepted and ignored: the
// argument's own type decides). Positional arguments ("%2$@") are accepted.
// Numbers given where a text is asked for print in their text form; a missing
// argument prints nothing. Never throws, never reads past the arguments given.

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace platform {

class FormatArg {
 public:
  using Value = std::variant<std::int64_t, std::uint64_t, double, std::string, const void*>;

  template <class T>
  requires std::is_integral_v<T> && std::is_signed_v<T> FormatArg(T v)
      : value_(static_cast<std::int64_t>(v)) {}
  template <class T>
  requires std::is_integral_v<T> && std::is_unsigned_v<T> &&(!std::is_same_v<T, bool>)FormatArg(T v)
      : value_(static_cast<std::uint64_t>(v)) {}
  FormatArg(bool v) : value_(static_cast<std::int64_t>(v)) {}
  FormatArg(double v) : value_(v) {}
  FormatArg(float v) : value_(static_cast<double>(v)) {}
  FormatArg(const char* v) : value_(std::string(v ? v : "(null)")) {}
  FormatArg(std::string_view v) : value_(std::string(v)) {}
  FormatArg(const std::string& v) : value_(v) {}
  FormatArg(const QString& v) : value_(v.toStdString()) {}
  FormatArg(const void* v) : value_(v) {}

  const Value& value() const { return value_; }

 private:
  Value value_;
};

// Fills `format` with `args` the printf way (see above). UTF-8 in, UTF-8 out.
std::string formatString(std::string_view format, std::initializer_list<FormatArg> args);

template <class... Args>
std::string format(std::string_view fmt, const Args&... args) {
  return formatString(fmt, {FormatArg(args)...});
}

// Whole seconds as "HH:MM:SS" ("-HH:MM:SS" when negative); hours do not wrap.
std::string hoursMinutesSeconds(std::int64_t seconds);

}  // namespace platform
