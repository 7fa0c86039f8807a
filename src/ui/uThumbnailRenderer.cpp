// The pool of helper processes that draw the library's pictures.
#include "ui/uThumbnailRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <unistd.h>

namespace {

// A document whose script runs this long is given up: the slot is needed for the others.
constexpr int kJobTimeoutMs = 60000;
// How much lower than the window the helpers run.
constexpr int kHelperNice = 10;
const char* const kTimedOut = "TimedOut";

}  // namespace

TThumbnailRenderer::TThumbnailRenderer(const TThumbnailCache& Cache, QObject* Parent)
    : QObject(Parent),
      Program(QCoreApplication::applicationDirPath() + "/quorvex-cli"),
      MaxProcesses(std::max(1, QThread::idealThreadCount())),
      FCache(Cache) {}

TThumbnailRenderer::~TThumbnailRenderer() {
  for (QProcess* Process : FRunning.keys()) {
    Process->disconnect(this);
    Process->kill();
    Process->waitForFinished(1000);
    QFile::remove(FCache.RenderTarget(FRunning.value(Process).Key));
  }
}

void TThumbnailRenderer::Request(const QString& Document, const QString& Key) {
  if (Key.isEmpty()) return;
  const auto SameKey = [&](const TJob& Job) { return Job.Key == Key; };
  if (std::any_of(FQueue.begin(), FQueue.end(), SameKey)) return;
  if (std::any_of(FRunning.begin(), FRunning.end(), SameKey)) return;
  FQueue.append({Document, Key});
  ++FTotal;
  emit Progress(FDone, FTotal);
  StartWaiting();
}

QList<qint64> TThumbnailRenderer::RunningProcessIds() const {
  QList<qint64> Ids;
  for (const QProcess* Process : FRunning.keys()) Ids << Process->processId();
  return Ids;
}

void TThumbnailRenderer::StartWaiting() {
  while (!FQueue.isEmpty() && FRunning.size() < MaxProcesses) Start(FQueue.takeFirst());
}

void TThumbnailRenderer::Start(const TJob& Job) {
  auto* Process = new QProcess(this);
  Process->setProgram(Program);
  QStringList Arguments{"render", Job.Document, "-o", FCache.RenderTarget(Job.Key), "--size",
                        QString("%1x%1").arg(FCache.Size())};
  if (!ProgramDir.isEmpty()) Arguments << "--dir" << ProgramDir;
  Process->setArguments(Arguments);
  Process->setProcessChannelMode(QProcess::SeparateChannels);
  Process->setStandardOutputFile(QProcess::nullDevice());
  // Pictures are background work: the window's own frames come first on a busy machine.
  Process->setChildProcessModifier([] { (void)::nice(kHelperNice); });
  FRunning.insert(Process, Job);
  auto* Timer = new QTimer(Process);
  Timer->setSingleShot(true);
  connect(Timer, &QTimer::timeout, Process, [Process] {
    Process->setProperty(kTimedOut, true);
    Process->kill();
  });
  connect(Process, &QProcess::finished, this, [this, Process] { JobFinished(Process); });
  connect(Process, &QProcess::errorOccurred, this, [this, Process](QProcess::ProcessError Error) {
    if (Error == QProcess::FailedToStart) JobFinished(Process);
  });
  Process->start();
  Timer->start(kJobTimeoutMs);
}

QString TThumbnailRenderer::ErrorText(QProcess& Process) {
  if (Process.error() == QProcess::FailedToStart)
    return QString("%1 could not be started: %2").arg(Process.program(), Process.errorString());
  if (Process.property(kTimedOut).toBool())
    return QString("drawing took longer than %1 s").arg(kJobTimeoutMs / 1000);
  if (Process.exitStatus() == QProcess::CrashExit) return QString("the renderer stopped: %1").arg(Process.errorString());
  // The helper's last line is its error; the lines before it are warnings of the load.
  const QStringList Lines = QString::fromUtf8(Process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
  QString Text = Lines.isEmpty() ? QString("the renderer ended with code %1").arg(Process.exitCode()) : Lines.last();
  const QString Prefix = "quorvex-cli render: ";
  if (Text.startsWith(Prefix)) Text.remove(0, Prefix.size());
  return Text;
}

void TThumbnailRenderer::JobFinished(QProcess* Process) {
  if (!FRunning.contains(Process)) return;
  const TJob Job = FRunning.take(Process);
  Process->deleteLater();
  const QString Target = FCache.RenderTarget(Job.Key);
  QImage Picture;
  QString Error;
  const bool Ran = Process->error() != QProcess::FailedToStart && Process->exitStatus() == QProcess::NormalExit;
  if (Ran && Process->exitCode() == 0) Picture = FCache.TakePicture(Job.Key, Target);
  if (Picture.isNull()) {
    QFile::remove(Target);
    Error = ErrorText(*Process);
    // Only the document's own failure (or a script that never ends) is kept: a missing helper
    // or a crash says nothing about the document, and the next window tries it again.
    if ((Ran && Process->exitCode() == 1) || Process->property(kTimedOut).toBool()) FCache.StoreError(Job.Key, Error);
  }
  ++FDone;
  if (FQueue.isEmpty() && FRunning.isEmpty()) {
    emit Progress(FTotal, FTotal);
    FDone = FTotal = 0;
  } else {
    emit Progress(FDone, FTotal);
  }
  emit Finished(Job.Document, Job.Key, Picture, Error);
  StartWaiting();
}
