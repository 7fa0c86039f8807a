/*
 * Builds the replay controls and turns clicks on them into calls of the callbacks the owner has
 * set; an unset one is skipped. A step or play request only goes out: the panel shows the new
 * state when the owner calls ShowPosition. The slider doubles as the store of position and move
 * count, so Start has to set its range before ShowPosition can show a move of that solve.
 */
#include "ui/uReplayPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Factors of the real timing; negative entries are a fixed number of moves a second.
struct TSpeedChoice {
  const char* Caption;
  double Speed;
};
// Each Speed rides along as the data of its combo item, from where Speed() reads it back; the
// caption is only for display. The first entry is the one chosen at the start.
constexpr TSpeedChoice kSpeeds[] = {
    {"Real timing", 1}, {"Half speed", 0.5}, {"Double speed", 2}, {"Four times", 4},
    {"1 move a second", -1}, {"3 moves a second", -3}, {"10 moves a second", -10},
};
}  // namespace

TReplayPanel::TReplayPanel(QWidget* Parent) : QDockWidget("Replay", Parent) {
  setObjectName("ReplayPanel");
  auto* Body = new QWidget(this);
  auto* Column = new QVBoxLayout(Body);
  Column->setContentsMargins(4, 4, 4, 4);
  auto* Top = new QHBoxLayout;
  FCaption = new QLabel(Body);
  Top->addWidget(FCaption, 1);
  FWhere = new QLabel(Body);
  Top->addWidget(FWhere);
  Column->addLayout(Top);

  auto* Row = new QHBoxLayout;
  auto* Back = new QPushButton(style()->standardIcon(QStyle::SP_MediaSeekBackward), QString(), Body);
  Back->setToolTip("One move back");
  FPlay = new QPushButton(Body);
  auto* Forward = new QPushButton(style()->standardIcon(QStyle::SP_MediaSeekForward), QString(), Body);
  Forward->setToolTip("One move on");
  Row->addWidget(Back);
  Row->addWidget(FPlay);
  Row->addWidget(Forward);
  FSlider = new QSlider(Qt::Horizontal, Body);
  FSlider->setPageStep(5);
  Row->addWidget(FSlider, 1);
  FSpeed = new QComboBox(Body);
  for (const TSpeedChoice& C : kSpeeds) FSpeed->addItem(C.Caption, C.Speed);
  Row->addWidget(FSpeed);
  Column->addLayout(Row);

  auto* Export = new QHBoxLayout;
  Export->addWidget(new QLabel("GIF of the moves from", Body));
  FFrom = new QSpinBox(Body);
  Export->addWidget(FFrom);
  Export->addWidget(new QLabel("to", Body));
  FTo = new QSpinBox(Body);
  Export->addWidget(FTo);
  auto* Save = new QPushButton("Export GIF...", Body);
  Export->addWidget(Save);
  Export->addStretch(1);
  auto* Close = new QPushButton("End replay", Body);
  Export->addWidget(Close);
  Column->addLayout(Export);
  setWidget(Body);
  ShowPosition(0, QString(), false);

  connect(FPlay, &QPushButton::clicked, this, [this] {
    if (OnPlayPause) OnPlayPause();
  });
  connect(Back, &QPushButton::clicked, this, [this] {
    if (OnStep) OnStep(-1);
  });
  connect(Forward, &QPushButton::clicked, this, [this] {
    if (OnStep) OnStep(1);
  });
  // valueChanged also fires when code moves the slider. FShowing tells the two apart: without it,
  // ShowPosition during playback would come back as a seek request.
  connect(FSlider, &QSlider::valueChanged, this, [this](int At) {
    if (!FShowing && OnSeek) OnSeek(At);
  });
  connect(Save, &QPushButton::clicked, this, [this] {
    if (OnExportGif) OnExportGif(FFrom->value(), FTo->value());
  });
  connect(Close, &QPushButton::clicked, this, [this] {
    if (OnClose) OnClose();
  });
}

void TReplayPanel::Start(const QString& Caption, int MoveCount) {
  FCaption->setText(Caption);
  // Both calls can emit: shrinking the range from 80 moves to 30 pulls a slider at 50 back to 30
  // before it is set to 0.
  FShowing = true;
  FSlider->setRange(0, MoveCount);
  FSlider->setValue(0);
  FShowing = false;
  // The ranges come before the values, since a spin box clamps to its range: 150 moves would
  // otherwise stop at the default maximum of 99.
  FFrom->setRange(0, MoveCount);
  FTo->setRange(0, MoveCount);
  FFrom->setValue(0);
  FTo->setValue(MoveCount);
}

void TReplayPanel::ShowPosition(int At, const QString& LastMove, bool Playing) {
  FShowing = true;
  FSlider->setValue(At);
  FShowing = false;
  FWhere->setText(QString("Move %1 of %2%3").arg(At).arg(FSlider->maximum()).arg(LastMove.isEmpty() ? QString() : ": " + LastMove));
  FPlay->setIcon(style()->standardIcon(Playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  FPlay->setToolTip(Playing ? "Pause" : "Play");
}

int TReplayPanel::Position() const { return FSlider->value(); }

double TReplayPanel::Speed() const { return FSpeed->currentData().toDouble(); }

QString TReplayPanel::Caption() const { return FCaption->text(); }
