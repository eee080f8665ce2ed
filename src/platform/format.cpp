/*
 * Implements the printf-style formatter. formatString scans the format once and copies plain text;
 * for each known conversion it parses an optional "n$" position, flags, width, precision and
 * length into a Conversion, then hands it to convert with the chosen argument. convert picks a
 * text, integer, character, pointer or floating form by the conversion letter, and builds a fresh
 * printf format whose length matches the value it passes, so the caller's length modifiers never
 * reach snprintf. Widths and precisions are capped at 4096.
 */
#include "platform/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace platform {
namespace {

// One parsed conversion: "%[n$][flags][width][.precision][length]type".
struct Conversion {
  std::string flags;
  int width = -1;
  int precision = -1;
  char type = 0;  // the conversion letter
};

// Measures with a null buffer first, then writes into a buffer one byte longer for the terminator;
// a failing or empty snprintf yields an empty string.
template <class... T>
std::string printfOne(const char* fmt, T... values) {
  int n = std::snprintf(nullptr, 0, fmt, values...);
  if (n <= 0) return {};
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::snprintf(buf.data(), buf.size(), fmt, values...);
  return std::string(buf.data(), static_cast<size_t>(n));
}

// Rebuilds a printf format from the parsed parts, e.g. flags "-", width 5, precision 2, length
// "ll" and type 'd' give "%-5.2lld".
std::string printfFormat(const Conversion& conv, const char* length) {
  std::string f = "%" + conv.flags;
  if (conv.width >= 0) f += std::to_string(conv.width);
  if (conv.precision >= 0) f += "." + std::to_string(conv.precision);
  return f + length + conv.type;
}

// to_chars without a format gives the shortest text that reads back as the same double, e.g.
// 1234567.0 prints "1234567" where %g would give "1.23457e+06".
std::string shortestDouble(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return printfOne("%g", v);
  return std::string(buf, end);
}

// The text form used by "%@" and by "%s" given a non-text argument.
std::string textForm(const FormatArg::Value& v) {
  struct {
    std::string operator()(std::int64_t x) { return std::to_string(x); }
    std::string operator()(std::uint64_t x) { return std::to_string(x); }
    std::string operator()(double x) { return shortestDouble(x); }
    std::string operator()(const std::string& x) { return x; }
    std::string operator()(const void* x) { return printfOne("%p", x); }
  } visitor;
  return std::visit(visitor, v);
}

std::int64_t asSigned(const FormatArg::Value& v) {
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (auto* u = std::get_if<std::uint64_t>(&v)) return static_cast<std::int64_t>(*u);
  if (auto* d = std::get_if<double>(&v)) {
    if (std::isnan(*d)) return 0;
    // Out-of-range doubles are clamped before the cast, because converting a double beyond int64's
    // range is undefined; 9.2e18 sits just under the limit of about 9.22e18.
    if (*d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (*d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*d);
  }
  if (auto* p = std::get_if<const void*>(&v)) return reinterpret_cast<std::intptr_t>(*p);
  return 0;
}

double asDouble(const FormatArg::Value& v) {
  if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (auto* u = std::get_if<std::uint64_t>(&v)) return static_cast<double>(*u);
  if (auto* d = std::get_if<double>(&v)) return *d;
  return 0.0;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
  // Surrogates and values past U+10FFFF are not characters, so they become U+FFFD; e.g. 0xE9 takes
  // the two-byte branch and gives C3 A9.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string convert(const Conversion& conv, const FormatArg::Value& v) {
  const bool isText = std::holds_alternative<std::string>(v);
  switch (conv.type) {
    case '@':
      return textForm(v);
    case 's': {
      Conversion s = conv;
      std::string text = textForm(v);
      // Width and precision reach snprintf, so "%-8s" pads the text form on the right and "%.3s"
      // cuts it to three bytes.
      return printfOne(printfFormat(s, "").c_str(), text.c_str());
    }
    case 'd':
    case 'i':
      if (isText) return textForm(v);
      return printfOne(printfFormat(conv, "ll").c_str(), static_cast<long long>(asSigned(v)));
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      if (isText) return textForm(v);
      // The unsigned conversions reuse the signed value, so -1 with "%x" prints ffffffffffffffff.
      return printfOne(printfFormat(conv, "ll").c_str(),
                       static_cast<unsigned long long>(asSigned(v)));
    case 'c': {
      std::string out;
      if (isText) return textForm(v);
      appendUtf8(out, static_cast<std::uint32_t>(asSigned(v)));
      return out;
    }
    case 'p':
      if (auto* p = std::get_if<const void*>(&v)) return printfOne("%p", *p);
      return printfOne("%p",
                       reinterpret_cast<const void*>(static_cast<std::intptr_t>(asSigned(v))));
    default:  // f F e E g G a A
      if (isText) return textForm(v);
      return printfOne(printfFormat(conv, "").c_str(), asDouble(v));
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int readNumber(std::string_view s, size_t& i) {
  long n = 0;
  while (i < s.size() && isDigit(s[i])) {
    // Digits past the cap are still consumed but no longer added, so n stays below a million and
    // the int cast cannot overflow; callers cap the result further at 4096.
    if (n < 100000) n = n * 10 + (s[i] - '0');
    ++i;
  }
  return static_cast<int>(n);
}

}  // namespace

std::string formatString(std::string_view fmt, std::initializer_list<FormatArg> argList) {
  const std::vector<const FormatArg*> args = [&] {
    std::vector<const FormatArg*> v;
    for (const auto& a : argList) v.push_back(&a);
    return v;
  }();
  size_t nextArg = 0;
  auto argAt = [&](size_t index) -> const FormatArg::Value* {
    return index < args.size() ? &args[index]->value() : nullptr;
  };

  std::string out;
  out.reserve(fmt.size() + 16);
  size_t i = 0;
  while (i < fmt.size()) {
    const char c = fmt[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    const size_t start = i++;
    if (i >= fmt.size()) {
      out += '%';
      break;
    }
    if (fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }

    // Positional index "n$".
    std::optional<size_t> position;
    {
      size_t j = i;
      int n = readNumber(fmt, j);
      // Only digits followed by '$' with n above zero make a position, so "%2$@" takes argument
      // index 1; a positional conversion does not advance nextArg.
      if (j > i && j < fmt.size() && fmt[j] == '$' && n > 0) {
        position = static_cast<size_t>(n - 1);
        i = j + 1;
      }
    }

    Conversion conv;
    while (i < fmt.size() && std::string_view("-+ #0'").find(fmt[i]) != std::string_view::npos) {
      // The grouping flag is accepted but dropped, so snprintf never sees it.
      if (fmt[i] != '\'') conv.flags += fmt[i];
      ++i;
    }
    if (i < fmt.size() && fmt[i] == '*') {
      ++i;
      const auto* w = argAt(nextArg++);
      // A negative '*' width means left-justified, e.g. -6 adds the '-' flag and a width of 6.
      int width = w ? static_cast<int>(std::clamp<std::int64_t>(asSigned(*w), -4096, 4096)) : 0;
      if (width < 0) {
        conv.flags += '-';
        width = -width;
      }
      conv.width = width;
    } else if (i < fmt.size() && isDigit(fmt[i])) {
      conv.width = std::min(readNumber(fmt, i), 4096);
    }
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      if (i < fmt.size() && fmt[i] == '*') {
        ++i;
        const auto* p = argAt(nextArg++);
        // A negative precision clamps to -1, which printfFormat leaves out, matching printf's
        // reading of a negative precision as none.
        conv.precision = p ? static_cast<int>(std::clamp<std::int64_t>(asSigned(*p), -1, 4096)) : 0;
      } else {
        conv.precision = std::min(readNumber(fmt, i), 4096);
      }
    }
    while (i < fmt.size() && std::string_view("hlLqjzt").find(fmt[i]) != std::string_view::npos) {
      ++i;
    }
    if (i >= fmt.size() ||
        std::string_view("@diuoxXcsfFeEgGaAp").find(fmt[i]) == std::string_view::npos) {
      // Not a conversion we know: keep the text as written.
      out.append(fmt.substr(start, i - start));
      continue;
    }
    conv.type = fmt[i++];
    const auto* value = argAt(position ? *position : nextArg++);
    if (value) out += convert(conv, *value);
  }
  return out;
}

std::string hoursMinutesSeconds(std::int64_t seconds) {
  // Unsigned magnitude: the most negative value has no positive twin.
  const std::uint64_t n =
      seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  // E.g. 3725 gives "01:02:05", -61 gives "-00:01:01", and 360000 gives "100:00:00", since hours
  // are not taken modulo 24.
  return format(seconds < 0 ? "-%02d:%02d:%02d" : "%02d:%02d:%02d", n / 3600, (n / 60) % 60,
                n % 60);
}

}  // namespace platform
