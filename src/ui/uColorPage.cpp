// The colour-mode page: the window's translucency and the choice of what a left click on the
// puzzle does instead of turning it. The edits themselves are in uMainFormPages.cpp.
#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "ui/uMainForm.h"

namespace {

struct TRadioChoice {
  const char* Caption;
  const char* ObjectName;
};

constexpr TRadioChoice kColorModeChoices[6] = {
    {"Turn", "rbTurn"},
    {"Hide part", "rbHidePart"},
    {"Remove part", "rbRemovePart"},
    {"Hide sticker", "rbHideSticker"},
    {"Sticker color", "rbFaceColor"},
    {"Change color", "rbChangeColor"},
};

// Fully opaque at 0; each step takes 12 of 255 away, down to 15 at 20.
constexpr int kBlendMax = 20;
constexpr int kBlendStep = 12;

}  // namespace

void TMainForm::BuildColorPage() {
  FColorPage = new QWidget;
  FColorPage->setObjectName("tsColorMode");
  auto* Column = new QVBoxLayout(FColorPage);
  // The panel is narrow; the longest captions need every pixel of it.
  Column->setContentsMargins(2, 4, 0, 4);
  Column->setSpacing(3);

  auto* Return = new QPushButton("Return", FColorPage);
  Return->setFocusPolicy(Qt::NoFocus);
  connect(Return, &QPushButton::clicked, this, [this] { bReturnClick(); });
  Column->addWidget(Return);

  Column->addWidget(new QLabel("Blend", FColorPage));
  FBlendBar = new QSlider(Qt::Horizontal, FColorPage);
  FBlendBar->setObjectName("tbBlend");
  FBlendBar->setRange(0, kBlendMax);
  FBlendBar->setValue(0);
  FBlendBar->setFocusPolicy(Qt::NoFocus);
  connect(FBlendBar, &QSlider::valueChanged, this, &TMainForm::tbBlendChange);
  Column->addWidget(FBlendBar);

  for (int i = 0; i < 6; ++i) {
    FColorModeRadios[i] = new QRadioButton(kColorModeChoices[i].Caption, FColorPage);
    FColorModeRadios[i]->setObjectName(kColorModeChoices[i].ObjectName);
    FColorModeRadios[i]->setFocusPolicy(Qt::NoFocus);
    Column->addWidget(FColorModeRadios[i]);
  }
  FColorModeRadios[0]->setChecked(true);
  Column->addStretch();

  AskColor = [this](const QColor& Initial, const QString& Title) {
    return QColorDialog::getColor(Initial, this, Title);
  };
}

void TMainForm::tbBlendChange(int Position) {
  setWindowOpacity(Position == 0 ? 1.0 : (255 - kBlendStep * Position) / 255.0);
  RepaintView();
}
