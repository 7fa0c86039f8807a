/*
 * Lays out a wrapped line of tips beside a close button and spreads the bar across its parent's
 * top edge; a click hides the bar first and then calls OnClosed, if it is set.
 */
#include "ui/uTipBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TTipBar::TTipBar(QWidget* Parent) : QFrame(Parent) {
  setObjectName("TipBar");
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* Row = new QHBoxLayout(this);
  Row->setContentsMargins(8, 4, 4, 4);
  FText = new QLabel(
      "Tips: drag a sticker to turn its layer; right-drag to look around; F3 scrambles; F4 opens the library.", this);
  FText->setWordWrap(true);
  Row->addWidget(FText, 1);
  FClose = new QToolButton(this);
  FClose->setText("Close");
  FClose->setToolTip("Close the tips for good");
  Row->addWidget(FClose);
  connect(FClose, &QToolButton::clicked, this, [this] {
    hide();
    if (OnClosed) OnClosed();
  });
  FitToParent();
}

void TTipBar::FitToParent() {
  if (!parentWidget()) return;
  const int Width = parentWidget()->width();
  // The tips wrap, so a narrower parent makes a taller bar; sizeHint serves when the layout gives
  // no height for that width.
  setGeometry(0, 0, Width, heightForWidth(Width) > 0 ? heightForWidth(Width) : sizeHint().height());
}

QString TTipBar::Text() const { return FText->text(); }
