#include "app/uBench.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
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

// Resident memory of the process in MB (VmRSS), 0 where /proc does not tell.
double ResidentMegabytes() {
  std::ifstream Status("/proc/self/status");
  for (std::string Line; std::getline(Status, Line);)
    if (Line.rfind("VmRSS:", 0) == 0) return std::stod(Line.substr(6)) / 1024;
  return 0;
}

// Loads File into the window, then drags a layer near the centre kDragMoves times; prints the
// load time, the press, the drag figures and the resident memory after the load and after the drag.
int BenchDocument(QApplication& App, TMainForm& Form, const QString& File) {
  QElapsedTimer Load;
  Load.start();
  if (!Form.LoadPuzzleFromFile(File)) {
    std::printf("%s does not load\n", qPrintable(File));
    return 1;
  }
  App.processEvents();
  const double LoadMs = Load.nsecsElapsed() / 1e6;
  const double LoadedMb = ResidentMegabytes();
  const QPoint At = StickerNearCentre(Form);
  if (At.x() < 0) {
    std::printf("no sticker in view\n");
    return 1;
  }
  QWidget* View = Form.View();
  // The press prepares the turns a drag may start: its cost is shown apart from the moves'.
  QElapsedTimer Press;
  Press.start();
  SendMouse(View, QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
  const double PressMs = Press.nsecsElapsed() / 1e6;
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
  const QString Name = QFileInfo(File).fileName();
  std::printf("%s (%zu parts): load and first frame %.0f ms; press %.2f ms; drag move to repainted frame: "
              "median %.2f ms, worst %.2f ms (first move %.2f ms); resident %.0f MB after the load, %.0f MB after "
              "the drag\n",
              qPrintable(Name), Form.CurrentPuzzle->FParts.size(), LoadMs, PressMs, Median(Times),
              *std::max_element(Times.begin(), Times.end()), Times.front(), LoadedMb, ResidentMegabytes());
  return 0;
}

}  // namespace

int RunBench(QApplication& App, const QStringList& Documents) {
  QElapsedTimer Clock;
  Clock.start();
  TMainForm Form(QStringList{"-HideLogo"});
  Form.showNormal();
  Form.resize(1076, 615);
  while (Form.PaintCount() == 0 && Clock.elapsed() < 30000) App.processEvents();
  std::printf("start-up to first painted frame: %lld ms\n", static_cast<long long>(Clock.elapsed()));

  QStringList Files{QString::fromStdString(TLibrary::ProgramDir()) + "Puzzles/Cubes/cube7.xml"};
  Files += Documents;
  for (const QString& File : Files)
    if (const int Result = BenchDocument(App, Form, File); Result != 0) return Result;
  return 0;
}
