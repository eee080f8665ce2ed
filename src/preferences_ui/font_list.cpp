/*
 * Builds the subtitle font list from a freshly loaded fontconfig configuration, and names the
 * family of a single font file by querying that file directly. Every listed face goes through
 * localizedFamily for its name, isOfferedFormat for its format and faceRank for how well it stands
 * for its family. Per family, the face with the lowest rank is kept. Each fontconfig object sits
 * in a unique_ptr with its matching destroy function, so it is released on every return path.
 */
#include "preferences_ui/font_list.h"

#include <fontconfig/fontconfig.h>

#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <memory>

namespace preferences_ui {
namespace {

// Lets unique_ptr release fontconfig objects with fontconfig's own destroy calls instead of
// delete.
struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* o) const { FcObjectSetDestroy(o); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// Reads only the first value (index 0) of `object`; a missing value or one that is not a string
// gives an empty QString.
QString stringOf(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// The family's name in the user's language when the font has one, else its
// English name, else its first.
QString localizedFamily(FcPattern* pattern) {
  // Only the language part of the locale, lowercased: "pt_BR" gives "pt", which then matches a
  // family language of "pt" or "pt-br".
  const QString language = QLocale().name().section(QLatin1Char('_'), 0, 0).toLower();
  QString first, english;
  // Family names and their languages are parallel lists in the pattern, so index `i` pairs them;
  // the loop ends at the first index with no family.
  for (int i = 0;; ++i) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, i, &family) != FcResultMatch || !family) break;
    FcChar8* lang = nullptr;
    // The result is ignored: when no language is stored at this index, `lang` stays null and the
    // name counts as having no language.
    FcPatternGetString(pattern, FC_FAMILYLANG, i, &lang);
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
    const QString nameLang =
        lang ? QString::fromUtf8(reinterpret_cast<const char*>(lang)).toLower() : QString();
    if (i == 0) first = name;
    if (!language.isEmpty() &&
        (nameLang == language || nameLang.startsWith(language + QLatin1Char('-')))) {
      return name;
    }
    // Only the first English name is kept, so a later "en" entry does not replace it.
    if (english.isEmpty() && nameLang == QLatin1String("en")) english = name;
  }
  return english.isEmpty() ? first : english;
}

// OpenType with PostScript outlines is "CFF" to fontconfig; OpenType with
// TrueType outlines and plain TrueType (also in collections) are "TrueType".
// A bare CFF table outside an OpenType file is not offered.
bool isOfferedFormat(FcPattern* pattern, const QString& file) {
  const QString format = stringOf(pattern, FC_FONTFORMAT);
  if (format == QLatin1String("TrueType")) return true;
  return format == QLatin1String("CFF") &&
         file.endsWith(QLatin1String(".otf"), Qt::CaseInsensitive);
}

// How well a face stands for its family: regular upright faces first.
int faceRank(FcPattern* pattern) {
  // These defaults stand when the pattern lacks weight or slant, so such a face ranks as regular
  // upright.
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
  // The 1000 penalty for any slant is larger than any weight distance fontconfig uses. A bold
  // upright face (200 − 80 = 120) therefore still beats a regular italic (1000).
  return std::abs(weight - FC_WEIGHT_REGULAR) + (slant == FC_SLANT_ROMAN ? 0 : 1000);
}

}  // namespace

QList<FontItem> subtitleFontList() {
  // A configuration of its own: the desktop's current one may predate
  // FONTCONFIG_FILE or new fonts.
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
  if (!config) return {};
  // An empty pattern matches every font. The object set limits each result to the properties the
  // helpers above read.
  std::unique_ptr<FcPattern, PatternDeleter> all(FcPatternCreate());
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(
      FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_FONTFORMAT, FC_WEIGHT, FC_SLANT, nullptr));
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
      FcFontList(config.get(), all.get(), objects.get()));
  if (!fonts) return {};

  struct Best {
    FontItem item;
    int rank;
  };
  QHash<QString, Best> families;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    const QString family = localizedFamily(font);
    const QString file = stringOf(font, FC_FILE);
    if (family.isEmpty() || file.isEmpty() || family.startsWith(QLatin1Char('.'))) continue;
    if (!isOfferedFormat(font, file)) continue;
    const int rank = faceRank(font);
    auto it = families.find(family);
    // A family's entry is replaced by a better rank, or by an equal rank with a smaller path. This
    // makes the choice independent of fontconfig's order: two regular faces at "/b/x.ttf" and
    // "/a/x.ttf" keep "/a/x.ttf".
    if (it == families.end() || rank < it->rank || (rank == it->rank && file < it->item.path)) {
      families.insert(family, Best{{family, file}, rank});
    }
  }
  QList<FontItem> list;
  list.reserve(families.size());
  // QHash iterates in no fixed order, so the list is sorted afterwards.
  for (const Best& best : families) list << best.item;
  std::sort(list.begin(), list.end(), [](const FontItem& a, const FontItem& b) {
    const int byName = QString::compare(a.family, b.family, Qt::CaseInsensitive);
    // Names equal apart from case fall back to a case-sensitive compare, so "abc" and "ABC" still
    // get a fixed order.
    return byName != 0 ? byName < 0 : a.family < b.family;
  });
  return list;
}

std::optional<QString> fontFamilyOfFile(const QString& path) {
  if (path.isEmpty() || !QFile::exists(path)) return std::nullopt;
  // fontconfig takes the path as bytes in the file system's encoding.
  const QByteArray file = QFile::encodeName(path);
  int count = 0;
  std::unique_ptr<FcPattern, PatternDeleter> face(
      FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.constData()), 0, nullptr, &count));
  if (!face || !isOfferedFormat(face.get(), path)) return std::nullopt;
  const QString family = localizedFamily(face.get());
  if (family.isEmpty()) return std::nullopt;
  return family;
}

void appendFontList(QComboBox& popup, const QList<FontItem>& fonts) {
  for (const FontItem& font : fonts) {
    popup.addItem(font.family, font.path);
    QFont look(font.family);
    look.setPointSize(14);
    // `count() - 1` is the index of the item just added, so the font role goes onto that item.
    popup.setItemData(popup.count() - 1, look, Qt::FontRole);
  }
}

}  // namespace preferences_ui
