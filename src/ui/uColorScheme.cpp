/*
 * Applies a light or dark look by setting the application's style and palette together. The
 * platform's own look is captured once and serves both to judge what the desktop prefers and to
 * restore its style later. That capture has to come before the first change, or the program's own
 * colours would be taken for the platform's.
 */
#include "ui/uColorScheme.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

namespace {

struct TPlatformLook {
  QPalette Palette;
  QString StyleName;
};

// The look the platform gave the program, before any scheme was applied.
const TPlatformLook& PlatformLook() {
  // Initialised on the first call only; later calls return the same copy whatever style or palette
  // is then in force.
  static const TPlatformLook Look{QApplication::palette(), QApplication::style()->name()};
  return Look;
}

// Judges by the window background alone: lightness runs from 0 to 255, so 127 is dark and 128 is
// light.
bool IsDark(const QPalette& Palette) { return Palette.color(QPalette::Window).lightness() < 128; }

QPalette DarkPalette() {
  QPalette P;
  const QColor Window(45, 45, 48), Base(30, 30, 32), Text(230, 230, 230), Disabled(130, 130, 130);
  P.setColor(QPalette::Window, Window);
  P.setColor(QPalette::WindowText, Text);
  P.setColor(QPalette::Base, Base);
  P.setColor(QPalette::AlternateBase, Window);
  P.setColor(QPalette::ToolTipBase, Window);
  P.setColor(QPalette::ToolTipText, Text);
  P.setColor(QPalette::Text, Text);
  P.setColor(QPalette::Button, Window);
  P.setColor(QPalette::ButtonText, Text);
  P.setColor(QPalette::BrightText, Qt::red);
  P.setColor(QPalette::Link, QColor(90, 160, 240));
  P.setColor(QPalette::Highlight, QColor(60, 120, 200));
  P.setColor(QPalette::HighlightedText, Qt::white);
  P.setColor(QPalette::PlaceholderText, Disabled);
  // The calls above set a role for all colour groups, so the disabled shades must come after them
  // or they would be overwritten.
  for (const auto Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    P.setColor(QPalette::Disabled, Role, Disabled);
  return P;
}

QPalette LightPalette() {
  // The platform's own when it is light; otherwise Fusion's standard light one.
  if (!IsDark(PlatformLook().Palette)) return PlatformLook().Palette;
  // The caller owns a style made by the factory; the palette is returned by value and outlives it.
  const std::unique_ptr<QStyle> Fusion(QStyleFactory::create("Fusion"));
  return Fusion->standardPalette();
}

}  // namespace

TColorScheme ColorSchemeFromText(const QString& Text) {
  if (Text.compare("Light", Qt::CaseInsensitive) == 0) return TColorScheme::Light;
  if (Text.compare("Dark", Qt::CaseInsensitive) == 0) return TColorScheme::Dark;
  return TColorScheme::System;
}

QString ColorSchemeText(TColorScheme Scheme) {
  switch (Scheme) {
    case TColorScheme::Light: return "Light";
    case TColorScheme::Dark: return "Dark";
    case TColorScheme::System: break;
  }
  return "System";
}

bool DesktopPrefersDark() {
  if (qEnvironmentVariable("GTK_THEME").endsWith(":dark", Qt::CaseInsensitive)) return true;
  // Reads the remembered palette, not the current one, so going from Dark back to System still
  // follows the desktop.
  return IsDark(PlatformLook().Palette);
}

void ApplyColorScheme(TColorScheme Scheme) {
  PlatformLook();
  // On a dark platform, Light gives false here but still takes the Fusion branch below, with
  // Fusion's light palette.
  const bool Dark = Scheme == TColorScheme::Dark || (Scheme == TColorScheme::System && DesktopPrefersDark());
  // A palette of our own needs a style that draws with the palette: Fusion does.
  if (Dark || IsDark(PlatformLook().Palette)) {
    if (QApplication::style()->name().compare("fusion", Qt::CaseInsensitive) != 0) QApplication::setStyle("Fusion");
  } else if (QApplication::style()->name() != PlatformLook().StyleName) {
    QApplication::setStyle(PlatformLook().StyleName);
  }
  QApplication::setPalette(Dark ? DarkPalette() : LightPalette());
}

bool PaletteIsDark() { return IsDark(QApplication::palette()); }
