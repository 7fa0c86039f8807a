/*
 * Draws the cube icon and the splash picture from the same three-face cube, scaled to the picture
 * it goes in. Each picture is painted into its own pixmap, and the painter is ended before that
 * pixmap is handed on.
 */
#include "ui/uArtwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <array>

namespace {

// One face of the cube as a 3 x 3 grid of stickers spanned by two edge vectors from Origin.
void PaintFace(QPainter& P, QPointF Origin, QPointF U, QPointF V, const QColor& Color) {
  const QColor Edge(20, 20, 20);
  P.setPen(QPen(Edge, 1.0));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // U and V span the whole face, so a sticker's corner lies i and j thirds along them.
      const QPointF A = Origin + U * (i / 3.0) + V * (j / 3.0);
      const QPolygonF Sticker({A, A + U / 3.0, A + U / 3.0 + V / 3.0, A + V / 3.0});
      P.setBrush(Color);
      P.drawPolygon(Sticker);
    }
}

// An isometric cube of side S whose top corner is at Top.
void PaintCube(QPainter& P, QPointF Top, qreal S) {
  // 0.866 and 0.5 are the cosine and sine of 30 degrees, so slanted edges are also about S long.
  const QPointF Right(S * 0.866, S * 0.5), Left(-S * 0.866, S * 0.5), Down(0, S);
  PaintFace(P, Top, Right, Left, QColor(250, 250, 250));             // top
  PaintFace(P, Top + Left, Right, Down, QColor(30, 120, 230));       // left front
  // Top + Right + Left is the near corner where all three faces meet; -Left runs from it to the
  // right-hand corner.
  PaintFace(P, Top + Right + Left, -Left, Down, QColor(230, 60, 40));  // right front
}

}  // namespace

QIcon ProgramIcon() {
  QIcon Icon;
  for (int Size : {16, 32, 64, 128}) {
    QPixmap Pixmap(Size, Size);
    // A new pixmap's contents are undefined, so the background must be cleared first.
    Pixmap.fill(Qt::transparent);
    QPainter P(&Pixmap);
    P.setRenderHint(QPainter::Antialiasing);
    const qreal S = Size * 0.5;
    PaintCube(P, QPointF(Size / 2.0, Size * 0.02), S);
    P.end();
    Icon.addPixmap(Pixmap);
  }
  return Icon;
}

QPixmap SplashPicture(int Width, int Height) {
  QPixmap Pixmap(Width, Height);
  QPainter P(&Pixmap);
  P.setRenderHint(QPainter::Antialiasing);
  QLinearGradient Sky(0, 0, 0, Height);
  Sky.setColorAt(0, QColor(32, 96, 112));
  Sky.setColorAt(1, QColor(12, 32, 40));
  P.fillRect(Pixmap.rect(), Sky);
  // At height 300 the top is at 54 and the side is 114, so the cube ends at 54 + 2 * 114 = 282.
  PaintCube(P, QPointF(Width * 0.72, Height * 0.18), Height * 0.38);
  P.setPen(QColor(240, 240, 240));
  QFont Title = P.font();
  Title.setPointSize(30);
  Title.setBold(true);
  P.setFont(Title);
  P.drawText(QRectF(24, Height * 0.3, Width * 0.55, 60), Qt::AlignLeft | Qt::AlignVCenter, "Quorvex");
  QFont Sub = P.font();
  Sub.setPointSize(11);
  // P.font() is now the bold title font, so bold has to be switched off again.
  Sub.setBold(false);
  P.setFont(Sub);
  P.drawText(QRectF(26, Height * 0.3 + 56, Width * 0.55, 24), Qt::AlignLeft, "Twisty puzzle simulator");
  P.end();
  return Pixmap;
}
