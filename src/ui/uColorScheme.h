// The program's light or dark look: "System" follows the desktop's colour scheme, "Light" and
// "Dark" force one. The choice is kept in the settings ("Options/ColorScheme"); the 3D view's
// own colours (body, edges, background) are the user's and stay as they are.
#pragma once

#include <QString>

enum class TColorScheme { System, Light, Dark };

// "System", "Light", "Dark"; anything else reads as System.
TColorScheme ColorSchemeFromText(const QString& Text);
QString ColorSchemeText(TColorScheme Scheme);
// Whether the desktop asks for dark windows: the palette the platform gave the program at
// start, or a GTK theme whose name ends in ":dark".
bool DesktopPrefersDark();
// Sets the application's style and palette; the first call remembers the platform's own.
void ApplyColorScheme(TColorScheme Scheme);
// Whether the application's palette is dark now.
bool PaletteIsDark();
