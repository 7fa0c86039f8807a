#include "ui/uToolWindowSettings.h"

#include <QSettings>
#include <QStringList>
#include <QTableWidget>
#include <algorithm>

void LoadToolWindowSettings(QSettings& Ini, QWidget& Window, QTableWidget& Grid) {
  const int Top = std::max(0, Ini.value("Top", 0).toInt());
  const int Left = std::max(0, Ini.value("Left", 0).toInt());
  Window.setGeometry(Left, Top, Ini.value("Width", 800).toInt(), Ini.value("Height", 580).toInt());
  if (Ini.value("Maximized", true).toBool()) Window.setWindowState(Window.windowState() | Qt::WindowMaximized);
  const QStringList Widths = Ini.value("ColWidths", QString()).toString().split(';');
  for (int i = 0; i < Grid.columnCount() && i < Widths.size(); ++i)
    if (const int Width = Widths[i].trimmed().toInt(); Width > 0) Grid.setColumnWidth(i, Width);
}

void SaveToolWindowSettings(QSettings& Ini, const QWidget& Window, const QTableWidget& Grid) {
  const QRect Normal = Window.isMaximized() || Window.isMinimized() ? Window.normalGeometry() : Window.geometry();
  Ini.setValue("Top", Normal.top());
  Ini.setValue("Left", Normal.left());
  Ini.setValue("Width", Normal.width());
  Ini.setValue("Height", Normal.height());
  Ini.setValue("Maximized", Window.isMaximized());
  QString Widths;
  for (int i = 0; i < Grid.columnCount(); ++i) Widths += QString::number(Grid.columnWidth(i)) + ";";
  Ini.setValue("ColWidths", Widths);
}
