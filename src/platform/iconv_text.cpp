/*
 * Converts bytes between encodings with iconv, keeping one descriptor per encoding pair in a
 * thread-local cache, so each thread opens a pair once and never shares a descriptor's conversion
 * state with another thread. iconvConvert converts the whole input into an oversized buffer and
 * trims it to what was written; iconvDecode asks for UTF-16LE and wraps the result as a QString.
 */
#include "platform/iconv_text.h"

#include <iconv.h>

#include <string>
#include <unordered_map>

namespace platform {
namespace {

class ConverterCache {
 public:
  ~ConverterCache() {
    for (auto& [pair, cd] : converters_) {
      if (cd != iconv_t(-1)) iconv_close(cd);
    }
  }

  // The converter for the pair, reset to its initial state; -1 when unknown.
  iconv_t get(const char* to, const char* from) {
    std::string key = std::string(to) + '\n' + from;
    // A pair iconv cannot open is stored as -1 too, so iconv_open is not retried on every call.
    auto [it, inserted] = converters_.try_emplace(std::move(key), iconv_t(-1));
    if (inserted) it->second = iconv_open(to, from);
    if (it->second != iconv_t(-1)) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
    return it->second;
  }

 private:
  std::unordered_map<std::string, iconv_t> converters_;
};

}  // namespace

std::optional<QByteArray> iconvConvert(const QByteArray& in, const char* to, const char* from) {
  thread_local ConverterCache cache;
  iconv_t cd = cache.get(to, from);
  if (cd == iconv_t(-1)) return std::nullopt;
  QByteArray out;
  out.resize(in.size() * 4 + 32);  // UTF-16 or -32 of any legacy text fits
  char* inPtr = const_cast<char*>(in.constData());
  size_t inLeft = size_t(in.size());
  char* outPtr = out.data();
  size_t outLeft = size_t(out.size());
  const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0 &&
                  iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1);
  if (!ok) return std::nullopt;
  out.resize(out.size() - qsizetype(outLeft));
  return out;
}

std::optional<QString> iconvDecode(const QByteArray& bytes, const char* name) {
  const auto utf16 = iconvConvert(bytes, "UTF-16LE", name);
  if (!utf16) return std::nullopt;
  return QString(reinterpret_cast<const QChar*>(utf16->constData()), utf16->size() / 2);
}

}  // namespace platform
