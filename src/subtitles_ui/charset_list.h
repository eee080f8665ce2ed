#pragma once
// The catalogue of encodings as pop-up items: each item's data is the
// encoding's identifier, with a separator between groups. The encoding
// question and the preferences' subtitle-encoding pop-up share it.
//
// Threads: main thread.

class QComboBox;

namespace subtitles_ui {

// Appends the sixty encodings of the catalogue to `popup`, items enabled.
void appendCharsetList(QComboBox& popup);

}  // namespace subtitles_ui
