/*
 * Fills a pop-up with the catalogue's encodings in catalogue order; each item's data is the
 * encoding's identifier.
 */
#include "subtitles_ui/charset_list.h"

#include <QComboBox>

#include "platform/localization.h"
#include "subtitles/charset_catalogue.h"

namespace subtitles_ui {

void appendCharsetList(QComboBox& popup) {
  const auto catalogue = subtitles::charsetCatalogue();
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    // Inserting at count() appends, so the separator lands just before the group's first item.
    if (subtitles::isGroupStart(i)) popup.insertSeparator(popup.count());
    popup.addItem(platform::localized(catalogue[i].label),
                  QVariant::fromValue(catalogue[i].identifier));
  }
}

}  // namespace subtitles_ui
