// For puzzle authors: the shown document and every file its load read are watched, and a save
// reloads it (the view stays, and the position too while the axes and parts are the same); the
// errors and warnings of the last load are listed in the problems panel, whose lines open the
// file at the line in the user's editor; a view option writes the axis and layer numbers over
// the picture and names the sticker under the mouse in the status bar.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <cmath>

#include "files/uLibrary.h"
#include "model/uFace.h"
#include "model/uPart.h"
#include "model/uSelection.h"
#include "notation/uNotationTurns.h"
#include "render/uBaseGraphics.h"
#include "ui/uDocumentWatcher.h"
#include "ui/uMainForm.h"
#include "ui/uProblemsPanel.h"
#include "ui/uView3d.h"

namespace {
const char* const kErrorBoxKey = "Authoring/ErrorBox";
const char* const kLabelsKey = "Authoring/Labels";
// While the puzzle is busy (a turn, a scramble), a reload waits and looks again this often.
constexpr int kBusyRetryMs = 150;

QString Absolute(const std::string& File) {
  if (File.empty()) return QString();
  const QString Resolved = QString::fromStdString(TLibrary::ResolveFileName(File));
  return QFileInfo(Resolved.isEmpty() ? QString::fromStdString(File) : Resolved).absoluteFilePath();
}

// Editors that take "+LINE" before the file, and those of them that need a terminal.
const QStringList kPlusLineEditors = {"vi",    "vim",      "nvim",  "gvim",   "nano",  "emacs", "emacsclient",
                                      "gedit", "mousepad", "pluma", "xed",    "micro", "joe",   "ne",
                                      "kak",   "jed",      "mcedit", "gnome-text-editor"};
const QStringList kTerminalEditors = {"vi", "vim", "nvim", "nano", "micro", "joe", "ne", "kak", "jed", "mcedit"};
}  // namespace

void TMainForm::BuildAuthoring(QMenu* Options) {
  FProblemsDock = new TProblemsPanel(this);
  addDockWidget(Qt::BottomDockWidgetArea, FProblemsDock);
  FProblemsDock->hide();
  FProblemsDock->OnOpen = [this](const TProblem& Problem) {
    OpenInEditor(Problem.File.isEmpty() ? FWatchedDocument : Problem.File, Problem.Line);
  };
  FWatcher = new TDocumentWatcher(this);
  connect(FWatcher, &TDocumentWatcher::Changed, this, [this] { Guarded([this] { ReloadWatchedDocument(); }); });

  Options->addSeparator();
  FActWatch = Options->addAction("Reload the document when it changes");
  FActWatch->setCheckable(true);
  connect(FActWatch, &QAction::toggled, this, [this](bool On) { SetWatching(On); });
  FActErrorBox = Options->addAction("Load errors in a message box");
  FActErrorBox->setCheckable(true);
  connect(FActErrorBox, &QAction::toggled, this,
          [this](bool On) { QSettings(SettingsFileName(), QSettings::IniFormat).setValue(kErrorBoxKey, On); });
  FActLabels = Options->addAction("Axis and layer numbers");
  FActLabels->setCheckable(true);
  connect(FActLabels, &QAction::toggled, this, [this](bool On) { SetAuthorLabels(On); });
  QAction* Problems = FProblemsDock->toggleViewAction();
  Problems->setText("Problems panel");
  Options->addAction(Problems);

  FHoverPanel = new QLabel(this);
  FHoverPanel->hide();
  statusBar()->addWidget(FHoverPanel);

  QSettings Ini(SettingsFileName(), QSettings::IniFormat);
  FActErrorBox->setChecked(Ini.value(kErrorBoxKey, true).toBool());
  FActLabels->setChecked(Ini.value(kLabelsKey, false).toBool());
}

bool TMainForm::LoadErrorBoxes() const { return !FActErrorBox || FActErrorBox->isChecked(); }

bool TMainForm::Watching() const { return FActWatch && FActWatch->isChecked(); }

