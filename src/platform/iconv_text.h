#pragma once
// Text conversion through glibc's iconv, for the encodings ICU lacks or reads
// loosely. Converters are opened once per thread and encoding pair, and reset
// before each use. Any thread.

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// `in` converted from the encoding `from` to `to` (iconv names); none when
// iconv does not know the pair or the bytes do not convert completely.
std::optional<QByteArray> iconvConvert(const QByteArray& in, const char* to, const char* from);

// The text of `bytes` in the iconv encoding `name`; none as above.
std::optional<QString> iconvDecode(const QByteArray& bytes, const char* name);

}  // namespace platform
