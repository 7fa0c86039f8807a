// GIF files through giflib: single pictures with a palette reduced to the colours used, and
// animations with per-frame delays and the looping extension. Files are written atomically.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

class TGifWriter {
 public:
  // Delay in hundredths of a second, as GIF stores it.
  void AddFrame(const QImage& Frame, int DelayCs);
  // LoopCount 0 loops forever; Looping false writes no looping extension (plays once).
  void SetLooping(bool Looping, int LoopCount = 0);
  int FrameCount() const { return static_cast<int>(FFrames.size()); }
  void Clear() { FFrames.clear(); }
  // False with *Error filled when the file cannot be written; an existing file is left intact then.
  bool Save(const QString& FileName, QString* Error = nullptr) const;

 private:
  struct TFrame {
    QImage Image;
    int DelayCs = 0;
  };
  std::vector<TFrame> FFrames;
  bool FLooping = true;
  int FLoopCount = 0;
};

// One picture as a single-frame GIF.
bool SaveImageAsGif(const QImage& Image, const QString& FileName, QString* Error = nullptr);