void TMainForm::SetWatching(bool On) {
  if (!FActWatch) return;
  if (FActWatch->isChecked() != On) {
    FActWatch->setChecked(On);  // comes back here through toggled
    return;
  }
  FWatcher->Watch(On && !FWatchedDocument.isEmpty() ? FWatchedFiles : QStringList());
}

QStringList TMainForm::WatchedFiles() const { return FWatcher ? FWatcher->Files() : QStringList(); }

void TMainForm::LoadAttempted(const std::string& FileName, const std::string& Problem,
                              const std::vector<std::string>& FilesRead) {
  if (!FProblemsDock || QFileInfo(QString::fromStdString(FileName)).suffix().toLower() != "xml") return;
  const QString Document = Absolute(FileName);
  const bool SameDocument = Document == FWatchedDocument;
  QStringList Files{Document};
  for (const std::string& F : FilesRead) Files << QString::fromStdString(F);
  // A failed save of the watched document keeps watching what the last good load read as well:
  // the fix may be in any of them.
  if (!Problem.empty() && SameDocument) Files += FWatchedFiles;
  Files.removeDuplicates();
  if (!SameDocument) {
    // A document of the shipped library is not being written: watching is for the others.
    const QString Shipped = QDir(QString::fromStdString(TLibrary::ProgramDir()) + "Puzzles").canonicalPath();
    const QString Canonical = QFileInfo(Document).canonicalFilePath();
    const bool IsShipped = !Shipped.isEmpty() && Canonical.startsWith(Shipped + "/");
    FWatchedDocument = Document;
    FWatchedFiles = Files;
    SetWatching(!IsShipped);
  } else {
    FWatchedFiles = Files;
  }
  if (Watching()) FWatcher->Watch(FWatchedFiles);

  FProblemsDock->Clear();
  if (!Problem.empty()) FProblemsDock->Add(TProblemsPanel::Parse(true, QString::fromStdString(Problem), Document));
  for (const QString& Warning : FLoadWarnings) FProblemsDock->Add(TProblemsPanel::Parse(false, Warning, Document));
}

void TMainForm::ReloadWatchedDocument() {
  if (FWatchedDocument.isEmpty() || !Watching()) return;
  if (Busy() || FInteractiveDisabled || (CurrentPuzzle && CurrentPuzzle->TurningState != tsFree)) {
    QTimer::singleShot(kBusyRetryMs, this, [this] { Guarded([this] { ReloadWatchedDocument(); }); });
    return;
  }
  const bool Same = CurrentPuzzle && Absolute(CurrentPuzzle->Header.FileName) == FWatchedDocument;
  const std::string File = Same ? CurrentPuzzle->Header.FileName : FWatchedDocument.toStdString();
  // The position as turns, to be made again on the new puzzle when it still fits them.
  std::vector<TNotationTurn> Turns;
  size_t Axes = 0, Parts = 0;
  int Moves = 0;
  if (Same) {
    for (const auto& Turn : CurrentPuzzle->UndoStack) Turns.push_back({Turn->AxisNo, Turn->Layers, Turn->Angle});
    Axes = CurrentPuzzle->FAxes.size();
    Parts = CurrentPuzzle->FParts.size();
    Moves = CurrentPuzzle->MovesValue;
    FReloadView = FViewSinceLoad;
  }
  try {
    const bool Loaded = LoadPuzzleFromFile(QString::fromStdString(File));
    FReloadView.reset();
    if (!Loaded) return;
  } catch (const std::exception& E) {
    // The shown puzzle stays; the problems panel says why.
    FReloadView.reset();
    Log(QString::fromStdString(E.what()));
    if (!FProblemsDock->isVisible()) FProblemsDock->show();
    return;
  }
  CurrentPuzzle->Header.FileName = File;
  PuzzleChanged();
  QString Note = "Reloaded " + QFileInfo(QString::fromStdString(File)).fileName();
  if (Same && !Turns.empty()) {
    if (CurrentPuzzle->FAxes.size() == Axes && CurrentPuzzle->FParts.size() == Parts) {
      size_t Made = 0;
      while (Made < Turns.size() && MakeTurn(*CurrentPuzzle, Turns[Made])) ++Made;
      CurrentPuzzle->MovesValue = std::min(Moves, CurrentPuzzle->UndoCount());
      // The position made again is no move of the player's.
      PlayTimerSeen();
      GraphicsEngine->ReCalc();
      Note += Made == Turns.size() ? QString("; the position was kept")
                                   : QString("; %1 of %2 turns were made again").arg(Made).arg(Turns.size());
    } else {
      Note += "; its axes or parts changed, so it starts from the start";
    }
  }
  ShowMoves();
  RepaintView();
  ShowStatus();
  ShowNote(Note + ".");
}

