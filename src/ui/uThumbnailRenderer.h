// TThumbnailRenderer: draws the pictures of documents into a TThumbnailCache in the background.
// Each picture is drawn by a helper process, "quorvex-cli render" with the default engine and the
// document's start view, started with an argument list; a few run at once and the rest wait in
// a queue. Loading a document runs the shared interpreter, which belongs to the window's
// thread, so separate processes are what keeps the window free while they work. Results are
// stored in the cache and announced by Finished, in the window's thread. The cache must outlive
// the renderer; destroying the renderer stops the helpers still running.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "ui/uThumbnailCache.h"

class QProcess;

class TThumbnailRenderer : public QObject {
  Q_OBJECT
 public:
  TThumbnailRenderer(const TThumbnailCache& Cache, QObject* Parent = nullptr);
  ~TThumbnailRenderer() override;

  // The helper program; by default "quorvex-cli" beside the running program.
  QString Program;
  // The program folder the helper resolves textures and includes against ("--dir").
  QString ProgramDir;
  // How many helpers run at once; by default the number of processor cores.
  int MaxProcesses;

  // Queues Document (an absolute file name) under the key it has now, unless that key is queued
  // or being drawn already.
  void Request(const QString& Document, const QString& Key);
  // Documents queued or being drawn.
  int Pending() const { return static_cast<int>(FQueue.size()) + static_cast<int>(FRunning.size()); }
  // Pictures finished since the renderer was last idle, and requests in the same time.
  int Done() const { return FDone; }
  int Total() const { return FTotal; }
  // The process ids of the helpers drawing now.
  QList<qint64> RunningProcessIds() const;

 signals:
  // The result for Document is in the cache: its picture, or the error that stopped it.
  void Finished(const QString& Document, const QString& Key, const QImage& Picture, const QString& Error);
  // Done() or Total() changed.
  void Progress(int Done, int Total);

 private:
  struct TJob {
    QString Document;
    QString Key;
  };
  void StartWaiting();
  void Start(const TJob& Job);
  void JobFinished(QProcess* Process);
  // The helper's own message, without its program-name prefix, or a description of the crash.
  static QString ErrorText(QProcess& Process);

  const TThumbnailCache& FCache;
  QList<TJob> FQueue;
  QHash<QProcess*, TJob> FRunning;
  int FDone = 0;
  int FTotal = 0;
};
