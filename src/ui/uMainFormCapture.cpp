// Pictures of the view: one picture in the format its extension names, an animated GIF that
// replays the redo list, and the batch that pictures every puzzle of the filtered library.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "files/uLibrary.h"
#include "geometry/uErrors.h"
#include "render/uGifWriter.h"
#include "script/uScript.h"
#include "ui/uMainForm.h"
#include "ui/uMainFormGuards.h"

namespace {

// GIF delays in hundredths of a second: the still start, the in-between steps of a turn, the
// pause after a turn and the long pause at the end before the loop starts again.
constexpr int kFirstFrameDelay = 150;
constexpr int kStepDelay = 4;
constexpr int kTurnDelay = 30;
constexpr int kLastTurnDelay = 200;
// Each turn is shown in this many equal steps.
constexpr int kStepsPerTurn = 10;

}  // namespace

void TMainForm::CmdSaveCapture() {
  if (!CurrentPuzzle) return;
  RunWhenIdle([this] {
    const QString FileName = AskFileName("capture", QString());
    if (FileName.isEmpty()) return;
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
      SaveCaptureBatch(QFileInfo(FileName).absolutePath());
    else
      SaveCapture(FileName);
  });
}

void TMainForm::SaveCapture(const QString& FileName) {
  PaintBitmap();
  if (QFileInfo(FileName).suffix().toLower() != "gif" || CurrentPuzzle->RedoStack.empty()) {
    GraphicsEngine->SaveBitmapAs(FileName);
    return;
  }
  TLongOperation Operation(*this);
  TPuzzle& P = *CurrentPuzzle;
  TGifWriter Gif;
  Gif.AddFrame(FImg, kFirstFrameDelay);
  while (!P.RedoStack.empty()) {
    const int AxisNo = P.RedoStack.back()->AxisNo;
    for (int Step = 1; Step < kStepsPerTurn; ++Step) {
      P.PartialRedo(1.0L / kStepsPerTurn);
      GraphicsEngine->OnBeforePuzzleTurn(AxisNo);
      PaintBitmap();
      Gif.AddFrame(FImg, kStepDelay);
    }
    // Back to the start of the turn, so that the history itself makes it.
    P.PartialRedo(-(kStepsPerTurn - 1.0L) / kStepsPerTurn);
    P.Redo(true);
    PaintBitmap();
    ShowMoves();
    Gif.AddFrame(FImg, P.RedoStack.empty() ? kLastTurnDelay : kTurnDelay);
    // A close or an open is waiting: an unfinished replay is not written.
    if (Operation.StopRequested()) return;
  }
  Gif.SetLooping(true, 0);
  QString Error;
  if (!Gif.Save(FileName, &Error)) throw EQuorvexError(Error.toStdString());
}

void TMainForm::SaveCaptureBatch(const QString& Folder) {
  TLongOperation Operation(*this);
  // No mouse turning or scrambling on the puzzles the batch opens and frees meanwhile.
  struct TNoInteraction {
    bool& Flag;
    bool Old;
    ~TNoInteraction() { Flag = Old; }
  } NoInteraction{FInteractiveDisabled, FInteractiveDisabled};
  FInteractiveDisabled = true;
  // Nobody is there to answer a script's questions during the batch.
  struct TInteractiveOff {
    TInteractiveOff() { SharedScript().DisableInteractiveFunctions(); }
    ~TInteractiveOff() { SharedScript().EnableInteractiveFunctions(); }
  } InteractiveOff;
  const int Count = GlobalLibrary ? GlobalLibrary->FilteredCount() : 0;
  for (int i = 0; i < Count && !Operation.StopRequested(); ++i) {
    OpenFiltered(i);
    ProcessPendingEvents();
    PaintBitmap();
    const QString Base = QFileInfo(QString::fromStdString(CurrentPuzzle->Header.FileName)).completeBaseName();
    GraphicsEngine->SaveBitmapAs(QDir(Folder).filePath(QString("%1 - %2.bmp").arg(i).arg(Base)));
  }
}
