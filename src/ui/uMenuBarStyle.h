// TMenuBarStyle: lets a menu-bar entry show its icon and its caption side by side. Qt's styles
// draw a menu-bar entry that has an icon as the icon alone, which hid the names of the puzzle
// menus behind their markers; this style draws the marker in front of the caption instead and
// makes the entry wide enough for both. Everything else is drawn by the style it wraps.
#pragma once

#include <QProxyStyle>

class TMenuBarStyle : public QProxyStyle {
  Q_OBJECT
 public:
  using QProxyStyle::QProxyStyle;
  void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                   const QWidget* Widget = nullptr) const override;
  QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                         const QWidget* Widget = nullptr) const override;
  // The room the marker takes in front of the caption.
  int MarkerWidth(const QWidget* Widget) const;
};
