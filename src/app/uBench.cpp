#include "app/uBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "files/uLibrary.h"
#include "model/uSelection.h"
#include "ui/uMainForm.h"
#include "ui/uView3d.h"

namespace {

constexpr int kDragMoves = 200;

void SendMouse(QWidget* View, QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held) {
  QMouseEvent Event(Type, QPointF(At), QPointF(View->mapToGlobal(At)), Button, Held, Qt::NoModifier);
  QApplication::sendEvent(View, &Event);
}

// A point on a sticker near the view's centre, or (-1, -1).
QPoint StickerNearCentre(TMainForm& Form) {
  const int W = Form.View()->width(), H = Form.View()->height();
  for (int r = 0; r < std::max(W, H) / 2; r += 8)
    for (int dx : {-r, 0, r})
      for (int dy : {-r, 0, r}) {
        Form.GraphicsEngine->Select(Form.CurrentPuzzle.get(), W / 2 + dx, H / 2 + dy);
        const bool Hit = TSelection::SelectedFace != nullptr;
        TSelection::Clear();
        if (Hit) return {W / 2 + dx, H / 2 + dy};
      }
  return {-1, -1};
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

}  // namespace

int RunBench(QApplication& App) {
  QElapsedTimer Clock;
  Clock.start();
  TMainForm Form(QStringList{"-HideLogo"});
  Form.showNormal();
  Form.resize(1076, 615);
  while (Form.PaintCount() == 0 && Clock.elapsed() < 30000) App.processEvents();
  std::printf("start-up to first painted frame: %lld ms\n", static_cast<long long>(Clock.elapsed()));

  if (!Form.LoadPuzzleFromFile(QString::fromStdString(TLibrary::ProgramDir()) + "Puzzles/Cubes/cube7.xml")) {
    std::printf("cube7.xml not found beside the program\n");
    return 1;
  }
  App.processEvents();
  const QPoint At = StickerNearCentre(Form);
  if (At.x() < 0) {
    std::printf("no sticker in view\n");
    return 1;
  }
  QWidget* View = Form.View();
  SendMouse(View, QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
  std::vector<double> Times;
  for (int i = 1; i <= kDragMoves; ++i) {
    // Back and forth within the layer's range, so every move turns the layer.
    const int Offset = 10 + (i % 40 < 20 ? i % 20 : 20 - i % 20) * 3;
    QElapsedTimer Move;
    Move.start();
    SendMouse(View, QEvent::MouseMove, At + QPoint(Offset, 0), Qt::NoButton, Qt::LeftButton);
    Times.push_back(Move.nsecsElapsed() / 1e6);
  }
  SendMouse(View, QEvent::MouseButtonRelease, At + QPoint(10, 0), Qt::LeftButton, Qt::NoButton);
  std::printf("drag move to repainted frame, 7x7x7 (%zu parts): median %.2f ms, worst %.2f ms\n",
              Form.CurrentPuzzle->FParts.size(), Median(Times), *std::max_element(Times.begin(), Times.end()));
  return 0;
}
