// Placement and column widths of the tool windows (library, macros), kept in their own section
// of the settings file. The caller opens the section; these read and write inside it.
#pragma once

class QSettings;
class QTableWidget;
class QWidget;

// Places Window as last saved (maximised unless saved otherwise) and gives Grid's columns their
// saved widths; a missing or zero width keeps the column's initial width.
void LoadToolWindowSettings(QSettings& Ini, QWidget& Window, QTableWidget& Grid);
// Saves the normal (not maximised) placement, whether Window is maximised, and the column widths.
void SaveToolWindowSettings(QSettings& Ini, const QWidget& Window, const QTableWidget& Grid);