void TMainForm::OpenInEditor(const QString& File, int Line) {
  if (File.isEmpty() || !StartProgram) return;
  QString Editor = qEnvironmentVariable("VISUAL");
  if (Editor.trimmed().isEmpty()) Editor = qEnvironmentVariable("EDITOR");
  QStringList Words = QProcess::splitCommand(Editor);
  if (Words.isEmpty()) {
    StartProgram("xdg-open", {File});
    return;
  }
  QString Program = Words.takeFirst();
  const QString Name = QFileInfo(Program).fileName();
  if (Line > 0 && (Name == "code" || Name == "codium" || Name == "code-oss")) {
    Words << "-g" << QString("%1:%2").arg(File).arg(Line);
  } else if (Line > 0 && (Name == "kate" || Name == "kwrite")) {
    Words << "--line" << QString::number(Line) << File;
  } else if (Line > 0 && kPlusLineEditors.contains(Name)) {
    Words << QString("+%1").arg(Line) << File;
  } else {
    Words << File;
  }
  // An editor that runs in a terminal gets one of its own: the program has none.
  if (kTerminalEditors.contains(Name)) {
    const QString Terminal = QStandardPaths::findExecutable("x-terminal-emulator");
    if (!Terminal.isEmpty()) {
      Words.prepend(Program);
      Words.prepend("-e");
      Program = Terminal;
    }
  }
  if (!StartProgram(Program, Words)) ShowNote("Could not start the editor " + Program + ".");
}

// --- Axis and layer numbers ---

bool TMainForm::AuthorLabels() const { return FActLabels && FActLabels->isChecked(); }

void TMainForm::SetAuthorLabels(bool On) {
  if (!FActLabels) return;
  if (FActLabels->isChecked() != On) {
    FActLabels->setChecked(On);
    return;
  }
  QSettings(SettingsFileName(), QSettings::IniFormat).setValue(kLabelsKey, On);
  if (!On) FHoverPanel->hide();
  if (FView) FView->update();
}

QPointF TMainForm::ScreenPointOf(const TVector& P) const {
  // The engines' projection: the eye at (0, -d, 0), Zoom pixels a unit in the plane y = 0.
  const TBaseGraphics& G = *GraphicsEngine;
  const TReal Depth = G.d + P[1];
  const TReal Scale = Depth > 1e-9L ? G.Zoom * G.d / Depth : G.Zoom;
  const qreal Ratio = FView ? FView->devicePixelRatioF() : 1;
  return QPointF(static_cast<qreal>(G.Width() / 2.0L + P[0] * Scale) / Ratio,
                 static_cast<qreal>(G.Height() / 2.0L - P[2] * Scale) / Ratio);
}

QList<TMainForm::TAuthorLabel> TMainForm::AuthorLabelList() const {
  QList<TAuthorLabel> Labels;
  if (!CurrentPuzzle || !GraphicsEngine) return Labels;
  const TPuzzle& P = *CurrentPuzzle;
  TReal Radius = 0;
  for (const auto& Part : P.FParts)
    for (const TVector& V : Part->Vertices()) Radius = std::max(Radius, std::sqrt(V.SumOfSquares()));
  for (size_t a = 0; a < P.FAxes.size(); ++a) {
    const TAxis& Axis = *P.FAxes[a];
    const TVector& Base = Axis.Line.BaseVector;
    const TVector& N = Axis.Line.NormVector;
    // Distances along the axis count from the base point's projection; the centre is at Mid.
    const TReal Mid = -Base.ScalarMult(N);
    // The number beyond both ends, "+" the end the axis points to.
    const TReal End = Radius * 1.18L;
    Labels.push_back({ScreenPointOf(Base + N * (Mid + End)), QString("%1+").arg(a), true});
    Labels.push_back({ScreenPointOf(Base + N * (Mid - End)), QString("%1-").arg(a), true});
    // Each layer's number at its middle along the axis; the outer ones stop at the puzzle's radius.
    for (size_t l = 0; l < Axis.Layers.size(); ++l) {
      const TReal From = std::max<TReal>(Axis.Layers[l]->DistanceFrom, Mid - Radius);
      const TReal To = std::min<TReal>(Axis.Layers[l]->DistanceTo, Mid + Radius);
      Labels.push_back({ScreenPointOf(Base + N * ((From + To) / 2)), QString::number(l), false});
    }
  }
  return Labels;
}

