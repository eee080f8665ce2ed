#pragma once
// The fonts offered for subtitles, from fontconfig: one item per family
// whose files are OpenType (PostScript or TrueType outlines) or TrueType,
// each carrying the path of the family's regular face. Families whose name
// begins with "." (hidden system faces) are left out, as are files that hold
// no font at all. Items come sorted by family name, letter case aside, the
// way the desktop's font pickers list them.
//
// Each call reads fontconfig's configuration afresh (FONTCONFIG_FILE is
// honoured), so a list made after the fonts changed sees the change.
//
// Threads: any thread.

#include <QList>
#include <QString>
#include <optional>

class QComboBox;

namespace preferences_ui {

struct FontItem {
  QString family;  // the family's name in the user's language (else English)
  QString path;    // the font file of the family's regular face
};

// The families of the fonts fontconfig knows.
QList<FontItem> subtitleFontList();

// The family of the font in the file at `path`; none when the file holds no
// OpenType or TrueType font (or is not there).
std::optional<QString> fontFamilyOfFile(const QString& path);

// Appends one item per family to `popup`: its text the family's name drawn
// in that family at 14 points, its data the font file's path.
void appendFontList(QComboBox& popup, const QList<FontItem>& fonts);

}  // namespace preferences_ui
