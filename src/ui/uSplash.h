// TSplash: the borderless start-up window with the program's picture, its version and the
// current start-up step. The main window writes the step texts while it starts.
#pragma once

#include <QWidget>

class QLabel;

class TSplash : public QWidget {
  Q_OBJECT
 public:
  explicit TSplash(QWidget* Parent = nullptr);

  void SetVersion(const QString& Text);
  // Shown at once: start-up runs before the event loop does.
  void SetStatus(const QString& Text);
  QString Status() const;
  QString Version() const;

 private:
  QLabel* FPicture = nullptr;
  QLabel* FVersion = nullptr;
  QLabel* FStatus = nullptr;
};
