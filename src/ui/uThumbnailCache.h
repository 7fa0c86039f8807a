// TThumbnailCache: the folder of PNG pictures the library window shows for its documents, one
// per document and picture size. A picture's file name is its key: a hash of the document's
// absolute path, the document's size and modification time, and the picture size, so a
// document written since its picture was made simply has no picture yet and is drawn again.
// A document that failed to render keeps its error text under the same key (".txt"), so the
// window does not try it again until the document changes. Storing a result removes the files
// of the document's older versions. Every file is written under a temporary name and renamed,
// so another copy of the program reading the folder never sees half a picture.
// A folder that cannot be written (read-only, not a folder) keeps nothing: pictures are then drawn
// into a private temporary folder and handed over without being kept.
#pragma once

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class TThumbnailCache {
 public:
  // Dir is created when a result is first stored; Size is the pictures' width and height.
  TThumbnailCache(QString Dir, int Size);
  ~TThumbnailCache();

  // Whether results can be kept in Dir (made when missing); found out once.
  bool Writable() const;
  // True once, the first time it is asked of a folder that cannot be written: the user is told
  // once, not once a picture.
  bool TakeUnwritableNotice() const;

  const QString& Dir() const { return FDir; }
  int Size() const { return FSize; }

  // The key of Document (an absolute file name) as it is on disk now; empty when it cannot be
  // read (missing, a folder).
  QString Key(const QString& Document) const;

  // What the cache holds for a key: a picture, the error of a failed render, or nothing.
  struct TEntry {
    QImage Picture;
    QString Error;
    bool Found() const { return !Picture.isNull() || !Error.isEmpty(); }
  };
  TEntry Find(const QString& Key) const;

  // Where a renderer writes the picture of Key before StorePicture takes it in; unique to this
  // process, so two programs rendering the same document do not write one file.
  QString RenderTarget(const QString& Key) const;
  // Moves the rendered file in as the picture of Key; false when it is missing or not a picture.
  bool StorePicture(const QString& Key, const QString& RenderedFile) const;
  // The picture a renderer left for Key: stored when the folder can be written, else read and
  // removed. Null when it is missing or not a picture of the size.
  QImage TakePicture(const QString& Key, const QString& RenderedFile) const;
  // Keeps Error as the result of Key (its first lines: see Find).
  bool StoreError(const QString& Key, const QString& Error) const;
  // An error text holds at most this many lines and bytes when read back: a result file grown
  // huge (damaged, or not ours) costs no more than a short one.
  static constexpr int kErrorLines = 2;
  static constexpr qint64 kErrorBytes = 2048;

 private:
  QString PictureFile(const QString& Key) const;
  QString ErrorFile(const QString& Key) const;
  // Removes the pictures and errors of the document of Key, other than Key's own.
  void RemoveOlder(const QString& Key) const;

  QString FDir;
  int FSize;
  mutable std::optional<bool> FWritable;
  mutable bool FNoticeTaken = false;
  // Where pictures are drawn when Dir cannot be written.
  mutable std::unique_ptr<QTemporaryDir> FScratch;
};
