// TTipBar: the short bar of tips over the 3D view that a first start shows (how to turn, look
// around, scramble, open the library). Its close button hides it for good: OnClosed is called
// so that the owner can keep that in the settings.
#pragma once

#include <QFrame>
#include <functional>

class QLabel;
class QToolButton;

class TTipBar : public QFrame {
  Q_OBJECT
 public:
  explicit TTipBar(QWidget* Parent);
  // Lies along the top of its parent, as wide as it.
  void FitToParent();
  QString Text() const;
  QToolButton* CloseButton() const { return FClose; }
  std::function<void()> OnClosed;

 private:
  QLabel* FText = nullptr;
  QToolButton* FClose = nullptr;
};
