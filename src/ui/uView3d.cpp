#include "ui/uView3d.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "ui/uMainForm.h"

TView3d::TView3d(TMainForm& Form, QWidget* Parent) : QWidget(Parent), FForm(Form) {
  // The engine fills every pixel, so Qt need not clear the widget first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // Clicked, the view takes the keys: they turn layers (an edit box elsewhere keeps its own).
  setFocusPolicy(Qt::StrongFocus);
}

// The form and the engine work in the bitmap's pixels, which are the screen's own.
QPoint TView3d::DevicePoint(const QPointF& Position) const { return (Position * devicePixelRatioF()).toPoint(); }

void TView3d::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  FForm.PaintView(Painter);
}

void TView3d::resizeEvent(QResizeEvent*) { FForm.ViewResized(); }

void TView3d::mousePressEvent(QMouseEvent* Event) {
  const QPoint P = DevicePoint(Event->position());
  FForm.pb3dMouseDown(Event->button(), ShiftStateOf(Event->buttons(), Event->modifiers()), P.x(), P.y());
}

void TView3d::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint P = DevicePoint(Event->position());
  FForm.pb3dMouseMove(ShiftStateOf(Event->buttons(), Event->modifiers()), P.x(), P.y());
}

void TView3d::mouseReleaseEvent(QMouseEvent* Event) {
  const QPoint P = DevicePoint(Event->position());
  FForm.pb3dMouseUp(Event->button(), ShiftStateOf(Event->buttons(), Event->modifiers()), P.x(), P.y());
}

void TView3d::keyPressEvent(QKeyEvent* Event) {
  if (!FForm.ViewKeyPress(Event)) QWidget::keyPressEvent(Event);
}

void TView3d::wheelEvent(QWheelEvent* Event) {
  const int Delta = Event->angleDelta().y();
  if (Delta != 0) FForm.ViewWheel(Delta);
  Event->accept();
}
