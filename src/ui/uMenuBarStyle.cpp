/*
 * Draws a menu-bar entry in two passes through the wrapped style, then paints the icon itself.
 * drawControl and sizeFromContents use the same test for an entry with both icon and text, and
 * both take the icon's room from MarkerWidth, so the width reserved equals the shift of the
 * caption. Whatever fails the test goes to QProxyStyle unchanged.
 */
#include "ui/uMenuBarStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {
constexpr int kGap = 4;
}  // namespace

int TMenuBarStyle::MarkerWidth(const QWidget* Widget) const {
  return pixelMetric(PM_SmallIconSize, nullptr, Widget) + kGap;
}

void TMenuBarStyle::drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                                const QWidget* Widget) const {
  const auto* Item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
  if (Element != CE_MenuBarItem || !Item || Item->icon.isNull() || Item->text.isEmpty()) {
    QProxyStyle::drawControl(Element, Option, Painter, Widget);
    return;
  }
  // The entry's background over its whole width, the caption moved right, and the marker in
  // the room left in front of it.
  QStyleOptionMenuItem Part(*Item);
  Part.icon = QIcon();
  Part.text.clear();
  QProxyStyle::drawControl(Element, &Part, Painter, Widget);
  Part.text = Item->text;
  // Just the left edge moves: with a 16-pixel icon, MarkerWidth is 20, so an 80-pixel entry leaves
  // 60 for the caption.
  Part.rect = Item->rect.adjusted(MarkerWidth(Widget), 0, 0, 0);
  QProxyStyle::drawControl(Element, &Part, Painter, Widget);
  const int Side = pixelMetric(PM_SmallIconSize, nullptr, Widget);
  const QRect& R = Item->rect;
  const QRect Marker(R.left() + kGap, R.top() + (R.height() - Side) / 2, Side, Side);
  Item->icon.paint(Painter, Marker, Qt::AlignCenter, Item->state & State_Enabled ? QIcon::Normal : QIcon::Disabled);
}

QSize TMenuBarStyle::sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                                      const QWidget* Widget) const {
  const auto* Item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
  if (Type != CT_MenuBarItem || !Item || Item->icon.isNull() || Item->text.isEmpty())
    return QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
  // Measured as the caption alone, then widened for the marker.
  QStyleOptionMenuItem Caption(*Item);
  Caption.icon = QIcon();
  // The Size passed in is not used here; TextShowMnemonic keeps the ampersand of a shortcut from
  // adding width.
  const QSize TextSize = Item->fontMetrics.size(Qt::TextShowMnemonic, Item->text);
  QSize Result = QProxyStyle::sizeFromContents(Type, &Caption, TextSize, Widget);
  Result.rwidth() += MarkerWidth(Widget);
  return Result;
}
