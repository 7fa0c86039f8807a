// Placement and column widths of the tool windows (library, macros), kept in their own section
// of the settings file. The caller opens the section; these read and write inside it.
#pragma once

class QPoint;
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
// Position and size come apart: a saved size near the integer limit must not overflow a rectangle.
QRect FitToScreen(const QPoint& TopLeft, const QSize& Size, const QSize& Designed);
// Sets the fitted placement, then maximizes when asked.
void RestoreWindowPlacement(QWidget& Window, const QPoint& TopLeft, const QSize& Size, bool Maximized,
                            const QSize& Designed);
