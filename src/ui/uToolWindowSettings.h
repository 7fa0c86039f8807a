// Placement and column widths of the tool windows (library, macros), kept in their own section
// of the settings file. The caller opens the section; these read and write inside it.
#pragma once

class QRect;
class QSettings;
class QSize;
class QTableWidget;
class QWidget;

// Places Window as last saved (maximised unless saved otherwise) and gives Grid's columns their
// saved widths; a missing or zero width keeps the column's initial width.
void LoadToolWindowSettings(QSettings& Ini, QWidget& Window, QTableWidget& Grid);
// Saves the normal (not maximised) placement, whether Window is maximised, and the column widths.
void SaveToolWindowSettings(QSettings& Ini, const QWidget& Window, const QTableWidget& Grid);

// A window placement read from the settings, made safe to use: a size that is not positive or
// is too small to use becomes Designed, one larger than the screen shrinks to it, and the
// window is moved so that it lies on the screen nearest to where it was.
QRect FitToScreen(const QRect& Saved, const QSize& Designed);
// Sets the fitted placement, then maximizes when asked.
void RestoreWindowPlacement(QWidget& Window, const QRect& Saved, bool Maximized, const QSize& Designed);
