// TReplayPanel: the dock that replays a recorded solve. It shows which solve it is, where the
// replay stands (a slider over the moves), and has play/pause, a step either way, the speed,
// and the export of a span of moves as an animated GIF. It only shows and asks: the window
// owns the puzzle and the replay (uMainFormReplay).
#pragma once

#include <QDockWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

class TReplayPanel : public QDockWidget {
  Q_OBJECT
 public:
  explicit TReplayPanel(QWidget* Parent);

  // A new solve: its caption and number of moves; the replay stands at its start.
  void Start(const QString& Caption, int MoveCount);
  // Where the replay stands (0 = the scrambled position, MoveCount = every move made), the text
  // of the last move made, and whether it plays.
  void ShowPosition(int At, const QString& LastMove, bool Playing);
  int Position() const;
  // The replay speed: a factor of the solve's own timing (1 = as it was made), or, when
  // negative, a fixed number of moves a second.
  double Speed() const;
  QString Caption() const;
  QSlider* Slider() const { return FSlider; }
  QPushButton* PlayButton() const { return FPlay; }
  QComboBox* SpeedBox() const { return FSpeed; }
  QSpinBox* SpanFrom() const { return FFrom; }
  QSpinBox* SpanTo() const { return FTo; }

  std::function<void()> OnPlayPause;
  std::function<void(int Direction)> OnStep;
  std::function<void(int At)> OnSeek;
  std::function<void(int From, int To)> OnExportGif;
  std::function<void()> OnClose;

 private:
  QLabel* FCaption = nullptr;
  QLabel* FWhere = nullptr;
  QPushButton* FPlay = nullptr;
  QSlider* FSlider = nullptr;
  QComboBox* FSpeed = nullptr;
  QSpinBox* FFrom = nullptr;
  QSpinBox* FTo = nullptr;
  bool FShowing = false;
};
