/*
 * Writes a tool window's placement and column widths to the settings and puts them back. Loading
 * passes the stored numbers through FitToScreen before they reach the window, so a corner saved on
 * a monitor that is gone is moved onto a present one. Loading and saving must use the same key
 * names.
 */
#include "ui/uToolWindowSettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTableWidget>
#include <algorithm>

namespace {
// Smaller than this is no window anyone meant to keep.
constexpr int kMinWidth = 200;
constexpr int kMinHeight = 150;
}  // namespace

QRect FitToScreen(const QPoint& TopLeft, const QSize& Saved, const QSize& Designed) {
  const QScreen* Screen = QGuiApplication::screenAt(TopLeft);
  if (!Screen) Screen = QGuiApplication::primaryScreen();
  QSize Size = Saved;
  // One side too small discards both: a saved 100x900 becomes the designed size.
  if (Size.width() < kMinWidth || Size.height() < kMinHeight) Size = Designed;
  if (!Screen) return QRect(QPoint(std::max(0, TopLeft.x()), std::max(0, TopLeft.y())), Size.boundedTo(Designed));
  const QRect Area = Screen->availableGeometry();
  Size = Size.boundedTo(Area.size());
  // Size is bounded to the area first, so the upper limit never falls below the lower one, as
  // std::clamp requires. On an area 1920 wide starting at 0, a window 800 wide saved at 3000 moves
  // to 1120.
  const int Left = std::clamp(TopLeft.x(), Area.left(), Area.left() + Area.width() - Size.width());
  const int Top = std::clamp(TopLeft.y(), Area.top(), Area.top() + Area.height() - Size.height());
  return QRect(QPoint(Left, Top), Size);
}

void RestoreWindowPlacement(QWidget& Window, const QPoint& TopLeft, const QSize& Size, bool Maximized,
                            const QSize& Designed) {
  Window.setGeometry(FitToScreen(TopLeft, Size, Designed));
  // The normal geometry is set before this, so that leaving the maximised state returns to it.
  if (Maximized) Window.setWindowState(Window.windowState() | Qt::WindowMaximized);
}

void LoadToolWindowSettings(QSettings& Ini, QWidget& Window, QTableWidget& Grid) {
  RestoreWindowPlacement(Window, QPoint(Ini.value("Left", 0).toInt(), Ini.value("Top", 0).toInt()),
                         QSize(Ini.value("Width", 800).toInt(), Ini.value("Height", 580).toInt()),
                         Ini.value("Maximized", true).toBool(), QSize(800, 580));
  // A saved "120;80;" splits into 120, 80 and an empty text, which reads as 0 and so sets no
  // width.
  const QStringList Widths = Ini.value("ColWidths", QString()).toString().split(';');
  for (int i = 0; i < Grid.columnCount() && i < Widths.size(); ++i)
    if (const int Width = Widths[i].trimmed().toInt(); Width > 0) Grid.setColumnWidth(i, Width);
}

void SaveToolWindowSettings(QSettings& Ini, const QWidget& Window, const QTableWidget& Grid) {
  // While maximised or minimised, geometry() is not the size to return to; normalGeometry() is.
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
