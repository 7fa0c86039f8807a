// TView3d: the widget of the 3D view. It shows the picture the main window has the engine draw
// and hands every mouse, wheel and size event to the main window, which owns all their logic.
// The picture has the screen's own pixels (the widget's size times the device pixel ratio), so
// mouse positions are handed on in those pixels too.
#pragma once

#include <QWidget>

class TMainForm;

class TView3d : public QWidget {
  Q_OBJECT
 public:
  TView3d(TMainForm& Form, QWidget* Parent);

 protected:
  QPoint DevicePoint(const QPointF& Position) const;
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  TMainForm& FForm;
};
