#pragma once
// Every preference key that has a default, grouped by the class that owns it.
//
// Each owner registers its group before it first reads a preference (its
// constructor or first use calls its register function); the application also
// registers every group at start-up. Registering a group again is harmless: it
// sets the same defaults. Defaults live in the store's registration domain and
// are never written to disk.

#include <QVariantMap>

#include "platform/preferences.h"

namespace parameters {

// Group 1: the player controller.
QVariantMap playerControllerDefaults();
// Group 2: the window's root view.
QVariantMap rootLayerViewDefaults();
// Group 3: the on-screen controller.
QVariantMap controlUIViewDefaults();
// Group 4: the shortcut manager.
QVariantMap shortCutManagerDefaults();
// Group 5: the smaller owners.
QVariantMap openURLControllerDefaults();
QVariantMap hintViewControllerDefaults();
QVariantMap preferencesWindowDefaults();
QVariantMap osdTextDefaults();
QVariantMap videoTunerDefaults();
QVariantMap charsetQueryDefaults();
QVariantMap equalizerDefaults();
QVariantMap previewControllerDefaults();
// Group 6: the application controller.
QVariantMap appControllerDefaults();

void registerPlayerControllerDefaults(platform::Preferences& prefs);
void registerRootLayerViewDefaults(platform::Preferences& prefs);
void registerControlUIViewDefaults(platform::Preferences& prefs);
void registerShortCutManagerDefaults(platform::Preferences& prefs);
void registerOpenURLControllerDefaults(platform::Preferences& prefs);
void registerHintViewControllerDefaults(platform::Preferences& prefs);
void registerPreferencesWindowDefaults(platform::Preferences& prefs);
void registerOsdTextDefaults(platform::Preferences& prefs);
void registerVideoTunerDefaults(platform::Preferences& prefs);
void registerCharsetQueryDefaults(platform::Preferences& prefs);
void registerEqualizerDefaults(platform::Preferences& prefs);
void registerPreviewControllerDefaults(platform::Preferences& prefs);
void registerAppControllerDefaults(platform::Preferences& prefs);

// All groups, in the order above.
void registerAllDefaults(platform::Preferences& prefs);
// Every group's defaults in one map (the whole catalogue).
QVariantMap allDefaults();

// The fallback font files of a Debian desktop, most general first.
QStringList defaultFontFallbackList();

}  // namespace parameters
