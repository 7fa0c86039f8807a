/*
 * Lays out up to three labelled spin boxes by fixed pixel positions and keeps one shared dialog
 * for its callers. SetNumberOfOrders sets the labels, hides the unused rows and moves the buttons
 * up. The hook installed at the end drives it all: it sets the rows, fills in the values, runs the
 * dialog modally and copies the numbers back on OK.
 */
#include "ui/uOrderDialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <memory>

#include "geometry/uUtils.h"

namespace {

std::unique_ptr<TOrderDialog> GOrderDialog;

// Layout of the three-row dialog; hidden rows take these many pixels off per row.
constexpr int kRowPitch = 24;
constexpr int kFullPanelHeight = 97;
constexpr int kFullButtonTop = 116;
constexpr int kFullHeight = 185;
constexpr int kWidth = 220;

}  // namespace

TOrderDialog::TOrderDialog(QWidget* Parent) : QDialog(Parent) {
  setWindowTitle("Input cuboid orders");
  setModal(true);
  FPanel = new QFrame(this);
  FPanel->setFrameShape(QFrame::StyledPanel);
  FPanel->setGeometry(8, 8, kWidth - 16, kFullPanelHeight);
  const char* Names[3] = {"Width", "Depth", "Height"};
  for (int i = 0; i < 3; ++i) {
    FRows[i].Label = new QLabel(Names[i], FPanel);
    FRows[i].Label->setGeometry(8, 10 + i * 28, 90, 22);
    FRows[i].Spin = new QSpinBox(FPanel);
    FRows[i].Spin->setRange(0, 100);
    FRows[i].Spin->setValue(1);
    FRows[i].Spin->setGeometry(100, 8 + i * 28, 90, 24);
  }
  FOk = new QPushButton("OK", this);
  FOk->setDefault(true);
  connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
  // Not shown: it is there so that Escape cancels, as with a visible Cancel button.
  FCancel = new QPushButton("Cancel", this);
  FCancel->hide();
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The label arguments run from the third row to the first, hence the reversed indexes.
  SetNumberOfOrders(3, windowTitle(), Names[2], Names[1], Names[0]);
}

TOrderDialog& TOrderDialog::Instance() {
  if (!GOrderDialog) GOrderDialog = std::make_unique<TOrderDialog>();
  // The reference holds until FreeInstance; a later call would build a new dialog with default
  // values.
  return *GOrderDialog;
}

void TOrderDialog::FreeInstance() { GOrderDialog.reset(); }

void TOrderDialog::SetNumberOfOrders(int Amount, const QString& Caption, const QString& sName3,
                                     const QString& sName2, const QString& sName1) {
  FAmount = Amount;
  setWindowTitle(Caption);
  FRows[0].Label->setText(sName1);
  FRows[1].Label->setText(sName2);
  FRows[2].Label->setText(sName3);
  // The first row is never hidden, so the loop starts at the second.
  for (int i = 1; i < 3; ++i) {
    const bool Visible = (i == 1) ? Amount > 1 : Amount == 3;
    FRows[i].Label->setVisible(Visible);
    FRows[i].Spin->setVisible(Visible);
  }
  // The pixels taken off for hidden rows. For two rows s is 24, giving a panel 73 high, buttons at
  // 92 and a dialog 161 high; for one row s is 48, giving 49, 68 and 137.
  const int s = Amount <= 1 ? 2 * kRowPitch : (Amount == 2 ? kRowPitch : 0);
  FPanel->resize(FPanel->width(), kFullPanelHeight - s);
  FOk->setGeometry(kWidth / 2 - 40, kFullButtonTop - s, 80, 26);
  FCancel->setGeometry(kWidth / 2 + 50, kFullButtonTop - s, 80, 26);
  setFixedSize(kWidth, kFullHeight - s);
  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
}

QString TOrderDialog::RowLabel(int Row) const { return FRows[Row].Label->text(); }

// Answers from FAmount, because a widget's isVisible is false as long as the dialog itself is not
// shown.
bool TOrderDialog::RowVisible(int Row) const { return Row == 0 || (Row == 1 ? FAmount > 1 : FAmount == 3); }

void TOrderDialog::SetValue(int Row, int Value) { FRows[Row].Spin->setValue(Value); }

int TOrderDialog::Value(int Row) const { return FRows[Row].Spin->value(); }

QString TOrderDialog::Text(int Row) const { return FRows[Row].Spin->cleanText(); }

void InstallNumberDialogHook() {
  THostHooks::NumberDialogHandler = [](const std::string& Caption, const std::vector<std::string>& Names,
                                       std::vector<int32_t>& Values) {
    TOrderDialog& Dialog = TOrderDialog::Instance();
    // Without names the dialog keeps the caption and rows of its previous use.
    if (!Names.empty()) {
      auto NameAt = [&](size_t i) { return i < Names.size() ? QString::fromStdString(Names[i]) : QString(); };
      Dialog.SetNumberOfOrders(static_cast<int>(Names.size()), QString::fromStdString(Caption), NameAt(2), NameAt(1),
                               NameAt(0));
    }
    // The spin box clamps to its range of 0 to 100, so a value of 150 is shown, and returned on
    // OK, as 100.
    for (size_t i = 0; i < Values.size() && i < 3; ++i) Dialog.SetValue(static_cast<int>(i), Values[i]);
    // Cancelling returns before the copy, so the caller's Values stay as they were.
    if (Dialog.exec() != QDialog::Accepted) return false;
    for (size_t i = 0; i < Values.size() && i < 3; ++i) Values[i] = Dialog.Value(static_cast<int>(i));
    return true;
  };
}
