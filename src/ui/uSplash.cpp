/*
 * Lays a version line and a status line over a fixed-size picture, centred on the free area of the
 * primary screen.
 */
#include "ui/uSplash.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "ui/uArtwork.h"

namespace {
constexpr int kWidth = 480;
constexpr int kHeight = 260;
}  // namespace

TSplash::TSplash(QWidget* Parent) : QWidget(Parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setFixedSize(kWidth, kHeight);
  FPicture = new QLabel(this);
  FPicture->setGeometry(0, 0, kWidth, kHeight);
  FPicture->setPixmap(SplashPicture(kWidth, kHeight));
  const QString Style = "color: #f0f0f0; background: transparent;";
  // Made after FPicture, so it is stacked above it.
  FVersion = new QLabel(this);
  FVersion->setGeometry(12, 8, 200, 20);
  FVersion->setStyleSheet(Style);
  FStatus = new QLabel(this);
  FStatus->setGeometry(12, kHeight - 32, kWidth - 24, 20);
  FStatus->setStyleSheet(Style);
  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
}

void TSplash::SetVersion(const QString& Text) { FVersion->setText(Text); }

void TSplash::SetStatus(const QString& Text) {
  FStatus->setText(Text);
  // repaint draws the label at once; processEvents then lets the window system's events through,
  // but holds back clicks and keys so that none is handled halfway through the caller's work.
  if (isVisible()) {
    FStatus->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
}

QString TSplash::Status() const { return FStatus->text(); }

QString TSplash::Version() const { return FVersion->text(); }
