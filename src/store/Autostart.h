#pragma once
// Start with the desktop: an XDG autostart entry "orlisk.desktop" in the user's configuration
// folder (~/.config/autostart unless XDG_CONFIG_HOME says otherwise).

#include <QString>

namespace tavenor::store {

// configHome: the configuration folder; empty for the user's own.
QString autostartEntryPath(const QString& configHome = {});
// The entry exists and names a program to start.
bool isAutostartEnabled(const QString& configHome = {});
// Writes the entry for `programFile`, or removes it. False when the folder cannot be written.
bool setAutostart(bool enabled, const QString& programFile, const QString& configHome = {});

} // namespace tavenor::store