void TMainForm::DrawAuthorLabels(QPainter& Painter) {
  if (!AuthorLabels()) return;
  QFont Bold = Painter.font();
  Bold.setBold(true);
  for (const TAuthorLabel& L : AuthorLabelList()) {
    Painter.setFont(L.AxisEnd ? Bold : QFont(Painter.font().family(), Painter.font().pointSize() - 1));
    const QRectF Box(L.At.x() - 14, L.At.y() - 9, 28, 18);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(L.AxisEnd ? QColor(255, 255, 210, 220) : QColor(255, 255, 255, 170));
    Painter.drawRoundedRect(Box, 4, 4);
    Painter.setPen(Qt::black);
    Painter.drawText(Box, Qt::AlignCenter, L.Text);
  }
}

QString TMainForm::StickerText(const TPart* Part, const TFace* Face) const {
  if (!CurrentPuzzle || !Part || !Face) return QString();
  const TPuzzle& P = *CurrentPuzzle;
  int PartNo = -1;
  for (size_t i = 0; i < P.FParts.size(); ++i)
    if (P.FParts[i].get() == Part) PartNo = static_cast<int>(i);
  int FaceNo = -1;
  for (int i = 0; i < Part->GetFaceCount(); ++i)
    if (Part->GetFace(i) == Face) FaceNo = i;
  if (PartNo < 0 || FaceNo < 0) return QString();
  TVector Centre(0, 0, 0);
  for (const TVector& V : Part->Vertices()) Centre = Centre + V;
  if (!Part->Vertices().empty()) Centre = Centre * (1.0L / static_cast<TReal>(Part->Vertices().size()));
  QStringList Layers;
  for (size_t a = 0; a < P.FAxes.size(); ++a) {
    const TAxis& Axis = *P.FAxes[a];
    const TReal At = (Centre - Axis.Line.BaseVector).ScalarMult(Axis.Line.NormVector);
    int Layer = -1;
    for (size_t l = 0; l < Axis.Layers.size() && Layer < 0; ++l)
      if (At >= Axis.Layers[l]->DistanceFrom - 1e-6L && At <= Axis.Layers[l]->DistanceTo + 1e-6L)
        Layer = static_cast<int>(l);
    Layers << QString("%1:%2").arg(a).arg(Layer < 0 ? QString("-") : QString::number(Layer));
  }
  const QRgb Rgb = ModelColorToRgb(Face->Color);
  return QString("Part %1, face %2, colour %3; layers (axis:layer) %4")
      .arg(PartNo)
      .arg(FaceNo)
      .arg(Face->Color < 0 ? QString("none") : QColor(Rgb).name())
      .arg(Layers.join(' '));
}

void TMainForm::ShowHover(int X, int Y) {
  if (!AuthorLabels() || !CurrentPuzzle || !GraphicsEngine) return;
  GraphicsEngine->Select(CurrentPuzzle.get(), X, Y);
  const QString Text = StickerText(TSelection::SelectedPart, TSelection::SelectedFace);
  FHoverPanel->setText(Text);
  FHoverPanel->setVisible(!Text.isEmpty());
}

QString TMainForm::HoverText() const { return FHoverPanel && FHoverPanel->isVisible() ? FHoverPanel->text() : QString(); }
